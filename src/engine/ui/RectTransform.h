// The rectangle of a UI element, placed relative to its parent's rectangle.
//
//   anchorMin, anchorMax  fractions of the parent's rectangle the element is attached to
//   pivot                 the fraction of its own rectangle that sits at its position
//   anchoredPosition      the pivot's offset from the anchor point (the anchors blended by the pivot)
//   sizeDelta             the size beyond the anchors' span (the whole size when the anchors meet)
//
// Rotation and scale are the object's Transform's local values. The rect transform owns the x and y
// of the Transform's local position: every setter writes them at once, and a change of size moves
// the children that hang on it. Whoever moves the Transform directly (a tween, SetParent keeping the
// world pose, Instantiate at a position) moves the element: the next read turns the new local
// position back into an anchored position. A rect transform added to an object keeps the object
// where it was, like any conversion.
//
// A parent without a rect transform counts as a rectangle of size zero. Rectangles are in canvas
// units; the root canvas sizes its own rect transform to the screen (see Canvas.h). Values are kept
// on deactivation; inactive elements are laid out again when they come back.
#pragma once

#include <array>
#include <limits>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UiCommon.h"

namespace engine::ui {

class Canvas;

class RectTransform final : public Component {
 public:
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(const Vector2& v);
  void SetAnchorMax(const Vector2& v);
  void SetAnchors(const Vector2& min, const Vector2& max);
  void SetPivot(const Vector2& v);
  void SetAnchoredPosition(const Vector2& v);
  void SetSizeDelta(const Vector2& v);
  // Edges relative to the anchors: offsetMin is the lower-left corner's, offsetMax the upper-right's.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(const Vector2& v);
  void SetOffsetMax(const Vector2& v);
  // Changes sizeDelta so the element is `size` wide or high with its present anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Fills the parent: anchors (0, 0)-(1, 1), no offsets.
  void Stretch();

  // The rectangle in its own local space (the pivot at the origin), in canvas units.
  Rect rect() const;
  Vector2 size() const;
  // The size this element has inside a parent of `parentSize`.
  Vector2 SizeIn(const Vector2& parentSize) const {
    return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
  }
  // Bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  // The world position of the rect's centre (the pivot need not be there).
  Vector3 WorldCenter() const;

  RectTransform* parentRect() const;
  // The outermost canvas above (or on) this element; null outside every canvas.
  Canvas* rootCanvas() const;

  // Brings the Transform's local position in step with the rect values; the layout pass calls it
  // with the parent's size and pivot so no chain walk is needed.
  void Sync() const;
  void SyncWith(const Vector2& parentSize, const Vector2& parentPivot) const;
  // Sync of every element under this one (after its size changed).
  void SyncChildren() const;
  // Sync of this element and every rect above it, outermost first.
  void SyncChain() const;

 protected:
  // Each tells the canvas its tree changed.
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnTransformChildrenChanged() override;

 private:
  Vector2 AnchorReference(const Vector2& parentSize, const Vector2& parentPivot) const;
  void ParentFrame(Vector2& size, Vector2& pivot) const;
  void ReadBack(const Vector2& parentSize, const Vector2& parentPivot) const;
  void WriteOut(const Vector2& parentSize, const Vector2& parentPivot) const;
  void Reshape(const Vector2& min, const Vector2& max, const Vector2& pivot, const Vector2& sizeDelta);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  mutable Vector2 anchoredPosition_{0, 0};
  // The local x, y last written; anything else there was put by someone else. NaN: never written.
  mutable Vector2 written_{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
};

// The point of a screen position on the plane of `rect`, in its local space; false when the ray
// from the camera misses that plane. `camera` null: the rect is on an overlay canvas.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screen,
                                        const Component* camera, Vector2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screen, const Component* camera);
// Screen point of the rect's centre under the camera its canvas is seen through.
Vector2 ScreenCenterOf(const RectTransform& rect);

}  // namespace engine::ui
