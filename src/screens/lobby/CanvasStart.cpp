/*
 * Runs the lobby from its opening to the start of a level. Setup() rebuilds the screen from the
 * saved player data and may open popups; OnClickStart() begins a theme roulette, whose end starts
 * a countdown that Update() runs down until StartLevel() closes the screen and opens gameplay. A
 * rewarded ad can replay the roulette meanwhile. isChoseTheme tells Update() whether the countdown
 * is running, and levelToken_ lets a late ad reward notice that its round is over. Saved data,
 * managers and ads may each be absent, and the code checks for them at use.
 */
#include "screens/lobby/CanvasStart.h"

#include <algorithm>
#include <string>

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "catalogue/StyleData.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "core/GameHelper.h"
#include "core/Timer.h"
#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "services/GAManager.h"
#include "services/GameSettings.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

namespace {

using GA = Vemko::Firebase::Analytics::GAManager;

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// A remainder test where an interval of 0 never matches and -1 matches every level.
bool MultipleOf(int n, int interval) { return interval != 0 && n % interval == 0; }

const Vemko::GameSettings& Settings() {
  static const Vemko::GameSettings kDefaults;
  const Vemko::GameSettings* s = Vemko::GameSettings::Instance();
  return s ? *s : kDefaults;
}

// An empty picture would draw as a white square: hide the image until there is one.
void ShowPicture(engine::ui::Image* image, std::shared_ptr<engine::Sprite> sprite) {
  if (!image) return;
  image->sprite = std::move(sprite);
  image->gameObject()->SetActive(image->sprite != nullptr);
}

void ShowJoystick(bool show) {
  if (UIManager* ui = UIManager::ins(); ui && ui->moveJoystick) ui->moveJoystick->SetActive(show);
}

}  // namespace

void CanvasStart::Opened() {
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowBannerAd(true, true);
  Setup();
}

