/*
 * Moves a content rectangle behind a view by drag, inertia, spring or scrollbar, and keeps a
 * scrollbar's handle in step with its value. Drags and SetNormalized change the content's anchored
 * position at once; LateUpdate adds the motion after release, then compares bounds and position
 * with its last pass and, on a difference, refreshes the bars and raises onValueChanged. Limits
 * come from two cached boxes in the view's local space, so UpdateBounds has to run between a move
 * and CalculateOffset. A bar moves the content through a listener, while the content writes the
 * bar without notifying, so neither chases the other.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// Critically damped approach to `target` over about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) by a polynomial, which stays stable for long frames. With smoothTime 0.1
  // and dt 0.02, x is 0.4 and decay about 0.67; from rest at 0 toward 10 the first step lands near
  // 0.62 with a velocity near 54.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Reaching or passing the target from either side ends the motion there, so the spring does not
  // swing back and forth.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = 0;
  }
  return output;
}

// How far content dragged `overStretching` past its edge actually moves: less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
  // An empty view would divide by zero below. The result keeps the sign of the overstretch and
  // approaches viewSize without reaching it: 100 past the edge of a 100 wide view gives (1 - 1 /
  // 1.55) * 100, about 35.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
         (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject()->GetComponent<RectTransform>();
}

// Refreshes the two mutable boxes, which is why const getters can call it. Without a view they
// keep their old values; without content the content box equals the view, so nothing counts as
// overstretched or hidden.
void ScrollRect::UpdateBounds() const {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view) return;
  Rect vr = view->rect();
  viewBounds_ = {vr.min(), vr.max()};
  if (!c) {
    contentBounds_ = viewBounds_;
    return;
  }
  // Going through world space takes in the content's own scale and rotation; the box is the
  // axis-aligned hull of the four corners as the view sees them.
  auto corners = c->GetWorldCorners();
  Vector2 mn(INFINITY, INFINITY), mx(-INFINITY, -INFINITY);
  for (const Vector3& w : corners) {
    Vector3 p = view->transform().InverseTransformPoint(w);
    mn = glm::min(mn, Vector2(p.x, p.y));
    mx = glm::max(mx, Vector2(p.x, p.y));
  }
  // Content smaller than the view behaves as if it were view-sized around its pivot.
  Vector2 pivot = c->pivot();
  // The pivot decides which side the padding goes to. A 100 high content in a 300 high view has an
  // excess of 200; with pivot y 1 all of it goes below, so the top edge stays where it is.
  for (int a = 0; a < 2; ++a) {
    float excess = viewBounds_.size()[a] - (mx[a] - mn[a]);
    if (excess > 0) {
      mn[a] -= excess * pivot[a];
      mx[a] += excess * (1 - pivot[a]);
    }
  }
  contentBounds_ = {mn, mx};
}

// The correction that closes the gap between content and view once the content has moved by
// `delta`; zero on an axis with no gap or switched off. With the view at 0..100 and content at
// 0..300, a delta of 20 leaves a gap of 20 on the left and gives -20.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
  Vector2 offset(0, 0);
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 mn = contentBounds_.min + delta, mx = contentBounds_.max + delta;
  if (horizontal) {
    if (mn.x > viewBounds_.min.x)
      offset.x = viewBounds_.min.x - mn.x;
    else if (mx.x < viewBounds_.max.x)
      offset.x = viewBounds_.max.x - mx.x;
  }
  if (vertical) {
    if (mx.y < viewBounds_.max.y)
      offset.y = viewBounds_.max.y - mx.y;
    else if (mn.y > viewBounds_.min.y)
      offset.y = viewBounds_.min.y - mn.y;
  }
  return offset;
}

// An axis that is switched off keeps its present coordinate. The bounds are measured again after a
// move because the cached content box is out of date by then.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position != now) {
    c->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

bool ScrollRect::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::InitializePotentialDrag || type == PointerEventType::BeginDrag ||
         type == PointerEventType::Drag || type == PointerEventType::EndDrag;
}

// Drops leftover speed, so content still coasting from an earlier drag stops before a new one
// begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  RectTransform* view = viewRect();
  if (!content || !view) return;
  UpdateBounds();
  // Uses the present pointer position, not the press position, so the content does not jump by the
  // distance covered before the drag began. If the ray misses the plane, dragging_ stays false and
  // OnDrag does nothing.
  if (!ScreenPointToLocalPointInRectangle(*view, data.position, data.pressEventCamera.get(),
                                          pointerStartLocal_))
    return;
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  RectTransform* view = viewRect();
  if (!dragging_ || !content || !view) return;
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(*view, data.position, data.pressEventCamera.get(), local)) return;
  UpdateBounds();
  // Measured from the start of the drag rather than added up per event, so the resistance applied
  // below does not accumulate.
  Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
  // contentBounds_ describes the content where it is now, so the delta has to be relative to the
  // present position, not to the start of the drag.
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  // The offset has just put the content back on its edge; subtracting the damped offset lets it
  // out again by less. Pulled 100 too far in a 100 wide view, the offset is -100 and the content
  // ends about 35 past the edge.
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

// velocity_ is kept: LateUpdate carries on from the speed it gathered during the drag.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnEnable() { ConnectScrollbars(); }

// The listeners come off before the handles are reset, since the handles are what finds the bars.
// Empty handles also make the next OnEnable connect again.
void ScrollRect::OnDisable() {
  if (Scrollbar* h = hConnected_.get()) h->onValueChanged.RemoveListener(hListener_);
  if (Scrollbar* v = vConnected_.get()) v->onValueChanged.RemoveListener(vListener_);
  hConnected_.Reset();
  vConnected_.Reset();
  dragging_ = false;
  velocity_ = {0, 0};
}

// Cheap enough to run each frame: it acts only when the assigned bar differs from the connected
// one, so a bar swapped at run time is picked up. The old bar's listener is removed first, or it
// would go on moving this content.
void ScrollRect::ConnectScrollbars() {
  if (hConnected_.get() != horizontalScrollbar.get()) {
    if (Scrollbar* old = hConnected_.get()) old->onValueChanged.RemoveListener(hListener_);
    hConnected_ = horizontalScrollbar;
    if (Scrollbar* s = horizontalScrollbar.get())
      hListener_ = s->onValueChanged.AddListener(*this, [](ScrollRect& me, float v) {
        if (!me.updatingScrollbars_) me.SetNormalized(v, 0);
      });
  }
  if (vConnected_.get() != verticalScrollbar.get()) {
    if (Scrollbar* old = vConnected_.get()) old->onValueChanged.RemoveListener(vListener_);
    vConnected_ = verticalScrollbar;
    if (Scrollbar* s = verticalScrollbar.get())
      vListener_ = s->onValueChanged.AddListener(*this, [](ScrollRect& me, float v) {
        if (!me.updatingScrollbars_) me.SetNormalized(v, 1);
      });
  }
}

void ScrollRect::UpdateScrollbars() {
  // While this is set, the listeners ignore the bars, so writing the content's position to a bar
  // cannot move the content again.
  updatingScrollbars_ = true;
  Vector2 offset = CalculateOffset({0, 0});
  for (int a = 0; a < 2; ++a) {
    Scrollbar* bar = a == 0 ? horizontalScrollbar.get() : verticalScrollbar.get();
    if (!bar) continue;
    float contentSize = contentBounds_.size()[a];
    float viewSize = viewBounds_.size()[a];
    // The bar shows the visible share of the content and shrinks while it is overstretched: view
    // 100 and content 400 give 0.25, or 0.2 when pulled 20 past an edge.
    bar->SetSize(contentSize > 0 ? std::clamp((viewSize - std::abs(offset[a])) / contentSize, 0.0f, 1.0f)
                                 : 1.0f);
    bar->SetValueWithoutNotify(Normalized(a));
  }
  updatingScrollbars_ = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  ConnectScrollbars();
  UpdateBounds();
  float dt = time().unscaledDeltaTime;
  Vector2 offset = CalculateOffset({0, 0});
  // Nothing moves by itself during a drag or on a frame without time. Content at rest inside its
  // limits skips the work.
  if (!dragging_ && dt > 0 && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0))) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      // Chosen per axis: an overstretched axis springs to its edge while the other may still
      // coast.
      if (movementType == MovementType::Elastic && offset[a] != 0) {
        float speed = velocity_[a];
        position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
        if (std::abs(speed) < 1) speed = 0;
        velocity_[a] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: with 0.135, a
        // speed of 1000 is about 135 after one second. Speeds under 1 unit per second are cut to
        // zero, which ends the endless tail.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[a]) < 1) velocity_[a] = 0;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    // Applied to the finished position before it is written, so coasting content stops at the edge
    // without showing a gap.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    // Follows the drag's speed smoothly, so one uneven frame does not decide the release. Moving
    // 10 units in 0.02 seconds is 500 per second, and from rest velocity_ takes a fifth of it,
    // 100. It needs prevPosition_ from the last pass, so it comes before the update below.
    Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
    velocity_ = velocity_ + (fresh - velocity_) * std::min(1.0f, dt * 10);
  }
  Vector2 now = c->anchoredPosition();
  // The comparison also catches a resized view or content and moves made by other code. The first
  // pass only sets up the bars and raises no event.
  if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
      now != prevPosition_) {
    UpdateScrollbars();
    if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    // `now` was read before the event, so content moved by a listener counts as a change on the
    // next pass.
    prevPosition_ = now;
    hasPrev_ = true;
  }
}

float ScrollRect::Normalized(int axis) const {
  UpdateBounds();
  float contentSize = contentBounds_.size()[axis], viewSize = viewBounds_.size()[axis];
  // With nothing hidden the division below would blow up, so the answer is just 1 or 0, by whether
  // the content reaches below the view's lower edge.
  if (contentSize <= viewSize + 1e-4f) return viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.0f : 0.0f;
  // View 0..100 and content -50..250 give 50 / 200 = 0.25. Overstretched content gives values
  // outside 0..1.
  return (viewBounds_.min[axis] - contentBounds_.min[axis]) / (contentSize - viewSize);
}

// The inverse of Normalized: with a view of 0..100 and 300 wide content, 0.25 puts the content's
// lower edge at -50. It writes the position directly, so it also works on an axis switched off for
// dragging; LateUpdate raises the event later.
void ScrollRect::SetNormalized(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  if (hidden <= 0 || std::isnan(value)) return;
  float minPosition = viewBounds_.min[axis] - value * hidden;
  Vector2 ap = c->anchoredPosition();
  float wanted = ap[axis] + minPosition - contentBounds_.min[axis];
  // A request for the place it already has leaves the speed alone, so inertia is not cut short.
  if (std::abs(ap[axis] - wanted) > 0.01f) {
    ap[axis] = wanted;
    c->SetAnchoredPosition(ap);
    velocity_[axis] = 0;
    UpdateBounds();
  }
}

Vector2 ScrollRect::normalizedPosition() const { return {Normalized(0), Normalized(1)}; }
void ScrollRect::SetNormalizedPosition(const Vector2& v) {
  SetNormalized(v.x, 0);
  SetNormalized(v.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() const { return Normalized(0); }
float ScrollRect::verticalNormalizedPosition() const { return Normalized(1); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

// The connections are forgotten rather than removed, so ConnectScrollbars adds a listener for this
// object to the remapped bars. Clearing hasPrev_ makes the next LateUpdate refresh them without an
// event.
void ScrollRect::OnRemap(const Remap& remap) {
  remap(content);
  remap(viewport);
  remap(horizontalScrollbar);
  remap(verticalScrollbar);
  hConnected_.Reset();
  vConnected_.Reset();
  hasPrev_ = false;
}

// ---- Scrollbar -------------------------------------------------------------------------------------

int Scrollbar::axis() const {
  return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Scrollbar::reversed() const {
  return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

// The handle's anchors are fractions of this rectangle, so pointer positions are measured in it
// too.
RectTransform* Scrollbar::containerRect() const {
  RectTransform* h = handleRect.get();
  return h ? h->parentRect() : nullptr;
}

float Scrollbar::value() const { return value_; }
void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::Set(float v, bool notify) {
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  // Snaps to evenly spaced values that include both ends: with 5 steps, 0.3 becomes round(1.2) / 4
  // = 0.25. The change test comes after it, so dragging within one step raises no event.
  if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
  size_ = std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() const {
  RectTransform* h = handleRect.get();
  if (!h) return;
  int a = axis();
  // The handle travels only the part of the track it does not cover. Value 0.25 and size 0.2 give
  // a movement of 0.2 and anchors 0.2..0.4, or 0.6..0.8 when reversed.
  float movement = value_ * (1 - size_);
  Vector2 mn = h->anchorMin(), mx = h->anchorMax();
  if (reversed()) {
    mn[a] = 1 - movement - size_;
    mx[a] = 1 - movement;
  } else {
    mn[a] = movement;
    mx[a] = movement + size_;
  }
  if (mn != h->anchorMin() || mx != h->anchorMax()) h->SetAnchors(mn, mx);
}

bool Scrollbar::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::InitializePotentialDrag || type == PointerEventType::BeginDrag ||
         type == PointerEventType::Drag || Selectable::HandlesPointer(type);
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  RectTransform* h = handleRect.get();
  if (!h || !IsInteractable()) return;
  if (RectangleContainsScreenPoint(*h, data.position, data.pressEventCamera.get())) return;
  RectTransform* container = containerRect();
  Vector2 local;
  if (!container ||
      !ScreenPointToLocalPointInRectangle(*container, data.position, data.pressEventCamera.get(), local))
    return;
  // The handle's centre in the container's space.
  Vector3 c = container->transform().InverseTransformPoint(h->WorldCenter());
  // The value falls when the pointer is on the handle's low-value side. Right to left, a press
  // left of the handle has both flags true, so the value rises.
  bool before = local[axis()] < c[axis()];
  // A handle of size 0 would otherwise have a page of nothing.
  float step = size_ > 0 ? size_ : 0.1f;
  Set(value_ + ((before != reversed()) ? -step : step), true);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& data) {
  // Stays zero when the press was beside the handle, so the handle then centres on the pointer;
  // otherwise it keeps the grabbed point under it.
  offset_ = {0, 0};
  RectTransform* h = handleRect.get();
  Vector2 local;
  // Measured where the press was: a drag only starts after the pointer has moved.
  if (h && RectangleContainsScreenPoint(*h, data.pressPosition, data.pressEventCamera.get()) &&
      ScreenPointToLocalPointInRectangle(*h, data.pressPosition, data.pressEventCamera.get(), local))
    offset_ = local - h->rect().center();
}

void Scrollbar::OnDrag(PointerEventData& data) {
  if (IsInteractable()) UpdateDrag(data);
}

void Scrollbar::UpdateDrag(const PointerEventData& data) {
  RectTransform* container = containerRect();
  Vector2 local;
  if (!container ||
      !ScreenPointToLocalPointInRectangle(*container, data.position, data.pressEventCamera.get(), local))
    return;
  int a = axis();
  Rect r = container->rect();
  float length = a == 0 ? r.width : r.height;
  float remaining = length * (1 - size_);
  // A handle that fills the track has nowhere to go, and the division below would fail.
  if (remaining <= 0) return;
  // Where the handle's low edge would be along the track. With length 200, size 0.2 and the
  // pointer 100 from the low end, the start is 100 - 20 = 80 of 160 remaining, so the value is
  // 0.5. Set clamps pointers beyond the ends.
  float handleStart = (local - offset_)[a] - r.min()[a] - length * size_ * 0.5f;
  float v = handleStart / remaining;
  Set(reversed() ? 1 - v : v, true);
}

void Scrollbar::OnRemap(const Remap& remap) {
  Selectable::OnRemap(remap);
  remap(handleRect);
}

}  // namespace engine::ui
