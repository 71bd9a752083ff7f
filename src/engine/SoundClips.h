// The game's own sounds, synthesised from oscillators, envelopes and noise rather than loaded from
// files, so every build (window, headless, Android) has the same clips with nothing to package.
//
//   source->PlayOneShot(engine::SoundClips::Get("clickSound"));
//   music->clip = engine::SoundClips::Get("bgSound"); music->loop = true; music->Play();
//
// Names follow the sound fields of the game's feedback manager:
//   clickSound     a short tick, every button press
//   circleSound    the success ring: a two-strike chime, an item taken or bought
//   wearFailSound  a falling two-note buzz, a refused purchase
//   addGoldSound   a coin, gold counting up
//   drumSound      a snare roll ending in an accent and a crash
//   clapSoundWin   applause
//   voteSound      a rising pop, stars given
//   photoSound     a camera shutter
//   timeUpSound    three short beeps and a long one
//   rate13Sound    a drooping "wah wah" for a poor vote
//   rate45Sound    a bright major arpeggio for a good vote
//   bgSound        the music: a 16 s groove (120 bpm, 8 bars, stereo) that loops without a seam
//
// Every clip is 44100 Hz, peaks below 1, starts and ends at silence (the music instead wraps its
// ringing notes onto its start, so the loop is exactly what an endless track would sound like).
// Synthesis uses its own noise generator and never the run's random numbers, so the clips are
// identical on every run and a seeded run's draws are untouched.
//
// Get makes a clip the first time it is asked for and hands out the same immutable clip after; this
// table is the one process-wide cache here, guarded so loader threads may ask too. PrepareAll makes
// every clip on a worker thread of its own (the music alone takes a tenth of a second), so a loading
// screen can hide the work; a Get meanwhile waits only for the clip it asks for.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"

namespace engine {

class SoundClips {
 public:
  static constexpr int kSampleRate = 44100;

  // Every name Get knows, one-shots first, the music last.
  static const std::vector<std::string>& Names();
  static bool Has(std::string_view name);
  // The shared clip; null with a warning for a name that is not in Names().
  static std::shared_ptr<const AudioClip> Get(std::string_view name);
  // Starts making every clip in the background; later calls do nothing.
  static void PrepareAll();
  // A freshly synthesised copy, not cached (tests compare it with Get); null for an unknown name.
  static std::shared_ptr<AudioClip> Generate(std::string_view name);
};

}  // namespace engine