void CanvasStart::Setup() {
  // Ends the previous round: an ad callback still holding the old number will do nothing but clear
  // rerollPending_.
  ++levelToken_;
  rerollPending_ = false;
  countDown = kNoTheme;
  PlayerData* pd = data ? &data->playerData : nullptr;
  const int playTime = pd ? pd->playTime : 0;
  const Vemko::GameSettings& settings = Settings();
  const bool firstLevel = playTime == 0;
  for (auto* b : {&stylishBtn, &customBtn, &achieBtn, &eventBtn}) SetActive(*b, !firstLevel);
  if (firstLevel) {
    if (LongAdController* ads = LongAdController::Instance())
      ads->SetCustomTimeInterAd(static_cast<float>(settings.inter_ad_first_delay));
  } else if (eventEff && !eventEff->activeSelf()) {
    // The active flag doubles as a mark that the endless spin is already running, so reopening the
    // lobby does not stack a second rotation on it.
    eventEff->SetActive(true);
    eventSpin_ = engine::DOLocalRotate(eventEff->transform(), {0, 0, 360}, 2.f, engine::RotateMode::FastBeyond360)
                     .SetEase(engine::Ease::Linear)
                     .SetLoops(-1);
  }

  isChoseTheme = false;
  if (goldTxt) goldTxt->SetText(std::to_string(pd ? pd->coin : 0));
  if (themeTxt) {
    themeTxt->gameObject()->SetActive(true);
    if (auto* localized = themeTxt->gameObject()->GetComponent<engine::LocalizedText>()) localized->SetKey("key_theme");
  }
  for (auto& caption : listThemeTxt) SetActive(caption, false);
  ShowPicture(themeIcon.get(), MapManager::ins() ? MapManager::ins()->randomThemeImg : nullptr);
  if (countDownTxt) countDownTxt->gameObject()->SetActive(false);
  if (startBtn) {
    startBtn->gameObject()->SetActive(true);
    // The pulse loops for ever, so the one from an earlier opening has to end before a new one
    // starts on the same button.
    startScaleTw.Kill();
    engine::Handle<engine::SceneObject> button(startBtn->gameObject());
    startScaleTw = engine::DOVirtualFloat(*this, 0, 1, 1.f, [button](float t) {
                     // A triangle wave: t 0.25 gives 1.05, t 0.5 gives 1.1, t 0.75 gives 1.05 and
                     // t 1 is back at 1, so the loop repeats without a jump.
                     const float s = 1 + 0.1f * (t < 0.5f ? t * 2 : (1 - t) * 2);
                     if (button) button->transform().SetLocalScale({s, s, s});
                   })
                       .SetEase(engine::Ease::Linear)
                       .SetLoops(-1);
  }
  if (switchThemeBtn) switchThemeBtn->gameObject()->SetActive(false);
  if (pd) {
    SetActive(dailyBtn, pd->dailyRwCount < 7);
    SetActive(onlineBtn, pd->onlineRwCount <= 20);
  }

  FeelingManager* feeling = FeelingManager::ins();
  PlayerController* player = PlayerController::ins();
  if (player && player->starGet != 0 && feeling && stylishBtn) {
    // Copied now, because the effect plays 3 seconds later and starGet may have changed by then.
    // The handles cover the screen or the button going away in that time.
    const int stars = player->starGet;
    engine::Handle<engine::SceneObject> target(stylishBtn);
    engine::Handle<CanvasStart> self(this);
    Timer::Schedule(this, 3.f, [self, target, stars] {
      if (!self || !target || !FeelingManager::ins()) return;
      const engine::Transform& t = self->gameObject()->transform();
      FeelingManager::ins()->GetStarFx(t.position() + t.up() * 150.f, target->transform().position(), stars);
    });
  }

  UIManager* ui = UIManager::ins();
  const int now = GameHelper::CurrentTimeInSecond();
  if (pd && ui && playTime > 0) {
    // With dailyRwCount 2 a reward is due once two kDay have passed since firstTimeLogin. At 3.5
    // kDay d is 3, so the popup opens if loginDay is below 3; loginDay is saved first, and further
    // openings on that day skip it.
    if (pd->firstTimeLogin + pd->dailyRwCount * kDay < now) {
      const int d = (now - pd->firstTimeLogin) / kDay;
      if (pd->loginDay < d) {
        pd->loginDay = d;
        data->SaveData();
        ui->OpenCanvas(CanvasID::CanvasDailyReward);
      }
    }
    // The number of the level about to be played: playTime counts the levels already started and
    // goes up in Closed().
    const int n = playTime + 1;
    if (MultipleOf(n, settings.popup_reward_interval) && settings.enable_popup_reward) {
      ui->OpenCanvas(CanvasID::CanvasSuggest);
      if (ui->IsOpen(CanvasID::CanvasDailyReward)) ui->CloseCanvas(CanvasID::CanvasDailyReward);
    }
    auto owns = [pd](int id) {
      return std::find(pd->listStyleOwned.begin(), pd->listStyleOwned.end(), id) != pd->listStyleOwned.end();
    };
    // The event gives way on levels that suit popup_reward_interval. With show_xmas_interval 2 and
    // popup_reward_interval 4, level 6 can show it and level 8 cannot; owning all four styles ends
    // it.
    if (settings.enable_xmas_event && n >= settings.level_show_xmas && MultipleOf(n, settings.show_xmas_interval) &&
        !MultipleOf(n, settings.popup_reward_interval) && !(owns(120) && owns(121) && owns(122) && owns(123))) {
      ui->OpenCanvas(CanvasID::CanvasEvent);
      GA::LogEvent("event_auto_show");
    }
    if (playTime + 1 == pd->ratePopupTime && settings.show_rate_off_country) ui->ShowRatePopup();
  }
  CheckStylishClaim();
  if (CameraController* cam = CameraController::ins(); cam && cam->moveJoystick)
    if (cam->moveJoystick->background) cam->moveJoystick->background->gameObject()->SetActive(false);
}

void CanvasStart::CheckReward() {
  if (!data) return;
  const PlayerData& pd = data->playerData;
  const int now = GameHelper::CurrentTimeInSecond();
  SetActive(dailyDot, pd.firstTimeLogin + pd.dailyRwCount * kDay < now);
  const bool onlineDue = pd.onlineRwTrack + kOnlinePeriod < now;
  SetActive(onlineDot, onlineDue);
  if (onlineCdTxt) {
    onlineCdTxt->gameObject()->SetActive(!onlineDue);
    // The remaining time is never negative here: at exactly 0 the reward is not yet due, since the
    // test above is strict.
    if (!onlineDue) onlineCdTxt->SetText(GameHelper::FormatTimeMMSS(pd.onlineRwTrack + kOnlinePeriod - now));
  }
}

