// Tweens: values animated over time with easing, delays, loops and completion callbacks.
//
//   engine::DOMove(transform, {0, 1, 0}, 2.0f).SetEase(engine::Ease::Linear).OnComplete([] { ... });
//
// A tween starts from the value its target has when its delay ends, advances in the tween phase of
// each frame after the one that created it (scaled time unless SetUpdate(true)), and ends after its
// last loop, calling OnComplete. Kill stops it where it is (Kill(true) jumps to the end and calls
// OnComplete). A tween whose owning object is destroyed ends silently. Deactivating an object does
// not stop its tweens.
#pragma once

#include <functional>
#include <memory>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Runtime;
class Transform;
class Component;

// Default is out-quad: fast at first and settling gently, which suits most moves and fades.
enum class Ease { Default, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuint, OutQuint, InOutQuint };
float Evaluate(Ease ease, float t);

// Fast: the shortest way to the end rotation. FastBeyond360: the Euler angles move linearly from
// the start angles to the given ones, so (0, 0, 360) turns once around.
enum class RotateMode { Fast, FastBeyond360 };
enum class LoopType { Restart };

namespace detail {
struct TweenData;
}

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenData> d) : d_(std::move(d)) {}

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // -1 loops forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool unscaledTime);
  Tween& OnComplete(std::function<void()> callback);
  Tween& SetTarget(const void* target);

  void Kill(bool complete = false);
  bool IsActive() const;  // false once complete or killed
  explicit operator bool() const { return IsActive(); }

 private:
  std::shared_ptr<detail::TweenData> d_;
};

class TweenManager {
 public:
  explicit TweenManager(Runtime& runtime);
  ~TweenManager();

  // `owner` (may be null) ends the tween when destroyed; `target` is the key for Kill(target).
  Tween ToFloat(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                const Object* owner, const void* target);
  Tween ToVector3(std::function<Vector3()> get, std::function<void(const Vector3&)> set, Vector3 end,
                  float duration, const Object* owner, const void* target);
  Tween ToColor(std::function<Color()> get, std::function<void(const Color&)> set, Color end, float duration,
                const Object* owner, const void* target);
  Tween ToRotation(std::function<Quaternion()> get, std::function<void(const Quaternion&)> set, Vector3 endEuler,
                   float duration, RotateMode mode, const Object* owner, const void* target);

  // Kills every tween of this target; returns how many. A null target names nothing.
  int Kill(const void* target, bool complete = false);
  void KillAll();
  int Count() const;

  void Update();  // the frame loop's tween phase

 private:
  Tween Add(std::shared_ptr<detail::TweenData> d);
  void Step(detail::TweenData& d, float dt);
  Runtime& runtime_;
  std::vector<std::shared_ptr<detail::TweenData>> tweens_;
};

// The usual calls on a transform (target key: the transform).
Tween DOMove(Transform& t, const Vector3& to, float duration);
Tween DOLocalMove(Transform& t, const Vector3& to, float duration);
Tween DOMoveX(Transform& t, float to, float duration);
Tween DOMoveY(Transform& t, float to, float duration);
Tween DOMoveZ(Transform& t, float to, float duration);
Tween DOLocalMoveX(Transform& t, float to, float duration);
Tween DOLocalMoveY(Transform& t, float to, float duration);
Tween DOLocalMoveZ(Transform& t, float to, float duration);
Tween DORotate(Transform& t, const Vector3& euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& t, const Vector3& euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOScale(Transform& t, const Vector3& to, float duration);
Tween DOScale(Transform& t, float to, float duration);
int DOKill(Transform& t, bool complete = false);
// A plain float from `from` to `to`, handed to `onValue` every step, on the owner's runtime. The tween
// ends silently with its owner, so `onValue` may use the owner; anything else it reaches goes by
// handle:
//   Handle<ui::Image> bar(fill);
//   DOVirtualFloat(*this, 0, 1, 0.5f, [bar](float v) { if (bar) bar->SetFillAmount(v); });
Tween DOVirtualFloat(const Component& owner, float from, float to, float duration,
                     std::function<void(float)> onValue);

}  // namespace engine
