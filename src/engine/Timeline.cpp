/*
 * Plays a timeline by switching objects on and off and starting animator states as its time
 * advances. Play records each target's active state, orders the clips and poses time 0; Update
 * then moves the time through Advance, which handles reaching the end, and Apply writes the result
 * to the scene. Stop puts the recorded states back. busy_ is set while objects are being toggled,
 * because that can re-enter OnEnable and OnDisable on this very director; a disable during Apply
 * is remembered in stopRequested_ and carried out when Apply ends.
 */
#include "engine/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

// A positive duration set on the asset wins. Otherwise the latest interval end or clip start
// counts; a clip's own length is not included, so an interval ending at 4 and a clip starting at 5
// give 5.
double TimelineAsset::Duration() const {
  if (duration > 0) return duration;
  double end = 0;
  for (auto& t : activationTracks)
    for (auto& i : t.intervals) end = std::max(end, i.end);
  for (auto& t : animationTracks)
    for (auto& c : t.clips) end = std::max(end, c.start);
  return end;
}

// Copies the settings and the callback, but not the playback state, saved active flags or held
// speeds, which belong to the source's current run.
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : Component(other),
      playableAsset(other.playableAsset),
      extrapolationMode(other.extrapolationMode),
      timeUpdateMode(other.timeUpdateMode),
      playOnAwake(other.playOnAwake),
      stopped(other.stopped) {}

void PlayableDirector::Play() {
  std::string who = gameObject() ? gameObject()->name : std::string("?");
  if (!playableAsset) {
    Log::Warning("PlayableDirector on '" + who + "': Play without a playable asset");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("PlayableDirector on '" + who + "': Play on an inactive or disabled director is ignored");
    return;
  }
  // A restart puts the scene back first; otherwise the flags saved below would be the ones the
  // timeline itself had set.
  if (state_ != PlayState::Stopped) {
    ReleaseAnimators();
    Restore();
  }
  stopRequested_ = false;
  prePlay_.clear();
  for (auto& track : playableAsset->activationTracks) {
    SceneObject* o = track.target.get();
    if (!o) continue;
    bool known = std::any_of(prePlay_.begin(), prePlay_.end(), [&](auto& p) { return p.first.get() == o; });
    if (!known) prePlay_.emplace_back(Handle<SceneObject>(o), o->activeSelf());
  }
  const auto& tracks = playableAsset->animationTracks;
  clipOrder_.assign(tracks.size(), {});
  lastClip_.assign(tracks.size(), -1);
  for (size_t i = 0; i < tracks.size(); ++i) {
    auto& order = clipOrder_[i];
    for (size_t c = 0; c < tracks[i].clips.size(); ++c) order.push_back(c);
    // Stable, so clips with equal starts keep their listed order; Apply takes the last match,
    // which makes the later-listed one win.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return tracks[i].clips[a].start < tracks[i].clips[b].start; });
  }
  state_ = PlayState::Playing;
  time_ = 0;
  startFrame_ = runtime().time.frameCount;
  Apply(true);
}

void PlayableDirector::Stop() {
  if (state_ == PlayState::Stopped) return;
  ReleaseAnimators();
  // Set before Restore, so an OnDisable raised by the toggling returns at once. The callback runs
  // last and sees the director fully reset.
  state_ = PlayState::Stopped;
  time_ = 0;
  Restore();
  if (stopped) stopped(*this);
}

void PlayableDirector::Pause() {
  if (state_ != PlayState::Playing) return;
  state_ = PlayState::Paused;
  HoldAnimators();
}

void PlayableDirector::Resume() {
  if (state_ != PlayState::Paused) return;
  ReleaseAnimators();
  state_ = PlayState::Playing;
}

void PlayableDirector::SetTime(double seconds) {
  if (state_ == PlayState::Stopped) return;
  time_ = std::clamp(seconds, 0.0, duration());
  Apply(true);
}

void PlayableDirector::Restore() {
  busy_ = true;
  auto saved = std::move(prePlay_);
  prePlay_.clear();
  for (auto& [h, active] : saved)
    if (SceneObject* o = h.get(); o && o->activeSelf() != active) o->SetActive(active);
  busy_ = false;
}