void CanvasStart::CheckStylishClaim() {
  if (!stylishDot) return;
  const CustomStyleManager* styles = CustomStyleManager::ins();
  bool claimable = false;
  if (styles && data) {
    const PlayerData& pd = data->playerData;
    for (const StyleData& s : styles->styleList) {
      // Looks for styles that can be claimed for stars: event currency, not a title, not owned
      // yet. A starRequired equal to starEarn is enough.
      if (s.currency != Currency::Event || s.type == StyleType::Title) continue;
      if (std::find(pd.listStyleOwned.begin(), pd.listStyleOwned.end(), s.styleId) != pd.listStyleOwned.end())
        continue;
      if (s.starRequired <= pd.starEarn) claimable = true;
    }
  }
  stylishDot->SetActive(claimable);
}

void CanvasStart::Update() {
  if (!isOpen()) return;
  CheckReward();
  if (!isChoseTheme) return;
  if (rerollPending_) {
    // Unscaled time, so this hold runs out even at time scale 0, while countDown below uses game
    // time and stands still then.
    if (time().unscaledTime - rerollSince_ < kRerollHoldSeconds) return;
    rerollPending_ = false;  // the ad never paid; the level goes on
  }
  countDown -= time().deltaTime;
  if (countDown < 0) StartLevel();
}

void CanvasStart::StartLevel() {
  // Cleared first so that Update() cannot start the level a second time.
  isChoseTheme = false;
  ++levelToken_;
  OnClose();
  ShowJoystick(true);
  if (CameraController* cam = CameraController::ins(); cam && cam->moveJoystick && cam->moveJoystick->background)
    cam->moveJoystick->background->gameObject()->SetActive(true);
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasGameplay);
  if (MapManager* map = MapManager::ins(); map && map->door) {
    // The move takes a second, so the callback looks the managers up again in case they have gone
    // by then. Enemies wait for the door; with none they are activated at once.
    engine::DOMoveY(map->door->transform(), 6.f, 1.f).OnComplete([] {
      if (MapManager* m = MapManager::ins()) m->CheckAllCircle();
      if (EnemyManager* e = EnemyManager::ins()) e->ActivateEnemy();
    });
  } else if (EnemyManager* e = EnemyManager::ins()) {
    e->ActivateEnemy();
  }
  auto& calls = runtime().Extension<LevelCalls>();
  if (calls.TutorialActive() && data && data->playerData.playTime != 2) calls.TutorialStartStep1();
}

void CanvasStart::Closed() {
  if (countDownTxt) countDownTxt->SetText("");
  if (!data) return;
  PlayerData& pd = data->playerData;
  static constexpr int kLevels[] = {1, 2, 3, 4, 5, 10, 15, 20};
  // Compared before the increment below. A playTime of 5 has index 4 and reports checkpoint 16;
  // the last, 20, reports 19.
  for (int i = 0; i < 8; ++i)
    if (pd.playTime == kLevels[i]) GA::Checkpoint(1, 12 + i);
  pd.playTime += 1;
  data->SaveData();
  GA::LogEvent("level_start", "curent_gold", std::to_string(pd.coin));
}

void CanvasStart::OnClickStart() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  const int playTime = data ? data->playerData.playTime : 0;
  if (LongAdController* ads = LongAdController::Instance()) {
    if (playTime != 0)
      ads->SetTimeInterAd();
    else
      ads->SetCustomTimeInterAd(static_cast<float>(Settings().inter_ad_first_delay));
  }
  if (playTime == 0) GA::Checkpoint(1, 2);
  startScaleTw.Kill();
  if (startBtn) {
    startBtn->gameObject()->SetActive(false);
    // Killing the pulse may leave the scale part way, at 1.07 for example, so it is put back to 1.
    startBtn->gameObject()->transform().SetLocalScale({1, 1, 1});
  }
  if (playTime != 0 && switchThemeBtn) {
    switchThemeBtn->gameObject()->SetActive(true);
    style::SetInteractable(*switchThemeBtn, false);
  }
  // Started ahead of the map's Setup(): the task sets currentTheme before its first wait. The
  // reroll in OnClickSwitchTheme() keeps the same order.
  StartTask(ie_SwitchTheme(false));
  if (MapManager* map = MapManager::ins()) startCou = map->Setup();
  runtime().Extension<LevelCalls>().TutorialHideHand();
  if (PlayerController* player = PlayerController::ins())
    if (MapManager* map = MapManager::ins(); map && map->initPos) player->PlaceAt(map->initPos->transform().position(), true);
  if (CameraController* cam = CameraController::ins()) {
    if (cam->moveJoystick) cam->moveJoystick->input = {0, 0};
    cam->SetCamMainPos();
  }
  ShowJoystick(false);
}

