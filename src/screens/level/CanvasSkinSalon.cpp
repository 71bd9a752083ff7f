/*
 * Lets the player try skin tones with game time stopped, and starts time again on leaving. The
 * first Opened runs buildSwatches to create the tone buttons, and each button calls
 * OnClickSkinColor with its index. That index picks one skin and one face material from the
 * configuration, which go to the player together. OnClickClose undoes the pause, restores the
 * camera and the player's stance, and goes back to the gameplay canvas.
 */
#include "screens/level/CanvasSkinSalon.h"

#include <utility>

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/UIManager.h"
#include "screens/level/LevelScreenParts.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"
#include "world/Salons.h"

void CanvasSkinSalon::Opened() {
  // The member is emptied before the call, so the buttons are made once however often the salon
  // opens. The function taken out lives until its call has finished.
  if (buildSwatches) std::exchange(buildSwatches, nullptr)(*this);
  auto& calls = runtime().Extension<LevelCalls>();
  if (calls.TutorialActive()) calls.TutorialCloseStepBefore();
  screens::ShowLevelTheme(titleTxt.get(), iconTheme.get());
  screens::ShowCountdown(runtime(), timerText.get());
  runtime().time.timeScale = 0;
}

void CanvasSkinSalon::Update() { screens::ShowCountdown(runtime(), timerText.get()); }

void CanvasSkinSalon::OnClickSkinColor(int colorIndex) {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  PlayerController* player = PlayerController::ins();
  GameConfig* config = Character::Config(runtime());
  if (!player || !config) return;
  // One index reads both lists, so the shorter sets the limit: 6 skin and 5 face materials allow
  // indexes 0 to 4.
  const int count = static_cast<int>(std::min(config->listSkinMat.size(), config->listFaceMat.size()));
  if (colorIndex < 0 || colorIndex >= count) {
    engine::Log::Warning("CanvasSkinSalon: skin colour " + std::to_string(colorIndex) + " is not one of the " +
                         std::to_string(count) + " tones");
    return;
  }
  const auto i = static_cast<size_t>(colorIndex);
  player->ChangePlayerColor(config->listSkinMat[i], config->listFaceMat[i]);
  // Set only after the range check, along with the materials, so a refused index leaves the stored
  // code alone.
  player->currentColorCode = colorIndex;
}

void CanvasSkinSalon::OnClickClose() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  OnClose();
  runtime().time.timeScale = 1;
  if (CameraController* cam = CameraController::ins()) cam->SetCamGameplayBack();
  if (PlayerController* player = PlayerController::ins()) player->StandUp();
  // The screen does not record which capsule was used, so the call goes to each one in the list.
  if (MapManager* map = MapManager::ins())
    for (auto& capsule : map->skinSsalonList)
      if (capsule) capsule->RotateDoor(false);
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasGameplay);
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kCloseSkinSalon);
}

void CanvasSkinSalon::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(titleTxt);
  remap(timerText);
  remap(iconTheme);
}
