// Timelines: a TimelineAsset lists what happens when (objects switched on and off, animator states
// started with a cross-fade) and a PlayableDirector component plays one.
//
//   auto show = std::make_shared<TimelineAsset>();
//   show->duration = 12;
//   show->activationTracks.push_back({spotlight, {{2, 6}, {8, 12}}});
//   show->animationTracks.push_back({dancer->GetComponent<Animator>(), {{"Dancing", 0, 0.3f}}});
//   director->playableAsset = show;
//   director->Play();
//
// Playing. Play() starts at time 0 and applies the timeline at once; from the next frame (or from
// this frame's Update, when Play ran before the director's own Update) the director advances in its
// Update by the scaled frame time, or the unscaled one with UnscaledGameTime. Play on a playing or
// paused director restarts it (the objects go back to their pre-play state first, without a
// `stopped` call). Play needs an asset and an active, enabled director, else it logs a warning.
//
// Tracks. An activation track keeps its target active exactly while the time is inside one of its
// [start, end) intervals and inactive otherwise. An animation track calls CrossFade(state, crossFade)
// on its animator when the time passes the start of one of its clips; after a jump (Play, SetTime)
// the clip under the new time is played at once at its offset (PlayInFixedTime). Between clip starts
// the animator plays on by itself. A track whose target is destroyed is skipped.
//
// The end (extrapolationMode). Hold: the time stays at the end and the end state is held (an
// interval that reaches the end counts as active there); the director stays Playing. Loop: the time
// wraps, and the clips of animation tracks fade in again as the time passes their starts. None: the
// director stops as by Stop().
//
// Pause() freezes the time, the activation states and the animators of the animation tracks (their
// speed is held at 0 and given back on Resume or Stop, unless someone changed it meanwhile).
// Stop() puts every target of an activation track back to the activeSelf it had when Play ran, sets
// the time to 0, then calls `stopped`. Disabling or destroying the director stops it the same way.
//
// Copies (Instantiate) share the asset and its handles and start stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {

class Animator;
class SceneObject;

struct TimelineInterval {
  double start = 0;
  double end = 0;  // exclusive
};

struct ActivationTrack {
  Handle<SceneObject> target;
  std::vector<TimelineInterval> intervals;
};

struct AnimationTrackClip {
  std::string state;
  double start = 0;
  float crossFade = 0.25f;  // seconds; 0 switches at once
};

struct AnimationTrack {
  Handle<Animator> animator;
  std::vector<AnimationTrackClip> clips;
};

struct TimelineAsset {
  double duration = 0;  // 0 or less: the end of the last interval or the start of the last clip
  std::vector<ActivationTrack> activationTracks;
  std::vector<AnimationTrack> animationTracks;

  double Duration() const;
};

enum class PlayState { Stopped, Playing, Paused };
enum class DirectorWrapMode { Hold, Loop, None };
enum class DirectorUpdateMode { GameTime, UnscaledGameTime };

class PlayableDirector : public Component {
 public:
  PlayableDirector() = default;
  PlayableDirector(const PlayableDirector& other);

  std::shared_ptr<TimelineAsset> playableAsset;
  DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
  DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
  bool playOnAwake = false;  // plays whenever the director is enabled
  std::function<void(PlayableDirector&)> stopped;

  void Play();
  void Stop();
  void Pause();
  void Resume();

  PlayState state() const { return state_; }
  double time() const { return time_; }
  // Jumps (clamped to [0, duration]) and applies the timeline there; ignored while stopped.
  void SetTime(double seconds);
  double duration() const { return playableAsset ? playableAsset->Duration() : 0; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Apply(bool jump);
  void Advance(double deltaTime);
  void Restore();
  void HoldAnimators();
  void ReleaseAnimators();

  PlayState state_ = PlayState::Stopped;
  double time_ = 0;
  int startFrame_ = -1;
  std::vector<std::pair<Handle<SceneObject>, bool>> prePlay_;
  std::vector<std::vector<size_t>> clipOrder_;  // per animation track: clip indices by start
  std::vector<int> lastClip_;                   // per animation track: the clip applied last, -1 none
  std::vector<std::pair<Handle<Animator>, float>> held_;
  bool busy_ = false;
  bool stopRequested_ = false;
};

}  // namespace engine
