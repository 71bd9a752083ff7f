// The base of every screen. A screen is a panel of the game scene, built hidden; it shows by making
// its scene object active and hides by making it inactive.
//
// OnOpen and OnClose are what everybody calls (the screen manager, a screen's own close button).
// Each does its work only on a change: OnOpen on an open screen and OnClose on a closed one do
// nothing, so a second close never counts a second level start or pays a reward twice. The screen's
// own work goes in Opened and Closed, which run after the base has shown or hidden the object:
//
//   class CanvasNoVideo : public UICanvas {
//    protected:
//     void Opened() override { /* set-up, ads, sounds */ }
//   };
//
// The screen is marked open before Opened runs, so set-up that closes the screen again works.
// Deactivating the object any other way does not close the screen: its frame tasks stop with the
// object, but it still counts as open until OnClose.
//
// backButton is the button the back key presses for this screen (its close button, most often), so
// the key does what a tap would: sounds, ads and saving included. Screens without one are skipped.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine::ui {
class Button;
}

class UICanvas : public engine::Component {
 public:
  UICanvas() = default;
  UICanvas(const UICanvas& other) : Component(other), backButton(other.backButton) {}

  engine::Handle<engine::ui::Button> backButton;

  void OnOpen();
  void OnClose();
  bool isOpen() const { return open_; }

  std::string TypeName() const override { return "UICanvas"; }

 protected:
  virtual void Opened() {}
  virtual void Closed() {}
  void OnRemap(const engine::Remap& remap) override;

 private:
  bool open_ = false;
};
