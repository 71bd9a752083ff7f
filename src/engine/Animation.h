// Keyframed clips, animation controllers and the Animator component that plays them on named bones.
//
//   auto walk = std::make_shared<AnimationClip>("Walk", 1.0f);
//   walk->AddRotation("UpperLeg.L", 0.0f, {-25, 0, 0}).AddRotation("UpperLeg.L", 0.5f, {20, 0, 0});
//   auto ctrl = std::make_shared<AnimatorController>();
//   ctrl->AddFloat("Speed");
//   ctrl->AddBlendTreeState("Move", "Speed", {{idle, 0}, {walk, 1}});
//   ctrl->AddState("Cheer", cheer);
//   ctrl->AddTransition("", "Move", 0.25f).When(AnimatorConditionMode::If, "StandTrigger");
//   figure->AddComponent<Animator>()->controller = ctrl;
//
// Assets. An AnimationClip and an AnimatorController are plain shared data: build them once and give
// the same pointer to every Animator that plays them. Do not change a controller or its clips while
// animators use it; change it, then call Rebind() on each of them (or give them a new controller).
//
// Binding. On its first evaluation an Animator binds every bone its controller's clips name to the
// first Transform of that name among its object's descendants (depth first, inactive ones included;
// not the object itself, and not inside a descendant that has an Animator of its own, which animates
// its own subtree). Bones that are missing are skipped. The local rotation and position a bone holds
// when it is bound is its rest pose: a state whose clips do not animate a bound bone puts it back
// there. Bones no clip of the controller names are never written. Bones added later are bound by
// Rebind().
//
// When it runs. Animators register with the runtime's AnimationSystem in OnEnable and leave it in
// OnDisable; the system evaluates every registered animator once per frame, after Update (so a
// LateUpdate sees this frame's pose), with the scaled frame time, or the unscaled one when
// updateMode is UnscaledTime, times `speed`. An evaluation advances the states, takes at most one
// transition, then writes the pose. A state entered since the last evaluation (Play, CrossFade, a
// transition, a restart) is posed at its start time in its first evaluation.
//
// Deactivation. Disabling the component or deactivating its object freezes the pose where it is and
// keeps the parameters. On enable after a disable the current state restarts from its start (a
// cross-fade that was running ends in its destination), so animators reactivated in the same frame
// run in step. Triggers survive the restart. A destroyed Animator simply stops.
//
// Copies. Instantiate copies the controller and settings only: the copy starts in the default state
// with the default parameter values and binds the bones of its own tree.
//
// Errors. An unknown state name logs one warning per call and changes nothing; an unknown parameter
// (or one of another type) logs one warning per name per animator and changes nothing.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Runtime;
class SceneObject;

// How keys blend into one another: Linear moves at constant speed between keys; Smooth eases in and
// out of every key, which turns a swing between two extremes into a pendulum-like motion.
enum class CurveInterpolation { Linear, Smooth };

struct RotationKey {
  float time = 0;
  Quaternion value{1, 0, 0, 0};
};
struct PositionKey {
  float time = 0;
  Vector3 value{0, 0, 0};
};

// The keys of one bone. Keys are kept sorted by time; a bone's curve may have rotation keys,
// position keys or both.
struct BoneCurve {
  std::string bone;
  std::vector<RotationKey> rotation;
  std::vector<PositionKey> position;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  AnimationClip(std::string name, float length, bool loop = true)
      : name(std::move(name)), length(length), loop(loop) {}

  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  std::vector<BoneCurve> curves;

  // A key of local rotation (Euler degrees, converted to a quaternion; neighbouring keys interpolate
  // the short way, so keep them less than 180 degrees apart). A key at an existing time replaces it.
  AnimationClip& AddRotation(const std::string& bone, float time, const Vector3& eulerDegrees);
  AnimationClip& AddPosition(const std::string& bone, float time, const Vector3& localPosition);

