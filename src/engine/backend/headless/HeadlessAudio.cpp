/*
 * Plays voices by arithmetic alone and keeps a record of each one. Start appends a record to
 * plays_ and enters its index in live_; SetTime moves the live records on and drops those that
 * reach their end, and Stop drops one early. A voice missing from live_ counts as finished, so a
 * late Pause or SetVolume does nothing.
 */
#include "engine/backend/headless/HeadlessAudio.h"

#include <algorithm>

namespace engine {
namespace {
constexpr double kEndSlack = 1e-6;  // as the system's own end test
}  // namespace

HeadlessPlay* HeadlessAudio::Live(VoiceId id) {
  auto it = live_.find(id);
  return it == live_.end() ? nullptr : &plays_[it->second];
}

void HeadlessAudio::SetTime(double now) {
  double dt = std::max(0.0, now - now_);
  now_ = now;
  if (dt == 0) return;
  for (auto it = live_.begin(); it != live_.end();) {
    HeadlessPlay& p = plays_[it->second];
    if (!p.paused) p.position += dt * p.pitch;
    // A clip of 1 s at pitch 2 that goes from 0.9 to 1.1 s in a step ending at 10.1 is 0.1 s over,
    // so it is dated 10.1 - 0.1 / 2 = 10.05.
    if (!p.loop && p.position + kEndSlack >= p.length) {
      // The end fell inside the step: date it where the clip ran out, not at the step's end.
      p.stopTime = now - std::max(0.0, p.position - p.length) / p.pitch;
      p.position = p.length;
      p.finished = true;
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
}

void HeadlessAudio::Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop,
                          float pitch) {
  HeadlessPlay p;
  p.voice = id;
  p.clip = clip ? clip->name() : std::string();
  p.length = clip ? clip->length() : 0.0;
  p.volume = p.currentVolume = volume;
  p.loop = loop;
  // The floor keeps the division by pitch in SetTime away from zero.
  p.pitch = std::max(pitch, 0.01f);
  p.startTime = now_;
  plays_.push_back(std::move(p));
  live_[id] = plays_.size() - 1;
}

void HeadlessAudio::SetVolume(VoiceId id, float volume) {
  if (HeadlessPlay* p = Live(id)) p->currentVolume = volume;
}

void HeadlessAudio::Pause(VoiceId id) {
  if (HeadlessPlay* p = Live(id)) p->paused = true;
}

void HeadlessAudio::Resume(VoiceId id) {
  if (HeadlessPlay* p = Live(id)) p->paused = false;
}

void HeadlessAudio::Stop(VoiceId id) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  plays_[it->second].stopTime = now_;
  live_.erase(it);
}

bool HeadlessAudio::IsFinished(VoiceId id) const { return !live_.count(id); }

// The pointers lead into plays_, so they hold only until the next Start or Clear.
std::vector<const HeadlessPlay*> HeadlessAudio::PlaysOf(std::string_view clip) const {
  std::vector<const HeadlessPlay*> out;
  for (const HeadlessPlay& p : plays_)
    if (p.clip == clip) out.push_back(&p);
  return out;
}

const HeadlessPlay* HeadlessAudio::Find(VoiceId id) const {
  for (const HeadlessPlay& p : plays_)
    if (p.voice == id) return &p;
  return nullptr;
}

void HeadlessAudio::Clear() {
  std::vector<HeadlessPlay> kept;
  for (const HeadlessPlay& p : plays_)
    if (live_.count(p.voice)) kept.push_back(p);
  plays_ = std::move(kept);
  // Dropping records moved the rest up, so the old indices are void.
  live_.clear();
  for (size_t i = 0; i < plays_.size(); ++i) live_[plays_[i].voice] = i;
}

}  // namespace engine