engine::Task CanvasStart::ie_SwitchTheme(bool isClick) {
  MapManager* map = MapManager::ins();
  const int count = map ? static_cast<int>(map->listTheme.size()) : 0;
  // Flashes read the list again each step: the map may be gone by then.
  int chosen = 0;
  if (count > 0) {
    const int playTime = data ? data->playerData.playTime : 0;
    // The first roulette is predictable: with 5 themes and playTime 15, 15 % 8 is 7 and 7 % 5
    // picks index 2. A reroll is random and can land on the same theme.
    chosen = isClick ? runtime().random.Range(0, count) : playTime % 8 % count;
    map->currentTheme = map->listTheme[static_cast<size_t>(chosen)];
  }
  if (themeTxt) themeTxt->gameObject()->SetActive(false);
  size_t shown = 0;
  // Only for show, as the theme is already chosen. Each pass hides the caption of the pass before,
  // and the last one is hidden after the loop.
  for (int i = 0; i < kRouletteFlashes; ++i) {
    if (shown < listThemeTxt.size()) SetActive(listThemeTxt[shown], false);
    if (count > 0 && MapManager::ins() && static_cast<int>(MapManager::ins()->listTheme.size()) == count) {
      const int pick = runtime().random.Range(0, count);
      const ThemeData& flashed = MapManager::ins()->listTheme[static_cast<size_t>(pick)];
      ShowPicture(themeIcon.get(), flashed.sprite);
      // Captions are built one per theme in the enumeration's order.
      shown = static_cast<size_t>(flashed.theme);
      if (shown < listThemeTxt.size()) SetActive(listThemeTxt[shown], true);
    }
    co_await engine::WaitForSeconds(kRouletteStep);
  }
  if (shown < listThemeTxt.size()) SetActive(listThemeTxt[shown], false);
  map = MapManager::ins();
  if (themeTxt) {
    themeTxt->gameObject()->SetActive(true);
    const std::string name = map ? std::string(ToString(map->currentTheme.theme)) : "";
    if (auto* localized = themeTxt->gameObject()->GetComponent<engine::LocalizedText>())
      localized->SetKey("key_theme_" + name);
    else
      themeTxt->SetText(name);
  }
  if (map) ShowPicture(themeIcon.get(), map->currentTheme.sprite);
  // Two clocks run from here: the task only draws the digits, while countDown, lowered in
  // Update(), is what starts the level.
  countDownCou = StartTask(ie_CountDown());
  countDown = kCountDownSeconds;
  // Set after countDown has its new value, because Update() counts down whenever this is true.
  isChoseTheme = true;
  if (switchThemeBtn) style::SetInteractable(*switchThemeBtn, true);
}

engine::Task CanvasStart::ie_CountDown() {
  if (!countDownTxt) co_return;
  engine::Handle<engine::ui::Text> text(countDownTxt);
  text->gameObject()->SetActive(true);
  const char* steps[] = {"3", "2", "1", "GO"};
  // The steps last 3.9 seconds in all. The handle is checked after each wait because the text may
  // be destroyed meanwhile.
  const float waits[] = {0.9f, 1.f, 1.f, 1.f};
  for (int i = 0; i < 4; ++i) {
    text->SetText(i == 3 ? runtime().Extension<engine::Localization>().GetString("ui_go") : steps[i]);
    text->gameObject()->transform().SetLocalScale({1.4f, 1.4f, 1.4f});
    engine::DOScale(text->gameObject()->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutCubic);
    co_await engine::WaitForSeconds(waits[i]);
    if (!text) co_return;
  }
  text->SetText("");
}

