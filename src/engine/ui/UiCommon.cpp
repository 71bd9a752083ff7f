/*
 * Splits a text anchor into fractions across and down, and sends camera conversions to whichever
 * of the two camera types a component turns out to be, found by a cast at each call.
 */
#include "engine/ui/UiCommon.h"

#include "engine/Component.h"
#include "engine/render/Camera.h"

namespace engine::ui {

float HorizontalFraction(TextAnchor a) {
  // Relies on anchors being numbered row by row, three to a row: 5 gives column 5 % 3 = 2, so 1,
  // and row 5 / 3 = 1, so 0.5.
  switch (static_cast<int>(a) % 3) {
    case 0: return 0.0f;
    case 1: return 0.5f;
    default: return 1.0f;
  }
}

float VerticalFraction(TextAnchor a) {
  switch (static_cast<int>(a) / 3) {
    case 0: return 0.0f;
    case 1: return 0.5f;
    default: return 1.0f;
  }
}

bool IsCamera(const Component* component) {
  return dynamic_cast<const Camera*>(component) || dynamic_cast<const ScreenCamera*>(component);
}

Vector3 CameraWorldToScreen(const Component& camera, const Vector3& world) {
  if (auto* c = dynamic_cast<const Camera*>(&camera)) return c->WorldToScreenPoint(world);
  if (auto* c = dynamic_cast<const ScreenCamera*>(&camera)) return c->WorldToScreenPoint(world);
  return world;
}

Vector3 CameraScreenToWorld(const Component& camera, const Vector3& screen) {
  if (auto* c = dynamic_cast<const Camera*>(&camera)) return c->ScreenToWorldPoint(screen);
  if (auto* c = dynamic_cast<const ScreenCamera*>(&camera)) return c->ScreenToWorldPoint(screen);
  return screen;
}

Vector2 WorldToScreenPoint(const Component* camera, const Vector3& world) {
  // A null camera fails both casts, so it falls through and is not dereferenced.
  if (IsCamera(camera)) {
    Vector3 s = CameraWorldToScreen(*camera, world);
    return {s.x, s.y};
  }
  return {world.x, world.y};
}

}  // namespace engine::ui
