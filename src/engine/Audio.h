// Audio: clips, sources on scene objects, and the per-runtime system that keeps what is playing.
//
//   auto* music = obj->AddComponent<engine::AudioSource>();
//   music->clip = theme; music->loop = true; music->group = engine::AudioGroup::Music;
//   music->Play();
//   clicks->PlayOneShot(click, 0.8f);          // overlaps whatever the source already plays
//   engine::DOFade(*music, 0, 1).OnComplete([music] { music->Stop(); });
//
// Voices. A voice is one clip being played. Play() gives a source its main voice (restarting it if it
// was playing); PlayOneShot adds a voice that plays its clip once to the end beside every other one.
// The AudioSystem (runtime.Extension<AudioSystem>()) owns the voices, hands them to the back end and
// advances their play positions once per frame, in the render phase, on UNSCALED time: the game pauses
// through the time scale (settings, salons, popups), and those screens still click and keep the music
// going. A voice that does not loop ends when its position reaches the clip's length.
//
// Lifetime. Disabling a source, deactivating its object or a parent, or destroying it stops all its
// voices; they do not come back on reactivation (playOnAwake plays the main clip again on every
// enable). Stop() ends all of a source's voices, Pause()/UnPause() hold and release all of them.
// The application pause notice (OnApplicationPause(true), forwarded by every live source, or
// SetApplicationPaused) holds every voice until the application resumes; voices the game paused
// itself stay paused then.
//
// Volume of a voice: source volume x one-shot scale x group volume x master volume, 0 while muted.
// It is read every frame, so volume changes and fades are heard in the frame they happen; `loop` and
// `pitch` are read when a voice starts.
//
// Back ends. The system talks to one AudioBackend: headless (backend/headless/HeadlessAudio.h)
// records what would have played; the SDL back end plays it. Without one, voices are still timed and
// ended, just not heard. Everything here is main-thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Tween.h"

namespace engine {

class Runtime;

// Sampled sound, shared by every source that plays it. Samples are interleaved floats in [-1, 1].
class AudioClip : public Asset {
 public:
  // Throws std::invalid_argument for a sample rate below 1, a channel count outside 1..8, or a sample
  // count that is not a whole number of frames.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                int sampleRate = 44100, int channels = 1);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  const std::vector<float>& samples() const { return samples_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  float length() const { return length_; }  // seconds

 private:
  AudioClip() = default;
  std::string name_;
  int sampleRate_ = 44100;
  int channels_ = 1;
  std::vector<float> samples_;
  float length_ = 0;
};

using VoiceId = uint32_t;

// Which settings volume applies to a source.
enum class AudioGroup { Sound, Music };
const char* ToString(AudioGroup group);  // "sound", "music"
std::optional<AudioGroup> AudioGroupFromName(std::string_view name);

// What plays the voices. Ids are never reused within a run. Every call comes from the main thread.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* Name() const = 0;
  // The system's clock (unscaled seconds of the run), given before the other calls of each moment; a
  // back end with a sound device may ignore it.
  virtual void SetTime(double now) {}
  virtual void Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop,
                     float pitch) = 0;
  virtual void SetVolume(VoiceId id, float volume) = 0;
  virtual void Pause(VoiceId id) = 0;
  virtual void Resume(VoiceId id) = 0;
  // Also called for a voice that already finished; the id is then forgotten.
  virtual void Stop(VoiceId id) = 0;
  // True once a voice that does not loop has played to its end (or for an unknown id).
  virtual bool IsFinished(VoiceId id) const = 0;
};

class AudioSource;

class AudioSystem {
 public:
  explicit AudioSystem(Runtime& runtime);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Voices playing at a switch are stopped on the old back end and not carried over. Null: silent.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

  // Clamped to [0, 1]; applied to playing voices at once.
  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);
  float GroupVolume(AudioGroup group) const;
  void SetGroupVolume(AudioGroup group, float volume);

  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return applicationPaused_; }

  int VoiceCount() const { return static_cast<int>(voices_.size()); }

  // The frame loop's audio step (render phase): advances, ends and re-levels the voices.
  void Update();

 private:
  friend class AudioSource;
  struct Voice {
    VoiceId id = 0;
    Handle<AudioSource> source;
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1;
    float pitch = 1;
    bool loop = false;
    bool main = false;    // started by Play rather than PlayOneShot
    bool paused = false;  // by the game; the application pause is kept apart
    double position = 0;  // seconds of clip played, growing past the length when looping
    double clock = 0;     // system time of the last advance
    float sentVolume = -1;
  };

  VoiceId StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                     bool main);
  void StopVoices(const AudioSource& source, bool mainOnly);
  void PauseVoices(const AudioSource& source, bool paused);
  const Voice* MainVoice(const AudioSource& source) const;
  int VoiceCountOf(const AudioSource& source) const;
  void Advance(Voice& v);  // brings its position up to now
  float EffectiveVolume(const Voice& v) const;
  void Relevel();
  AudioBackend* Clocked();  // the back end, told the current time; null when there is none

  Runtime& runtime_;
  int hook_ = 0;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  float masterVolume_ = 1;
  float soundVolume_ = 1;
  float musicVolume_ = 1;
  bool applicationPaused_ = false;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;  // [0, 1]
  float pitch = 1;   // play speed; at least 0.01
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;  // plays `clip` on every enable
  AudioGroup group = AudioGroup::Sound;

  // Starts `clip` from its beginning as the main voice. Without a clip nothing happens; on a disabled
  // source or an inactive object a warning is logged instead.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // `oneShot` once at volume x volumeScale; every call overlaps the others. A null clip is a warning.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);

  // The main voice is playing and not paused; one-shots do not count.
  bool isPlaying() const;
  // Position of the main voice in its clip, in seconds; 0 without one.
  float time() const;
  // Every voice of this source, one-shots included, paused ones too.
  int VoiceCount() const;

  std::string TypeName() const override { return "AudioSource"; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

 private:
  AudioSystem& System() const;
  bool CanPlay(const char* what) const;
};

// Tweens the source's volume (target key: the source; ends silently when the source is destroyed).
// Scaled time like every tween; SetUpdate(true) keeps a fade going while the game is paused.
Tween DOFade(AudioSource& source, float to, float duration);

}  // namespace engine
