/*
 * Drives the shopping phase: a countdown, delayed buttons, item offers and the loading of further
 * stage maps. Setup runs at each opening but starts the countdown and the tasks only while isSetup
 * is false; Update counts down and TimeUp ends the shopping. OnHide closes the screen with hiding_
 * set, so Closed keeps the level's state, whereas a plain close clears isSetup and stops the
 * tasks. These tasks run on the UI and map managers, not on this screen, and must be stopped
 * there.
 */
#include "screens/level/CanvasGameplay.h"

#include <cmath>
#include <string>

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/FeelingManager.h"
#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/UIManager.h"
#include "screens/level/LevelScreenParts.h"
#include "services/GAManager.h"
#include "services/GameSettings.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

namespace {

int PlayTime(const engine::Handle<DataManager>& data) { return data ? data->playerData.playTime : 0; }

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// Loads one stage map after `delay` seconds if the map is still missing.
engine::Task ie_LoadMap(engine::Handle<GameConfig> config, float delay, engine::Handle<engine::SceneObject> StageMapSlots::*slot,
                        void (GameConfig::*load)()) {
  co_await engine::WaitForSeconds(delay);
  MapManager* map = MapManager::ins();
  // Checked after the wait, not before: the map may have been loaded by other means in the
  // meantime, and then nothing is loaded twice.
  if (map && config && !(map->*slot)) (config.get()->*load)();
}

}  // namespace

void CanvasGameplay::Opened() {
  Setup();
}

void CanvasGameplay::OnHide() {
  // Set just around OnClose, so that Closed can tell covering the screen from ending the level.
  hiding_ = true;
  OnClose();
  hiding_ = false;
}

void CanvasGameplay::Closed() {
  if (hiding_) return;
  isSetup = false;
  StopLevelTasks();
}

// Each task is stopped on the manager that started it. Clearing the handles afterwards keeps a
// later call from stopping a task by a stale handle.
void CanvasGameplay::StopLevelTasks() {
  if (UIManager* ui = UIManager::ins()) {
    ui->StopTask(showcaseRou_);
    ui->StopTask(cabinRou_);
  }
  if (MapManager* map = MapManager::ins()) map->StopTask(offerRou);
  showcaseRou_ = cabinRou_ = offerRou = {};
}

void CanvasGameplay::Setup() {
  const Vemko::GameSettings* settings = Vemko::GameSettings::Instance();
  // timePlayed starts as the full countdown, which is the right figure when time runs out;
  // OnClickYesNo replaces it when the player finishes early.
  startTime = timePlayed = static_cast<float>(settings ? settings->gameplay_countdown : 150);
  ShowGold(data ? data->playerData.coin : 0);
  MapManager* map = MapManager::ins();
  screens::ShowLevelTheme(themeTxt.get(), iconTheme.get());
  SetActive(showcasePopup, false);
  // Coming back from a salon or the cabin ends here. Going on would refill the countdown, hide the
  // showcase button again and start a second set of tasks.
  if (isSetup) return;

  isSetup = true;
  currentTime = startTime;
  if (UIManager* ui = UIManager::ins()) {
    SetActive(showcaseBtn, false);
    showcaseRou_ = ui->StartTask(ie_ShowAfter(showcaseBtn, kShowcaseDelay));
  }
  if (map) {
    // The start times are spread from 35 to 52.5 seconds so that the loads do not fall together.
    // No handles are kept, so StopLevelTasks leaves these running; a late one does nothing if its
    // map is there.
    map->StartTask(ie_LoadMap(config, 35.f, &StageMapSlots::classRoom, &GameConfig::LoadClassroomMap));
    map->StartTask(ie_LoadMap(config, 40.f, &StageMapSlots::beach, &GameConfig::LoadBeachMap));
    map->StartTask(ie_LoadMap(config, 45.f, &StageMapSlots::dreamWorld, &GameConfig::LoadDreamMap));
    map->StartTask(ie_LoadMap(config, 50.f, &StageMapSlots::city, &GameConfig::LoadCityMap));
    map->StartTask(ie_LoadMap(config, 52.5f, &StageMapSlots::noel, &GameConfig::LoadNoelMap));
    offerRou = map->StartTask(ie_OfferITem(PlayTime(data)));
  }
  if (PlayTime(data) == 1) {
    if (UIManager* ui = UIManager::ins()) {
      // Only the first level hides the button and brings it back after kCabinDelay; in other
      // levels its state is left alone.
      SetActive(cabinBtn, false);
      cabinRou_ = ui->StartTask(ie_ShowAfter(cabinBtn, kCabinDelay));
    }
  }
  auto& calls = runtime().Extension<LevelCalls>();
  if (calls.TutorialActive()) calls.TutorialLevelStarted();
}

