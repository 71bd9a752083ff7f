/*
 * Plays keyframed clips on child objects through a small state machine. A controller is built by
 * name; Resolve turns its names into indexes, BindBones matches curves to objects, and from then
 * on Evaluate advances the time, tests transitions, samples and blends poses and writes them to
 * the transforms. AnimationSystem calls Evaluate from the runtime's Animation hook for each
 * registered animator. The calls that play states or touch parameters run EnsureController first,
 * because the stored indexes belong to the controller last resolved.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

constexpr float kMinLength = 1e-4f;  // a zero-length clip is a still pose, not a division by zero

const char* TypeLabel(AnimatorControllerParameterType type) {
  switch (type) {
    case AnimatorControllerParameterType::Float: return "float";
    case AnimatorControllerParameterType::Bool: return "bool";
    case AnimatorControllerParameterType::Trigger: return "trigger";
  }
  return "?";
}

// Keeps the keys sorted by time, which the binary search in SampleKeys needs. When the first key
// not earlier than `time` lies within 1e-6 of it, its value is replaced, so adding a key twice
// leaves one.
template <class Key>
void InsertKey(std::vector<Key>& keys, float time, const decltype(Key::value)& value) {
  auto it =
      std::lower_bound(keys.begin(), keys.end(), time, [](const Key& k, float t) { return k.time < t; });
  if (it != keys.end() && std::abs(it->time - time) < 1e-6f)
    it->value = value;
  else
    keys.insert(it, Key{time, value});
}

// Needs at least one key. Outside the keyed range the first or last value holds, so past those two
// tests t has a key on both sides and the divisor is above 0. Keys at 0 and 2 with t = 0.5 give u
// = 0.25, which Smooth eases to 0.0625 * 2.5 = 0.156.
template <class Key, class Mix>
auto SampleKeys(const std::vector<Key>& keys, float t, CurveInterpolation mode, Mix mix) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& b = *it;
  const Key& a = *(it - 1);
  float u = (t - a.time) / (b.time - a.time);
  if (mode == CurveInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return mix(a.value, b.value, u);
}

// Keys and blended poses are close together, where a normalised lerp is indistinguishable from a
// slerp and spares its acos and sines; far apart, the real slerp keeps the speed even.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float u) {
  float d = glm::dot(a, b);
  // q and -q are the same rotation; flipping the end for a negative dot keeps the lerp on the
  // short way round.
  Quaternion end = d < 0 ? -b : b;
  if (std::abs(d) > 0.95f) return glm::normalize(a * (1.0f - u) + end * u);
  return glm::slerp(a, b, u);
}
Vector3 Lerp3(const Vector3& a, const Vector3& b, float u) { return a + (b - a) * u; }

// Whether a normalized time moving from `previous` to `now` passes the exit time: below 1 in any loop,
// from 1 on only once.
bool CrossesExitTime(double previous, double now, double exit) {
  if (now <= previous) return false;
  if (exit >= 1.0) return previous < exit && now >= exit;
  // k is the first loop whose exit point lies after `previous`. With exit 0.75, previous 1.7 and
  // now 1.8: floor(0.95) + 1 = 1, and 1.75 <= 1.8 passes.
  double k = std::max(0.0, std::floor(previous - exit) + 1.0);
  return exit + k <= now;
}

}  // namespace

// ---- clips -----------------------------------------------------------------------------------------

BoneCurve& AnimationClip::CurveFor(const std::string& bone) {
  for (auto& c : curves)
    if (c.bone == bone) return c;
  curves.push_back(BoneCurve{bone, {}, {}});
  return curves.back();
}

// Angles become a quaternion at once, and sampling takes the short way between two keys: 0 to 270
// degrees turns back by 90. A longer turn needs keys in between.
AnimationClip& AnimationClip::AddRotation(const std::string& bone, float time, const Vector3& eulerDegrees) {
  InsertKey(CurveFor(bone).rotation, time, math::Euler(eulerDegrees));
  return *this;
}

AnimationClip& AnimationClip::AddPosition(const std::string& bone, float time, const Vector3& localPosition) {
  InsertKey(CurveFor(bone).position, time, localPosition);
  return *this;
}

const BoneCurve* AnimationClip::FindCurve(const std::string& bone) const {
  for (auto& c : curves)
    if (c.bone == bone) return &c;
  return nullptr;
}

// Maps a running time into the clip. Without looping the end pose holds, so 5 s into a 2 s clip
// reads at 2 s; a clip without length reads at 0.
float AnimationClip::WrapTime(float seconds) const {
  if (length <= 0) return 0;
  if (loop) return math::Repeat(seconds, length);
  return std::clamp(seconds, 0.0f, length);
}

std::optional<Quaternion> AnimationClip::SampleRotation(const BoneCurve& curve, float t) const {
  if (curve.rotation.empty()) return std::nullopt;
  return SampleKeys(curve.rotation, t, interpolation, Slerp);
}

std::optional<Vector3> AnimationClip::SamplePosition(const BoneCurve& curve, float t) const {
  if (curve.position.empty()) return std::nullopt;
  return SampleKeys(curve.position, t, interpolation, Lerp3);
}

std::optional<Quaternion> AnimationClip::SampleRotation(const std::string& bone, float seconds) const {
  const BoneCurve* c = FindCurve(bone);
  return c ? SampleRotation(*c, WrapTime(seconds)) : std::nullopt;
}

std::optional<Vector3> AnimationClip::SamplePosition(const std::string& bone, float seconds) const {
  const BoneCurve* c = FindCurve(bone);
  return c ? SamplePosition(*c, WrapTime(seconds)) : std::nullopt;
}

// ---- controllers -----------------------------------------------------------------------------------

AnimatorController& AnimatorController::AddFloat(std::string n, float defaultValue) {
  parameters.push_back({std::move(n), AnimatorControllerParameterType::Float, defaultValue, false});
  return *this;
}

AnimatorController& AnimatorController::AddBool(std::string n, bool defaultValue) {
  parameters.push_back({std::move(n), AnimatorControllerParameterType::Bool, 0, defaultValue});
  return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string n) {
  parameters.push_back({std::move(n), AnimatorControllerParameterType::Trigger, 0, false});
  return *this;
}

AnimatorState& AnimatorController::AddState(std::string n, std::shared_ptr<AnimationClip> clip, float speed) {
  states.push_back(AnimatorState{std::move(n), std::move(clip), std::nullopt, speed});
  return states.back();
}

AnimatorState& AnimatorController::AddBlendTreeState(std::string n, std::string parameter,
                                                     std::vector<BlendTreeChild> children, float speed) {
  std::stable_sort(children.begin(), children.end(), [](const BlendTreeChild& a, const BlendTreeChild& b) {
    return a.threshold < b.threshold;
  });
  states.push_back(
      AnimatorState{std::move(n), nullptr, BlendTree{std::move(parameter), std::move(children)}, speed});
  return states.back();
}

// An empty `from` means any state. The caller sets conditions and exit time on the returned
// transition; with neither, Holds never lets it fire.
AnimatorStateTransition& AnimatorController::AddTransition(std::string from, std::string to, float duration) {
  AnimatorStateTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.duration = duration;
  transitions.push_back(std::move(t));
  return transitions.back();
}

const AnimatorState* AnimatorController::FindState(const std::string& n) const {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

const AnimatorControllerParameter* AnimatorController::FindParameter(const std::string& n) const {
  for (auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

// ---- animator: set-up ------------------------------------------------------------------------------

Animator::Animator(const Animator& other)
    : Component(other), controller(other.controller), speed(other.speed), updateMode(other.updateMode) {}

Animator::~Animator() = default;

// Compares which controller is set, not its contents, so states or transitions added to the same
// controller need a Rebind. A new one starts at its initial state with default parameter values.
// False means there is no controller or it has no states.
bool Animator::EnsureController() {
  if (controller != resolved_) {
    // Has to come before bones_ is cleared: it puts the old bones back at rest, so that BindBones
    // later records rest values and not a pose from mid-animation.
    RestoreRest();
    bones_.clear();
    bonesBound_ = false;
    resolved_ = controller;
    Resolve("");
    hasOutput_ = false;
  }
  return resolved_ != nullptr && current_ >= 0;
}

// Rebuilds the index tables from the controller's names, so that evaluation compares no strings.
// Starts in `keepState` if it still exists, otherwise in the default state.
void Animator::Resolve(const std::string& keepState) {
  states_.clear();
  transitions_.clear();
  clips_.clear();
  values_.clear();
  current_ = -1;
  time_ = 0;
  fresh_ = true;
  fade_ = {};
  if (!resolved_) return;
  const AnimatorController& c = *resolved_;
  auto clipIndex = [&](const std::shared_ptr<AnimationClip>& clip) {
    if (!clip) return -1;
    for (size_t i = 0; i < clips_.size(); ++i)
      if (clips_[i].clip == clip.get()) return static_cast<int>(i);
    clips_.push_back({clip.get(), {}});
    return static_cast<int>(clips_.size()) - 1;
  };
  auto parameterIndex = [&](const std::string& n) {
    for (size_t i = 0; i < c.parameters.size(); ++i)
      if (c.parameters[i].name == n) return static_cast<int>(i);
    return -1;
  };
  auto stateIndex = [&](const std::string& n) {
    for (size_t i = 0; i < states_.size(); ++i)
      if (states_[i].name == n) return static_cast<int>(i);
    return -1;
  };
  // values_ runs parallel to the controller's parameters. Bools and triggers are held as 0 or 1,
  // which lets Holds test every kind on one float array.
  for (auto& p : c.parameters)
    values_.push_back(p.type == AnimatorControllerParameterType::Float  ? p.defaultFloat
                      : p.type == AnimatorControllerParameterType::Bool ? (p.defaultBool ? 1.0f : 0.0f)
                                                                        : 0.0f);
  for (auto& s : c.states) {
    if (stateIndex(s.name) >= 0) continue;  // the first of a name wins
    ResolvedState r;
    r.name = s.name;
    r.speed = s.speed;
    if (s.blendTree) {
      r.parameter = parameterIndex(s.blendTree->parameter);
      if (r.parameter < 0 || c.parameters[r.parameter].type != AnimatorControllerParameterType::Float)
        Log::Warning("AnimatorController '" + c.name + "': blend tree of state \"" + s.name +
                     "\" uses no float parameter \"" + s.blendTree->parameter + "\"");
      for (auto& child : s.blendTree->children)
        if (int i = clipIndex(child.clip); i >= 0) r.tree.emplace_back(i, child.threshold);
    } else {
      r.clip = clipIndex(s.clip);
    }
    states_.push_back(std::move(r));
  }
  for (auto& t : c.transitions) {
    ResolvedTransition r;
    // -1 marks an any-state transition. An unknown `from` would give -1 too, hence the test below
    // that drops it instead of letting it fire from everywhere.
    r.from = t.from.empty() ? -1 : stateIndex(t.from);
    r.to = stateIndex(t.to);
    if ((!t.from.empty() && r.from < 0) || r.to < 0) {
      Log::Warning("AnimatorController '" + c.name + "': transition \"" + t.from + "\" -> \"" + t.to +
                   "\" names an unknown state and is left out");
      continue;
    }
    bool usable = true;
    for (auto& cond : t.conditions) {
      int p = parameterIndex(cond.parameter);
      if (p < 0) {
        Log::Warning("AnimatorController '" + c.name + "': transition to \"" + t.to +
                     "\" tests unknown parameter \"" + cond.parameter + "\" and is left out");
        usable = false;
        break;
      }
      r.conditions.push_back({cond.mode, p, cond.threshold});
    }
    if (!usable) continue;
    r.duration = t.duration;
    r.exitTime = t.exitTime;
    r.canTransitionToSelf = t.canTransitionToSelf;
    transitions_.push_back(std::move(r));
  }
  int keep = keepState.empty() ? -1 : stateIndex(keepState);
  // An unknown default state also ends at index 0, since stateIndex gives -1; without any states
  // current_ stays -1 and EnsureController reports false.
  int fallback = c.defaultState.empty() ? 0 : std::max(0, stateIndex(c.defaultState));
  current_ = keep >= 0 ? keep : (states_.empty() ? -1 : fallback);
}

// Finds the objects by name among the descendants, not the animator's own object, and records
// their present local pose as rest. They must therefore stand at rest when it runs; curves without
// an object are skipped when sampling.
void Animator::BindBones() {
  bones_.clear();
  bonesBound_ = true;
  if (!gameObject()) return;
  std::map<std::string, SceneObject*> byName;
  std::vector<Transform*> stack(gameObject()->transform().children().rbegin(),
                                gameObject()->transform().children().rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    SceneObject* o = t->gameObject();
    if (o->GetComponent<Animator>()) continue;  // animates its own subtree
    byName.emplace(o->name, o);                 // depth first: the first of a name wins
    const auto& kids = t->children();
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  std::map<std::string, int> slotOf;
  for (auto& bc : clips_) {
    bc.slots.clear();
    for (auto& curve : bc.clip->curves) {
      int slot = -1;
      // Clips that move the same bone share one slot, so poses of different clips can be blended
      // index by index.
      if (auto s = slotOf.find(curve.bone); s != slotOf.end()) {
        slot = s->second;
      } else if (auto f = byName.find(curve.bone); f != byName.end()) {
        BoundBone b;
        b.object = Handle<SceneObject>(f->second);
        b.restRotation = f->second->transform().localRotation();
        b.restPosition = f->second->transform().localPosition();
        bones_.push_back(b);
        slot = static_cast<int>(bones_.size()) - 1;
        slotOf[curve.bone] = slot;
      }
      if (slot >= 0) {
        // Gathered over all clips, so WritePose covers a bone in every state once any clip drives
        // it.
        bones_[slot].rotates |= !curve.rotation.empty();
        bones_[slot].moves |= !curve.position.empty();
      }
      // Pushed even when it is -1, to keep slots parallel to the clip's curves, as SampleClip
      // reads both at one index.
      bc.slots.push_back(slot);
    }
  }
  ResizePoses();
}

void Animator::ResizePoses() {
  for (Pose* p : {&output_, &scratchA_, &scratchB_, &scratchC_, &snapshot_}) {
    p->rotation.resize(bones_.size());
    p->position.resize(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
      p->rotation[i] = bones_[i].restRotation;
      p->position[i] = bones_[i].restPosition;
    }
  }
  hasOutput_ = false;
}

void Animator::RestoreRest() {
  for (auto& b : bones_)
    if (SceneObject* o = b.object.get()) {
      if (b.rotates) o->transform().SetLocalRotation(b.restRotation);
      if (b.moves) o->transform().SetLocalPosition(b.restPosition);
    }
}

// For a changed hierarchy or an edited controller: resolves and binds anew, yet keeps the state,
// its time and the parameter values that match by name and type. A running fade is dropped.
void Animator::Rebind() {
  std::string keep = currentStateName();
  double keepTime = time_;
  std::vector<std::pair<AnimatorControllerParameter, float>> oldValues;
  if (resolved_)
    for (size_t i = 0; i < resolved_->parameters.size() && i < values_.size(); ++i)
      oldValues.emplace_back(resolved_->parameters[i], values_[i]);
  RestoreRest();
  bones_.clear();
  bonesBound_ = false;
  resolved_ = controller;
  Resolve(keep);
  if (!resolved_) return;
  for (size_t i = 0; i < resolved_->parameters.size(); ++i)
    for (auto& [p, v] : oldValues)
      if (p.name == resolved_->parameters[i].name && p.type == resolved_->parameters[i].type) values_[i] = v;
  if (current_ >= 0 && states_[current_].name == keep) {
    time_ = keepTime;
    fresh_ = true;
  }
  BindBones();
}

int Animator::boundBoneCount() const {
  int n = 0;
  for (auto& b : bones_) n += b.object ? 1 : 0;
  return n;
}

// ---- animator: states and parameters ---------------------------------------------------------------

int Animator::FindStateIndex(const std::string& n, const char* operation) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == n) return static_cast<int>(i);
  Log::Warning("Animator on '" + (gameObject() ? gameObject()->name : std::string("?")) + "': " + operation +
               ": no state \"" + n + "\"");
  return -1;
}

// Both name and type must match: a bool asked for as a float is not found. The warning comes once
// per name, so a caller that asks each frame does not flood the log.
int Animator::ParameterIndex(const std::string& n, AnimatorControllerParameterType type) const {
  if (resolved_)
    for (size_t i = 0; i < resolved_->parameters.size() && i < values_.size(); ++i)
      if (resolved_->parameters[i].name == n && resolved_->parameters[i].type == type)
        return static_cast<int>(i);
  if (warnedParameters_.insert(n).second)
    Log::Warning("Animator on '" + (gameObject() ? gameObject()->name : std::string("?")) + "': no " +
                 TypeLabel(type) + " parameter \"" + n + "\"");
  return -1;
}

// A hard cut that ends a running fade. fresh_ keeps the next Evaluate from advancing the time, so
// playback begins exactly at `normalizedTime`.
void Animator::Enter(int state, double normalizedTime) {
  current_ = state;
  time_ = normalizedTime;
  fresh_ = true;
  fade_.active = false;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
  EnsureController();
  if (int s = FindStateIndex(stateName, "Play"); s >= 0) Enter(s, normalizedTime);
}

void Animator::PlayInFixedTime(const std::string& stateName, float seconds) {
  EnsureController();
  if (int s = FindStateIndex(stateName, "PlayInFixedTime"); s >= 0) {
    Enter(s, 0);
    // Seconds become a fraction of the state: 0.5 s into a 2 s state is 0.25. Neither the state's
    // speed nor the animator's is counted.
    time_ = seconds / StateLength(s);
  }
}

void Animator::CrossFade(const std::string& stateName, float duration) {
  EnsureController();
  if (int s = FindStateIndex(stateName, "CrossFade"); s >= 0) StartFade(s, duration);
}

// Makes `state` current at once and blends it in over `duration`; with no duration or no current
// state it is a cut. Fading to the state already playing restarts it and blends from its old time.
void Animator::StartFade(int state, float duration) {
  if (duration <= 0 || current_ < 0) {
    Enter(state, 0);
    return;
  }
  if (fade_.active) {
    // Interrupted: fade on from what is on screen rather than jumping back to either end.
    if (hasOutput_) snapshot_ = output_;
    // -1 tells Evaluate to blend from the frozen snapshot_ instead of a state that plays on.
    fade_.fromState = -1;
  } else {
    fade_.fromState = current_;
    fade_.fromTime = time_;
  }
  fade_.active = true;
  // Elapsed time starts to count one evaluation later, so the first frame of the fade still shows
  // the old pose alone.
  fade_.fresh = true;
  fade_.elapsed = 0;
  fade_.duration = duration;
  current_ = state;
  time_ = 0;
  fresh_ = true;
}

void Animator::SetFloat(const std::string& n, float value) {
  EnsureController();
  if (int p = ParameterIndex(n, AnimatorControllerParameterType::Float); p >= 0) values_[p] = value;
}

void Animator::SetFloat(const std::string& n, float value, float dampTime, float deltaTime) {
  EnsureController();
  int p = ParameterIndex(n, AnimatorControllerParameterType::Float);
  if (p < 0) return;
  if (dampTime <= 0) {
    values_[p] = value;
    return;
  }
  if (deltaTime <= 0) return;
  // Exponential approach: from 0 toward 1 with dampTime and deltaTime both 0.1 gives 1 - e^-1 =
  // 0.632. Two steps of half the time land on the same value, so the frame rate does not matter.
  float next = value + (values_[p] - value) * std::exp(-deltaTime / dampTime);
  if (std::abs(next - value) < 1e-6f) next = value;
  values_[p] = next;
}

float Animator::GetFloat(const std::string& n) const {
  // A getter too has to pick up a newly assigned controller before it uses an index, so const
  // reads can reset the animator's state.
  const_cast<Animator*>(this)->EnsureController();
  int p = ParameterIndex(n, AnimatorControllerParameterType::Float);
  return p >= 0 ? values_[p] : 0.0f;
}

void Animator::SetBool(const std::string& n, bool value) {
  EnsureController();
  if (int p = ParameterIndex(n, AnimatorControllerParameterType::Bool); p >= 0)
    values_[p] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(const std::string& n) const {
  const_cast<Animator*>(this)->EnsureController();
  int p = ParameterIndex(n, AnimatorControllerParameterType::Bool);
  return p >= 0 && values_[p] != 0;
}

// While the controller stays the same, the trigger remains set until a transition that tests it
// fires or ResetTrigger clears it, so one set too early is not lost.
void Animator::SetTrigger(const std::string& n) {
  EnsureController();
  if (int p = ParameterIndex(n, AnimatorControllerParameterType::Trigger); p >= 0) values_[p] = 1;
}

void Animator::ResetTrigger(const std::string& n) {
  EnsureController();
  if (int p = ParameterIndex(n, AnimatorControllerParameterType::Trigger); p >= 0) values_[p] = 0;
}

bool Animator::GetTrigger(const std::string& n) const {
  const_cast<Animator*>(this)->EnsureController();
  int p = ParameterIndex(n, AnimatorControllerParameterType::Trigger);
  return p >= 0 && values_[p] != 0;
}

bool Animator::HasState(const std::string& n) const {
  const_cast<Animator*>(this)->EnsureController();
  for (auto& s : states_)
    if (s.name == n) return true;
  return false;
}

const std::string& Animator::currentStateName() const {
  static const std::string kNone;
  const_cast<Animator*>(this)->EnsureController();
  return current_ >= 0 ? states_[current_].name : kNone;
}

// Not wrapped: 2.25 is a quarter into the third pass. During a fade it is the incoming state's
// time.
float Animator::normalizedTime() const {
  const_cast<Animator*>(this)->EnsureController();
  return static_cast<float>(time_);
}

float Animator::currentStateLength() const {
  const_cast<Animator*>(this)->EnsureController();
  return current_ >= 0 ? static_cast<float>(StateLength(current_)) : 0.0f;
}

// ---- animator: evaluation --------------------------------------------------------------------------

namespace {
// The two blend-tree children around `value` and the weight of the second.
std::pair<size_t, float> TreeSegment(const std::vector<std::pair<int, float>>& tree, float value) {
  // Callers handle trees with fewer than two children themselves, since i + 1 must exist.
  // Thresholds 0, 1, 3 and value 2 give i = 1 and weight (2 - 1) / 2 = 0.5.
  if (tree.size() < 2 || value <= tree.front().second) return {0, 0.0f};
  if (value >= tree.back().second) return {tree.size() - 2, 1.0f};
  size_t i = 0;
  while (i + 2 < tree.size() && value >= tree[i + 1].second) ++i;
  float span = tree[i + 1].second - tree[i].second;
  return {i, span > 0 ? (value - tree[i].second) / span : 0.0f};
}
}  // namespace

// Seconds in one normalized pass. It is used as a divisor, so it must not reach 0: a clip counts
// at least kMinLength and a state without a clip counts 1. In a tree the lengths mix by weight, so
// 1 s and 2 s at weight 0.25 give 1.25 s.
double Animator::StateLength(int state) const {
  const ResolvedState& s = states_[state];
  auto len = [&](int clip) { return std::max(kMinLength, clips_[clip].clip->length); };
  if (s.tree.empty()) return s.clip >= 0 ? len(s.clip) : 1.0;
  if (s.tree.size() == 1) return len(s.tree[0].first);
  float value = s.parameter >= 0 ? values_[s.parameter] : 0.0f;
  auto [i, w] = TreeSegment(s.tree, value);
  return len(s.tree[i].first) * (1.0 - w) + len(s.tree[i + 1].first) * w;
}

// Writes only the channels the clip has keys for; the caller fills `out` with the rest pose first.
void Animator::SampleClip(int clip, float clipTime, Pose& out) {
  const BoundClip& bc = clips_[clip];
  const auto& curves = bc.clip->curves;
  for (size_t i = 0; i < curves.size() && i < bc.slots.size(); ++i) {
    int slot = bc.slots[i];
    if (slot < 0) continue;
    if (auto r = bc.clip->SampleRotation(curves[i], clipTime)) out.rotation[slot] = *r;
    if (auto p = bc.clip->SamplePosition(curves[i], clipTime)) out.position[slot] = *p;
  }
}

void Animator::SampleState(int state, double normalizedTime, Pose& out) {
  // Starting from rest makes a bone without keys in this state return to rest instead of keeping
  // the last state's pose.
  for (size_t i = 0; i < bones_.size(); ++i) {
    out.rotation[i] = bones_[i].restRotation;
    out.position[i] = bones_[i].restPosition;
  }
  const ResolvedState& s = states_[state];
  auto clipTime = [&](int clip) {
    const AnimationClip& c = *clips_[clip].clip;
    // Each clip reads the same fraction of its own length, so blended clips stay in step: 0.5 is
    // 0.5 s of a 1 s clip and 1 s of a 2 s clip.
    return c.WrapTime(static_cast<float>(normalizedTime * c.length));
  };
  if (s.tree.empty()) {
    if (s.clip >= 0) SampleClip(s.clip, clipTime(s.clip), out);
    return;
  }
  if (s.tree.size() == 1) {
    SampleClip(s.tree[0].first, clipTime(s.tree[0].first), out);
    return;
  }
  auto [i, w] = TreeSegment(s.tree, s.parameter >= 0 ? values_[s.parameter] : 0.0f);
  // At either end the pure clip, not a blend that rounds toward it.
  if (w <= 0 || w >= 1) {
    int c = s.tree[w <= 0 ? i : i + 1].first;
    SampleClip(c, clipTime(c), out);
    return;
  }
  int a = s.tree[i].first, b = s.tree[i + 1].first;
  SampleClip(a, clipTime(a), out);
  // scratchC_ is kept for the second child, because Evaluate passes scratchA_, scratchB_ or
  // output_ as `out`.
  for (size_t k = 0; k < bones_.size(); ++k) {
    scratchC_.rotation[k] = bones_[k].restRotation;
    scratchC_.position[k] = bones_[k].restPosition;
  }
  SampleClip(b, clipTime(b), scratchC_);
  // Blend reads each element before it writes it, so `out` may be an input as well.
  Blend(out, scratchC_, w, out);
}

void Animator::Blend(const Pose& a, const Pose& b, float weight, Pose& out) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    out.rotation[i] = Slerp(a.rotation[i], b.rotation[i], weight);
    out.position[i] = a.position[i] + (b.position[i] - a.position[i]) * weight;
  }
}

// All conditions must hold. A transition out of a state needs an exit time or a condition; an
// any-state one needs a condition, and its exit time is not looked at.
bool Animator::Holds(const ResolvedTransition& t, double previousTime, double time) const {
  if (t.from >= 0) {
    if (!t.exitTime && t.conditions.empty()) return false;
    if (t.exitTime && !CrossesExitTime(previousTime, time, *t.exitTime)) return false;
  } else if (t.conditions.empty()) {
    return false;
  }
  for (auto& c : t.conditions) {
    float v = values_[c.parameter];
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v != 0; break;
      case AnimatorConditionMode::IfNot: ok = v == 0; break;
      case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
      case AnimatorConditionMode::Less: ok = v < c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Fires at most one transition: any-state ones first, then those of the current state, the
// earliest added winning in each group.
bool Animator::TryTransitions(double previousTime) {
  const ResolvedTransition* fire = nullptr;
  for (auto& t : transitions_)
    if (t.from < 0 && (t.canTransitionToSelf || t.to != current_) && Holds(t, previousTime, time_)) {
      fire = &t;
      break;
    }
  // Only any-state transitions may interrupt a fade; the current state's own wait until it ends.
  if (!fire && !fade_.active)
    for (auto& t : transitions_)
      if (t.from == current_ && Holds(t, previousTime, time_)) {
        fire = &t;
        break;
      }
  if (!fire) return false;
  // Uses up the triggers of the fired transition alone; other set triggers stay for later.
  for (auto& c : fire->conditions)
    if (resolved_->parameters[c.parameter].type == AnimatorControllerParameterType::Trigger)
      values_[c.parameter] = 0;
  StartFade(fire->to, fire->duration);
  return true;
}

// Advances, decides, samples and writes, in that order, so a cut made by a transition shows in
// this same frame. Bones not yet bound are bound here, not when the controller is set.
void Animator::Evaluate(float deltaTime) {
  if (!EnsureController()) return;
  if (!bonesBound_) BindBones();
  float step = deltaTime * speed;
  double previous = time_;
  if (!fresh_) time_ += step * states_[current_].speed / StateLength(current_);
  if (fade_.active && !fade_.fresh) {
    if (fade_.fromState >= 0)
      fade_.fromTime += step * states_[fade_.fromState].speed / StateLength(fade_.fromState);
    // Absolute, so a fade also ends when the speed is negative.
    fade_.elapsed += std::abs(step);
    // Ended before TryTransitions, so the current state's own transitions count again from this
    // very frame.
    if (fade_.elapsed >= fade_.duration) fade_.active = false;
  }
  TryTransitions(previous);
  if (fade_.active) {
    const Pose* from = &snapshot_;
    if (fade_.fromState >= 0) {
      SampleState(fade_.fromState, fade_.fromTime, scratchA_);
      from = &scratchA_;
    }
    SampleState(current_, time_, scratchB_);
    Blend(*from, scratchB_, fade_.duration > 0 ? fade_.elapsed / fade_.duration : 1.0f, output_);
  } else {
    SampleState(current_, time_, output_);
  }
  WritePose(output_);
  hasOutput_ = true;
  fresh_ = false;
  fade_.fresh = false;
}

void Animator::WritePose(const Pose& pose) {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (SceneObject* o = bones_[i].object.get()) {
      if (bones_[i].rotates) o->transform().SetLocalRotation(pose.rotation[i]);
      if (bones_[i].moves) o->transform().SetLocalPosition(pose.position[i]);
    }
}

void Animator::OnEnable() {
  runtime().Extension<AnimationSystem>().Register(this);
  // The first enabling keeps what Play set up earlier; only a later one restarts the state, and
  // parameter values stay.
  if (disabledOnce_ && current_ >= 0) {
    // Restart in step with whatever else is reactivated this frame.
    fade_.active = false;
    time_ = 0;
    fresh_ = true;
  }
}

void Animator::OnDisable() {
  runtime().Extension<AnimationSystem>().Unregister(this);
  disabledOnce_ = true;
}

// ---- system ----------------------------------------------------------------------------------------

AnimationSystem::AnimationSystem(Runtime& runtime) : runtime_(runtime) {
  hook_ = runtime_.AddHook(HookSlot::Animation, [this] { EvaluateAll(); });
}

AnimationSystem::~AnimationSystem() { runtime_.RemoveHook(hook_); }

void AnimationSystem::Register(Animator* animator) {
  for (auto& h : animators_)
    if (h.get() == animator) return;
  animators_.emplace_back(animator);
}

void AnimationSystem::Unregister(Animator* animator) {
  for (auto& h : animators_)
    if (h.get() == animator) {
      // Only emptied here: erasing while EvaluateAll runs would shift the entries under its index
      // and skip one. EvaluateAll erases them after its pass.
      h.Reset();
      dirty_ = true;
    }
  if (!evaluating_ && dirty_) {
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](auto& h) { return !h; }),
                     animators_.end());
    dirty_ = false;
  }
}

int AnimationSystem::count() const {
  int n = 0;
  for (auto& h : animators_) n += h ? 1 : 0;
  return n;
}

void AnimationSystem::EvaluateAll() {
  evaluating_ = true;
  const Time& t = runtime_.time;
  // Goes by index and reads the size anew, since the list may grow if an animator registers during
  // the pass.
  for (size_t i = 0; i < animators_.size(); ++i)
    if (Animator* a = animators_[i].get())
      a->Evaluate(a->updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
  evaluating_ = false;
  if (dirty_) {
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](auto& h) { return !h; }),
                     animators_.end());
    dirty_ = false;
  }
}

}  // namespace engine
