// Scroll views and scrollbars.
//
// ScrollRect moves `content` (a child of `viewport`, or of the scroll rect itself when there is no
// viewport) by dragging anywhere on it, on the axes that are on. Movement past the content's edges:
// Unrestricted lets it go, Elastic lets it stretch with growing resistance and springs back over
// `elasticity` seconds after release, Clamped stops it at the edges. Content smaller than the view
// stays at the top (vertical) or left (horizontal). With inertia, a released drag keeps its speed and
// slows by decelerationRate per second. Motion runs in LateUpdate on unscaled time, so a paused
// game still scrolls. normalizedPosition is 0 at the left/bottom and 1 at the right/top; setting it
// stops the motion. Scrollbars set as horizontalScrollbar / verticalScrollbar follow the content and
// move it when dragged. Put a RectMask2D on the viewport to clip the content.
//
// Scrollbar: a handle inside its own rect (or the handle's parent, the sliding area) whose position
// is `value` (0..1) and whose length is `size` (0..1). Dragging the handle moves the value; a press
// on the track beside the handle moves it one page (size) toward the pointer. numberOfSteps above 1
// snaps the value to that many steps.
#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiCommon.h"

namespace engine::ui {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component, public PointerHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Handle<RectTransform> content;
  Handle<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  Handle<Scrollbar> horizontalScrollbar;
  Handle<Scrollbar> verticalScrollbar;
  Event<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(const Vector2& v) { velocity_ = v; }
  void StopMovement() { velocity_ = {0, 0}; }
  bool isDragging() const { return dragging_; }

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(const Vector2& v);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);
  void SetVerticalNormalizedPosition(float v);

  bool HandlesPointer(PointerEventType type) const override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnRemap(const Remap& remap) override;

 private:
  struct Bounds2 {
    Vector2 min{0, 0}, max{0, 0};
    Vector2 size() const { return max - min; }
    friend bool operator==(const Bounds2&, const Bounds2&) = default;
  };
  RectTransform* viewRect() const;
  void UpdateBounds() const;
  Vector2 CalculateOffset(const Vector2& delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalized(float value, int axis);
  float Normalized(int axis) const;
  void UpdateScrollbars();
  void ConnectScrollbars();

  Vector2 velocity_{0, 0};
  bool dragging_ = false;
  Vector2 pointerStartLocal_{0, 0};
  Vector2 contentStartPosition_{0, 0};
  Vector2 prevPosition_{0, 0};
  mutable Bounds2 viewBounds_;
  mutable Bounds2 contentBounds_;
  Bounds2 prevViewBounds_;
  Bounds2 prevContentBounds_;
  bool hasPrev_ = false;
  int hListener_ = 0, vListener_ = 0;
  Handle<Scrollbar> hConnected_, vConnected_;
  bool updatingScrollbars_ = false;
};

class Scrollbar : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Handle<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  int numberOfSteps = 0;
  Event<float> onValueChanged;

  float value() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float size() const { return size_; }
  void SetSize(float s);

  bool HandlesPointer(PointerEventType type) const override;
  void OnPointerDown(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;

 protected:
  void OnRemap(const Remap& remap) override;
  void Start() override { UpdateVisuals(); }

 private:
  int axis() const;
  bool reversed() const;
  RectTransform* containerRect() const;
  void Set(float v, bool notify);
  void UpdateVisuals() const;
  void UpdateDrag(const PointerEventData& data);
  float value_ = 0;
  float size_ = 0.2f;
  Vector2 offset_{0, 0};
};

}  // namespace engine::ui
