/*
 * Turns pointer positions into the stick's input vector and reads it back per axis. A press and a
 * drag share one path: OnDrag overwrites input with the raw offset, FormatInput and HandleInput
 * trim it, and the handle is then placed from what is left. Snapping happens only when an axis is
 * read, so the stored vector and the handle stay unsnapped.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

float Joystick::Horizontal() const { return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x; }
float Joystick::Vertical() const { return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y; }

float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
  if (value == 0) return value;
  float sign = value > 0 ? 1.0f : -1.0f;
  // With one axis in use there is no angle to judge, so even 0.1 reads as 1.
  if (axisOptions != AxisOptions::Both) return sign;
  float len = glm::length(input);
  if (len <= 0) return 0;
  // The clamp keeps rounding from pushing the ratio past 1, where acos gives NaN. Input (0.3, 0.9)
  // lies about 18 degrees from up, so the horizontal axis reads 0 and the vertical one 1.
  float angle = glm::degrees(std::acos(std::clamp(input.y / len, -1.0f, 1.0f)));  // from straight up
  if (snapAxis == AxisOptions::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
  if (snapAxis == AxisOptions::Vertical) return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
  return value;
}

bool Joystick::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::Down || type == PointerEventType::Up || type == PointerEventType::Drag ||
         type == PointerEventType::InitializePotentialDrag;
}

Canvas* Joystick::FindCanvas() {
  // A failed search is not remembered: the next call searches and logs again.
  if (!canvas) {
    canvas = gameObject()->GetComponentInParent<Canvas>();
    if (!canvas) Log::Error("Joystick: '" + gameObject()->name + "' is not placed inside a canvas");
  }
  return canvas.get();
}

void Joystick::Start() {
  FindCanvas();
  const Vector2 center(0.5f, 0.5f);
  if (RectTransform* bg = background.get()) bg->SetPivot(center);
  if (RectTransform* h = handle.get()) {
    h->SetAnchors(center, center);
    h->SetPivot(center);
    h->SetAnchoredPosition({0, 0});
  }
}

void Joystick::OnPointerDown(PointerEventData& data) { OnDrag(data); }

void Joystick::OnDrag(PointerEventData& data) {
  Canvas* c = FindCanvas();
  RectTransform* bg = background.get();
  if (!c || !bg) return;
  Canvas* root = c->rootCanvas();
  cam = root->renderMode == RenderMode::ScreenSpaceCamera ? root->worldCamera.get() : nullptr;
  // Rect positions reach the transforms lazily, so the chain is written out before the world
  // position is read.
  bg->SyncChain();
  Vector2 center = WorldToScreenPoint(cam.get(), bg->transform().position());
  Vector2 radius = bg->size() * 0.5f;
  float s = c->scaleFactor();
  Vector2 d = data.position - center;
  // Example: a 200 unit wide background at scale 2 has a radius of 200 pixels, so a pointer 100
  // pixels to the right gives 0.5. A zero radius gives 0 instead of a division by zero.
  input = {radius.x * s != 0 ? d.x / (radius.x * s) : 0.0f, radius.y * s != 0 ? d.y / (radius.y * s) : 0.0f};
  FormatInput();
  float m = glm::length(input);
  Vector2 n = m > 0.00001f ? input / m : Vector2(0, 0);
  HandleInput(m, n, radius, cam.get());
  if (RectTransform* h = handle.get()) h->SetAnchoredPosition(input * radius * handleRange);
}

void Joystick::FormatInput() {
  if (axisOptions == AxisOptions::Vertical) input.x = 0;
  if (axisOptions == AxisOptions::Horizontal) input.y = 0;
}

void Joystick::HandleInput(float magnitude, Vector2 normalised, Vector2, const Component*) {
  // Values above the dead zone are not rescaled: with deadZone 0.2, a magnitude of 0.2 gives 0 but
  // 0.21 stays 0.21.
  if (magnitude > deadZone) {
    if (magnitude > 1) input = normalised;
  } else {
    input = {0, 0};
  }
}

void Joystick::OnPointerUp(PointerEventData&) {
  input = {0, 0};
  if (RectTransform* h = handle.get()) h->SetAnchoredPosition({0, 0});
}

void Joystick::OnRemap(const Remap& remap) {
  remap(background);
  remap(handle);
  remap(canvas);
  remap(cam);
}

}  // namespace engine::ui
