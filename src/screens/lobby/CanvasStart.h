// The lobby screen before every level: gold, the buttons to the other lobby screens with their
// dots, and the start button. Start plays the theme roulette (the level's theme), starts the map's
// set-up for it, counts 3-2-1-GO and hands over to the gameplay overlay as the store's door rises.
// Opening it decides which lobby popups come by themselves; closing it counts the level as started.
//
// A re-roll asks for a rewarded ad; while it is on its way the countdown holds (at most
// kRerollHoldSeconds of real time), and a reward that comes after the level started is ignored.
#pragma once

#include <vector>

#include "core/Enums.h"
#include "engine/Task.h"
#include "engine/Tween.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui
class DataManager;

class CanvasStart : public UICanvas {
 public:
  static constexpr float kNoTheme = 9999;
  static constexpr float kCountDownSeconds = 4;
  static constexpr int kRouletteFlashes = 50;
  static constexpr float kRouletteStep = 0.05f;
  static constexpr int kOnlinePeriod = 120;
  static constexpr int kDay = 86400;
  static constexpr float kRerollHoldSeconds = 40;

  engine::Handle<engine::ui::Text> themeTxt;
  std::vector<engine::Handle<engine::SceneObject>> listThemeTxt;
  engine::Handle<engine::ui::Text> goldTxt, countDownTxt, onlineCdTxt;
  engine::Handle<engine::ui::Button> startBtn, switchThemeBtn;
  engine::TaskHandle countDownCou;
  engine::Handle<engine::SceneObject> dailyDot, onlineDot, stylishDot;
  engine::Handle<engine::SceneObject> dailyBtn, onlineBtn, stylishBtn, customBtn, achieBtn, eventBtn;
  engine::Handle<engine::SceneObject> eventEff;
  engine::Handle<engine::ui::Image> themeIcon;
  float countDown = kNoTheme;
  bool isChoseTheme = false;
  engine::TaskHandle startCou;
  engine::Tween startScaleTw;
  engine::Handle<DataManager> data;

  void OnClickStart();
  void OnClickSwitchTheme();
  void OnClickSetting();
  void OnClickInventory();
  void OnClickDaily();
  void OnClickOnline();
  void OnClickStylish();
  void OnClickCustom();
  void OnClickAchievement();
  void OnClickEvent();
  void CheckStylishClaim();
  engine::Task ie_GetGold(int value);
  bool rerollPending() const { return rerollPending_; }

  std::string TypeName() const override { return "CanvasStart"; }

 protected:
  void Opened() override;
  void Closed() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void Setup();
  void CheckReward();
  void StartLevel();
  engine::Task ie_SwitchTheme(bool isClick);
  engine::Task ie_CountDown();
  void OpenFrom(CanvasID id, const char* eventBefore, const char* eventAfter);

  bool rerollPending_ = false;
  float rerollSince_ = 0;
  int levelToken_ = 0;  // changes when the level starts or the screen opens again
  engine::Tween eventSpin_;
};