  const BoneCurve* FindCurve(const std::string& bone) const;
  // Clip time for `seconds` of play: wrapped into [0, length) when looping, else clamped.
  float WrapTime(float seconds) const;
  // The curve's value at clip time `t` (not wrapped); before the first key the first value, after the
  // last key the last one. Empty optional when the curve has no key of that kind.
  std::optional<Quaternion> SampleRotation(const BoneCurve& curve, float t) const;
  std::optional<Vector3> SamplePosition(const BoneCurve& curve, float t) const;
  // Convenience for tools and tests: the bone's rotation `seconds` into the clip (wrapped or clamped).
  std::optional<Quaternion> SampleRotation(const std::string& bone, float seconds) const;
  std::optional<Vector3> SamplePosition(const std::string& bone, float seconds) const;

 private:
  BoneCurve& CurveFor(const std::string& bone);
};

enum class AnimatorControllerParameterType { Float, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  bool defaultBool = false;
};

// If: a bool is true or a trigger is set. IfNot: a bool is false. Greater/Less: a float against
// `threshold` (strictly).
enum class AnimatorConditionMode { If, IfNot, Greater, Less };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

// A 1D blend: the parameter's value, clamped to the first and last thresholds, blends the two
// children whose thresholds surround it. Children are played in step by normalized time; the state's
// length is the blend of their lengths.
struct BlendTreeChild {
  std::shared_ptr<AnimationClip> clip;
  float threshold = 0;
};
struct BlendTree {
  std::string parameter;
  std::vector<BlendTreeChild> children;  // sorted by threshold when the state is added
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // used when blendTree is empty
  std::optional<BlendTree> blendTree;
  float speed = 1;
};

