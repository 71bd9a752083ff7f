/*
 * Runs the achievement screen, from choosing a tab to claiming or wearing its outfit. A tab press
 * first marks the tab in its group, then has the screen read that theme's win count and set the
 * bar, buttons and figure to match. The group's sellectTap and the screen's chosenTheme carry the
 * choice over to the reward and try-on buttons. A claim moves the stored count from 3 to 4,
 * records the style as owned, dresses the player if it is an outfit pack, saves and closes.
 */
#include "screens/lobby/CanvasAchievement.h"

#include <algorithm>

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "catalogue/StyleData.h"
#include "characters/AchieModel.h"
#include "characters/PlayerController.h"
#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/Style.h"
#include "services/GAManager.h"

namespace {

// Accepts null, so callers can pass a handle's get() without testing it first.
void SetActive(engine::Component* c, bool active) {
  if (c) c->gameObject()->SetActive(active);
}

std::string Track(int count) { return std::to_string(count) + "/" + std::to_string(CanvasAchievement::kWinsNeeded); }

}  // namespace

// ---- tabs ------------------------------------------------------------------------------------------

void TapButtonTheme::Start() {
  if (textTheme) textTheme->SetKey("key_theme_" + idButton);
  if (auto* button = gameObject()->GetComponent<engine::ui::Button>())
    button->onClick.AddListener(*this, [](TapButtonTheme& t) { t.HandleClick(); });
}

// The group is told first, so chosenTab() already returns this tab when the screen updates.
// Opening the screen also comes through here, click sound included.
void TapButtonTheme::HandleClick() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (tapGrup) tapGrup->OnTapSelect(*this);
  if (canvasAchievement) canvasAchievement->ShowTab(*this);
}

void TapButtonTheme::OnRemap(const engine::Remap& remap) {
  remap(canvasAchievement);
  remap(tapGrup);
  remap(textTheme);
  remap(img);
}

void GroupButtonTheme::Start() {
  // The screen's opening chooses the first tab already; only a group started some other way does it here.
  if (!sellectTap)
    if (TapButtonTheme* first = First()) first->HandleClick();
}

void GroupButtonTheme::Paint(TapButtonTheme& tab, bool selected) {
  if (tab.img) tab.img->sprite = selected ? btnSelected : btnUnselected;
}

// Unpaints the whole group before painting the chosen tab, so no earlier selection stays lit.
void GroupButtonTheme::OnTapSelect(TapButtonTheme& button) {
  sellectTap = &button;
  for (auto& t : tapButtons)
    if (t) Paint(*t, false);
  Paint(button, true);
}

// Repaints only: the first tab looks selected, while sellectTap and the screen's content stay as
// they were.
void GroupButtonTheme::ResetTap() {
  for (size_t i = 0; i < tapButtons.size(); ++i)
    if (tapButtons[i]) Paint(*tapButtons[i], i == 0);
}

void GroupButtonTheme::OnRemap(const engine::Remap& remap) {
  for (auto& t : tapButtons) remap(t);
  remap(sellectTap);
}

// ---- the screen ------------------------------------------------------------------------------------

void CanvasAchievement::Start() {
  if (btnTryIt) btnTryIt->onClick.AddListener(*this, [](CanvasAchievement& s) { s.OnClickTryItButton(); });
  if (btnReward) btnReward->onClick.AddListener(*this, [](CanvasAchievement& s) { s.OnClickRewardButton(); });
}

// Each opening goes back to the first tab, whatever was chosen before. The figure is switched on
// before that tab dresses it.
void CanvasAchievement::Opened() {
  ShowFigure(true);
  if (grupButtonTheme)
    if (TapButtonTheme* first = grupButtonTheme->First()) first->HandleClick();
}

void CanvasAchievement::Closed() { ShowFigure(false); }

void CanvasAchievement::ShowFigure(bool show) {
  if (achiMo) achiMo->gameObject()->SetActive(show);
  if (achiCam) achiCam->SetActive(show);
}

TapButtonTheme* CanvasAchievement::chosenTab() const {
  return grupButtonTheme ? grupButtonTheme->sellectTap.get() : nullptr;
}

// Null without save data or without an entry for the theme. The pointer leads into a vector, so
// adding a track can invalidate it; don't keep it across an insertion.
WinTrack* CanvasAchievement::TrackOf(ThemePool theme) {
  if (!data) return nullptr;
  auto& tracks = data->playerData.listWinTrack;
  auto it = std::find_if(tracks.begin(), tracks.end(), [theme](const WinTrack& t) { return t.theme == theme; });
  return it == tracks.end() ? nullptr : &*it;
}

// Prefers the linked style manager and falls back to the global one; null if neither exists.
const StyleData* CanvasAchievement::StyleOf(int id) const {
  const CustomStyleManager* styles = cus ? cus.get() : CustomStyleManager::ins();
  return styles ? styles->GetStyleData(id) : nullptr;
}