void CanvasStart::OnClickSwitchTheme() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  GA::LogEvent("switch_theme");
  LongAdController* ads = LongAdController::Instance();
  if (!ads) return;
  engine::Handle<CanvasStart> self(this);
  const int token = levelToken_;
  const bool shown = ads->ShowRewardedAd(AdPlacement::kSwitchTheme, [self, token] {
    if (!self) return;
    self->rerollPending_ = false;
    // The level started (or the lobby opened again) while the ad ran: this reward is for nothing.
    if (self->levelToken_ != token || !self->isOpen()) return;
    // Undoes the old round before the new one: the digits stop, Update() stops counting, and the
    // earlier map setup ends before another starts.
    self->StopTask(self->countDownCou);
    if (self->countDownTxt) self->countDownTxt->SetText("");
    self->isChoseTheme = false;
    if (self->switchThemeBtn) style::SetInteractable(*self->switchThemeBtn, false);
    if (MapManager* map = MapManager::ins()) map->StopTask(self->startCou);
    self->StartTask(self->ie_SwitchTheme(true));
    if (MapManager* map = MapManager::ins()) self->startCou = map->Setup();
  });
  if (shown) {
    // Holds the countdown while the ad runs. The reward clears it, or Update() does after
    // kRerollHoldSeconds when no reward comes.
    rerollPending_ = true;
    rerollSince_ = static_cast<float>(time().unscaledTime);
  }
}

// eventBefore is logged ahead of opening the screen and eventAfter behind it; null skips that
// event. The click handlers below differ only in these arguments.
void CanvasStart::OpenFrom(CanvasID id, const char* eventBefore, const char* eventAfter) {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (eventBefore) GA::LogEvent(eventBefore);
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(id);
  if (eventAfter) GA::LogEvent(eventAfter);
}

void CanvasStart::OnClickSetting() { OpenFrom(CanvasID::CanvasSetting, nullptr, nullptr); }
void CanvasStart::OnClickInventory() { OpenFrom(CanvasID::CanvasInventory, nullptr, "inventory_click"); }
void CanvasStart::OnClickDaily() { OpenFrom(CanvasID::CanvasDailyReward, nullptr, "dailyRW_click"); }
void CanvasStart::OnClickOnline() { OpenFrom(CanvasID::CanvasOnlineReward, nullptr, "onlineRW_click"); }
void CanvasStart::OnClickStylish() { OpenFrom(CanvasID::CanvasStylish, nullptr, nullptr); }
void CanvasStart::OnClickCustom() { OpenFrom(CanvasID::CanvasCustomize, nullptr, nullptr); }
void CanvasStart::OnClickAchievement() { OpenFrom(CanvasID::CanvasAchievement, nullptr, nullptr); }
void CanvasStart::OnClickEvent() { OpenFrom(CanvasID::CanvasEvent, "event_click", nullptr); }

engine::Task CanvasStart::ie_GetGold(int value) {
  if (!data) co_return;
  const int start = data->playerData.coin;
  // Paid and saved before the animation, so the player keeps the gold even if the screen closes
  // and the task stops half way.
  data->ChangeGold(value);
  data->SaveData();
  GA::VirtualCurrencyEarn("Coin", value, "End_Reward");
  co_await engine::WaitForSeconds(1.f);
  for (int i = 0; i < 50; ++i) {
    // Integer steps: for value 120 the step is 2 and the count reaches start + 98, then the line
    // after the loop shows the real total. For a value from 0 to 49 the step is 0 and the text
    // waits at the start value.
    if (goldTxt) goldTxt->SetText(std::to_string(start + i * (value / 50)));
    if (i % 5 == 0)
      if (FeelingManager* f = FeelingManager::ins()) f->PlaySoundOneShot(f->addGoldSound);
    co_await engine::WaitForSeconds(0.01f);
  }
  if (goldTxt && data) goldTxt->SetText(std::to_string(data->playerData.coin));
}

void CanvasStart::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(themeTxt);
  for (auto& caption : listThemeTxt) remap(caption);
  remap(goldTxt);
  remap(countDownTxt);
  remap(onlineCdTxt);
  remap(startBtn);
  remap(switchThemeBtn);
  for (auto* o : {&dailyDot, &onlineDot, &stylishDot, &dailyBtn, &onlineBtn, &stylishBtn, &customBtn, &achieBtn,
                  &eventBtn, &eventEff})
    remap(*o);
  remap(themeIcon);
  remap(data);
}