struct AnimatorStateTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  float duration = 0.25f;                     // cross-fade seconds
  // Normalized time of `from` at which the transition may fire. Below 1 it is checked in every loop;
  // from 1 on once. Ignored on transitions from any state. A transition needs an exit time or at least
  // one condition; one with neither never fires.
  std::optional<float> exitTime;
  // From any state only: may fire while already in (or fading into) `to`.
  bool canTransitionToSelf = true;

  AnimatorStateTransition& When(AnimatorConditionMode mode, std::string parameter, float threshold = 0) {
    conditions.push_back({mode, std::move(parameter), threshold});
    return *this;
  }
  AnimatorStateTransition& ExitTime(float normalizedTime) {
    exitTime = normalizedTime;
    return *this;
  }
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  // Transitions from any state are checked first, then those of the current state, each group in
  // this order; the first whose conditions hold fires and consumes the triggers it tests.
  std::vector<AnimatorStateTransition> transitions;
  std::string defaultState;  // empty: the first state

  AnimatorController& AddFloat(std::string name, float defaultValue = 0);
  AnimatorController& AddBool(std::string name, bool defaultValue = false);
  AnimatorController& AddTrigger(std::string name);
  AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1);
  AnimatorState& AddBlendTreeState(std::string name, std::string parameter,
                                   std::vector<BlendTreeChild> children, float speed = 1);
  AnimatorStateTransition& AddTransition(std::string from, std::string to, float duration = 0.25f);

  const AnimatorState* FindState(const std::string& name) const;
  const AnimatorControllerParameter* FindParameter(const std::string& name) const;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
 public:
  Animator() = default;
  Animator(const Animator& other);
  ~Animator() override;

  std::shared_ptr<AnimatorController> controller;
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // Jumps to a state at once (no fade), at normalizedTime of its length.
  void Play(const std::string& stateName, float normalizedTime = 0);
  void PlayInFixedTime(const std::string& stateName, float seconds = 0);
  // Fades from the current pose to the state, started from its beginning, over `duration` seconds of
  // animator time. Fading while a fade runs starts from the pose shown at that moment.
  void CrossFade(const std::string& stateName, float duration);

  void SetFloat(const std::string& name, float value);
  // Moves the parameter toward `value` so that the remaining gap shrinks by e^(-deltaTime/dampTime):
  // it never overshoots, and a dampTime of 0 sets it at once.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // A trigger stays set until a transition that tests it fires, or ResetTrigger.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;

  bool HasState(const std::string& name) const;
  // The current state: the destination while a cross-fade runs. Empty without a controller.
  const std::string& currentStateName() const;
  bool IsInState(const std::string& name) const { return currentStateName() == name && !name.empty(); }
  bool IsInTransition() const { return fade_.active; }
  // Current state time over its length; keeps counting past 1 (loops, or a one-shot's end).
  float normalizedTime() const;
  float currentStateLength() const;

  // Puts the bound bones back to rest, binds again (see the header comment) and re-reads the
  // controller, keeping the current state and the parameter values whose names still exist.
  void Rebind();
  // Advances by `deltaTime` seconds (before `speed`) and writes the pose. The AnimationSystem calls
  // this every frame; call it yourself only for an animator the system does not run.
  void Evaluate(float deltaTime);
  int boundBoneCount() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct BoundBone {
    Handle<SceneObject> object;
    Quaternion restRotation{1, 0, 0, 0};
    Vector3 restPosition{0, 0, 0};
    bool rotates = false;
    bool moves = false;
  };
  struct BoundClip {
    const AnimationClip* clip = nullptr;
    std::vector<int> slots;  // per curve: index into bones_, -1 when the bone is missing
  };
  struct ResolvedState {
    std::string name;
    int clip = -1;                            // index into clips_
    std::vector<std::pair<int, float>> tree;  // clip index, threshold
    int parameter = -1;                       // blend parameter index
    float speed = 1;
  };
  struct ResolvedCondition {
    AnimatorConditionMode mode;
    int parameter;
    float threshold;
  };
  struct ResolvedTransition {
    int from;  // -1: any state
    int to;
    std::vector<ResolvedCondition> conditions;
    float duration;
    std::optional<float> exitTime;
    bool canTransitionToSelf;
  };
  struct Pose {
    std::vector<Quaternion> rotation;
    std::vector<Vector3> position;
  };
  struct Fade {
    bool active = false;
    int fromState = -1;  // -1: fading from the frozen snapshot pose
    double fromTime = 0;
    float elapsed = 0;
    float duration = 0;
    bool fresh = false;  // started since the last evaluation
  };

  bool EnsureController();
  void Resolve(const std::string& keepState);
  void BindBones();
  void RestoreRest();
  int FindStateIndex(const std::string& name, const char* operation) const;
  int ParameterIndex(const std::string& name, AnimatorControllerParameterType type) const;
  void Enter(int state, double normalizedTime);
  void StartFade(int state, float duration);
  double StateLength(int state) const;
  bool Holds(const ResolvedTransition& t, double previousTime, double time) const;
  bool TryTransitions(double previousTime);
  void SampleState(int state, double normalizedTime, Pose& out);
  void SampleClip(int clip, float clipTime, Pose& out);
  void WritePose(const Pose& pose);
  void Blend(const Pose& a, const Pose& b, float weight, Pose& out) const;
  void ResizePoses();

  std::shared_ptr<AnimatorController> resolved_;  // the controller the tables below were made from
  std::vector<float> values_;                     // parameter values; bools and triggers as 0 or 1
  std::vector<ResolvedState> states_;
  std::vector<ResolvedTransition> transitions_;
  std::vector<BoundClip> clips_;
  std::vector<BoundBone> bones_;
  bool bonesBound_ = false;
  int current_ = -1;
  double time_ = 0;  // normalized time of current_
  bool fresh_ = true;
  Fade fade_;
  Pose output_, scratchA_, scratchB_, scratchC_, snapshot_;
  bool hasOutput_ = false;
  bool disabledOnce_ = false;
  mutable std::set<std::string> warnedParameters_;
};

// Per-runtime list of the animators to evaluate; made on first use. Evaluates in registration order in
// the after-update phase.
class AnimationSystem {
 public:
  explicit AnimationSystem(Runtime& runtime);
  ~AnimationSystem();
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void Register(Animator* animator);
  void Unregister(Animator* animator);
  int count() const;
  // Evaluates every registered animator with this frame's time.
  void EvaluateAll();

 private:
  Runtime& runtime_;
  int hook_ = 0;
  std::vector<Handle<Animator>> animators_;
  bool evaluating_ = false;
  bool dirty_ = false;
};

}  // namespace engine