void PlayableDirector::HoldAnimators() {
  if (!playableAsset) return;
  for (auto& track : playableAsset->animationTracks) {
    Animator* a = track.animator.get();
    if (!a) continue;
    // An animator shared by two tracks is held once; saving it again would record the 0 just set
    // and lose its real speed.
    bool known = std::any_of(held_.begin(), held_.end(), [&](auto& p) { return p.first.get() == a; });
    if (known) continue;
    held_.emplace_back(Handle<Animator>(a), a->speed);
    a->speed = 0;
  }
}

void PlayableDirector::ReleaseAnimators() {
  // A speed that other code changed during the pause is kept; only one still at 0 is put back.
  for (auto& [h, speed] : held_)
    if (Animator* a = h.get(); a && a->speed == 0) a->speed = speed;
  held_.clear();
}

void PlayableDirector::Apply(bool jump) {
  if (!playableAsset) return;
  busy_ = true;
  const TimelineAsset& asset = *playableAsset;
  const double end = asset.Duration();
  // Intervals exclude their end, so a held timeline would switch everything off on its last frame.
  // With an end of 5, atEnd keeps an interval from 2 to 5 on at time 5, while one ending at 4
  // stays off.
  const bool atEnd = extrapolationMode == DirectorWrapMode::Hold && time_ >= end;
  for (auto& track : asset.activationTracks) {
    SceneObject* o = track.target.get();
    if (!o) continue;
    bool on = false;
    for (auto& iv : track.intervals)
      if (time_ >= iv.start && (time_ < iv.end || (atEnd && iv.end >= end && iv.start < iv.end))) on = true;
    if (o->activeSelf() != on) o->SetActive(on);
    if (stopRequested_) break;
  }
  for (size_t i = 0; i < asset.animationTracks.size() && i < clipOrder_.size() && !stopRequested_; ++i) {
    const AnimationTrack& track = asset.animationTracks[i];
    Animator* a = track.animator.get();
    if (!a) continue;
    int current = -1;
    // Walked in start order, so the last match is the clip begun most recently: starts 0, 2 and 5
    // at time 3 pick the one at 2. Before the first start the result stays -1.
    for (size_t c : clipOrder_[i])
      if (c < track.clips.size() && track.clips[c].start <= time_) current = static_cast<int>(c);
    if (current == lastClip_[i] && !jump) continue;
    lastClip_[i] = current;
    if (current < 0) continue;
    const AnimationTrackClip& clip = track.clips[current];
    // A jump enters the state at the offset it would have reached, 1 second in for time 3 and
    // start 2. Without a jump this point is reached only when the clip changed, so it cross-fades.
    if (jump)
      a->PlayInFixedTime(clip.state, static_cast<float>(time_ - clip.start));
    else
      a->CrossFade(clip.state, clip.crossFade);
  }
  busy_ = false;
  if (stopRequested_) {
    stopRequested_ = false;
    Stop();
  }
}

void PlayableDirector::Advance(double deltaTime) {
  const double end = duration();
  double t = time_ + deltaTime;
  if (t >= end) {
    switch (extrapolationMode) {
      case DirectorWrapMode::Hold: t = end; break;
      case DirectorWrapMode::Loop:
        // Keeps the overshoot: 4.5 on a length of 4 continues at 0.5. A zero length is handled
        // apart because fmod by 0 gives NaN.
        t = end > 0 ? std::fmod(t, end) : 0;
        std::fill(lastClip_.begin(), lastClip_.end(), -1);  // every clip fades in again
        break;
      case DirectorWrapMode::None:
        time_ = end;
        Stop();
        // Skips Apply, which would switch the targets again after Stop has restored them.
        return;
    }
  }
  time_ = t;
  Apply(false);
}

void PlayableDirector::Update() {
  if (state_ != PlayState::Playing || !playableAsset) return;
  const Time& clock = runtime().time;
  if (clock.frameCount == startFrame_) return;  // posed at 0 this frame
  Advance(timeUpdateMode == DirectorUpdateMode::UnscaledGameTime ? clock.unscaledDeltaTime : clock.deltaTime);
}

void PlayableDirector::OnEnable() {
  // Without the busy_ test, a director whose own object is switched back on by Apply or Restore
  // would start over.
  if (playOnAwake && !busy_) Play();
}

void PlayableDirector::OnDisable() {
  if (state_ == PlayState::Stopped) return;
  if (busy_) {
    stopRequested_ = true;  // switched off by its own track: finish applying first
    return;
  }
  Stop();
}

}  // namespace engine
