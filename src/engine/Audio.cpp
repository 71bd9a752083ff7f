/*
 * Keeps a list of playing voices in step with unscaled game time and passes their starts, stops,
 * pauses and volume changes to an optional back end. Sources ask the system to start a voice; from
 * then on the per-frame hook advances its position, drops it once it is over and resends its
 * volume if that changed. Positions are counted here rather than read from the back end, so
 * playback state and end times also work with no back end set. A source has at most one main
 * voice, while its one-shots may overlap.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

namespace engine {
namespace {

// Float frame times summed into a double land a hair short of a clip's exact length.
constexpr double kEndSlack = 1e-6;

// NaN and infinity become 0, so a bad volume turns silent instead of spreading through the
// products below.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// ---- clips -----------------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples,
                                                  int sampleRate, int channels) {
  if (sampleRate < 1)
    throw std::invalid_argument("AudioClip '" + name + "': sample rate " + std::to_string(sampleRate) +
                                " is not positive");
  if (channels < 1 || channels > 8)
    throw std::invalid_argument("AudioClip '" + name + "': " + std::to_string(channels) +
                                " channels; 1 to 8 are supported");
  // The channel check has to come first, as a count of 0 would divide by zero here. Seven samples
  // in two channels are refused; an empty list passes and gives a clip of length 0, which Update
  // drops.
  if (samples.size() % static_cast<size_t>(channels) != 0)
    throw std::invalid_argument("AudioClip '" + name + "': " + std::to_string(samples.size()) +
                                " samples are not a whole number of " + std::to_string(channels) +
                                "-channel frames");
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  clip->samples_ = std::move(samples);
  // Divided in double and narrowed only at the end: 66150 frames at 44100 Hz give 1.5 seconds.
  clip->length_ = static_cast<float>(static_cast<double>(clip->frames()) / sampleRate);
  return clip;
}

const char* ToString(AudioGroup group) { return group == AudioGroup::Music ? "music" : "sound"; }

std::optional<AudioGroup> AudioGroupFromName(std::string_view name) {
  if (name == "sound") return AudioGroup::Sound;
  if (name == "music") return AudioGroup::Music;
  return std::nullopt;
}

// ---- system ----------------------------------------------------------------------------------------

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime) {
  hook_ = runtime_.AddHook(HookSlot::Audio, [this] { Update(); });
}

AudioSystem::~AudioSystem() {
  // The hook captures this, so it goes before the object does.
  runtime_.RemoveHook(hook_);
  if (AudioBackend* b = Clocked())
    for (const Voice& v : voices_) b->Stop(v.id);
}

// Brings the back end up to the current time before a command reaches it. Returns null when none
// is set, which callers must check.
AudioBackend* AudioSystem::Clocked() {
  if (backend_) backend_->SetTime(runtime_.time.unscaledTime);
  return backend_.get();
}

// Voices are not carried over: they are stopped on the old back end while it still exists, then
// forgotten.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (AudioBackend* old = Clocked())
    for (const Voice& v : voices_) old->Stop(v.id);
  if (!voices_.empty())
    Log::Warning("AudioSystem: back end changed while " + std::to_string(voices_.size()) +
                 " voices played; they were stopped");
  voices_.clear();
  backend_ = std::move(backend);
}

void AudioSystem::SetMasterVolume(float volume) {
  masterVolume_ = Clamp01(volume);
  Relevel();
}

float AudioSystem::GroupVolume(AudioGroup group) const {
  return group == AudioGroup::Music ? musicVolume_ : soundVolume_;
}

void AudioSystem::SetGroupVolume(AudioGroup group, float volume) {
  (group == AudioGroup::Music ? musicVolume_ : soundVolume_) = Clamp01(volume);
  Relevel();
}

void AudioSystem::SetApplicationPaused(bool paused) {
  // Every enabled source may forward the same pause, so repeats must do nothing.
  if (paused == applicationPaused_) return;
  AudioBackend* b = Clocked();
  for (Voice& v : voices_) {
    // Advance still sees the old flag: time before a pause is counted, time spent in it is not.
    // That is why the flag changes only after the loop.
    Advance(v);
    if (b && !v.paused) paused ? b->Pause(v.id) : b->Resume(v.id);
  }
  applicationPaused_ = paused;
}

// A source at 0.5, scale 1, group 0.8 and master 0.5 gives 0.2. The scale has no upper limit, so
// the result can exceed 1.
float AudioSystem::EffectiveVolume(const Voice& v) const {
  const AudioSource* s = v.source.get();
  if (!s || s->mute) return 0;
  return Clamp01(s->volume) * std::max(0.0f, v.volumeScale) * GroupVolume(s->group) * masterVolume_;
}

void AudioSystem::Relevel() {
  AudioBackend* b = Clocked();
  for (Voice& v : voices_) {
    float volume = EffectiveVolume(v);
    if (volume == v.sentVolume) continue;
    v.sentVolume = volume;
    if (b) b->SetVolume(v.id, volume);
  }
}

VoiceId AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                                bool main) {
  // Playing again restarts the main voice, while one-shots leave it and each other running.
  if (main) StopVoices(source, true);
  Voice v;
  v.id = nextId_++;
  v.source = &source;
  v.clip = std::move(clip);
  v.volumeScale = volumeScale;
  // The floor keeps the position moving forward, so a voice that does not loop reaches its end.
  v.pitch = std::isfinite(source.pitch) ? std::max(0.01f, source.pitch) : 1.0f;
  v.loop = main && source.loop;
  v.main = main;
  v.clock = runtime_.time.unscaledTime;
  v.sentVolume = EffectiveVolume(v);
  if (AudioBackend* b = Clocked()) {
    b->Start(v.id, v.clip, v.sentVolume, v.loop, v.pitch);
    // A voice started during an application pause is held at once and resumes with the others.
    if (applicationPaused_) b->Pause(v.id);
  }
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioSystem::StopVoices(const AudioSource& source, bool mainOnly) {
  AudioBackend* b = Clocked();
  std::erase_if(voices_, [&](const Voice& v) {
    bool match = v.source == &source && (!mainOnly || v.main);
    if (match && b) b->Stop(v.id);
    return match;
  });
}

void AudioSystem::PauseVoices(const AudioSource& source, bool paused) {
  AudioBackend* b = Clocked();
  for (Voice& v : voices_) {
    if (v.source != &source || v.paused == paused) continue;
    // Settles the time played under the old state before the flag flips.
    Advance(v);
    v.paused = paused;
    // During an application pause only the flag changes; SetApplicationPaused later resumes just
    // the voices not paused themselves.
    if (b && !applicationPaused_) paused ? b->Pause(v.id) : b->Resume(v.id);
  }
}

// The pointer leads into the voice list, so it must not be kept across a start, stop or update.
const AudioSystem::Voice* AudioSystem::MainVoice(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (v.main && v.source == &source) return &v;
  return nullptr;
}

int AudioSystem::VoiceCountOf(const AudioSource& source) const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &source; }));
}

// Position is in clip seconds: half a second at pitch 2 adds 1.0. The clock moves on even while
// paused, or the whole pause would be added on resuming.
void AudioSystem::Advance(Voice& v) {
  const double now = runtime_.time.unscaledTime;
  if (!v.paused && !applicationPaused_) v.position += (now - v.clock) * v.pitch;
  v.clock = now;
}

void AudioSystem::Update() {
  AudioBackend* b = Clocked();
  std::erase_if(voices_, [&](Voice& v) {
    Advance(v);
    const double length = v.clip ? v.clip->length() : 0.0;
    // A source destroyed without being disabled (the runtime going away) must not leave voices behind.
    bool over = !v.source || length <= 0 || (!v.loop && v.position + kEndSlack >= length) ||
                (b && b->IsFinished(v.id));
    if (over && b) b->Stop(v.id);
    return over;
  });
  // Volume, mute and group are plain fields on the source, so changes to them are picked up here
  // once a frame.
  Relevel();
}

// ---- sources ---------------------------------------------------------------------------------------

AudioSystem& AudioSource::System() const { return runtime().Extension<AudioSystem>(); }

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warning(std::string("AudioSource on '") + gameObject()->name + "': " + what +
               " ignored, the source is disabled or its object inactive");
  return false;
}

void AudioSource::Play() {
  if (!clip || !CanPlay("Play")) return;
  System().StartVoice(*this, clip, 1, true);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("AudioSource on '" + gameObject()->name + "': PlayOneShot was given no clip");
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  System().StartVoice(*this, std::move(oneShot), volumeScale, false);
}

void AudioSource::Stop() {
  if (gameObject()) System().StopVoices(*this, false);
}

void AudioSource::Pause() {
  if (gameObject()) System().PauseVoices(*this, true);
}

void AudioSource::UnPause() {
  if (gameObject()) System().PauseVoices(*this, false);
}

// Looks at the main voice only; a source with nothing but one-shots reports false.
bool AudioSource::isPlaying() const {
  if (!gameObject()) return false;
  const AudioSystem& system = System();
  const AudioSystem::Voice* v = system.MainVoice(*this);
  return v && !v->paused && !system.applicationPaused();
}

float AudioSource::time() const {
  if (!gameObject()) return 0;
  const AudioSystem::Voice* v = System().MainVoice(*this);
  if (!v || !v->clip) return 0;
  double length = v->clip->length();
  // A looping voice's position keeps growing, so it is wrapped here: 5 seconds into a 2-second
  // clip reads as 1.
  double t = v->loop && length > 0 ? std::fmod(v->position, length) : std::min(v->position, length);
  return static_cast<float>(t);
}

int AudioSource::VoiceCount() const { return gameObject() ? System().VoiceCountOf(*this) : 0; }

// OnDisable removes the voices, so enabling again plays from the beginning.
void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { System().StopVoices(*this, false); }

void AudioSource::OnApplicationPause(bool paused) { System().SetApplicationPaused(paused); }

Tween DOFade(AudioSource& source, float to, float duration) {
  // The tween can outlast the source, so its callbacks hold a handle and check it instead of
  // keeping a reference.
  Handle<AudioSource> h(&source);
  return source.runtime().tweens().ToFloat([h] { return h ? h->volume : 0.0f; },
                                           [h](float v) {
                                             if (h) h->volume = v;
                                           },
                                           to, duration, &source, &source);
}

}  // namespace engine
