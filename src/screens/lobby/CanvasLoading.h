// The game scene's loading bar, opened once per game start by the level loading. It fills in timed
// steps and hands over to the start screen:
//
//   0.7   restart the online-reward timer when the player left during its period; wait 0.1 s
//   0.85  next interstitial allowed at once; fill over 0.5 s, wait 0.5 s
//   1     open the language screen; fill over 0.5 s (linear)
//   full  close; finishLoading; open the start screen; first level never started: checkpoint 1 of
//         path 1; very first play: open the tutorial, firstTimeLogin = now, isFirstPlay cleared, saved
//
// Every step runs on game time. The language screen holds the time scale at 0 while it is open, so the
// bar waits at 0.85 until the player has chosen; the hand-over comes half a second after that.
#pragma once

#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/Tween.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Image;
}
class DataManager;

class CanvasLoading : public UICanvas {
 public:
  static constexpr float kStartFill = 0.7f;
  static constexpr float kLanguageFill = 0.85f;
  // The running online-reward period: a player who left less than this after it started finds it
  // started again.
  static constexpr int kOnlinePeriodSeconds = 120;

  bool finishLoading = false;  // the bar has handed over to the start screen
  engine::Handle<engine::ui::Image> fillImg;
  engine::Handle<DataManager> data;  // the save record's owner

  std::string TypeName() const override { return "CanvasLoading"; }

 protected:
  void Opened() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  engine::Task ie_FakeLoading();
  void HandOver();
  engine::Tween fill_;  // the last step's fill
};
