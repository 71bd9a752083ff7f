// The ranking of the level right after the runway: one row per contestant, best first, each with its
// score and the gold of its rank. It pays the player: the gold of the player's rank goes to the end
// screen (PlayerController::reward), the score to the star total (starEarn) and, for a first place, a
// win of the level's theme (at most three; a claimed theme stays claimed). Six seconds later, or on
// Next, it hands over to the end screen.
//
// The record is paid once per level: a second opening in the same level (the curtain opening it
// again, a preview) shows the rows again but adds no stars and no win.
#pragma once

#include <vector>

#include "core/Enums.h"
#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Text;
}
namespace Vemko {
class GameSettings;
}
struct WinTrack;
class DataManager;

class CanvasLeaderBoard : public UICanvas {
 public:
  static constexpr float kShowSeconds = 6;
  static constexpr int kMaxWins = 3;
  static constexpr const char* kRowColor = "#000000";
  static constexpr const char* kPlayerColor = "#e22ab5";
  static constexpr const char* kPlayerName = "You";  // the player's own candidate

  // One entry per row, best first.
  std::vector<engine::Handle<engine::ui::Text>> nameList, startList, coinList, placeList;
  std::vector<engine::Handle<engine::SceneObject>> rowList;  // hidden past the last candidate
  engine::Handle<DataManager> data;

  // The gold of rank index `i` (0 = first): top1_reward … top5_reward, top6_reward from the sixth on.
  static int RewardOfRank(const Vemko::GameSettings& settings, int i);
  // One more first place of `theme`: counted up to kMaxWins, a new entry at 1; a theme already at
  // kMaxWins or claimed (kMaxWins + 1) is left as it is.
  static void CountWin(std::vector<WinTrack>& tracks, ThemePool theme);

  void Setup();
  void OnClickNext();

  std::string TypeName() const override { return "CanvasLeaderBoard"; }

 protected:
  void Opened() override;
  void Closed() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void ShowRow(size_t i, const std::string& name, int score, int reward, bool isPlayer);
  void GoToEnd();

  engine::TaskHandle nextRou_;
  int paidLevel_ = -1;  // playTime of the level whose result went into the record
};
