/*
 * Shows the level's ranking, pays the player's result and then leads on to the end screen. Opened
 * calls Setup, which walks the map's candidateList, fills the rows through ShowRow and books the
 * player's reward, stars and win. It then schedules GoToEnd, which OnClickNext can reach earlier.
 * The pending task in nextRou_ and the level number in paidLevel_ keep the hand-over and the
 * payment from happening twice.
 */
#include "screens/level/CanvasLeaderBoard.h"

#include <algorithm>
#include <string>

#include "ads/LongAdController.h"
#include "characters/PlayerController.h"
#include "core/Timer.h"
#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "services/GameSettings.h"
#include "world/MapManager.h"
#include "world/PerformStage.h"

namespace {

const Vemko::GameSettings& Settings() {
  // The defaults are static, so the returned reference stays valid when there is no settings
  // instance. The instance is looked up on each call, so one that appears later is picked up.
  static const Vemko::GameSettings kDefaults;
  const Vemko::GameSettings* s = Vemko::GameSettings::Instance();
  return s ? *s : kDefaults;
}

engine::Color Ink(const char* hex) { return engine::ui::ParseColor(hex).value_or(engine::Color{0, 0, 0, 1}); }

}  // namespace

int CanvasLeaderBoard::RewardOfRank(const Vemko::GameSettings& s, int i) {
  switch (i) {
    case 0: return s.top1_reward;
    case 1: return s.top2_reward;
    case 2: return s.top3_reward;
    case 3: return s.top4_reward;
    case 4: return s.top5_reward;
    default: return s.top6_reward;
  }
}

void CanvasLeaderBoard::CountWin(std::vector<WinTrack>& tracks, ThemePool theme) {
  auto it = std::find_if(tracks.begin(), tracks.end(), [theme](const WinTrack& t) { return t.theme == theme; });
  // The test is "below the cap" rather than a clamp: a count of 2 becomes 3, 3 stays, and a
  // claimed theme at 4 is not pulled back to 3.
  if (it == tracks.end()) {
    tracks.emplace_back(theme, 1);
  } else if (it->count < kMaxWins) {
    ++it->count;
  }
}

void CanvasLeaderBoard::Opened() {
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowBannerAd(true, true);
  Setup();
  if (MapManager* map = MapManager::ins(); map && map->currentStage) map->currentStage->StopBackground();
  // A hand-over left from an earlier opening is dropped first, so one timer at most leads to the
  // end screen.
  StopTask(nextRou_);
  nextRou_ = Timer::Schedule(this, kShowSeconds, [this] { GoToEnd(); });
}

// Closing by another route must also cancel the timer.
void CanvasLeaderBoard::Closed() { StopTask(nextRou_); }

void CanvasLeaderBoard::Setup() {
  // Stands in for the ranking when there is no map: no row is filled, and the loop at the end of
  // Setup hides them all.
  static const std::vector<Candidate> kNobody;
  MapManager* map = MapManager::ins();
  const std::vector<Candidate>& ranking = map ? map->candidateList : kNobody;
  PlayerData* record = data ? &data->playerData : nullptr;
  // The stars and the win go into the record once per level, however often the board opens.
  const bool payRecord = record && paidLevel_ != record->playTime;
  const Vemko::GameSettings& settings = Settings();
  for (size_t i = 0; i < ranking.size(); ++i) {
    const Candidate& c = ranking[i];
    const int reward = RewardOfRank(settings, static_cast<int>(i));
    const bool isPlayer = c.name == kPlayerName;
    ShowRow(i, c.name, c.score, reward, isPlayer);
    if (!isPlayer) continue;
    // These two are assigned, not added, so they can be set again on a repeated opening without
    // paying twice.
    if (PlayerController* player = PlayerController::ins()) {
      player->reward = reward;
      player->starGet = c.score;
    }
    if (!payRecord) continue;
    record->starEarn += c.score;
    data->SaveData();
    if (i == 0 && map) {
      CountWin(record->listWinTrack, map->currentTheme.theme);
      data->SaveData();
    }
  }
  // Marked after the loop; payRecord was fixed before it, so the stars and the win follow the same
  // decision.
  if (payRecord) paidLevel_ = record->playTime;
  for (size_t i = ranking.size(); i < rowList.size(); ++i)
    if (rowList[i]) rowList[i]->SetActive(false);
}

// Each list is checked against its own length, so a list that is too short or has an empty handle
// loses only that cell.
void CanvasLeaderBoard::ShowRow(size_t i, const std::string& name, int score, int reward, bool isPlayer) {
  // The board has a fixed number of rows; a longer ranking is still paid, only not shown.
  if (i < rowList.size() && rowList[i]) {
    rowList[i]->SetActive(true);
    if (auto* band = rowList[i]->GetComponent<engine::ui::Image>()) band->color = isPlayer ? style::Colors().highlight : style::Colors().row;
  }
  const engine::Color ink = Ink(isPlayer ? kPlayerColor : kRowColor);
  if (i < nameList.size() && nameList[i]) {
    engine::ui::Text& text = *nameList[i];
    text.color = ink;
    // The player's row reads "You" in the player's language; the others show their names as they are.
    auto* localized = text.gameObject()->GetComponent<engine::LocalizedText>();
    // A row can pass from the player to another contestant between openings, so the localised text
    // is switched off first and comes back on only for the player.
    if (localized) localized->SetEnabled(false);
    if (isPlayer && localized) {
      localized->SetKey("ui_you");
      localized->SetEnabled(true);
      localized->Refresh();
    } else {
      text.SetText(name);
    }
  }
  if (i < placeList.size() && placeList[i]) {
    placeList[i]->color = ink;
    placeList[i]->SetText(std::to_string(i + 1));
  }
  if (i < startList.size() && startList[i]) startList[i]->SetText(std::to_string(score));
  if (i < coinList.size() && coinList[i]) coinList[i]->SetText(std::to_string(reward));
}

void CanvasLeaderBoard::OnClickNext() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  GoToEnd();
}

void CanvasLeaderBoard::GoToEnd() {
  StopTask(nextRou_);
  // If the board has already closed, the end screen is not opened a second time.
  if (!isOpen()) return;
  OnClose();
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasEnd);
}

void CanvasLeaderBoard::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  // The loop goes over the addresses of the lists, so the member handles themselves are remapped
  // and not copies of them.
  for (auto* list : {&nameList, &startList, &coinList, &placeList})
    for (auto& h : *list) remap(h);
  for (auto& h : rowList) remap(h);
  remap(data);
}
