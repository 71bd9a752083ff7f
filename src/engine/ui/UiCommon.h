// Small types shared by the UI toolkit: rectangles, insets, alignments, listener lists, the screen
// size of a runtime and what the UI needs of a camera.
//
// Coordinates. Screen points are pixels with the origin at the bottom left and y up (window events,
// whose origin is the top left, are flipped by the event system). A screen-space overlay canvas
// lives in world units equal to screen pixels, so for it a world position is its screen point.
// Rectangles of rect transforms are in canvas units, which the canvas scales to pixels.
#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/TextAnchor.h"

namespace engine {

class Runtime;
class Component;

namespace ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included, so a point on the border of two touching rects hits both.
  bool Contains(const Vector2& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Insets of a layout, in canvas units.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

using engine::TextAnchor;
// 0 left / 0.5 centre / 1 right.
float HorizontalFraction(TextAnchor a);
// 0 top / 0.5 middle / 1 bottom, measured downwards as layouts fill.
float VerticalFraction(TextAnchor a);

enum class Axis { Horizontal = 0, Vertical = 1 };

// A listener list. Every listener has an owner, an object or a component (most often the one that
// adds it): once the owner is destroyed its listeners are dropped without being called, so a
// listener never reaches into a destroyed object. Hand the owner to the listener rather than
// capturing `this`, and hold anything else it uses by handle:
//
//   buy->onClick.AddListener(*this, [](ShopScreen& shop) { shop.Buy(); });
//   Handle<Text> label(priceLabel);
//   slider->onValueChanged.AddListener(*this, [label](float v) {
//     if (label) label->SetText(std::to_string(v));
//   });
//
// Listeners run in the order they were added; one added or removed while the list runs takes effect
// from the next Invoke. A copy of a component starts with no listeners, so a copied button never
// calls into the object it was copied from: wire copies after Instantiate.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  int AddListener(const Object& owner, Listener listener) {
    std::erase_if(listeners_, [](const Entry& e) { return !e.owner->target; });
    listeners_.push_back({nextId_, owner.anchor(), std::move(listener)});
    return nextId_++;
  }
  // The listener is given its owner first, then the event's arguments.
  template <class T, class F>
  requires std::derived_from<T, Object> && std::invocable<F&, T&, Args...>
  int AddListener(T& owner, F listener) {
    T* self = &owner;  // only called while the owner lives
    return AddListener(static_cast<const Object&>(owner),
                       Listener([self, listener](Args... args) mutable { listener(*self, args...); }));
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  // Listeners whose owner lives.
  int listenerCount() const {
    return static_cast<int>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return e.owner->target; }));
  }
  void Invoke(Args... args) {
    std::erase_if(listeners_, [](const Entry& e) { return !e.owner->target; });
    auto copy = listeners_;
    for (const Entry& e : copy)
      if (e.owner->target && e.fn) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<detail::Anchor> owner;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

// The size of the window in pixels, one per runtime; the back end sets it on start and on resize.
struct ScreenSize {
  explicit ScreenSize(Runtime&) {}
  int width = 540;
  int height = 960;
  Vector2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

// What the UI needs of a camera. A canvas's worldCamera (and the event camera of world-space
// canvases) is the render Camera (engine/render/Camera.h) or any other component implementing this.
class ScreenCamera {
 public:
  virtual ~ScreenCamera() = default;
  // x, y: screen pixels (bottom-left origin); z: distance in front of the camera.
  virtual Vector3 WorldToScreenPoint(const Vector3& world) const = 0;
  // The world point `screen.z` in front of the camera under the screen point (x, y).
  virtual Vector3 ScreenToWorldPoint(const Vector3& screen) const = 0;
};

// Whether the component can serve as a UI camera.
bool IsCamera(const Component* component);
// The conversions of a UI camera; `camera` must pass IsCamera.
Vector3 CameraWorldToScreen(const Component& camera, const Vector3& world);
Vector3 CameraScreenToWorld(const Component& camera, const Vector3& screen);

// Screen point of a world position: with no camera the position itself (overlay canvases).
Vector2 WorldToScreenPoint(const Component* camera, const Vector3& world);

}  // namespace ui
}  // namespace engine
