// The audio back end without a sound device. It keeps time for every voice the way a mixer would
// (position advances with the system's clock and the pitch, paused voices hold, a voice that does
// not loop finishes at its clip's end) and records what would have been heard, for tests and bots.
// Records are kept for the whole run, in start order, until Clear().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace engine {

struct HeadlessPlay {
  VoiceId voice = 0;
  std::string clip;         // the clip's name
  double length = 0;        // the clip's length in seconds
  float volume = 0;         // when it started
  float currentVolume = 0;  // the last volume set
  bool loop = false;
  float pitch = 1;
  double startTime = 0;            // system clock, unscaled seconds
  std::optional<double> stopTime;  // when it ended: at its clip's end, or when stopped
  bool finished = false;           // played to its end rather than being stopped
  bool paused = false;
  double position = 0;  // seconds of clip played (looping voices grow past the length)
};

class HeadlessAudio final : public AudioBackend {
 public:
  const char* Name() const override { return "headless"; }
  void SetTime(double now) override;
  void Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop,
             float pitch) override;
  void SetVolume(VoiceId id, float volume) override;
  void Pause(VoiceId id) override;
  void Resume(VoiceId id) override;
  void Stop(VoiceId id) override;
  bool IsFinished(VoiceId id) const override;

  const std::vector<HeadlessPlay>& plays() const { return plays_; }
  // Every record of this clip, in start order.
  std::vector<const HeadlessPlay*> PlaysOf(std::string_view clip) const;
  const HeadlessPlay* Find(VoiceId id) const;
  // Voices started and not yet ended (paused ones included).
  int PlayingCount() const { return static_cast<int>(live_.size()); }
  // Forgets ended records; voices still playing stay.
  void Clear();

 private:
  HeadlessPlay* Live(VoiceId id);
  std::vector<HeadlessPlay> plays_;
  std::unordered_map<VoiceId, size_t> live_;  // voice -> index in plays_
  double now_ = 0;
};

}  // namespace engine
