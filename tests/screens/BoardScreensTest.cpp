/*
 * Drives the leaderboard and the achievement screen in a scripted runtime and checks what they do
 * to the player data, the stored prefs and their own widgets. Two fixtures build the scene:
 * Results sets up a finished level with known gold amounts, Trophies a style table with eight
 * outfits. A test first writes the ranking or the win counts straight into the map or the player
 * data, then opens the canvas, since opening is what triggers payment and display, and then
 * presses buttons or lets time run. The tables build a new fixture per case, so stars, wins and
 * saved data from one case cannot reach the next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreenTestSupport.h"
#include "catalogue/StyleData.h"
#include "characters/AchieModel.h"
#include "characters/PlayerController.h"
#include "engine/Localization.h"
#include "engine/Prefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/level/BoardScreens.h"
#include "screens/level/CanvasLeaderBoard.h"
#include "screens/lobby/CanvasAchievement.h"
#include "services/GameSettings.h"
#include "services/ServiceRuntime.h"
#include "world/MapManager.h"
#include "world/PerformStage.h"

using namespace screens_test;

namespace {

// Scenery that counts how often the leaderboard stops it.
class CountingScenery : public BackgroundItem {
 public:
  // Compared with exactly 1 in the tests, so a second stop would fail just as a missing one does.
  int stopped = 0;
  void CancelMovement() override { ++stopped; }
};

// A level that has just been judged: the ranking in the map, a bare player, the record, the gold of
// each rank set apart (1001 … 1006) and a stand-in for the end screen.
struct Results : Game {
  // Built from the base's rt before the constructor body runs, and released after the destructor
  // body, so the settings reset there still happens inside the scope.
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  DataManager* data = nullptr;
  MapManager* map = nullptr;
  PlayerController* player = nullptr;
  CanvasLeaderBoard* board = nullptr;
  CountingScreen* end = nullptr;
  CountingScenery* scenery = nullptr;

  Results() {
    // The reset comes before the pointer is fetched, so the amounts below are written to the
    // settings that remain in use afterwards.
    Vemko::GameSettings::ResetInstance();
    Vemko::GameSettings& s = *Vemko::GameSettings::Instance();
    // Six different amounts make a wrong rank visible as a wrong number, and their even spacing
    // lets a test compute the gold of row i as 1001 + i.
    s.top1_reward = 1001;
    s.top2_reward = 1002;
    s.top3_reward = 1003;
    s.top4_reward = 1004;
    s.top5_reward = 1005;
    s.top6_reward = 1006;
    data = rt.CreateObject("Data")->AddComponent<DataManager>();
    // Serves as the number of the level: reopening the board with 4 unchanged must not pay again,
    // while a test that sets 5 expects a new payment.
    data->playerData.playTime = 4;
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    // The theme a first place is credited to; the tests read it back with
    // WinsOf(ThemePool::Summer).
    map->currentTheme.theme = ThemePool::Summer;
    engine::SceneObject* stage = rt.CreateObject("Stage");
    auto* perform = stage->AddComponent<PerformStage>();
    scenery = rt.CreateObject("Cloud", &stage->transform())->AddComponent<CountingScenery>();
    // Being a child of the stage is not relied on here: the item is also entered in the stage's
    // own list before the stage is handed to the map.
    perform->listItem.push_back(scenery);
    map->currentStage = perform;
    player = rt.CreateObject("Player")->AddComponent<PlayerController>();
    // Takes the place of the end screen under its canvas id, so a handover shows up as a count in
    // `opened`.
    end = AddScreen(rt, *ui, CanvasID::CanvasEnd, 30, false);
    screens::BuildBoardScreens(rt, *ui, data);
    board = ui->Screen<CanvasLeaderBoard>(CanvasID::CanvasLeaderBoard);
    rt.Frame(kFrame);
  }
  // Keeps the amounts 1001 to 1006 from carrying over into a later test in the same process.
  ~Results() { Vemko::GameSettings::ResetInstance(); }

  // `count` contestants scored 20, 19, …, the player at rank index `you`.
  void Rank(int count, int you, int youScore = -1) {
    // The list position is the rank; nothing here sorts by score. Rank(6, 3, 7) gives 20, 19, 18,
    // 7, 16, 15, and the player is still fourth. A negative youScore keeps the descending score of
    // that position, so 0 remains usable as a real score.
    map->candidateList.clear();
    for (int i = 0; i < count; ++i)
      map->candidateList.emplace_back(i == you ? "You" : "Rival" + std::to_string(i),
                                      i == you && youScore >= 0 ? youScore : 20 - i);
  }
  // Returns -1 when the theme has no entry, which keeps "never won" apart from an entry whose
  // count is 0.
  int WinsOf(ThemePool theme) const {
    for (const WinTrack& t : data->playerData.listWinTrack)
      if (t.theme == theme) return t.count;
    return -1;
  }
  int StoredStars() {
    // Reads the saved text rather than the data in memory, so it proves that a save took place.
    // With nothing saved, "{}" is parsed and the result is -1, a value no star total in these
    // tests has.
    auto stored = nlohmann::json::parse(rt.prefs().GetString(DataManager::kKey, "{}"));
    return stored.value("starEarn", -1);
  }
  bool RowShown(size_t i) const { return board->rowList[i]->activeSelf(); }
};

// The gold follows the list position, and positions seven and eight still get the sixth amount,
// 1006. Only index 0 creates a win entry; for the others WinsOf stays at -1.
TEST(LeaderBoard, PaysTheGoldOfThePlayersRankAndAddsTheScoreToTheStars) {
  struct Case {
    int candidates, you;
    int gold;
    bool win;
  };
  const Case cases[] = {
      {1, 0, 1001, true},  {2, 1, 1002, false}, {3, 2, 1003, false}, {6, 3, 1004, false},
      {6, 4, 1005, false}, {6, 5, 1006, false}, {8, 6, 1006, false}, {8, 7, 1006, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.candidates) + " candidates, the player at index " + std::to_string(c.you));
    Results g;
    // Starting from 10 tells adding from overwriting: 10 + 7 must give 17, both in memory and in
    // the saved text.
    g.data->playerData.starEarn = 10;
    g.Rank(c.candidates, c.you, 7);
    g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
    EXPECT_EQ(g.player->reward, c.gold);
    EXPECT_EQ(g.player->starGet, 7);
    EXPECT_EQ(g.data->playerData.starEarn, 17);
    EXPECT_EQ(g.StoredStars(), 17);
    EXPECT_EQ(g.WinsOf(ThemePool::Summer), c.win ? 1 : -1);
    // Every row shown carries the gold of its own rank; the board has six rows, the rest is not shown.
    for (size_t i = 0; i < g.board->rowList.size(); ++i) {
      // With three candidates rows 0 to 2 are shown; with eight, the comparison holds for the
      // whole board. The cast avoids comparing signed with unsigned.
      const bool shown = static_cast<int>(i) < c.candidates;
      EXPECT_EQ(g.RowShown(i), shown) << "row " << i;
      if (shown) EXPECT_EQ(g.board->coinList[i]->GetText(), std::to_string(1001 + i)) << "row " << i;
    }
  }
}

// A count moves 1 to 2 and 2 to 3, then stops. The value 4 marks a claimed theme, so a further win
// must neither raise it nor bring it back to 3, which would make the outfit claimable again.
TEST(LeaderBoard, OnlyAFirstPlaceCountsAWinOfTheLevelsThemeUpToThree) {
  struct Case {
    const char* what;
    std::vector<WinTrack> before;
    int summerAfter;
  };
  const Case cases[] = {
      {"a theme never won gets an entry", {{ThemePool::Beach, 2}}, 1},
      {"one win more", {{ThemePool::Summer, 1}}, 2},
      {"the third win", {{ThemePool::Beach, 2}, {ThemePool::Summer, 2}}, 3},
      {"a fourth first place stays at three", {{ThemePool::Summer, 3}}, 3},
      {"a claimed theme stays claimed", {{ThemePool::Summer, 4}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Results g;
    g.data->playerData.listWinTrack = c.before;
    g.Rank(6, 0);
    g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
    EXPECT_EQ(g.WinsOf(ThemePool::Summer), c.summerAfter);
    // Entries of other themes must survive the update: Beach stays at 2 while Summer goes from 2
    // to 3.
    for (const WinTrack& t : c.before)
      if (t.theme != ThemePool::Summer) EXPECT_EQ(g.WinsOf(t.theme), t.count);
  }
}

// Payment is tied to playTime, not to the act of opening. The stars go to 9 on the first opening,
// stay at 9 through two more, and reach 18 once playTime changes.
TEST(LeaderBoard, OpeningTwiceInOneLevelPaysOnceAndTheNextLevelPaysAgain) {
  Results g;
  g.Rank(6, 0, 9);
  g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
  // Calls the handler directly, so the once-per-level rule is tested in the board itself, whatever
  // OpenCanvas does with a canvas that is already open.
  g.board->OnOpen();  // already open
  EXPECT_EQ(g.data->playerData.starEarn, 9);
  g.ui->CloseCanvas(CanvasID::CanvasLeaderBoard);
  g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);  // the same level's board again
  EXPECT_EQ(g.data->playerData.starEarn, 9);
  EXPECT_EQ(g.WinsOf(ThemePool::Summer), 1);
  EXPECT_EQ(g.player->reward, 1001);  // the end screen still reads the gold of the rank
  g.ui->CloseCanvas(CanvasID::CanvasLeaderBoard);

  // The ranking is left as it was; the new level number alone makes the same first place pay
  // another 9 stars and count a second win.
  g.data->playerData.playTime = 5;
  g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
  EXPECT_EQ(g.data->playerData.starEarn, 18);
  EXPECT_EQ(g.WinsOf(ThemePool::Summer), 2);
}

// Three candidates share 12 points and the player stands second among them, so the gold is 1002
// and no win is counted. Rank must come from the list order, not from counting higher scores,
// which would make the player first.
TEST(LeaderBoard, APlayerTiedWithAnOpponentIsPaidAndShownAtTheRankTheRankingGaveIt) {
  Results g;
  // The player's row shows a translated text, so the locales have to be loaded before the board
  // fills its rows.
  ASSERT_TRUE(g.WaitForLocales());
  // As judging lists a tie: the opponent before the player.
  g.map->candidateList = {{"Mia", 12}, {"You", 12}, {"Zoe", 12}, {"Ava", 3}};
  g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
  EXPECT_EQ(g.player->reward, 1002);
  EXPECT_EQ(g.WinsOf(ThemePool::Summer), -1);
  const std::vector<std::string> names = {"Mia", g.rt.Extension<engine::Localization>().GetString("ui_you"), "Zoe", "Ava"};
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(g.board->nameList[i]->GetText(), names[i]);
    EXPECT_EQ(g.board->placeList[i]->GetText(), std::to_string(i + 1));
    // startList holds the score texts: 12 for the three tied rows and 3 for the last.
    EXPECT_EQ(g.board->startList[i]->GetText(), i < 3 ? "12" : "3");
    const engine::Color ink = g.board->nameList[i]->color;
    const engine::Color want = *engine::ui::ParseColor(i == 1 ? CanvasLeaderBoard::kPlayerColor : CanvasLeaderBoard::kRowColor);
    EXPECT_EQ(ink, want);
    EXPECT_EQ(g.board->placeList[i]->color, want);
  }
  // Guards the name check above: if the lookup merely handed back its key, both sides would match
  // without any translation having happened.
  EXPECT_NE(g.rt.Extension<engine::Localization>().GetString("ui_you"), "ui_you");

  // Next level the player is fourth: the row that read "You" shows an opponent's name again.
  g.ui->CloseCanvas(CanvasID::CanvasLeaderBoard);
  g.data->playerData.playTime = 5;
  g.map->candidateList = {{"Mia", 12}, {"Zoe", 11}, {"Ava", 10}, {"You", 3}};
  g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
  // Rows are reused between levels, so both the text and the colour of the former player row have
  // to be set again, not just those of the new one.
  EXPECT_EQ(g.board->nameList[1]->GetText(), "Zoe");
  EXPECT_EQ(g.board->nameList[1]->color, *engine::ui::ParseColor(CanvasLeaderBoard::kRowColor));
  EXPECT_EQ(g.player->reward, 1004);
}

// The handover may come from the timer or from Next, but must happen once. Closing the board in
// another way cancels it, so the end screen stays at 0 openings.
TEST(LeaderBoard, OpeningStopsTheStageSceneryAndHandsOverToTheEndScreenOnce) {
  struct Case {
    const char* what;
    float nextAt;  // seconds after opening; negative: never pressed
    bool closeFirst;
  };
  const Case cases[] = {
      {"after six seconds by itself", -1, false},
      {"Next before the six seconds", 2, false},
      {"closed some other way: the pending step is dropped", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Results g;
    g.Rank(6, 2);
    g.ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
    EXPECT_EQ(g.scenery->stopped, 1);
    // Stops half a second short of the timeout, where the end screen must still be unopened.
    Seconds(g.rt, CanvasLeaderBoard::kShowSeconds - 0.5f);
    EXPECT_EQ(g.end->opened, 0);
    if (c.nextAt >= 0) {
      // Empties the call log, so that the comparison below sees just what the Next press adds.
      g.calls.clear();
      if (c.closeFirst) {
        g.ui->CloseCanvas(CanvasID::CanvasLeaderBoard);
      } else {
        g.board->OnClickNext();
        EXPECT_EQ(g.calls, std::vector<std::string>{"click"});
      }
    }
    // Runs far past the remaining half second, so a timer left pending after Next or after closing
    // would show up as an extra opening.
    Seconds(g.rt, 8);
    EXPECT_EQ(g.end->opened, c.closeFirst ? 0 : 1);
    EXPECT_FALSE(g.board->isOpen());
  }
}

// ---- achievements ----------------------------------------------------------------------------------

// The lobby with the eight achievement outfits in the style table (an outfit pack per theme, 100 …
// 107) and a title at 108 standing in for a style that is not an outfit.
struct Trophies : Game {
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  DataManager* data = nullptr;
  PlayerController* player = nullptr;
  CanvasAchievement* screen = nullptr;

  Trophies() {
    auto* styles = rt.CreateObject("Styles")->AddComponent<CustomStyleManager>();
    // The ids run from 100 in steps of one, so a test can name the outfit it expects by number:
    // 101 for School, 106 for Holiday.
    for (int i = 0; i < 8; ++i) {
      StyleData s;
      s.type = StyleType::OutfitPack;
      s.styleId = 100 + i;
      s.name = "Outfit" + std::to_string(i);
      styles->styleList.push_back(s);
    }
    data = rt.CreateObject("Data")->AddComponent<DataManager>();
    // Starts as true so that claiming or trying on an outfit can be seen to clear it.
    data->playerData.isDefaultPreset = true;
    player = rt.CreateObject("Player")->AddComponent<PlayerController>();
    screens::BuildBoardScreens(rt, *ui, data);
    screen = ui->Screen<CanvasAchievement>(CanvasID::CanvasAchievement);
    rt.Frame(kFrame);
  }
  // Uses the theme's numeric value as the index, so the tab buttons must be kept in the order of
  // the enum. There is no bounds check.
  TapButtonTheme& Tab(ThemePool theme) { return *screen->grupButtonTheme->tapButtons[static_cast<size_t>(theme)]; }
  bool Shown(const engine::Handle<engine::ui::Button>& b) const { return b->gameObject()->activeSelf(); }
  int WinsOf(ThemePool theme) const {
    for (const WinTrack& t : data->playerData.listWinTrack)
      if (t.theme == theme) return t.count;
    return -1;
  }
  // Looks just for the presence of the save key, which is enough to tell whether anything has been
  // saved since the fixture was built.
  bool Stored() { return rt.prefs().HasKey(DataManager::kKey); }
};

TEST(Achievements, ATabShowsItsThemesWinsAndWhatCanBeDoneWithThem) {
  struct Case {
    const char* what;
    int wins;  // -1: the theme has no entry yet
    std::string track;
    float bar;
    // Whether the reward button is shown, whether it accepts a press, and whether the try-on
    // button is shown. Below three wins the reward button is visible but disabled.
    bool reward, claimable, tryIt;
  };
  // The display is capped at three: a claimed theme holds 4 yet reads "3/3" with a full bar. Two
  // wins fill the bar to 2/3.
  const Case cases[] = {
      {"never won", -1, "0/3", 0, true, false, false},
      {"won twice", 2, "2/3", 2.f / 3, true, false, false},
      {"won three times", 3, "3/3", 1, true, true, false},
      {"claimed", 4, "3/3", 1, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trophies g;
    // For -1 the list is left untouched, which exercises the path where choosing the tab has to
    // create the entry.
    if (c.wins >= 0) g.data->playerData.listWinTrack = {{ThemePool::Sport, c.wins}};
    g.ui->OpenCanvas(CanvasID::CanvasAchievement);
    g.Tab(ThemePool::Sport).HandleClick();
    EXPECT_EQ(g.screen->chosenTheme, ThemePool::Sport);
    EXPECT_EQ(g.screen->trackTxt->GetText(), c.track);
    EXPECT_NEAR(g.screen->fillTrackImg->fillAmount(), c.bar, 1e-5f);
    EXPECT_EQ(g.Shown(g.screen->btnReward), c.reward);
    EXPECT_EQ(g.screen->btnReward->interactable, c.claimable);
    EXPECT_EQ(g.Shown(g.screen->btnTryIt), c.tryIt);
    EXPECT_EQ(g.WinsOf(ThemePool::Sport), std::max(c.wins, 0));  // a first look adds the theme at 0
    EXPECT_EQ(g.screen->themeTxt->key, "key_theme_Sport");
    // The chosen tab wears the selected face, every other the unselected one.
    for (auto& tab : g.screen->grupButtonTheme->tapButtons)
      EXPECT_EQ(tab->img->sprite, tab.get() == &g.Tab(ThemePool::Sport) ? g.screen->grupButtonTheme->btnSelected
                                                                         : g.screen->grupButtonTheme->btnUnselected);
  }
}

// The figure and its camera are switched on and off together with the screen. Modern is the theme
// chosen on opening, without any tab being pressed.
TEST(Achievements, OpeningShowsTheFirstThemeOnTheFigureAndClosingPutsTheFigureAway) {
  Trophies g;
  ASSERT_FALSE(g.screen->achiMo->gameObject()->activeSelf());
  g.ui->OpenCanvas(CanvasID::CanvasAchievement);
  EXPECT_TRUE(g.screen->achiMo->gameObject()->activeSelf());
  EXPECT_TRUE(g.screen->achiCam->activeSelf());
  EXPECT_EQ(g.screen->chosenTheme, ThemePool::Modern);
  EXPECT_EQ(g.screen->grupButtonTheme->sellectTap.get(), &g.Tab(ThemePool::Modern));
  Frames(g.rt, 2);
  g.calls.clear();
  g.screen->OnClickClose();
  EXPECT_EQ(g.calls, std::vector<std::string>{"click"});
  EXPECT_FALSE(g.screen->isOpen());
  EXPECT_FALSE(g.screen->achiMo->gameObject()->activeSelf());
  EXPECT_FALSE(g.screen->achiCam->activeSelf());
}

// Claiming turns the count from 3 into kClaimed, adds the outfit to the owned list, puts it on,
// saves and closes the screen. The count is what blocks a second grant.
TEST(Achievements, ClaimingAThemeWonThreeTimesGrantsAndWearsItsOutfitOnce) {
  Trophies g;
  g.data->playerData.listWinTrack = {{ThemePool::Holiday, 3}};
  g.ui->OpenCanvas(CanvasID::CanvasAchievement);
  Frames(g.rt, 1);  // the screen starts: its buttons answer from now on
  g.Tab(ThemePool::Holiday).HandleClick();
  std::vector<int> told;
  // Collects ids in a list rather than setting a flag, so a callback fired twice would give two
  // entries and fail the comparison with a single 106.
  g.screen->outfitChosen = [&told](const StyleData& s) { told.push_back(s.styleId); };
  g.screen->btnReward->Press();
  EXPECT_EQ(g.WinsOf(ThemePool::Holiday), CanvasAchievement::kClaimed);
  EXPECT_EQ(g.data->playerData.listStyleOwned, std::vector<int>{106});
  ASSERT_TRUE(g.data->playerData.curOutfit);
  EXPECT_EQ(g.data->playerData.curOutfit->styleId, 106);
  EXPECT_FALSE(g.data->playerData.isDefaultPreset);
  EXPECT_EQ(told, std::vector<int>{106});
  EXPECT_TRUE(g.Stored());
  EXPECT_FALSE(g.screen->isOpen());

  // Open again: the theme is claimed, so there is nothing more to claim, only to try on.
  g.ui->OpenCanvas(CanvasID::CanvasAchievement);
  g.Tab(ThemePool::Holiday).HandleClick();
  EXPECT_FALSE(g.Shown(g.screen->btnReward));
  g.screen->OnClickRewardButton();  // pressed anyway (a bot, a stale tap)
  // A repeated grant would leave 106 in the list twice, so the exact comparison covers duplicates
  // too.
  EXPECT_EQ(g.data->playerData.listStyleOwned, std::vector<int>{106});
  EXPECT_EQ(g.WinsOf(ThemePool::Holiday), CanvasAchievement::kClaimed);
}

// The rule has to hold in the handler as well as in the disabled button: after both attempts the
// count is still 2, nothing is owned or worn, and the screen stays open.
TEST(Achievements, AThemeNotYetWonThreeTimesCannotBeClaimedEvenByADirectCall) {
  Trophies g;
  g.data->playerData.listWinTrack = {{ThemePool::Beach, 2}};
  g.ui->OpenCanvas(CanvasID::CanvasAchievement);
  Frames(g.rt, 1);
  g.Tab(ThemePool::Beach).HandleClick();
  g.screen->btnReward->Press();  // greyed: the tap does nothing
  g.screen->OnClickRewardButton();
  EXPECT_EQ(g.WinsOf(ThemePool::Beach), 2);
  EXPECT_TRUE(g.data->playerData.listStyleOwned.empty());
  EXPECT_FALSE(g.data->playerData.curOutfit);
  EXPECT_TRUE(g.screen->isOpen());
}

// Wearing the outfit changes the current player data and closes the screen, but no save key may
// appear. That also means opening the screen and choosing a claimed theme's tab must not save.
TEST(Achievements, TryingOnAClaimedOutfitDressesThePlayerWithoutSaving) {
  Trophies g;
  g.data->playerData.listWinTrack = {{ThemePool::School, 4}};
  g.ui->OpenCanvas(CanvasID::CanvasAchievement);
  Frames(g.rt, 1);
  g.Tab(ThemePool::School).HandleClick();
  g.screen->btnTryIt->Press();
  ASSERT_TRUE(g.data->playerData.curOutfit);
  EXPECT_EQ(g.data->playerData.curOutfit->styleId, 101);
  EXPECT_FALSE(g.data->playerData.isDefaultPreset);
  EXPECT_FALSE(g.Stored());
  EXPECT_FALSE(g.screen->isOpen());
}

}  // namespace
