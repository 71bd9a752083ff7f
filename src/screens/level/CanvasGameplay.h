// The overlay while the player shops: the level's countdown (which ends the shopping at zero), the
// gold, the theme, the showcase (end the shopping early) and, in the first level, the changing cabin
// after 30 s. It schedules the level's two item offers and loads the other stage maps in the
// background.
//
// OnHide covers the screen for a salon or the cabin without ending the level: the countdown pauses
// and goes on from where it was when the screen opens again. Closing ends the level: every task the
// level started here (showcase, cabin, offers) stops, so none fires in the next level.
#pragma once

#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class DataManager;
class GameConfig;

class CanvasGameplay : public UICanvas {
 public:
  static constexpr float kShowcaseDelay = 60.f;
  static constexpr float kCabinDelay = 30.f;

  engine::Handle<engine::ui::Text> timerText, goldTxt, themeTxt;
  float startTime = 0;
  engine::Handle<engine::SceneObject> showcasePopup, showcaseBtn, cabinBtn;
  engine::Handle<engine::ui::Image> iconTheme;
  float currentTime = 0;
  bool isSetup = false;
  float timePlayed = 0;
  engine::TaskHandle offerRou;
  engine::Handle<DataManager> data;
  engine::Handle<GameConfig> config;

  void OnHide();
  void Setup();
  void OnClickShowcase();
  void OnClickYesNo(bool isYes);
  void OnCabinClick();
  void OnClickSetting();
  void ShowGold(int gold);

  std::string TypeName() const override { return "CanvasGameplay"; }

 protected:
  void Opened() override;
  void Closed() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  engine::Task ie_ShowAfter(engine::Handle<engine::SceneObject> target, float delay);
  engine::Task ie_OfferITem(int playTime);
  void StopLevelTasks();
  void TimeUp();

  bool hiding_ = false;
  engine::TaskHandle showcaseRou_, cabinRou_;
};