void CanvasAchievement::DressPreview(const StyleData* style) {
  if (achiMo) achiMo->ChangeSelf(style);
}

void CanvasAchievement::ShowTab(TapButtonTheme& tab) {
  if (themeTxt) themeTxt->SetKey("key_theme_" + tab.idButton);
  // Start from nothing to claim and an empty bar, so a tab with an unknown theme name, which
  // returns early below, doesn't keep the previous tab's state.
  SetActive(btnTryIt.get(), false);
  if (btnReward) style::SetInteractable(*btnReward, false);
  if (fillTrackImg) fillTrackImg->SetFillAmount(0);
  const std::optional<ThemePool> theme = EnumFromString<ThemePool>(tab.idButton);
  if (!theme) {
    engine::Log::Warning("CanvasAchievement:ShowTab: '" + engine::TextExcerpt(tab.idButton) + "' is not a theme");
    return;
  }
  chosenTheme = *theme;
  const StyleData* style = StyleOf(tab.idStyle);
  if (styleNameTxt) styleNameTxt->SetKey(style ? "key_style_name_" + style->name : std::string());

  WinTrack* track = TrackOf(chosenTheme);
  // Copied before the insertion below, and a missing entry counts as 0 wins.
  const int count = track ? track->count : 0;
  if (!track && data) data->playerData.listWinTrack.emplace_back(chosenTheme, 0);  // stored with the next save
  // Above three means claimed. The text and bar are pinned to the full value, so a stored 4 reads
  // "3/3" and not "4/3".
  if (count > kWinsNeeded) {
    SetActive(btnReward.get(), false);
    SetActive(btnTryIt.get(), true);
    if (trackTxt) trackTxt->SetText(Track(kWinsNeeded));
    if (fillTrackImg) fillTrackImg->SetFillAmount(1);
    DressPreview(style);
    return;
  }
  if (trackTxt) trackTxt->SetText(Track(std::max(count, 0)));
  // The cast keeps the fraction: two wins fill 0.67 of the bar, where integer division would give
  // 0.
  if (fillTrackImg) fillTrackImg->SetFillAmount(static_cast<float>(count) / kWinsNeeded);
  // Below three the reward button is still shown, but stays disabled from the reset above.
  if (count == kWinsNeeded && btnReward) style::SetInteractable(*btnReward, true);
  SetActive(btnReward.get(), true);
  DressPreview(style);
}

// Changes the save data in memory without writing it. The callback is tested because calling an
// empty std::function throws.
void CanvasAchievement::WearOnPlayer(const StyleData& style) {
  if (data) data->playerData.isDefaultPreset = false;
  if (outfitChosen) outfitChosen(style);
  if (PlayerController* player = PlayerController::ins()) player->WearPlayerPreset(&style);
  if (data) data->playerData.curOutfit = style;
}

void CanvasAchievement::OnClickRewardButton() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  TapButtonTheme* tab = chosenTab();
  WinTrack* track = TrackOf(chosenTheme);
  // Only a theme won three times and not yet claimed pays, whoever presses (a bot, the back key).
  if (!tab || !track || track->count != kWinsNeeded) {
    engine::Log::Warning("CanvasAchievement:OnClickRewardButton: " + std::string(ToString(chosenTheme)) +
                         " has nothing to claim");
    return;
  }
  // Marked before anything is granted, so a second press fails the check above. A non-null track
  // also proves that `data` is set, which the lines below rely on.
  track->count = kClaimed;
  Vemko::Firebase::Analytics::GAManager::LogEvent("Receive_achievement", "theme", std::string(ToString(chosenTheme)));
  std::vector<int>& owned = data->playerData.listStyleOwned;
  // A style already owned isn't listed twice.
  if (std::find(owned.begin(), owned.end(), tab->idStyle) == owned.end()) owned.push_back(tab->idStyle);
  if (const StyleData* style = StyleOf(tab->idStyle); style && style->type == StyleType::OutfitPack)
    WearOnPlayer(*style);
  // Saved after dressing, so the claim, the owned style and the new outfit are written together.
  data->SaveData();
  OnClose();
}

// Leaves the win count and the owned styles alone, and closes even when there is no outfit pack to
// wear.
void CanvasAchievement::OnClickTryItButton() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (TapButtonTheme* tab = chosenTab())
    if (const StyleData* style = StyleOf(tab->idStyle); style && style->type == StyleType::OutfitPack)
      WearOnPlayer(*style);
  OnClose();
}

// The ad is requested only on this way out, after the screen has closed; claiming and trying on
// call OnClose directly.
void CanvasAchievement::OnClickClose() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  OnClose();
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kCloseAchievement);
}

void CanvasAchievement::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(btnTryIt);
  remap(btnReward);
  remap(grupButtonTheme);
  remap(cus);
  remap(themeTxt);
  remap(trackTxt);
  remap(fillTrackImg);
  remap(achiMo);
  remap(achiCam);
  remap(styleNameTxt);
  remap(data);
}
