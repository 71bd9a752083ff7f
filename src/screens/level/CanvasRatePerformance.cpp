/*
 * Runs the voting, pose choice, skip button and photo flashes shown over the runway. Opened clears
 * what the last show left and calls Setup, which opens a fresh vote and unlocks the poses.
 * OnBtnClickStar then writes one rating into the opponent now walking. The flash is a task started
 * on a walker and held in photoCou, while OnClickSkip ends the remaining walks and tidies the
 * overlay. The managers and scene objects are tested before use, so an absent one usually costs
 * only its own effect.
 */
#include "screens/level/CanvasRatePerformance.h"

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "core/EnumReflection.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "services/GAManager.h"
#include "world/MapManager.h"

namespace {

constexpr float kThemeTextShift = 40;  // beside the theme icon of the band

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// Takes a pointer to the member instead of the sound itself, so the sound is read only once the
// manager is known to exist.
void PlayOneShot(SoundInfor FeelingManager::*sound) {
  if (FeelingManager* f = FeelingManager::ins()) f->PlaySoundOneShot(f->*sound);
}

}  // namespace

// Works like a radio group: the highlight goes off on each entry of the screen, then on for this
// one, and the name is kept in chosenAnim. LockAnimChoices closes the choice and Setup opens it
// again.
void AnimItem::OnClickAnim(const std::string& name) {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (!isClickable || !screen) return;
  for (auto& item : screen->listAnim)
    if (item) SetActive(item->bg, false);
  SetActive(bg, true);
  screen->chosenAnim = name;
}

void AnimItem::OnRemap(const engine::Remap& remap) {
  remap(bg);
  remap(screen);
}

void CanvasRatePerformance::Opened() {
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowBannerAd(true, true);
  // The pose and its highlight are cleared here and not in Setup, which also runs between walks;
  // clearing them there would lose a choice made earlier in the show.
  chosenAnim.clear();
  for (auto& item : listAnim)
    if (item) SetActive(item->bg, false);
  // Nothing of the last show stays up: the walks show the stars and the flashes when they begin.
  SetActive(animTable, false);
  SetActive(rateTable, false);
  SetActive(whitePanel, false);
  Setup();
  if (skipBtn) {
    // Hidden at playTime 1 and shown from 2 on; without data it stays hidden.
    skipBtn->gameObject()->SetActive(data && data->playerData.playTime > 1);
    // OnClickSkip leaves the button disabled, so each opening has to enable it again.
    style::SetInteractable(*skipBtn, true);
  }
}

void CanvasRatePerformance::Setup() {
  if (goldTxt) goldTxt->SetText(std::to_string(data ? data->playerData.coin : 0));
  MapManager* map = MapManager::ins();
  // The plain name of the theme: the stage show reads it as a title, not a sentence.
  if (themeTxt) themeTxt->SetText(map ? std::string(ToString(map->currentTheme.theme)) : std::string());
  const bool hasIcon = map && map->currentTheme.sprite;
  if (iconTheme) {
    iconTheme->sprite = hasIcon ? map->currentTheme.sprite : nullptr;
    iconTheme->gameObject()->SetActive(hasIcon);
  }
  // The name makes room for the icon beside it, and is centred when there is none.
  if (themeTxt)
    if (auto* rect = themeTxt->gameObject()->GetComponent<engine::ui::RectTransform>())
      rect->SetAnchoredPosition({hasIcon ? kThemeTextShift : 0.f, rect->anchoredPosition().y});
  isRated = false;
  for (auto& star : starOns) SetActive(star, false);
  for (auto& item : listAnim)
    if (item) item->isClickable = true;
}