void CanvasGameplay::Update() {
  // Zero means that no countdown is running: it is the value before the first Setup and the one
  // TimeUp leaves, which keeps TimeUp from running again each frame.
  if (currentTime == 0) return;
  currentTime -= time().deltaTime;
  // Shows whole seconds, cut down: 89.7 reads 89. The lower bound keeps a long last frame from
  // showing a negative number.
  if (timerText) timerText->SetText(std::to_string(static_cast<int>(std::trunc(std::max(currentTime, 0.f)))));
  if (currentTime < 0) TimeUp();
}

void CanvasGameplay::TimeUp() {
  if (FeelingManager* f = FeelingManager::ins()) {
    f->PlaySoundOneShot(f->timeUpSound);
    f->StopBgMusic();
  }
  if (MapManager* map = MapManager::ins()) map->StopShopping();
  if (UIManager* ui = UIManager::ins()) ui->ShowMsg("msg_time_up", "");
  // No offer may open once the shopping is over, so the offer task ends here and not only when the
  // screen closes.
  if (MapManager* map = MapManager::ins()) map->StopTask(offerRou);
  offerRou = {};
  currentTime = 0;
}

void CanvasGameplay::ShowGold(int gold) {
  if (goldTxt) goldTxt->SetText(std::to_string(gold));
}

engine::Task CanvasGameplay::ie_ShowAfter(engine::Handle<engine::SceneObject> target, float delay) {
  co_await engine::WaitForSeconds(delay);
  SetActive(target, true);
}

engine::Task CanvasGameplay::ie_OfferITem(int playTime) {
  // The first level makes no offers.
  if (playTime == 1) co_return;
  const Vemko::GameSettings* settings = Vemko::GameSettings::Instance();
  const float delays[2] = {static_cast<float>(settings ? settings->offer_item_first_delay : 55),
                           static_cast<float>(settings ? settings->offer_item_second_delay : 50)};
  // The waits add up: with the defaults 55 and 50 the offers come 55 and 105 seconds after the
  // start. An offer that falls due while a salon is open is dropped, not postponed.
  for (float delay : delays) {
    co_await engine::WaitForSeconds(delay);
    UIManager* ui = UIManager::ins();
    if (ui && !ui->IsOpen(CanvasID::CanvasHairSalon) && !ui->IsOpen(CanvasID::CanvasSkinSalon))
      ui->OpenCanvas(CanvasID::CanvasOfferItem);
  }
}

void CanvasGameplay::OnClickShowcase() {
  Vemko::Firebase::Analytics::GAManager::LogEvent("podium_click");
  runtime().Extension<ScreenCalls>().PlayClickSound();
  SetActive(showcasePopup, true);
  runtime().Extension<ScreenCalls>().ShowMRECAd(true);
}

void CanvasGameplay::OnClickYesNo(bool isYes) {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  runtime().Extension<ScreenCalls>().ShowMRECAd(false);
  if (isYes) {
    if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kYesPodium);
    // Must come before currentTime is overwritten: with 150 at the start and 90 left, it records
    // 60 seconds played.
    timePlayed = startTime - currentTime;
    // Leaves a tenth of a second on the clock, so that Update ends the shopping through TimeUp,
    // just as when time runs out.
    currentTime = 0.1f;
    if (PlayTime(data) == 1) Vemko::Firebase::Analytics::GAManager::Checkpoint(1, 8);
  }
  SetActive(showcasePopup, false);
}

void CanvasGameplay::OnCabinClick() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  Vemko::Firebase::Analytics::GAManager::LogEvent("cabin_click");
  if (CameraController* cam = CameraController::ins()) cam->SetCamCabin();
  UIManager* ui = UIManager::ins();
  if (ui && ui->moveJoystick) ui->moveJoystick->SetActive(false);
  // OnHide and not OnClose: the level goes on behind the cabin, with its tasks and remaining time
  // kept.
  OnHide();
  if (ui) ui->OpenCanvas(CanvasID::CanvasCabin);
  auto& calls = runtime().Extension<LevelCalls>();
  if (calls.TutorialActive()) calls.TutorialHidePointers();
}

void CanvasGameplay::OnClickSetting() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasSetting);
}

void CanvasGameplay::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(timerText);
  remap(goldTxt);
  remap(themeTxt);
  remap(showcasePopup);
  remap(showcaseBtn);
  remap(cabinBtn);
  remap(iconTheme);
  remap(data);
  remap(config);
}
