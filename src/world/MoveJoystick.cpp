/*
 * Turns touches and held keys into one movement vector, input, and keeps the knob drawn where that
 * vector points. Pointer events go through the base joystick and set pointerHeld_, which makes the
 * per-frame key steering stand back until the release. keySteering_ remembers that the keys wrote
 * the current input, so that only then do they clear it again. BuildMoveJoystick assembles the
 * images and hands the pad and knob to the component.
 */
#include "world/MoveJoystick.h"

#include <algorithm>

#include "engine/Keyboard.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/backend/Backend.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/Style.h"

using engine::Vector2;
namespace ui = engine::ui;
namespace keycodes = engine::keycodes;

void FloatingMoveJoy::Start() {
  Joystick::Start();
  if (ui::RectTransform* bg = background.get()) bg->gameObject()->SetActive(true);
}

void FloatingMoveJoy::OnPointerDown(ui::PointerEventData& data) { OnDrag(data); }

void FloatingMoveJoy::OnDrag(ui::PointerEventData& data) {
  pointerHeld_ = true;
  // The drag owns input from here, so the keys no longer count as its writer; keys still held take
  // over again on the first Update after the release.
  keySteering_ = false;
  Joystick::OnDrag(data);
}

void FloatingMoveJoy::OnPointerUp(ui::PointerEventData& data) {
  pointerHeld_ = false;
  input = {0, 0};
  if (ui::RectTransform* h = handle.get()) h->SetAnchoredPosition({0, 0});
  Joystick::OnPointerUp(data);
}

void FloatingMoveJoy::HandlleExit(ui::PointerEventData& data) {
  if (ui::RectTransform* bg = background.get()) bg->SetAnchoredPosition({300, 200});
  Joystick::OnPointerUp(data);
}

void FloatingMoveJoy::Update() { SteerByKeys(); }

void FloatingMoveJoy::OnDisable() {
  // A hidden joystick hears no release; it must not come back steering.
  pointerHeld_ = false;
  // Nor does it read the keys meanwhile: what they set would hold the player walking.
  if (keySteering_) {
    keySteering_ = false;
    input = {0, 0};
    PlaceHandle();
  }
}

void FloatingMoveJoy::SteerByKeys() {
  if (pointerHeld_) return;
  const auto& keys = runtime().Extension<engine::Keyboard>();
  Vector2 k(keys.Axis(keycodes::Left, keycodes::Right) + keys.Axis(keycodes::A, keycodes::D),
            keys.Axis(keycodes::Down, keycodes::Up) + keys.Axis(keycodes::S, keycodes::W));
  // Arrow and letter keys add up, so Right and D together would give 2; the clamp brings that back
  // to 1.
  k = glm::clamp(k, Vector2(-1), Vector2(1));
  // The axis option is applied before the zero test, so on a vertical-only stick the sideways keys
  // alone count as no keys.
  if (axisOptions == ui::AxisOptions::Vertical) k.x = 0;
  if (axisOptions == ui::AxisOptions::Horizontal) k.y = 0;
  if (k.x == 0 && k.y == 0) {
    // Only a release of the keys ends their steering; input someone else set stays.
    if (!keySteering_) return;
    keySteering_ = false;
    input = {0, 0};
  } else {
    keySteering_ = true;
    // A diagonal is as fast as a straight line, as on the stick.
    input = glm::length(k) > 1 ? glm::normalize(k) : k;
  }
  PlaceHandle();
}

void FloatingMoveJoy::PlaceHandle() {
  ui::RectTransform* bg = background.get();
  ui::RectTransform* h = handle.get();
  // Full input on the built pad puts the knob 320 * 0.5 * 0.75 = 120 units from the centre.
  if (bg && h) h->SetAnchoredPosition(input * bg->size() * 0.5f * handleRange);
}

FloatingMoveJoy* BuildMoveJoystick(engine::Runtime& runtime, ui::RectTransform* parent) {
  if (!parent) parent = ui::CanvasRect(*ui::CreateCanvas(runtime, "CanvasMoveJoystick"));
  using namespace movejoy;
  // The area spans the safe width at the bottom; the pad sits at its middle, clear of the bottom edge.
  ui::Image* area = ui::CreateImage("moveJoystick", *parent,
                                    {.position = {0, style::kSafeMargin},
                                     .size = {-2 * style::kSafeMargin, kAreaHeight},
                                     .anchorMin = {0, 0},
                                     .anchorMax = {1, 0},
                                     .pivot = {0.5f, 0}},
                                    engine::Color::Clear());
  // The clear area takes the presses; the pad and knob opt out below so that they don't cover it,
  // and the event reaches the component on this object.
  area->raycastTarget = true;
  auto* joy = area->gameObject()->AddComponent<FloatingMoveJoy>();
  ui::Image* bg = ui::CreateImage("Background", *area->rectTransform(),
                                  {.position = {0, kBackgroundLift},
                                   .size = {kBackgroundSize, kBackgroundSize},
                                   .anchorMin = {0.5f, 0},
                                   .anchorMax = {0.5f, 0}},
                                  style::Colors().inkOnColor);
  bg->sprite = style::SkinSprite(style::Skin::Ring);
  bg->raycastTarget = false;
  ui::Image* knob = ui::CreateImage("Handle", *bg->rectTransform(), {.size = {kHandleSize, kHandleSize}},
                                    style::Colors().secondary);
  knob->sprite = style::SkinSprite(style::Skin::Knob);
  knob->raycastTarget = false;
  joy->background = bg->rectTransform();
  joy->handle = knob->rectTransform();
  joy->handleRange = kHandleRange;
  joy->deadZone = kDeadZone;
  return joy;
}
