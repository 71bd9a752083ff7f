/*
 * Checks the start screen: which buttons and popups a level number brings up, the gift countdown,
 * the theme roulette, the start of a level and the gold counter. Lobby puts the screen on two
 * clocks: frames drive the roulette and the countdowns, while a driven wall clock decides when
 * gifts are due. Popups and the gameplay screen are counting screens, so a test sees what was
 * opened and what is still open. Ads go through ReadyAds, which keeps the reward callback until
 * the test calls it. Save data that affects the opening must be set before OpenCanvas.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ScreenTestSupport.h"
#include "ads/AdsService.h"
#include "characters/EnemyManager.h"
#include "core/GameHelper.h"
#include "engine/WallClock.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/lobby/CanvasStart.h"
#include "screens/lobby/StartScreen.h"
#include "services/GameSettings.h"
#include "services/ServiceRuntime.h"
#include "world/MapManager.h"

using namespace screens_test;

namespace {

// A rewarded ad is always ready; the test decides when (and whether) it pays.
class ReadyAds final : public Vemko::Ads::AdsService {
 public:
  // Filled by ShowRewardedAd and left for the test to call. Not calling it plays the part of an ad
  // that never pays, and calling it late that of a slow one.
  std::function<void()> reward;
  bool IsInterAdReady(const std::string&) override { return false; }
  bool CheckInterAvailable(const std::string&) override { return false; }
  bool ShowInterAd(const std::string&, const std::string&, std::function<void()>) override { return false; }
  bool IsRewardedAdReady(const std::string&) override { return true; }
  bool ShowRewardedAd(const std::string&, const std::string&, std::function<void()> success,
                      std::function<void()>) override {
    reward = std::move(success);
    return true;
  }
  void ShowBanner(const std::string&, bool, bool) override {}
  void ShowMRec(const std::string&, bool) override {}
  void ShowNativeAd(Vemko::Ads::NativeAdView*, const std::string&, std::function<void()>,
                    std::function<void()>) override {}
  double GameClock() const override { return 0; }
};

// The start screen over a store with eight themes, on a driven wall clock.
struct Lobby : Game {
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  DataManager* data = nullptr;
  MapManager* map = nullptr;
  CanvasStart* screen = nullptr;
  std::map<CanvasID, CountingScreen*> others;
  ReadyAds ads;
  int now = 0;

  explicit Lobby(int playTime) {
    // The wall clock is fixed before `now` is read and before the screen is built, so the times in
    // the save record and those the screen reads share one base. The destructor hands the clock
    // back to the system.
    engine::WallClock::Drive(std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)));
    now = GameHelper::CurrentTimeInSecond();
    Vemko::GameSettings::ResetInstance();
    data = rt.CreateObject("Data")->AddComponent<DataManager>();
    PlayerData& pd = data->playerData;
    pd.playTime = playTime;
    pd.firstTimeLogin = now - 3 * CanvasStart::kDay - 10;  // a gift is due and a new day has begun
    pd.dailyRwCount = 1;
    // 55 s of the 120 s wait for an online gift are already over, so 65 s remain.
    pd.onlineRwTrack = now - 55;
    engine::SceneObject* mapObject = rt.CreateObject("MapManager");
    map = mapObject->AddComponent<MapManager>();
    // Each entry's position equals its ThemePool value, so tests can name the expected theme by
    // number. The themes carry no object.
    for (int i = 0; i < 8; ++i) map->listTheme.push_back({static_cast<ThemePool>(i), nullptr});
    for (CanvasID id : {CanvasID::CanvasDailyReward, CanvasID::CanvasSuggest, CanvasID::CanvasEvent,
                        CanvasID::CanvasGameplay})
      others[id] = AddScreen(rt, *ui, id, 30, true);
    screen = screens::BuildCanvasStart(rt, *ui, data);
    rt.Frame(kFrame);
  }
  ~Lobby() {
    Vemko::GameSettings::ResetInstance();
    engine::WallClock::UseSystem();
  }
  Vemko::GameSettings& settings() { return *Vemko::GameSettings::Instance(); }
  // activeSelf is the object's own flag, so this can be true under a hidden parent. An empty
  // handle counts as not shown.
  bool Shown(const engine::Handle<engine::SceneObject>& o) const { return o && o->activeSelf(); }
};

TEST(CanvasStart, TheFirstLevelHidesTheLaterButtonsOpensNoPopupAndTakesTheFirstTheme) {
  Lobby g(0);
  g.ui->OpenCanvas(CanvasID::CanvasStart);
  for (auto* b : {&g.screen->stylishBtn, &g.screen->customBtn, &g.screen->achieBtn, &g.screen->eventBtn})
    EXPECT_FALSE(g.Shown(*b));
  for (auto& [id, s] : g.others) EXPECT_EQ(s->opened, 0) << ToString(id);
  // The first level skips the roulette: the theme is set by the time the click returns, and there
  // is no button to switch it.
  g.screen->OnClickStart();
  EXPECT_FALSE(g.screen->switchThemeBtn->gameObject()->activeSelf());
  EXPECT_EQ(g.map->currentTheme.theme, ThemePool::Modern);
}

TEST(CanvasStart, LobbyPopupsComeByThemselvesByTheLevelsNumber) {
  struct Case {
    const char* what;
    int playTime;
    int interval;
    std::vector<int> owned;
    bool daily, suggest, event;
  };
  // Events need n >= 4 and n % 4 == 0 (the packaged defaults) and n not a suggestion level.
  const Case cases[] = {
      {"suggestion on level 10 closes the day's gift again", 9, 5, {}, false, true, false},
      {"an interval of 0 never suggests and holds no event back", 7, 0, {}, true, false, true},
      {"an event level", 7, 3, {}, true, false, true},
      {"all four event styles owned", 7, 3, {120, 121, 122, 123}, true, false, false},
      {"the event gives way to the suggestion", 11, 4, {}, false, true, false},
  };
  // The level number is n = playTime + 1. With playTime 7, n is 8: 8 % 4 == 0 allows the event and
  // 8 % 3 == 2 rules out a suggestion. With playTime 11, n is 12, which divides by both intervals,
  // and the suggestion wins. An interval of 0 has to be handled before any division.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lobby g(c.playTime);
    g.settings().popup_reward_interval = c.interval;
    g.settings().enable_popup_reward = true;
    g.settings().enable_xmas_event = true;
    g.settings().level_show_xmas = 4;
    g.settings().show_xmas_interval = 4;
    g.data->playerData.listStyleOwned = c.owned;
    g.ui->OpenCanvas(CanvasID::CanvasStart);
    // Asks whether the screen is open now, not how often it was opened, because a suggestion may
    // close the daily gift after it has come up.
    EXPECT_EQ(g.others[CanvasID::CanvasDailyReward]->isOpen(), c.daily);
    EXPECT_EQ(g.others[CanvasID::CanvasSuggest]->isOpen(), c.suggest);
    EXPECT_EQ(g.others[CanvasID::CanvasEvent]->isOpen(), c.event);
  }
}

TEST(CanvasStart, GiftButtonsAndDotsFollowTheRecordAndTheClock) {
  Lobby g(3);
  // With 7 daily and 21 online gifts taken, both buttons stay hidden. The dot and the countdown
  // text are still updated each frame, which the checks below rely on.
  g.data->playerData.dailyRwCount = 7;
  g.data->playerData.onlineRwCount = 21;
  g.ui->OpenCanvas(CanvasID::CanvasStart);
  EXPECT_FALSE(g.Shown(g.screen->dailyBtn));
  EXPECT_FALSE(g.Shown(g.screen->onlineBtn));
  g.rt.Frame(kFrame);
  EXPECT_FALSE(g.Shown(g.screen->onlineDot));
  // 120 - 55 = 65 s, shown as minutes and seconds. Moving the clock on by 66 s then takes the wait
  // to 121 s, just past the due time.
  EXPECT_EQ(g.screen->onlineCdTxt->GetText(), "01:05");
  engine::WallClock::Advance(66);  // 120 s after the last gift
  g.rt.Frame(kFrame);
  EXPECT_TRUE(g.Shown(g.screen->onlineDot));
  EXPECT_FALSE(g.screen->onlineCdTxt->gameObject()->activeSelf());
}

TEST(CanvasStart, StartRollsTheThemeCountsDownAndStartsTheLevel) {
  Lobby g(3);
  g.ui->OpenCanvas(CanvasID::CanvasStart);
  const int coin = g.data->playerData.coin;
  g.screen->OnClickStart();
  // The theme is already settled when the click returns; the roulette is only for show, and
  // isChoseTheme turns true once its flashes are over.
  EXPECT_EQ(g.map->currentTheme.theme, static_cast<ThemePool>(3));
  EXPECT_FALSE(g.screen->isChoseTheme);
  Seconds(g.rt, CanvasStart::kRouletteFlashes * CanvasStart::kRouletteStep + 0.1f);
  EXPECT_TRUE(g.screen->isChoseTheme);
  EXPECT_TRUE(g.screen->switchThemeBtn->interactable);
  EXPECT_TRUE(g.screen->isOpen());
  // With the theme chosen, the countdown to the level runs for about four seconds. Its end closes
  // this screen, raises playTime from 3 to 4, costs no coins and opens the gameplay screen.
  Seconds(g.rt, 4.1f);
  EXPECT_FALSE(g.screen->isOpen());
  EXPECT_EQ(g.data->playerData.playTime, 4);
  EXPECT_EQ(g.data->playerData.coin, coin);
  EXPECT_TRUE(g.others[CanvasID::CanvasGameplay]->isOpen());
}

// A re-roll's ad holds the countdown; its reward restarts the roulette, but a reward that comes once
// the level has started changes nothing.
TEST(CanvasStart, AReRollHoldsTheCountdownAndALateRewardIsIgnored) {
  Lobby g(3);
  Vemko::Ads::RegisterAdsService(g.rt, &g.ads);
  g.ui->OpenCanvas(CanvasID::CanvasStart);
  g.screen->OnClickStart();
  Seconds(g.rt, 2.7f);
  ASSERT_TRUE(g.screen->isChoseTheme);
  g.screen->OnClickSwitchTheme();
  ASSERT_TRUE(g.ads.reward);
  // The normal countdown takes about 4 s, so after 10 s the screen can only still be open because
  // the pending ad holds it.
  Seconds(g.rt, 10.f);
  EXPECT_TRUE(g.screen->isOpen()) << "the countdown ran on while the ad was showing";
  g.ads.reward();
  EXPECT_FALSE(g.screen->isChoseTheme);  // the roulette again
  Seconds(g.rt, 2.7f);
  ASSERT_TRUE(g.screen->isChoseTheme);

  g.screen->OnClickSwitchTheme();
  // Keeps a copy of the callback so that it can be called after the level has begun.
  auto late = g.ads.reward;
  // Once the hold runs out the countdown goes on; the extra 5 s are enough for it to finish.
  Seconds(g.rt, CanvasStart::kRerollHoldSeconds + 5.f);  // the ad never paid: the level goes on
  ASSERT_FALSE(g.screen->isOpen());
  const ThemePool theme = g.map->currentTheme.theme;
  late();
  // Long enough for a whole roulette, which needs less than 2.7 s. If the late reward had started
  // one, isChoseTheme would be true by now.
  Seconds(g.rt, 3.f);
  EXPECT_FALSE(g.screen->isOpen());
  EXPECT_FALSE(g.screen->isChoseTheme);
  EXPECT_EQ(g.map->currentTheme.theme, theme);
  EXPECT_EQ(g.data->playerData.playTime, 4);
  // The ads object is a member of Lobby and is destroyed before the runtime in its base, so it is
  // unregistered while both still exist.
  Vemko::Ads::RegisterAdsService(g.rt, nullptr);
}

TEST(CanvasStart, GoldCountsUpInFiftyStepsThenShowsTheBalance) {
  Lobby g(3);
  g.ui->OpenCanvas(CanvasID::CanvasStart);
  g.data->playerData.coin = 100;
  g.screen->StartTask(g.screen->ie_GetGold(75));
  // The full amount is in the balance as soon as the task starts; only the text takes its time. A
  // count-up that is cut short therefore loses no gold.
  EXPECT_EQ(g.data->playerData.coin, 175);
  Seconds(g.rt, 1.02f);
  // 75 gold over fifty steps is 1.5 a step. The first step comes just after one second and shows
  // 101, without the fraction.
  EXPECT_EQ(g.screen->goldTxt->GetText(), "101");
  Seconds(g.rt, 2.f);
  EXPECT_EQ(g.screen->goldTxt->GetText(), "175");
}

}  // namespace
