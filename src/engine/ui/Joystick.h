// The on-screen joystick base: a background circle with a handle inside it, turning a press or drag
// anywhere on its area into an input vector of length at most 1.
//
// A press is handled as a drag to that point. OnDrag, with the pointer's screen point p:
//   1. camera: none, unless the canvas renders ScreenSpaceCamera: its worldCamera
//   2. c = the screen point of the background's world position, through that camera
//   3. r = background size / 2 (per axis, canvas units)
//   4. input = (p - c) / (r x canvas scaleFactor), per axis
//   5. axisOptions Vertical zeroes input.x, Horizontal zeroes input.y
//   6. m = |input|; n = input / m, or (0, 0) when m <= 0.00001
//   7. HandleInput(m, n, r, camera): above deadZone and above 1, input = n; at or below deadZone,
//      input = (0, 0); otherwise input stays
//   8. handle anchored position = handleRange x r x input, per axis
// Release sets input to (0, 0) and the handle back to the centre. Leaving the area does nothing, and
// every move counts (no drag threshold). Derived joysticks replace OnPointerDown, OnDrag,
// OnPointerUp or HandleInput and call the base where they keep its behaviour.
//
// Direction() is (Horizontal(), Vertical()); with snapX / snapY an axis reads -1, 0 or 1: with both
// axes in use, 0 within 22.5 degrees of the other axis, else the sign; with one axis, the sign.
// Start (which a derived Start must call) finds the canvas above, centres the background's pivot and
// the handle; the canvas is also found on first use if Start has not run yet.
#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

class RectTransform;
class Canvas;

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

class Joystick : public Component, public PointerHandler {
 public:
  float handleRange = 1;
  float deadZone = 0;
  AxisOptions axisOptions = AxisOptions::Both;
  bool snapX = false;
  bool snapY = false;
  Handle<RectTransform> background;
  Handle<RectTransform> handle;
  Handle<Canvas> canvas;
  Handle<Component> cam;
  Vector2 input{0, 0};

  float Horizontal() const;
  float Vertical() const;
  Vector2 Direction() const { return {Horizontal(), Vertical()}; }

  bool HandlesPointer(PointerEventType type) const override;
  void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

 protected:
  void Start() override;
  void OnRemap(const Remap& remap) override;
  virtual void HandleInput(float magnitude, Vector2 normalised, Vector2 radius, const Component* camera);
  // Step 5.
  void FormatInput();
  float SnapFloat(float value, AxisOptions snapAxis) const;
  Canvas* FindCanvas();
};

}  // namespace engine::ui
