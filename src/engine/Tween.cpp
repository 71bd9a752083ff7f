/*
 * Animates floats, vectors, colours and rotations from one list that is stepped once a frame. Each
 * creating method wraps a getter and a setter into a begin and an apply closure; Add lists the
 * record and returns a handle to that same record, so chained setters reach it. Update counts down
 * the delay, calls begin once to store the start value, then calls apply with eased progress until
 * the loops are used up. Ending a tween only marks it dead, and Update erases dead records after
 * its pass, so list indices hold while callbacks run.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <tweeny/easing.h>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

// Progress outside [0, 1] is clamped to the nearer end. Default falls through to out-quad, where t
// = 0.5 gives 0.75. The last return serves a value that matches no enumerator and leaves it
// linear.
float Evaluate(Ease ease, float t) {
  using E = tweeny::easing;
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return E::linear.run(t, 0.0f, 1.0f);
    case Ease::InQuad: return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::Default:
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic: return E::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutCubic: return E::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::InOutCubic: return E::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::InQuint: return E::quinticIn.run(t, 0.0f, 1.0f);
    case Ease::OutQuint: return E::quinticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutQuint: return E::quinticInOut.run(t, 0.0f, 1.0f);
  }
  return t;
}

namespace detail {
// State shared by the manager's list and the Tween handles, so a handle can still ask whether its
// tween is active after Update has erased it from the list.
struct TweenData {
  std::function<void()> begin;        // captures the start value
  std::function<void(float)> apply;   // eased progress in [0, 1]
  std::function<void()> onComplete;
  std::shared_ptr<Anchor> owner;      // null: no owner to watch
  const void* target = nullptr;
  float duration = 0;
  float delay = 0;
  float elapsed = 0;
  float delayLeft = 0;
  // Negative means endless. A request for 0 is stored as 1.
  int loops = 1;
  int loopsDone = 0;
  Ease ease = Ease::Default;
  bool unscaled = false;
  // Stays set across loops, so each loop replays from the start value captured first.
  bool begun = false;
  int bornFrame = 0;  // frame count when made: made during a frame, it waits for the next one
  bool dead = false;
};
}  // namespace detail

// Restarts the countdown with the new delay; a negative one becomes 0. Like the other setters,
// this does nothing on an empty handle.
Tween& Tween::SetDelay(float s) {
  if (d_) d_->delay = d_->delayLeft = std::max(0.0f, s);
  return *this;
}
Tween& Tween::SetEase(Ease e) {
  if (d_) d_->ease = e;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType) {
  if (d_) d_->loops = loops == 0 ? 1 : loops;
  return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
  if (d_) d_->unscaled = unscaled;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> cb) {
  if (d_) d_->onComplete = std::move(cb);
  return *this;
}
Tween& Tween::SetTarget(const void* target) {
  if (d_) d_->target = target;
  return *this;
}
bool Tween::IsActive() const { return d_ && !d_->dead; }

namespace {
// A tween made without an owner is never gone; one with an owner is gone once the anchor's target
// is null.
bool OwnerGone(const detail::TweenData& d) { return d.owner && !d.owner->target; }

// Jumps to the end whatever delay or loops remain. The start value is captured first if the tween
// never began, because apply reads it.
void Complete(detail::TweenData& d) {
  if (d.dead) return;
  if (!d.begun && d.begin) d.begin();
  d.begun = true;
  d.apply(1.0f);
  // Marked dead before the callback runs, so a Kill from inside the callback returns at once and
  // cannot complete the tween twice.
  d.dead = true;
  if (auto cb = std::move(d.onComplete)) cb();
}
}  // namespace

// With the owner gone, even a completing kill only marks the tween dead: the setter may hold a raw
// pointer into the destroyed object.
void Tween::Kill(bool complete) {
  if (!d_ || d_->dead) return;
  if (complete && !OwnerGone(*d_))
    Complete(*d_);
  else
    d_->dead = true;
}

TweenManager::TweenManager(Runtime& runtime) : runtime_(runtime) {}
TweenManager::~TweenManager() = default;

Tween TweenManager::Add(std::shared_ptr<detail::TweenData> d) {
  d->bornFrame = runtime_.time.frameCount;
  tweens_.push_back(d);
  return Tween(std::move(d));
}

namespace {
// A negative duration becomes 0, which Step treats as reaching the end at once. The owner is
// watched through its anchor, not through the raw pointer.
std::shared_ptr<detail::TweenData> NewData(float duration, const Object* owner, const void* target) {
  auto d = std::make_shared<detail::TweenData>();
  d->duration = std::max(0.0f, duration);
  d->owner = owner ? owner->anchor() : nullptr;
  d->target = target;
  return d;
}
}  // namespace

Tween TweenManager::ToFloat(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                            const Object* owner, const void* target) {
  auto d = NewData(duration, owner, target);
  // Both closures hold this one cell: begin fills it when the tween starts, not when it is made,
  // and apply reads it on each step.
  auto start = std::make_shared<float>(0);
  d->begin = [get, start] { *start = get(); };
  d->apply = [set, start, end](float t) { set(*start + (end - *start) * t); };
  return Add(d);
}

Tween TweenManager::ToVector3(std::function<Vector3()> get, std::function<void(const Vector3&)> set, Vector3 end,
                              float duration, const Object* owner, const void* target) {
  auto d = NewData(duration, owner, target);
  auto start = std::make_shared<Vector3>();
  d->begin = [get, start] { *start = get(); };
  d->apply = [set, start, end](float t) { set(*start + (end - *start) * t); };
  return Add(d);
}

Tween TweenManager::ToColor(std::function<Color()> get, std::function<void(const Color&)> set, Color end,
                            float duration, const Object* owner, const void* target) {
  auto d = NewData(duration, owner, target);
  auto start = std::make_shared<Color>();
  d->begin = [get, start] { *start = get(); };
  d->apply = [set, start, end](float t) { set(Lerp(*start, end, t)); };
  return Add(d);
}

Tween TweenManager::ToRotation(std::function<Quaternion()> get, std::function<void(const Quaternion&)> set,
                               Vector3 endEuler, float duration, RotateMode mode, const Object* owner,
                               const void* target) {
  auto d = NewData(duration, owner, target);
  // Fast interpolates quaternions, which cannot express a full turn. The other mode interpolates
  // Euler angles: from (0, 0, 0) to (0, 0, 360), progress 0.25 gives 90 degrees about z.
  if (mode == RotateMode::Fast) {
    auto start = std::make_shared<Quaternion>();
    Quaternion end = math::Euler(endEuler);
    d->begin = [get, start] { *start = get(); };
    d->apply = [set, start, end](float t) { set(glm::slerp(*start, end, t)); };
  } else {
    auto start = std::make_shared<Vector3>();
    d->begin = [get, start] { *start = math::ToEuler(get()); };
    d->apply = [set, start, endEuler](float t) { set(math::Euler(*start + (endEuler - *start) * t)); };
  }
  return Add(d);
}

// Null is refused because tweens made without a key, such as those of DOVirtualFloat, all store
// null.
int TweenManager::Kill(const void* target, bool complete) {
  int n = 0;
  if (!target) return 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    // Completing may run a callback that adds tweens and reallocates the list, hence the index
    // loop and the copied pointer instead of iterators or references.
    auto d = tweens_[i];
    if (d->dead || d->target != target) continue;
    Tween(d).Kill(complete);
    ++n;
  }
  return n;
}

void TweenManager::KillAll() {
  for (auto& d : tweens_) d->dead = true;
}

int TweenManager::Count() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& d) { return !d->dead; }));
}

// Advances one tween by dt. With 0.1 s of delay left and a dt of 0.25, the delay ends and the
// animation receives the remaining 0.15 s.
void TweenManager::Step(detail::TweenData& d, float dt) {
  if (d.delayLeft > 0) {
    d.delayLeft -= dt;
    if (d.delayLeft > 0) return;
    dt = -d.delayLeft;  // the rest of the frame after the delay counts
    d.delayLeft = 0;
  }
  if (!d.begun) {
    d.begun = true;
    d.begin();
  }
  d.elapsed += dt;
  // One long frame can finish several loops. With duration 1, three loops and elapsed at 1.2, the
  // end value is applied, one loop is counted, and the next pass applies progress 0.2. The dead
  // test stops the loop if a setter kills its own tween.
  while (!d.dead) {
    if (d.duration > 0 && d.elapsed < d.duration) {
      d.apply(Evaluate(d.ease, d.elapsed / d.duration));
      return;
    }
    // One loop done.
    d.apply(1.0f);
    ++d.loopsDone;
    if (d.loops >= 0 && d.loopsDone >= d.loops) {
      d.dead = true;
      if (auto cb = std::move(d.onComplete)) cb();
      return;
    }
    d.elapsed = d.duration > 0 ? d.elapsed - d.duration : 0;
    // A zero-length tween therefore finishes one loop per frame: with three loops it completes on
    // its third step.
    if (d.duration <= 0) return;  // an endless zero-length tween must not spin
    // Nor an endless tiny one: subtracting its duration may not even change a long step's time.
    if (d.loops < 0 && d.elapsed >= d.duration) d.elapsed = std::fmod(d.elapsed, d.duration);
  }
}

void TweenManager::Update() {
  const Time& t = runtime_.time;
  size_t n = tweens_.size();  // tweens made by callbacks start next frame
  for (size_t i = 0; i < n; ++i) {
    // The copy keeps the record alive, and the reference passed to Step valid, if a callback adds
    // tweens and the list reallocates.
    auto d = tweens_[i];
    if (d->dead) continue;
    if (OwnerGone(*d)) {
      d->dead = true;
      continue;
    }
    // In the frame it was made, a tween without a delay only captures its start value; time begins
    // to count in the next frame. A delayed one captures its start in Step when the delay runs
    // out.
    if (d->bornFrame == t.frameCount) {
      if (d->delayLeft <= 0 && !d->begun) {
        d->begun = true;
        d->begin();
      }
      continue;
    }
    try {
      Step(*d, d->unscaled ? t.unscaledDeltaTime : t.deltaTime);
    } catch (const std::exception& e) {
      // A tween that throws is dropped and the pass goes on, so one bad callback does not hold up
      // the others or throw again next frame.
      d->dead = true;
      Log::Error(std::string("A tween callback threw: ") + e.what());
    } catch (...) {
      d->dead = true;
      Log::Error("A tween callback threw");
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& d) { return d->dead; }), tweens_.end());
}

// ---- transform helpers -----------------------------------------------------------------------------

namespace {
TweenManager& Tweens(Transform& t) { return t.gameObject()->runtime().tweens(); }

// Animates one component of the position. The closures keep a raw Transform pointer, so the game
// object is passed as owner to end the tween before that pointer is used after destruction.
Tween AxisMove(Transform& t, int axis, float to, float duration, bool local) {
  Transform* tr = &t;
  auto get = [tr, axis, local] { return (local ? tr->localPosition() : tr->position())[axis]; };
  auto set = [tr, axis, local](float v) {
    // The position is read afresh on each step and only one axis replaced, so tweens on x and y
    // can run together without undoing each other.
    Vector3 p = local ? tr->localPosition() : tr->position();
    p[axis] = v;
    local ? tr->SetLocalPosition(p) : tr->SetPosition(p);
  };
  return Tweens(t).ToFloat(get, set, to, duration, t.gameObject(), tr);
}
}  // namespace

Tween DOMove(Transform& t, const Vector3& to, float duration) {
  Transform* tr = &t;
  return Tweens(t).ToVector3([tr] { return tr->position(); }, [tr](const Vector3& v) { tr->SetPosition(v); }, to,
                             duration, t.gameObject(), tr);
}
Tween DOLocalMove(Transform& t, const Vector3& to, float duration) {
  Transform* tr = &t;
  return Tweens(t).ToVector3([tr] { return tr->localPosition(); },
                             [tr](const Vector3& v) { tr->SetLocalPosition(v); }, to, duration, t.gameObject(), tr);
}
Tween DOMoveX(Transform& t, float to, float d) { return AxisMove(t, 0, to, d, false); }
Tween DOMoveY(Transform& t, float to, float d) { return AxisMove(t, 1, to, d, false); }
Tween DOMoveZ(Transform& t, float to, float d) { return AxisMove(t, 2, to, d, false); }
Tween DOLocalMoveX(Transform& t, float to, float d) { return AxisMove(t, 0, to, d, true); }
Tween DOLocalMoveY(Transform& t, float to, float d) { return AxisMove(t, 1, to, d, true); }
Tween DOLocalMoveZ(Transform& t, float to, float d) { return AxisMove(t, 2, to, d, true); }

Tween DORotate(Transform& t, const Vector3& euler, float duration, RotateMode mode) {
  Transform* tr = &t;
  return Tweens(t).ToRotation([tr] { return tr->rotation(); }, [tr](const Quaternion& q) { tr->SetRotation(q); },
                              euler, duration, mode, t.gameObject(), tr);
}
Tween DOLocalRotate(Transform& t, const Vector3& euler, float duration, RotateMode mode) {
  Transform* tr = &t;
  return Tweens(t).ToRotation([tr] { return tr->localRotation(); },
                              [tr](const Quaternion& q) { tr->SetLocalRotation(q); }, euler, duration, mode,
                              t.gameObject(), tr);
}
Tween DOScale(Transform& t, const Vector3& to, float duration) {
  Transform* tr = &t;
  return Tweens(t).ToVector3([tr] { return tr->localScale(); }, [tr](const Vector3& v) { tr->SetLocalScale(v); },
                             to, duration, t.gameObject(), tr);
}
Tween DOScale(Transform& t, float to, float duration) { return DOScale(t, Vector3(to), duration); }
int DOKill(Transform& t, bool complete) { return Tweens(t).Kill(&t, complete); }

// The owner is the component itself, not its game object. No target key is set, so DOKill on the
// transform does not reach this tween; the returned handle does.
Tween DOVirtualFloat(const Component& owner, float from, float to, float duration,
                     std::function<void(float)> onValue) {
  // Holds `from` until begin reads it as the start value; afterwards it follows the values handed
  // to onValue.
  auto value = std::make_shared<float>(from);
  return owner.runtime().tweens().ToFloat([value] { return *value; },
                                  [value, onValue](float v) {
                                    *value = v;
                                    if (onValue) onValue(v);
                                  },
                                  to, duration, &owner, nullptr);
}

}  // namespace engine
