// The reward panel after the leaderboard. It opens on the ceremony (the three best on the podium, the
// curtains drawn apart); when the camera arrives it shows the gold of the player's rank and a
// swinging arrow that picks a multiplier for a rewarded ad. Either button pays, counts the gold up
// and reloads the level under the fade 2 s later.
//
// The level's reward is paid once: the first tap on either button disables both, and a payment
// made for this level refuses any other (a late bonus after "No thanks", a second tap). If the
// rewarded ad cannot be shown both buttons come back; while one is showing, "No thanks" comes back
// after kAdPendingSeconds in case the player leaves the ad without its reward.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Button;
class RectTransform;
class Text;
}  // namespace engine::ui
class DataManager;
namespace Vemko::Ads {
class AdsService;
}

class CanvasEnd : public UICanvas {
 public:
  static constexpr float kNoThanksDelay = 3.f;
  static constexpr float kReloadDelay = 2.f;
  static constexpr float kAdPendingSeconds = 3.f;
  static constexpr int kCountSteps = 50;

  std::vector<engine::Handle<engine::SceneObject>> standList;  // podium places of ranks 1-3
  engine::Handle<engine::ui::RectTransform> arrow;
  engine::Handle<engine::ui::Text> rwTxt, bonusRwTxt, goldTxt;
  engine::Handle<engine::ui::Button> noTksBtn, bonusBtn;
  engine::Handle<engine::SceneObject> main;
  engine::Handle<engine::SceneObject> curtainLeft, curtainRight;
  float range = 320;
  bool isStop = false;
  float multiTime = 1.5f;
  engine::Handle<DataManager> data;
  // The level reload (GameManager::ReloadLevel); the game scene joins it.
  std::function<void()> reloadLevel;

  void SetupGameplay();
  void SetupUI();
  void OnClickBonus();
  void OnClickNoTks();
  void OnRewardedAdNotAvailable(const std::string& adUnitId);
  engine::Task ie_GetGold(int value);

  // The multiplier of an arrow at anchored x `x` with swing `range`.
  static float MultiplierAt(float x, float range);
  // What the player is paid at `multiplier`: the ceiling of the product.
  static int BonusOf(int reward, float multiplier);
  // This level's reward has been paid.
  bool rewardPaid() const;

  std::string TypeName() const override { return "CanvasEnd"; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Opened() override;
  void Closed() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  int Reward() const;
  void SetButtons(bool interactable);
  // Pays once per level; false when this level was paid already.
  bool Pay(int value, const engine::Handle<engine::SceneObject>& coinsFrom);
  void ScheduleReload();

  int paidLevel_ = -1;
  bool adPending_ = false;  // a bonus ad was handed to the ads layer and has not rewarded
  int listener_ = -1;
  Vemko::Ads::AdsService* listenedAds_ = nullptr;
  engine::TaskHandle noTksRou_, pendingRou_;
};