void CanvasRatePerformance::OnBtnClickStar(int temp) {
  // Only the first vote after a Setup counts, and an index outside 0 to 4 is ignored.
  if (isRated || temp < 0 || temp >= kStars) return;
  PlayOneShot(&FeelingManager::voteSound);
  for (int i = 0; i < kStars; ++i) SetActive(starOns[i], i <= temp);
  // curCandidate has already moved past the opponent on the runway; 0 means nobody walks yet.
  EnemyManager* enemies = EnemyManager::ins();
  // With curCandidate at 3 the walker is enemyList[2], and a tap on the fourth star (temp 3) gives
  // it a playerRated of 4.
  if (enemies && enemies->curCandidate > 0 &&
      enemies->curCandidate <= static_cast<int>(enemies->enemyList.size())) {
    if (Enemy* walking = enemies->enemyList[enemies->curCandidate - 1].get()) walking->playerRated = temp + 1;
  }
  isRated = true;
  if (FeelingManager* f = FeelingManager::ins()) {
    const engine::Vector3 from = spawnEmoPos ? spawnEmoPos->transform().position() : engine::Vector3{};
    // temp counts from 0, so the flag is true from three stars up; the sound below splits at the
    // same point.
    f->ShowEmotionFx(from, temp > 1);
  }
  PlayOneShot(temp < 2 ? &FeelingManager::rate13Sound : &FeelingManager::rate45Sound);
}

void CanvasRatePerformance::OnClickAnimTab() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  SetActive(animTable, true);
}

void CanvasRatePerformance::OnClickCancel() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  SetActive(animTable, false);
}

void CanvasRatePerformance::OnClickSetting() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasSetting);
}

void CanvasRatePerformance::OnClickSkip() {
  EnemyManager* enemies = EnemyManager::ins();
  // When the last opponent has been taken, curCandidate equals the list size, so there is no
  // further walk to skip.
  if (!enemies || enemies->curCandidate >= static_cast<int>(enemies->enemyList.size())) return;
  // Disabled before the walks are cut, so a second tap cannot skip again; SkipClickable reports
  // the same state.
  if (skipBtn) style::SetInteractable(*skipBtn, false);
  enemies->SkipAllCatwalk();
  SetActive(rateTable, false);
  // Stopping the flash task does not hide the panel, and the task may be stopped while the panel
  // is lit, so it is switched off here.
  SetActive(whitePanel, false);
  StopPhotoFlash();
  enemies->PerformSignal();
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kSkip);
  Vemko::Firebase::Analytics::GAManager::LogEvent("skip_click");
}

engine::Task CanvasRatePerformance::ie_TakePhoto() {
  // Runs on the walker: the screen may go first, so every step looks it up again.
  engine::Handle<CanvasRatePerformance> self(this);
  int count = 0;
  while (self) {
    // With photoInterval 3 the panel lights on the third pass, 0.1 s after the start, and goes
    // dark one step later.
    ++count;
    if (count == self->photoInterval) {
      SetActive(self->whitePanel, true);
      PlayOneShot(&FeelingManager::photoSound);
    } else if (count == self->photoInterval + 1) {
      SetActive(self->whitePanel, false);
      // The random restart varies the gap between flashes: from 0 the next one comes after three
      // steps (0.15 s), from -3 after six (0.3 s).
      count = self->runtime().random.Range(-3, 1);
    }
    co_await engine::WaitForSeconds(kPhotoStep);
  }
}

void CanvasRatePerformance::ShowRateTable(bool show) { SetActive(rateTable, show); }

void CanvasRatePerformance::StartPhotoFlash(engine::Component& walker) {
  StopPhotoFlash();
  photoCou = walker.StartTask(ie_TakePhoto());
}

void CanvasRatePerformance::StopPhotoFlash() {
  if (photoCou) StopTask(photoCou);
  // The emptied handle makes a second stop do nothing.
  photoCou = {};
}

void CanvasRatePerformance::HideWhitePanel() { SetActive(whitePanel, false); }

void CanvasRatePerformance::LockAnimChoices() {
  for (auto& item : listAnim)
    if (item) item->isClickable = false;
}

bool CanvasRatePerformance::SkipClickable() const { return skipBtn && skipBtn->interactable; }

void CanvasRatePerformance::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(selectedImg);
  remap(animTable);
  remap(rateTable);
  remap(animTabBtn);
  for (auto& item : listAnim) remap(item);
  remap(goldTxt);
  remap(themeTxt);
  remap(iconTheme);
  remap(skipBtn);
  remap(whitePanel);
  remap(spawnEmoPos);
  for (auto& star : starOns) remap(star);
  remap(data);
}
