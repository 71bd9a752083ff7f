/*
 * Lets the player recolour the worn hair with game time stopped, and starts time again on leaving.
 * Opened fills in the theme and countdown and sets timeScale to 0. OnClickHairColor turns a colour
 * string into a tint on the player's hairMaterial and puts that material on the worn hair.
 * OnClickClose sets timeScale back to 1 and returns camera, player and canvas to gameplay.
 */
#include "screens/level/CanvasHairSalon.h"

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "catalogue/Item.h"
#include "characters/PlayerController.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/UIManager.h"
#include "screens/level/LevelScreenParts.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"

void CanvasHairSalon::Opened() {
  auto& calls = runtime().Extension<LevelCalls>();
  if (calls.TutorialActive()) calls.TutorialCloseStepBefore();
  screens::ShowLevelTheme(titleTxt.get(), iconTheme.get());
  screens::ShowCountdown(runtime(), timerText.get());
  runtime().time.timeScale = 0;
}

void CanvasHairSalon::Update() { screens::ShowCountdown(runtime(), timerText.get()); }

void CanvasHairSalon::OnClickHairColor(const std::string& colorStr) {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  PlayerController* player = PlayerController::ins();
  // Without a worn hair or a material there is nothing to paint, so the tap only plays its sound.
  if (!player || !player->currentHair || !player->hairMaterial) return;
  std::optional<engine::Color> colour = engine::ui::ParseColor(colorStr);
  if (!colour) {
    engine::Log::Warning("CanvasHairSalon: '" + engine::TextExcerpt(colorStr) + "' is not a colour");
    return;
  }
  // The material belongs to the player, not to the hair, so it takes the worn item's texture
  // before the tint. With no hairItem it keeps the texture it had.
  if (player->hairItem) player->hairMaterial->SetMainTexture(player->hairItem->hairTex);
  player->hairMaterial->SetColor(*colour);
  player->currentHair->SetSharedMaterial(player->hairMaterial);
}

void CanvasHairSalon::OnClickClose() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  OnClose();
  // Opened stopped time, so leaving without this line would keep the game frozen.
  runtime().time.timeScale = 1;
  if (CameraController* cam = CameraController::ins()) cam->SetCamGameplayBack();
  if (PlayerController* player = PlayerController::ins()) player->StandUp();
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasGameplay);
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kCloseHairSalon);
}

void CanvasHairSalon::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(titleTxt);
  remap(timerText);
  remap(iconTheme);
}
