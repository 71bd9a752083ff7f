// The audio back end that is heard: SDL_mixer plays every voice the AudioSystem starts.
//
//   runtime.Extension<engine::AudioSystem>().SetBackend(std::make_unique<engine::SdlAudio>());
//
// Device. Opened on the first Start (or OpenDevice), not at construction, so a game that never plays
// a sound never touches the sound system. Without a usable device (no driver, no card, CI, Xvfb
// without sound) it logs one warning and from then on behaves exactly like HeadlessAudio: voices are
// timed by the system's clock and recorded (recorder()), never heard, and the game goes on. The
// driver is SDL's choice ($SDL_AUDIODRIVER, e.g. "dummy" for tests) unless the desc names one. One
// SdlAudio holds the device at a time (SDL_mixer's channels are process-wide); a second one that
// would open it while the first lives falls back to recording, with the warning.
//
// Voices. Each voice gets a mixer channel of its own for its whole life: the channel is handed back
// only when the system calls Stop, so a finished voice's channel is never reused under it. More
// channels are allocated when all are taken. IsFinished reads the channel (a paused channel still
// counts as playing). Loop plays the chunk endlessly; volume is the mixer's 0..128 scale.
//
// Clips. A clip's float samples are converted to the device's format, rate and channel count once,
// when it is first played, and the chunk is kept for as long as the clip lives (entries of clips that
// were freed are dropped when new ones are made). Pitch is applied by resampling at conversion, so
// each pitch of a clip (to the hundredth, clamped to [0.1, 10]) is a chunk of its own; the play
// speed does not follow later changes to a source's pitch, which the system reads at start anyway.
//
// Lifetime. Destroy it (with the runtime or by SetBackend) before SDL_Quit: it closes the mixer and
// its own hold on SDL's audio subsystem, leaving video and the rest to their owners. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Audio.h"
#include "engine/backend/headless/HeadlessAudio.h"

namespace engine {

struct SdlAudioDesc {
  std::string driver = {};  // an SDL audio driver name; empty: SDL's choice
  int frequency = 0;        // asked of the device; 0: 44100 (the device may choose another)
  int bufferFrames = 0;     // the device's buffer; 0: 1024 (about 23 ms at 44100 Hz)
};

// What the mixer holds for a voice, for tests and the debug overlay.
struct SdlVoiceState {
  int channel = -1;      // -1: nothing could be played (no clip, an empty clip, the mixer refused)
  bool playing = false;  // the channel still sounds; paused counts
  bool paused = false;
  float volume = 0;    // as the mixer holds it, 0..1 in steps of 1/128
  double seconds = 0;  // length of the converted chunk at the device rate, pitch applied
};

class SdlAudio final : public AudioBackend {
 public:
  explicit SdlAudio(SdlAudioDesc desc = {});
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  const char* Name() const override { return "sdl"; }
  void SetTime(double now) override;
  void Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop,
             float pitch) override;
  void SetVolume(VoiceId id, float volume) override;
  void Pause(VoiceId id) override;
  void Resume(VoiceId id) override;
  void Stop(VoiceId id) override;
  bool IsFinished(VoiceId id) const override;

  // Opens the device now if that was not tried yet; true while sounds are heard. Tried only once.
  bool OpenDevice();
  bool hasDevice() const;
  // Every voice of a run without a device; empty while a device plays.
  const HeadlessAudio& recorder() const;

  // Mixer channels allocated (taken or free), and converted chunks kept.
  int ChannelCount() const;
  int CachedChunkCount() const;
  // Null for an unknown voice, and for every voice while recording.
  std::optional<SdlVoiceState> Inspect(VoiceId id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
