/*
 * Runs the end of a level from the podium ceremony to the reload. Opening stages the ceremony with
 * the panel hidden; when its camera arrives, SetupUI shows the panel and Update swings the arrow
 * that sets the multiplier. Both buttons lead to Pay, which records the level as paid, starts the
 * gold count and lets the caller schedule the reload. paidLevel_ keeps a second payment out,
 * adPending_ a second bonus request, and isStop holds the arrow still.
 */
#include "screens/level/CanvasEnd.h"

#include <cmath>
#include <sstream>

#include "ads/AdPlacement.h"
#include "ads/AdsService.h"
#include "ads/LongAdController.h"
#include "characters/Ceremony.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "core/Timer.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasGameplay.h"
#include "services/GAManager.h"

namespace {

namespace GA = Vemko::Firebase::Analytics;

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

void DressBack(Character* figure) {
  if (figure && figure->advancedDress) figure->advancedDress->transform().SetLocalPosition({0, 0, 0});
}

std::string Decimal(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// Works on the distance from the centre, so both sides pay alike. With range 320, an x of -50
// gives 3 (below 64), 100 gives 2 (below 192) and 250 gives 1.5.
float CanvasEnd::MultiplierAt(float x, float range) {
  const float a = std::fabs(x);
  if (a < range / 5) return 3.f;
  if (a < range * 3 / 5) return 2.f;
  return 1.5f;
}

// A reward of 25 at 1.5 is 37.5 and pays 38. The three multipliers are exact in binary, so no
// rounding error can push a whole product up by one.
int CanvasEnd::BonusOf(int reward, float multiplier) {
  return static_cast<int>(std::ceil(static_cast<double>(multiplier) * reward));
}

// Compares level numbers instead of keeping a flag, so nothing needs resetting: once level 3 is
// paid this is true, and it turns false when playTime becomes 4. paidLevel_ starts at -1 and
// missing data counts as level 0, so that case can be paid once too.
bool CanvasEnd::rewardPaid() const { return paidLevel_ == (data ? data->playerData.playTime : 0); }

int CanvasEnd::Reward() const {
  PlayerController* player = PlayerController::ins();
  return player ? player->reward : 0;
}

void CanvasEnd::OnEnable() {
  UICanvas::OnEnable();
  Vemko::Ads::AdsService& ads = Vemko::Ads::AdsFor(runtime());
  // Enabling again with the same service keeps the one listener, so the message is not shown
  // twice.
  if (listener_ >= 0 && listenedAds_ == &ads) return;
  listener_ = ads.onRewardedAdNotAvailable.AddListener(
      *this, [](CanvasEnd& self, const std::string& unit) { self.OnRewardedAdNotAvailable(unit); });
  listenedAds_ = &ads;
}

void CanvasEnd::OnDisable() {
  UICanvas::OnDisable();
  if (listener_ < 0) return;
  Vemko::Ads::AdsService& ads = Vemko::Ads::AdsFor(runtime());
  // listenedAds_ is only compared by address, never dereferenced; if the service was replaced in
  // the meantime, the id is not used on the new one, where it could belong to another listener.
  if (&ads == listenedAds_) ads.onRewardedAdNotAvailable.RemoveListener(listener_);
  listener_ = -1;
  listenedAds_ = nullptr;
}

void CanvasEnd::OnRewardedAdNotAvailable(const std::string&) {
  if (UIManager* ui = UIManager::ins()) ui->ShowMsg("msg_no_internet", "");
}

void CanvasEnd::Opened() {
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowBannerAd(true, true);
  SetupGameplay();
  float timePlayed = 0;
  // CanvasGameplay holds the full countdown here unless the player ended the shopping early, in
  // which case it holds the seconds used.
  if (UIManager* ui = UIManager::ins())
    if (auto* gameplay = ui->Screen<CanvasGameplay>(CanvasID::CanvasGameplay)) timePlayed = gameplay->timePlayed;
  GA::GAManager::LogEvent("level_complete", "timeplayed", Decimal(timePlayed));
}

void CanvasEnd::SetupGameplay() {
  if (goldTxt) goldTxt->SetText(std::to_string(data ? data->playerData.coin : 0));
  SetActive(main, false);
  isStop = true;  // the arrow swings once the panel shows
  CeremonyStage stage;
  stage.standList = standList;
  stage.curtainLeft = curtainLeft;
  stage.curtainRight = curtainRight;
  // The callback runs later, so it holds a handle and checks that the screen still exists and is
  // open before showing the panel.
  engine::Handle<CanvasEnd> self(this);
  stage.onCameraArrived = [self] {
    if (self && self->isOpen()) self->SetupUI();
  };
  StageCeremony(stage);
}

void CanvasEnd::SetupUI() {
  SetActive(main, true);
  adPending_ = false;
  isStop = false;
  if (goldTxt) goldTxt->SetText(std::to_string(data ? data->playerData.coin : 0));
  if (rwTxt) rwTxt->SetText(std::to_string(Reward()));
  // If the panel is set up again for a level already paid, it shows with both buttons disabled.
  SetButtons(!rewardPaid());
  if (noTksBtn) {
    // The plain reward appears kNoThanksDelay seconds after the panel. An earlier timer is stopped
    // first, or it could show the button too soon.
    noTksBtn->gameObject()->SetActive(false);
    StopTask(noTksRou_);
    engine::Handle<engine::SceneObject> button(noTksBtn->gameObject());
    noTksRou_ = Timer::Schedule(this, kNoThanksDelay, [button] { SetActive(button, true); });
  }
}

void CanvasEnd::Update() {
  if (isStop) return;
  const float t = static_cast<float>(time().time);
  // One full swing takes 2π/3, about 2.1 seconds, and is fastest through the centre, where the
  // multiplier is highest.
  const float x = range * std::sin(3 * t);
  if (arrow) arrow->SetAnchoredPosition({x, arrow->anchoredPosition().y});
  multiTime = MultiplierAt(x, range);
  if (bonusRwTxt) bonusRwTxt->SetText(std::to_string(BonusOf(Reward(), multiTime)));
}

void CanvasEnd::SetButtons(bool interactable) {
  if (noTksBtn) style::SetInteractable(*noTksBtn, interactable);
  if (bonusBtn) style::SetInteractable(*bonusBtn, interactable);
}

void CanvasEnd::OnClickBonus() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (rewardPaid() || adPending_) return;
  GA::GAManager::LogEvent("bonus_coin");
  SetButtons(false);
  engine::Handle<CanvasEnd> self(this);
  // The level is noted at the tap, so that the callback can tell whether the reward still belongs
  // to the level on screen.
  const int level = data ? data->playerData.playTime : 0;
  auto granted = [self, level] {
    // A reward that comes after the level was paid, or for another level, pays nothing.
    if (!self || (self->data ? self->data->playerData.playTime : 0) != level || self->rewardPaid()) return;
    self->adPending_ = false;
    self->StopTask(self->pendingRou_);
    self->SetButtons(false);
    // Stops Update from changing multiTime and the bonus text once the amount is taken.
    self->isStop = true;
    engine::Handle<engine::SceneObject> from(self->bonusBtn ? self->bonusBtn->gameObject() : nullptr);
    if (self->Pay(BonusOf(self->Reward(), self->multiTime), from)) self->ScheduleReload();
  };
  LongAdController* ads = LongAdController::Instance();
  if (!ads || !ads->ShowRewardedAd(AdPlacement::kBonusCoin, granted)) {
    SetButtons(true);  // no ad: the plain reward is still there
    return;
  }
  adPending_ = true;
  // The ad layer says nothing when the player leaves an ad unrewarded: give back the plain reward.
  StopTask(pendingRou_);
  // Only the plain button returns. adPending_ stays true, so another bonus tap is refused until
  // SetupUI runs again, while a late reward for the first ad can still pay if the level is unpaid.
  pendingRou_ = Timer::Schedule(this, kAdPendingSeconds, [self] {
    if (self && !self->rewardPaid() && self->noTksBtn) style::SetInteractable(*self->noTksBtn, true);
  });
}

void CanvasEnd::OnClickNoTks() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (rewardPaid()) return;
  SetButtons(false);
  isStop = true;
  // Not needed any more: the level is about to be paid, and the buttons must stay disabled until
  // the reload.
  StopTask(pendingRou_);
  engine::Handle<engine::SceneObject> from(rwTxt ? rwTxt->gameObject() : nullptr);
  if (Pay(Reward(), from)) ScheduleReload();
  // Paid, saved and reloading already: whatever the ad layer does cannot take that away.
  try {
    if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kNoThanks);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("CanvasEnd: the interstitial failed: ") + e.what());
  }
}

