/*
 * Converts anchors, pivot, size delta and anchored position into the transform's local position,
 * and takes moves made directly on the transform back into the anchored position. The last x and y
 * written are kept in written_; a transform that differs from them was moved from outside. Changes
 * of shape go through Reshape, which also updates the rects below and marks the canvas. A child's
 * place depends on its parent's size and pivot, so syncing runs from parent to child, and the
 * world space queries sync the whole chain first.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace {
Vector3 Apply(const Matrix4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }
}  // namespace

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? detail::Find<RectTransform>(*p->gameObject()) : nullptr;
}

void RectTransform::ParentFrame(Vector2& size, Vector2& pivot) const {
  if (RectTransform* p = parentRect()) {
    size = p->size();
    pivot = p->pivot_;
  } else {
    // Without a parent rect the anchors have no effect, and the size is just sizeDelta.
    size = {0, 0};
    pivot = {0, 0};
  }
}

// Worked out on each call by walking up the parents, with nothing cached. In a parent 400 wide,
// anchors 0.25 and 0.75 with a delta of -20 give 180.
Vector2 RectTransform::size() const {
  Vector2 ps, pp;
  ParentFrame(ps, pp);
  return ps * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
  Vector2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// The point, in the parent's local space, from which the anchored position counts. That space has
// its origin at the parent's pivot: for a parent 400 wide with pivot 0.5, anchors 0 to 1 and an
// own pivot of 0.25, x is -200 + 100 = -100.
Vector2 RectTransform::AnchorReference(const Vector2& parentSize, const Vector2& parentPivot) const {
  Vector2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return -parentPivot * parentSize + parentSize * anchor;
}

void RectTransform::ReadBack(const Vector2& parentSize, const Vector2& parentPivot) const {
  Vector3 lp = transform().localPosition();
  Vector2 now(lp.x, lp.y);
  // NaN never compares equal, so a rect transform that never wrote adopts the object's position.
  if (now != written_) {
    anchoredPosition_ = now - AnchorReference(parentSize, parentPivot);
    written_ = now;
  }
}

void RectTransform::WriteOut(const Vector2& parentSize, const Vector2& parentPivot) const {
  Vector2 want = AnchorReference(parentSize, parentPivot) + anchoredPosition_;
  Vector3 lp = transform().localPosition();
  // Only x and y belong to the layout; z is kept as it was.
  if (lp.x != want.x || lp.y != want.y) transform().SetLocalPosition({want.x, want.y, lp.z});
  written_ = want;
}

// Reading first lets an outside move survive. If there was none, the anchored position stays and
// the object follows its parent's new size.
void RectTransform::SyncWith(const Vector2& parentSize, const Vector2& parentPivot) const {
  ReadBack(parentSize, parentPivot);
  WriteOut(parentSize, parentPivot);
}

void RectTransform::Sync() const {
  Vector2 ps, pp;
  ParentFrame(ps, pp);
  SyncWith(ps, pp);
}

// The descent stops at a child without a rect transform, so rects further below it are not reached
// from here.
void RectTransform::SyncChildren() const {
  Vector2 s = size();
  for (Transform* child : transform().children()) {
    if (child->gameObject()->IsDestroyPending()) continue;
    if (RectTransform* rt = detail::Find<RectTransform>(*child->gameObject())) {
      rt->SyncWith(s, pivot_);
      rt->SyncChildren();
    }
  }
}

void RectTransform::SyncChain() const {
  std::vector<const RectTransform*> chain;
  for (const RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
  // The chain was collected upwards, so it is walked in reverse to place parents before their
  // children.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
  Vector2 ps, pp;
  ParentFrame(ps, pp);
  // There is no ReadBack here, so the given value replaces any outside move not yet picked up.
  anchoredPosition_ = v;
  WriteOut(ps, pp);
}

void RectTransform::Reshape(const Vector2& min, const Vector2& max, const Vector2& pivot,
                            const Vector2& sizeDelta) {
  Vector2 ps, pp;
  ParentFrame(ps, pp);
  // Has to come before the fields change: an outside move can only be converted with the anchors
  // and pivot it was made under.
  ReadBack(ps, pp);
  bool sizeOrPivot = pivot != pivot_ || sizeDelta != sizeDelta_ || min != anchorMin_ || max != anchorMax_;
  anchorMin_ = min;
  anchorMax_ = max;
  pivot_ = pivot;
  sizeDelta_ = sizeDelta;
  WriteOut(ps, pp);
  if (sizeOrPivot) {
    // A child's reference point depends on this size and pivot, so the rects below are placed
    // again at once.
    SyncChildren();
    detail::MarkCanvasDirty(transform());  // sizes are what layouts read; a move alone changes none
  }
}

void RectTransform::OnEnable() { detail::MarkCanvasDirty(transform()); }
void RectTransform::OnDisable() { detail::MarkCanvasDirty(transform()); }
void RectTransform::OnTransformParentChanged() { detail::MarkCanvasDirty(transform()); }
void RectTransform::OnTransformChildrenChanged() { detail::MarkCanvasDirty(transform()); }

void RectTransform::SetAnchorMin(const Vector2& v) { Reshape(v, anchorMax_, pivot_, sizeDelta_); }
void RectTransform::SetAnchorMax(const Vector2& v) { Reshape(anchorMin_, v, pivot_, sizeDelta_); }
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
  Reshape(min, max, pivot_, sizeDelta_);
}
void RectTransform::SetPivot(const Vector2& v) { Reshape(anchorMin_, anchorMax_, v, sizeDelta_); }
void RectTransform::SetSizeDelta(const Vector2& v) {
  if (v != sizeDelta_) Reshape(anchorMin_, anchorMax_, pivot_, v);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + sizeDelta_ * (Vector2(1, 1) - pivot_);
}

// Moves the lower left corner and leaves the upper right one in place. With offsets -50 and 50 and
// pivot 0.5, a new min of -30 gives an offset of 20, size delta 80 and position 10, so the corners
// are at -30 and 50.
void RectTransform::SetOffsetMin(const Vector2& v) {
  Vector2 offset = v - offsetMin();
  // offsetMin has just synced, so the field can be read directly.
  Vector2 pos = anchoredPosition_ + offset * (Vector2(1, 1) - pivot_);
  SetSizeDelta(sizeDelta_ - offset);
  SetAnchoredPosition(pos);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
  Vector2 offset = v - offsetMax();
  Vector2 pos = anchoredPosition_ + offset * pivot_;
  SetSizeDelta(sizeDelta_ + offset);
  SetAnchoredPosition(pos);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Vector2 ps, pp;
  ParentFrame(ps, pp);
  Vector2 sd = sizeDelta_;
  // Solves size() for the delta: 300 wanted in a parent of 400 with anchors 0 to 1 gives -100.
  sd[i] = size - ps[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(sd);
}

void RectTransform::Stretch() {
  Reshape({0, 0}, {1, 1}, pivot_, {0, 0});
  SetAnchoredPosition({0, 0});
}

// The order is lower left, upper left, upper right, lower right, relative to the pivot.
std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
          Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  SyncChain();
  Matrix4 m = transform().localToWorldMatrix();
  auto c = GetLocalCorners();
  for (Vector3& p : c) p = Apply(m, p);
  return c;
}

Vector3 RectTransform::WorldCenter() const {
  SyncChain();
  Vector2 c = rect().center();
  return transform().TransformPoint({c.x, c.y, 0});
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  // The loop does not stop at the first hit, so the outermost canvas wins.
  for (Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = detail::Find<Canvas>(*t->gameObject())) found = c;
  return found;
}

// Sends a ray through the screen point and cuts it with the rect's own plane, z = 0 in local
// space. It returns true for points outside the rect's bounds as well.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screen,
                                        const Component* camera, Vector2& local) {
  rect.SyncChain();
  Matrix4 inv = rect.transform().worldToLocalMatrix();
  Vector3 origin, dir;
  bool anySide = false;
  if (IsCamera(camera)) {
    // Two depths on the same screen point give the direction of the ray.
    Vector3 a = CameraScreenToWorld(*camera, {screen.x, screen.y, 0});
    Vector3 b = CameraScreenToWorld(*camera, {screen.x, screen.y, 1});
    origin = Apply(inv, a);
    dir = Apply(inv, b) - origin;
  } else {
    // Overlay: world units are pixels and the screen is the plane z = 0 seen straight on.
    origin = Apply(inv, {screen.x, screen.y, 0});
    dir = Apply(inv, {screen.x, screen.y, 1}) - origin;
    anySide = true;
  }
  // A ray parallel to the plane has no single crossing point and would divide by almost zero.
  if (std::abs(dir.z) < 1e-9f) return false;
  float t = -origin.z / dir.z;
  // A negative t puts the plane behind the ray's start. That rules out a hit through a camera,
  // while an overlay rect may lie on either side of the screen plane.
  if (t < 0 && !anySide) return false;
  Vector3 p = origin + dir * t;
  local = {p.x, p.y};
  return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screen, const Component* camera) {
  Vector2 local;
  return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.rect().Contains(local);
}

Vector2 ScreenCenterOf(const RectTransform& rect) {
  Canvas* canvas = rect.rootCanvas();
  return WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr, rect.WorldCenter());
}

}  // namespace engine::ui
