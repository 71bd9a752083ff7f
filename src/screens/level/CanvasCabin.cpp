/*
 * Judges the player's outfit against the level's theme and shows one verdict row per clothing
 * category. Opening sets the gold, theme and countdown texts and schedules FillBoard, which resets
 * the rows, marks each category and lets a full dress replace shirt and skirt. Closing cancels
 * that task and hides the rows. The exit button puts camera, enemies and joystick back into play
 * before the gameplay screen reopens.
 */
#include "screens/level/CanvasCabin.h"

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/EnemyManager.h"
#include "characters/Judging.h"
#include "characters/PlayerController.h"
#include "core/Timer.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/UIManager.h"
#include "screens/level/LevelScreenParts.h"
#include "services/GAManager.h"
#include "world/CameraController.h"
#include "world/MapManager.h"

namespace {

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// Whether something is worn in a category, read from the outfit's type.
bool Worn(const Outfit& o, ItemType category) {
  switch (category) {
    case ItemType::Hat: return o.hat != HatType::None;
    case ItemType::Skirt: return o.skirt != SkirtType::None;
    case ItemType::Shirt: return o.shirt != ShirtType::None;
    case ItemType::Shoe: return o.shoe != ShoeType::None;
    case ItemType::Emotion: return o.emotion != EmotionType::None;
    case ItemType::Hair: return o.hair != HairType::None;
    case ItemType::FullDress: return o.dress != FullDressType::None;
    case ItemType::Glass: return o.glass != GlassType::None;
    case ItemType::Bag: return o.bag != BagType::None;
    case ItemType::Wing: return o.wing != WingType::None;
    case ItemType::Neck: return o.neck != NeckType::None;
  }
  // Each entry of kCategories has a case above; another ItemType counts as not worn.
  return false;
}

}  // namespace

// Finds the row by its position in kCategories, so board must keep the same order and length. A
// category missing from the list gets the first row, Hat, because the reference has to refer to
// something.
CanvasCabin::Verdicts& CanvasCabin::Of(ItemType category) {
  for (size_t i = 0; i < kCategories.size(); ++i)
    if (kCategories[i] == category) return board[i];
  return board[0];
}

void CanvasCabin::Opened() {
  if (goldTxt) goldTxt->SetText(std::to_string(data ? data->playerData.coin : 0));
  screens::ShowLevelTheme(titleTxt.get(), iconTheme.get());
  screens::ShowCountdown(runtime(), timerText.get());
  // Stopping the earlier task first leaves one pending fill at most when the screen opens again
  // within kBoardDelay.
  StopTask(boardRou_);
  boardRou_ = Timer::Schedule(this, kBoardDelay, [this] { FillBoard(); });
}

void CanvasCabin::FillBoard() {
  // Rows may still carry the marks of the last visit, and the loop over the categories only
  // switches marks on, so all of them go off first.
  for (Verdicts& v : board) {
    SetActive(v.group, true);
    for (auto* o : {&v.perfect, &v.notBad, &v.empty}) SetActive(*o, false);
  }
  PlayerController* player = PlayerController::ins();
  const Outfit outfit = player ? Outfit::Of(*player) : Outfit{};
  const GameConfig* config = Character::Config(runtime());
  const ThemePool theme = MapManager::ins() ? MapManager::ins()->currentTheme.theme : ThemePool::Modern;
  for (ItemType category : kCategories) {
    // The dress waits until the loop is done, since it decides whether the shirt and skirt rows,
    // switched on above, stay visible.
    if (category == ItemType::FullDress) continue;
    Verdicts& v = Of(category);
    if (!Worn(outfit, category)) {
      SetActive(v.empty, true);
      continue;
    }
    const bool perfect = VerdictFor(category, ThemeScore(config, outfit, category, theme)) == Verdict::Perfect;
    SetActive(perfect ? v.perfect : v.notBad, true);
  }
  Verdicts& dress = Of(ItemType::FullDress);
  if (Worn(outfit, ItemType::FullDress)) {
    SetActive(dress.group, true);
    // These two rows go whatever mark the loop gave them: a shirt judged Perfect does not show
    // under a dress.
    SetActive(Of(ItemType::Shirt).group, false);
    SetActive(Of(ItemType::Skirt).group, false);
    const bool perfect =
        VerdictFor(ItemType::FullDress, ThemeScore(config, outfit, ItemType::FullDress, theme)) == Verdict::Perfect;
    SetActive(perfect ? dress.perfect : dress.notBad, true);
  } else {
    SetActive(dress.group, false);
    SetActive(dress.empty, true);
  }
}

void CanvasCabin::Closed() {
  StopTask(boardRou_);
  // Hidden now so that old verdicts do not show during the half second before the next FillBoard.
  for (Verdicts& v : board) SetActive(v.group, false);
}

void CanvasCabin::Update() { screens::ShowCountdown(runtime(), timerText.get()); }

void CanvasCabin::OnExitClick() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (CameraController* cam = CameraController::ins()) cam->SetCamGameplayBack();
  if (EnemyManager* enemies = EnemyManager::ins()) enemies->ContinueAllenemy();
  UIManager* ui = UIManager::ins();
  if (ui && ui->moveJoystick) ui->moveJoystick->SetActive(true);
  OnClose();
  // When the cabin was entered through CanvasGameplay::OnCabinClick, isSetup is still true there,
  // so Setup only refreshes the texts and the countdown goes on.
  if (ui) ui->OpenCanvas(CanvasID::CanvasGameplay);
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kCloseCabin);
  if (data && data->playerData.playTime == 1) Vemko::Firebase::Analytics::GAManager::Checkpoint(1, 6);
}

void CanvasCabin::OnClickSetting() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasSetting);
}

void CanvasCabin::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(goldTxt);
  remap(titleTxt);
  remap(timerText);
  remap(iconTheme);
  for (Verdicts& v : board)
    for (auto* o : {&v.group, &v.perfect, &v.notBad, &v.empty}) remap(*o);
  remap(data);
}