bool CanvasEnd::Pay(int value, const engine::Handle<engine::SceneObject>& coinsFrom) {
  if (rewardPaid()) return false;
  // Marked before the effects and the gold task start, so that a call arriving during them already
  // finds the level paid. The flying coins are optional; the payment does not depend on them.
  paidLevel_ = data ? data->playerData.playTime : 0;
  if (FeelingManager* f = FeelingManager::ins(); f && coinsFrom && goldTxt)
    f->GetGoldFx(coinsFrom->transform().position(), goldTxt->gameObject()->transform().position());
  StartTask(ie_GetGold(value));
  return true;
}

void CanvasEnd::ScheduleReload() {
  // The timer gets its own copy of the function, so the callback reads nothing from this screen
  // when it fires.
  std::function<void()> reload = reloadLevel;
  Timer::Schedule(this, kReloadDelay, [reload] {
    if (ScreenSwitch* cover = ScreenSwitch::ins())
      cover->ShowOn(reload);
    else if (reload)
      reload();
  });
}

engine::Task CanvasEnd::ie_GetGold(int value) {
  // Read before ChangeGold, so the count starts from the old balance. The gold is added and saved
  // before the first wait; what follows only animates the text.
  const int start = data ? data->playerData.coin : 0;
  if (data) {
    data->ChangeGold(value);
    data->SaveData();
  }
  GA::GAManager::VirtualCurrencyEarn("Coin", value, "End_Reward");
  co_await engine::WaitForSeconds(1.f);
  // Whole division drops the remainder: 120 gives steps of 2 and the loop ends at start + 98,
  // while 30 gives steps of 0. The last line of the task therefore writes the real balance.
  const int step = value / kCountSteps;
  for (int i = 0; i < kCountSteps; ++i) {
    if (goldTxt) goldTxt->SetText(std::to_string(start + i * step));
    if (i % 5 == 0)
      if (FeelingManager* f = FeelingManager::ins()) f->PlaySoundOneShot(f->addGoldSound);
    co_await engine::WaitForSeconds(0.01f);
  }
  if (goldTxt) goldTxt->SetText(std::to_string(data ? data->playerData.coin : start + value));
}

void CanvasEnd::Closed() {
  StopTask(noTksRou_);
  StopTask(pendingRou_);
  // Update returns at once until SetupUI starts the arrow again.
  isStop = true;
  DressBack(PlayerController::ins());
  if (EnemyManager* enemies = EnemyManager::ins())
    for (auto& enemy : enemies->enemyList) DressBack(enemy.get());
}

void CanvasEnd::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  for (auto& place : standList) remap(place);
  remap(arrow);
  remap(rwTxt);
  remap(bonusRwTxt);
  remap(goldTxt);
  remap(noTksBtn);
  remap(bonusBtn);
  remap(main);
  remap(curtainLeft);
  remap(curtainRight);
  remap(data);
}
