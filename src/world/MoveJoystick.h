// The move joystick on the runtime's joystick base. FloatingMoveJoy keeps its background where it is
// placed and turns a press or drag into input like the base; FixedJoystick is the base as it is.
// On the desktop the arrow keys and WASD set the same input while no pointer holds the joystick.
#pragma once

#include "engine/ui/Joystick.h"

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
};

class FixedJoystick : public engine::ui::Joystick {
 public:
  std::string TypeName() const override { return "FixedJoystick"; }
};
