// The move joystick on the runtime's joystick base. FloatingMoveJoy keeps its background where it is
// placed and turns a press or drag into input like the base; FixedJoystick is the base as it is.
// On the desktop the arrow keys and WASD set the same input while no pointer holds the joystick.
#pragma once

#include "engine/ui/Joystick.h"

namespace engine {
class Runtime;
namespace ui {
class RectTransform;
}
}  // namespace engine

class FloatingMoveJoy : public engine::ui::Joystick {
 public:
  bool isExit = false;

  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnDrag(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  void HandlleExit(engine::ui::PointerEventData& data);
  std::string TypeName() const override { return "FloatingMoveJoy"; }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  // Steers from the held keys; a pointer on the joystick wins over them.
  void SteerByKeys();
  void PlaceHandle();
  bool pointerHeld_ = false;
  bool keySteering_ = false;
};

class FixedJoystick : public engine::ui::Joystick {
 public:
  std::string TypeName() const override { return "FixedJoystick"; }
};

// Sizes of the joystick BuildMoveJoystick makes, in canvas units of the 1080 x 1920 reference.
namespace movejoy {
constexpr float kAreaHeight = 760;        // the lower part of the screen that catches the thumb
constexpr float kBackgroundSize = 320;    // the pad
constexpr float kHandleSize = 136;        // the knob
constexpr float kBackgroundLift = 260;    // the pad's centre above the area's bottom
constexpr float kHandleRange = 0.75f;     // the knob stays on the pad
constexpr float kDeadZone = 0.1f;
}  // namespace movejoy

// The move joystick in the game's look: a see-through pad with a knob at the lower middle of the
// portrait screen, inside the safe margins; a press anywhere in the lower part of the screen steers.
// Under `parent`, or on a canvas of its own ("CanvasMoveJoystick", below every screen) when null.
FloatingMoveJoy* BuildMoveJoystick(engine::Runtime& runtime, engine::ui::RectTransform* parent = nullptr);
