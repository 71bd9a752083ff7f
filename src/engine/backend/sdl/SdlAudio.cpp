/*
 * Plays each voice on an SDL_mixer channel, or passes it to a HeadlessAudio recorder when the
 * device cannot be opened. Start leads the way: it opens the device on first use, has the clip
 * converted to a cached chunk, takes a channel and files the voice under its id. The later calls
 * look that id up and act on its channel, and an id that is not found goes to the recorder. The
 * state leaves Untried only once, so the voices of one instance are all on the mixer or all in the
 * recorder. Conversion relies on the rate, format and channel count read back from the opened
 * device, so it must come after opening.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr int kFirstChannels = 16;
// SDL_mixer's channels and device are process-wide; this is the instance that has them.
const void* g_deviceOwner = nullptr;

// A volume that is NaN or infinite becomes silence; others are clamped and rounded to the mixer's
// scale, so 0.5 gives 64 and 1.7 gives 128.
int MixVolume(float volume) {
  if (!std::isfinite(volume)) return 0;
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Plays the frames `speed` times as fast by linear interpolation: higher and shorter, like a tape.
// Done here rather than by SDL's converter, which is left only the step to the device's rate.
std::vector<float> Resample(const std::vector<float>& in, int channels, double speed) {
  // Needs at least one frame, since frames - 1 would wrap around at zero; ChunkFor and Convert
  // turn empty clips away first. Five frames at speed 2 give 4 / 2 + 1 = 3 frames, read at
  // positions 0, 2 and 4; at speed 0.5 they give 9.
  const size_t frames = in.size() / static_cast<size_t>(channels);
  const size_t outFrames = static_cast<size_t>(static_cast<double>(frames - 1) / speed) + 1;
  std::vector<float> out(outFrames * static_cast<size_t>(channels));
  for (size_t j = 0; j < outFrames; ++j) {
    // The position is computed from j each time rather than summed up, so rounding errors do not
    // pile up over a long clip.
    double at = static_cast<double>(j) * speed;
    // Both indices stop at the last frame, so the final output frame blends that frame with itself
    // instead of reading past the end.
    size_t i = std::min(static_cast<size_t>(at), frames - 1), next = std::min(i + 1, frames - 1);
    float f = static_cast<float>(at - static_cast<double>(i));
    for (int c = 0; c < channels; ++c)
      out[j * channels + c] = in[i * channels + c] * (1 - f) + in[next * channels + c] * f;
  }
  return out;
}

// Sets SDL's audio driver hint for the one init call and puts the previous state back after it.
class DriverHint {
 public:
  explicit DriverHint(const std::string& driver) : active_(!driver.empty()) {
    if (!active_) return;
    // The old value is copied into a string, because SDL frees its own copy when the hint is set
    // anew.
    if (const char* old = SDL_GetHint(SDL_HINT_AUDIODRIVER)) {
      const char* env = SDL_getenv(SDL_HINT_AUDIODRIVER);
      // A value that only mirrors the environment comes back by resetting the hint.
      if (!env || std::strcmp(env, old) != 0) previous_ = old;
    }
    // Override priority is needed for the desc's driver to win over a SDL_AUDIODRIVER environment
    // variable; SDL refuses a weaker hint when that variable is set.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  }
  ~DriverHint() {
    if (!active_) return;
    // The reset has to come first: while the override stands, SDL would refuse the normal-priority
    // set that follows.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (previous_) SDL_SetHint(SDL_HINT_AUDIODRIVER, previous_->c_str());
  }

 private:
  bool active_;
  std::optional<std::string> previous_;
};

}  // namespace

struct SdlAudio::Impl {
  enum class State { Untried, Open, Recording };

  // The clip's address and the pitch together name a chunk. Pitch is a whole number of hundredths,
  // so 1.001 and 1.0 share one entry and no floats are compared.
  struct ChunkKey {
    const AudioClip* clip = nullptr;
    int pitch = 100;  // hundredths
    bool operator==(const ChunkKey&) const = default;
  };
  struct ChunkKeyHash {
    size_t operator()(const ChunkKey& k) const {
      return std::hash<const void*>()(k.clip) ^ (static_cast<size_t>(k.pitch) * 0x9E3779B97F4A7C15ull);
    }
  };
  struct Chunk {
    // Weak, so the cache does not keep a clip alive; ChunkFor uses it to tell a living clip from a
    // new one at the same address.
    std::weak_ptr<const AudioClip> clip;
    std::vector<Uint8> pcm;  // the chunk points into this; it does not own it
    Mix_Chunk* chunk = nullptr;
    double seconds = 0;
  };
  struct Voice {
    int channel = -1;
    std::shared_ptr<const AudioClip> clip;  // keeps its chunk's entry from going stale while it plays
    double seconds = 0;
  };

  SdlAudioDesc desc;
  HeadlessAudio recorder;
  State state = State::Untried;
  // True while one SDL_InitSubSystem call is still to be matched by a quit; SDL counts these
  // calls.
  bool holdsSubsystem = false;
  bool playWarned = false;
  // The spec of the opened device, zero until Open fills it in; Convert divides by the frequency.
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  std::unordered_map<ChunkKey, Chunk, ChunkKeyHash> chunks;
  std::unordered_map<VoiceId, Voice> voices;
  // Kept as long as the mixer's own channel list, with the index being the channel number.
  std::vector<VoiceId> channelOwner;  // per mixer channel; 0: free

  bool Open();
  void Close();
  Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip, float pitch);
  bool Convert(const AudioClip& clip, double pitch, Chunk& out);
  int FreeChannel();
  // Null means the mixer side does not know the voice, which is how the public calls decide to ask
  // the recorder instead.
  const Voice* Find(VoiceId id) const {
    auto it = voices.find(id);
    return it == voices.end() ? nullptr : &it->second;
  }
};

bool SdlAudio::Impl::Open() {
  if (state != State::Untried) return state == State::Open;
  std::string why;
  if (g_deviceOwner) {
    why = "another SdlAudio holds the device";
  } else {
    int rc;
    {
      // The inner block ends the hint's life right after the init call, so the override does not
      // reach later users of SDL.
      DriverHint hint(desc.driver);
      rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    }
    if (rc != 0) {
      why = SDL_GetError();
    } else {
      holdsSubsystem = true;
      int rate = desc.frequency > 0 ? desc.frequency : 44100;
      int buffer = desc.bufferFrames > 0 ? desc.bufferFrames : 1024;
      if (Mix_OpenAudio(rate, AUDIO_S16SYS, 2, buffer) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        holdsSubsystem = false;
      } else {
        // The device may open with another rate or channel count than asked, so the real values
        // are read back for Convert.
        Mix_QuerySpec(&frequency, &format, &channels);
        // SDL_mixer keeps a pause as the tick it began at, 0 meaning none: a pause in the first
        // millisecond of SDL's clock would not hold. Let that millisecond pass here.
        while (SDL_GetTicks() == 0) SDL_Delay(1);
        g_deviceOwner = this;
        Mix_AllocateChannels(kFirstChannels);
        channelOwner.assign(kFirstChannels, 0);
        state = State::Open;
        const char* driver = SDL_GetCurrentAudioDriver();
        Log::Info(std::string("SdlAudio: sound through ") + (driver ? driver : "?") + " at " +
                  std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels");
        return true;
      }
    }
  }
  // Each failure above arrives here with its reason in why. The state is final: later calls return
  // at the top without a new try or a second warning.
  state = State::Recording;
  Log::Warning("SdlAudio: no audio device (" + why + "); sounds are timed but not heard");
  return false;
}

// Order matters here: channels stop before their chunks are freed, chunks are freed before the
// mixer closes, and the subsystem goes last. Mix_FreeChunk leaves the sample memory alone, as pcm
// owns it; clearing the map releases that.
void SdlAudio::Impl::Close() {
  if (state == State::Open) {
    for (size_t ch = 0; ch < channelOwner.size(); ++ch)
      if (channelOwner[ch]) Mix_HaltChannel(static_cast<int>(ch));
    for (auto& [key, c] : chunks) Mix_FreeChunk(c.chunk);
    chunks.clear();
    voices.clear();
    channelOwner.clear();
    Mix_CloseAudio();
    g_deviceOwner = nullptr;
  }
  if (holdsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  holdsSubsystem = false;
}

bool SdlAudio::Impl::Convert(const AudioClip& clip, double pitch, Chunk& out) {
  const std::vector<float>& samples = clip.samples();
  // SDL's stream takes its length as an int count of bytes, which bounds the number of floats.
  if (samples.empty() || samples.size() > static_cast<size_t>(INT_MAX / sizeof(float))) return false;
  std::vector<float> clean(samples.size());
  std::transform(samples.begin(), samples.end(), clean.begin(),
                 [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; });
  if (pitch != 1.0) clean = Resample(clean, clip.channels(), pitch);
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(clip.channels()), clip.sampleRate(), format,
                         static_cast<Uint8>(channels), frequency);
  if (!stream) {
    Log::Warning("SdlAudio: cannot convert clip '" + clip.name() + "': " + SDL_GetError());
    return false;
  }
  // SDL's resampler holds back its last stretch even when flushed: push silence after the clip to
  // drive it out, then cut the result to the clip's own length.
  const size_t inFrames = clean.size() / static_cast<size_t>(clip.channels());
  // Bytes of one frame over all channels: 16-bit stereo gives 16 / 8 * 2 = 4.
  const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
  // The clip's length in device frames: 22050 frames at 22050 Hz become 44100 on a 44100 Hz
  // device.
  const size_t wantFrames = static_cast<size_t>(
      std::llround(static_cast<double>(inFrames) * frequency / static_cast<double>(clip.sampleRate())));
  // Counted in source frames. A 22050 Hz clip on a 44100 Hz device gets 4096 + 2048 = 6144 frames
  // of silence, which is 12288 device frames.
  const size_t padFrames = 4096 + static_cast<size_t>(4096.0 * clip.sampleRate() / frequency);
  clean.resize(clean.size() + padFrames * static_cast<size_t>(clip.channels()), 0.0f);
  bool ok = clean.size() <= static_cast<size_t>(INT_MAX / sizeof(float)) &&
            SDL_AudioStreamPut(stream, clean.data(), static_cast<int>(clean.size() * sizeof(float))) == 0 &&
            SDL_AudioStreamFlush(stream) == 0;
  if (ok) {
    out.pcm.resize(static_cast<size_t>(std::max(0, SDL_AudioStreamAvailable(stream))));
    int got = SDL_AudioStreamGet(stream, out.pcm.data(), static_cast<int>(out.pcm.size()));
    // Drops the padding that came through; a result shorter than expected is kept as it is.
    out.pcm.resize(std::min(static_cast<size_t>(std::max(0, got)), wantFrames * frameBytes));
    ok = !out.pcm.empty();
  }
  if (!ok) Log::Warning("SdlAudio: cannot convert clip '" + clip.name() + "': " + SDL_GetError());
  SDL_FreeAudioStream(stream);
  if (!ok) return false;
  // The mixer does not copy these bytes, so pcm must not be resized or freed while the chunk
  // exists.
  out.chunk = Mix_QuickLoad_RAW(out.pcm.data(), static_cast<Uint32>(out.pcm.size()));
  if (!out.chunk) {
    Log::Warning("SdlAudio: cannot load clip '" + clip.name() + "': " + Mix_GetError());
    return false;
  }
  // Taken from the bytes really kept: 176400 bytes at 4 a frame and 44100 Hz make 1 second.
  out.seconds = static_cast<double>(out.pcm.size()) / static_cast<double>(frameBytes) / frequency;
  return true;
}

// Finds or makes the chunk for a clip at a pitch; null for no clip, an empty one or a failed
// conversion. Failures are not cached, so the next Start tries again. The pointer leads into the
// map and holds until that entry is erased.
SdlAudio::Impl::Chunk* SdlAudio::Impl::ChunkFor(const std::shared_ptr<const AudioClip>& clip, float pitch) {
  if (!clip || clip->frames() == 0) return nullptr;
  float speed = std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 10.0f) : 1.0f;
  // A pitch of 1.256 becomes key 126, and the conversion below then runs at 1.26, so the sound
  // depends on the key alone.
  ChunkKey key{clip.get(), static_cast<int>(std::lround(speed * 100))};
  if (auto it = chunks.find(key); it != chunks.end()) {
    if (it->second.clip.lock() == clip) return &it->second;
    Mix_FreeChunk(it->second.chunk);  // a freed clip's entry whose address came back for a new one
    chunks.erase(it);
  }
  // The sweep runs only when a chunk has to be made. It cannot hit a chunk in use by a voice,
  // because the voice's shared pointer keeps the clip from expiring.
  std::erase_if(chunks, [](auto& entry) {
    if (!entry.second.clip.expired()) return false;
    Mix_FreeChunk(entry.second.chunk);
    return true;
  });
  Chunk made;
  made.clip = clip;
  if (!Convert(*clip, key.pitch / 100.0, made)) return nullptr;
  // Moving the vector keeps its buffer where it is, so the chunk's pointer into pcm stays valid.
  return &chunks.emplace(key, std::move(made)).first->second;
}

// Returns the lowest free channel without claiming it; Start writes the owner once the sound
// plays. With all 16 taken the mixer is asked for 32 and channel 16 is returned; -1 if it gives no
// more.
int SdlAudio::Impl::FreeChannel() {
  auto free = std::find(channelOwner.begin(), channelOwner.end(), VoiceId{0});
  if (free != channelOwner.end()) return static_cast<int>(free - channelOwner.begin());
  int first = static_cast<int>(channelOwner.size());
  int count = Mix_AllocateChannels(std::max(kFirstChannels, first * 2));
  if (count <= first) return -1;
  channelOwner.resize(static_cast<size_t>(count), 0);
  return first;
}

SdlAudio::SdlAudio(SdlAudioDesc desc) : impl_(std::make_unique<Impl>()) { impl_->desc = std::move(desc); }

SdlAudio::~SdlAudio() { impl_->Close(); }

void SdlAudio::SetTime(double now) { impl_->recorder.SetTime(now); }

void SdlAudio::Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop,
                     float pitch) {
  if (!impl_->Open()) {
    impl_->recorder.Start(id, clip, volume, loop, pitch);
    return;
  }
  Impl::Voice voice;
  voice.clip = clip;
  if (Impl::Chunk* chunk = impl_->ChunkFor(clip, pitch)) {
    int channel = impl_->FreeChannel();
    if (channel >= 0) {
      // Set before playing, since the channel still has the volume of its last voice and the first
      // samples would sound at that.
      Mix_Volume(channel, MixVolume(volume));
      if (Mix_PlayChannel(channel, chunk->chunk, loop ? -1 : 0) == channel) {
        voice.channel = channel;
        voice.seconds = chunk->seconds;
        impl_->channelOwner[static_cast<size_t>(channel)] = id;
      }
    }
    if (voice.channel < 0 && !impl_->playWarned) {
      impl_->playWarned = true;
      Log::Warning("SdlAudio: the mixer refused to play '" + clip->name() + "': " + Mix_GetError());
    }
  }
  // Stored even when nothing plays: with channel -1 the voice counts as finished at once, and Stop
  // can still remove it.
  impl_->voices[id] = std::move(voice);
}

void SdlAudio::SetVolume(VoiceId id, float volume) {
  if (const Impl::Voice* v = impl_->Find(id)) {
    // The check is needed in each of these calls because SDL_mixer takes -1 to mean all channels,
    // so a silent voice would change everyone's volume.
    if (v->channel >= 0) Mix_Volume(v->channel, MixVolume(volume));
  } else {
    impl_->recorder.SetVolume(id, volume);
  }
}

void SdlAudio::Pause(VoiceId id) {
  if (const Impl::Voice* v = impl_->Find(id)) {
    if (v->channel >= 0) Mix_Pause(v->channel);
  } else {
    impl_->recorder.Pause(id);
  }
}

void SdlAudio::Resume(VoiceId id) {
  if (const Impl::Voice* v = impl_->Find(id)) {
    if (v->channel >= 0) Mix_Resume(v->channel);
  } else {
    impl_->recorder.Resume(id);
  }
}

void SdlAudio::Stop(VoiceId id) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) {
    impl_->recorder.Stop(id);
    return;
  }
  if (int channel = it->second.channel; channel >= 0) {
    Mix_HaltChannel(channel);
    impl_->channelOwner[static_cast<size_t>(channel)] = 0;
  }
  // Lets go of the clip. If that was its last owner, the cached chunk stays until the next sweep
  // in ChunkFor.
  impl_->voices.erase(it);
}

bool SdlAudio::IsFinished(VoiceId id) const {
  if (const Impl::Voice* v = impl_->Find(id)) return v->channel < 0 || Mix_Playing(v->channel) == 0;
  return impl_->recorder.IsFinished(id);
}

bool SdlAudio::OpenDevice() { return impl_->Open(); }

bool SdlAudio::hasDevice() const { return impl_->state == Impl::State::Open; }

const HeadlessAudio& SdlAudio::recorder() const { return impl_->recorder; }

int SdlAudio::ChannelCount() const { return static_cast<int>(impl_->channelOwner.size()); }

int SdlAudio::CachedChunkCount() const { return static_cast<int>(impl_->chunks.size()); }

std::optional<SdlVoiceState> SdlAudio::Inspect(VoiceId id) const {
  const Impl::Voice* v = impl_->Find(id);
  if (!v) return std::nullopt;
  SdlVoiceState s;
  s.channel = v->channel;
  s.seconds = v->seconds;
  if (v->channel >= 0) {
    s.playing = Mix_Playing(v->channel) != 0;
    s.paused = Mix_Paused(v->channel) != 0;
    // A volume of -1 only asks the mixer for the current one; 64 comes back as 0.5.
    s.volume = static_cast<float>(Mix_Volume(v->channel, -1)) / MIX_MAX_VOLUME;
  }
  return s;
}

}  // namespace engine
