/*
 * These tests run the loading bar and the two notice screens inside a real screen manager and
 * check what the player sees, what is saved and what is logged. The loading tests open the bar,
 * let it reach the language screen, close that screen and follow the hand-over to the start screen
 * and, on a first play, the tutorial. The notice tests switch the connection on and off and let
 * the periodic check open and close the connection notice, or ask for a rewarded ad that is not
 * ready. The platform services are shared by the whole process, so both fixtures reset them before
 * and after each test. Waits are in game seconds, picked to fall just before or after the moment
 * under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ScreenTestSupport.h"
#include "ads/AdPlacement.h"
#include "ads/AdsService.h"
#include "ads/LongAdController.h"
#include "core/GameHelper.h"
#include "engagement/InternetCheck.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/WallClock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "platform/Reachability.h"
#include "platform/ServiceClock.h"
#include "platform/SystemSettings.h"
#include "platform/firebase/Analytics.h"
#include "platform/firebase/FirebaseApp.h"
#include "save/DataManager.h"
#include "screens/lobby/CanvasInternet.h"
#include "screens/lobby/CanvasLoading.h"
#include "screens/lobby/CanvasNoVideo.h"
#include "screens/lobby/NoticeScreens.h"
#include "services/FirebaseManager.h"
#include "services/GameSettings.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceRuntime.h"

using namespace screens_test;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

constexpr const char* kWifi = "android.settings.WIFI_SETTINGS";

// The process id and the test name keep tests and parallel runs out of each other's folders. It
// may only be called while a test is running, since current_test_info() is null otherwise; the
// fixture's member initialisers meet that.
fs::path TestDir(const char* what) {
  return fs::temp_directory_path() / ("runway-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" +
                                      testing::UnitTest::GetInstance()->current_test_info()->name());
}

// The outside-service stand-ins as on a fresh install: network on the local network, analytics empty.
void ResetWorld() {
  Vemko::GameSettings::ResetInstance();
  // In this mode the clock moves when the fixtures' Clocks hook advances it.
  platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
  platform::Reachability::Instance().Reset();
  platform::Reachability::Instance().Configure(
      {.reachability = platform::NetworkReachability::ReachableViaLocalAreaNetwork});
  platform::SystemSettings::Instance().ClearRequests();
  platform::firebase::FirebaseApp::Reset();
  platform::firebase::Analytics::Reset();
  // Work queued by one test must not run in the next.
  Vemko::Utilities::MainThreadDispatcher::ClearQueue();
}

// Holds the game's time while it is open, as the language screen does while the player chooses.
class LanguageScreen : public CountingScreen {
 protected:
  void Opened() override {
    CountingScreen::Opened();
    // Waits on scaled time stand still from here until the screen closes, while unscaled time goes
    // on.
    runtime().time.timeScale = 0;
  }
  void Closed() override {
    runtime().time.timeScale = 1;
    CountingScreen::Closed();
  }
};

// The game scene around the loading bar: screen manager and framework, a save record in a data folder
// of its own, the screens the bar hands over to (counting their work), the analytics up, the wall
// clock held at one moment.
struct Scene : testing::Test {
  fs::path dir = TestDir("notices");
  engine::WallClock::Scope clock;
  Game g;
  // The scope is built from the runtime inside g, so g has to be declared before it.
  Vemko::Utilities::ServiceRuntime::Scope scope{g.rt};
  DataManager* data = nullptr;
  LanguageScreen* language = nullptr;
  CountingScreen* start = nullptr;
  CountingScreen* tutorial = nullptr;
  CanvasLoading* loading = nullptr;
  std::vector<std::string> journal;
  int now = 0;

  void SetUp() override {
    ResetWorld();
    std::string error;
    engine::WallClock::Drive(*engine::WallClock::ParseIso("2026-12-24T10:00:00Z", &error));
    // Read after the wall clock has been set, so the tests can compare saved times with this exact
    // second.
    now = GameHelper::CurrentTimeInSecond();
    // A folder left under the same name would bring an old save record into the test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The data path and the preferences are set before the data manager is created and loads its
    // record.
    g.rt.application.persistentDataPath = dir.string();
    g.rt.prefs().Load(dir);
    // The hook passes unscaled time, so the service clock keeps running while the language screen
    // holds the game's time at zero.
    g.rt.AddHook(engine::HookSlot::Clocks,
                 [this] { platform::ServiceClock::Instance().Advance(g.rt.time.unscaledTime); });
    data = g.rt.CreateObject("DataManager")->AddComponent<DataManager>();
    data->LoadData();
    language = g.rt.CreateObject("CanvasLocalSelector")->AddComponent<LanguageScreen>();
    language->gameObject()->SetActive(false);
    g.ui->Register(CanvasID::CanvasLocalSelector, language);
    start = AddScreen(g.rt, *g.ui, CanvasID::CanvasStart, 20, false);
    tutorial = AddScreen(g.rt, *g.ui, CanvasID::CanvasTutorial, 30, false);
    // One journal for all three screens records the order between them, which separate counters
    // could not show.
    for (CountingScreen* s : {static_cast<CountingScreen*>(language), start, tutorial}) s->journal = &journal;
    loading = screens::BuildCanvasLoading(g.rt, *g.ui, data);
    LongAdController::Instance();
  }
  void TearDown() override {
    ResetWorld();
    fs::remove_all(dir);
  }

  // The analytics start answering a second into the run.
  void AnalyticsUp() {
    Vemko::Utilities::MainThreadDispatcher::Instance();
    auto* fm = g.rt.CreateObject("FirebaseManager")->AddComponent<Vemko::Firebase::FirebaseManager>();
    // The loop is limited to 200 frames, so analytics that never come up fail the assertion and do
    // not hang the test.
    for (int i = 0; i < 200 && !fm->IsInitialized(); ++i) g.rt.Frame(kFrame);
    ASSERT_TRUE(fm->IsInitialized());
  }
  float fill() const { return loading->fillImg->fillAmount(); }
  // The language screen opens somewhere between 0.35 s and 0.65 s after the bar, so this wait ends
  // just after it has come up.
  void OpenUntilLanguage() {
    g.ui->OpenCanvas(CanvasID::CanvasLoading);
    Seconds(g.rt, 0.65f);
    ASSERT_TRUE(language->isOpen());
  }
  // Closing the screen also sets the time scale back to 1, which lets the bar move again.
  void ChooseLanguage() { g.ui->CloseCanvas(CanvasID::CanvasLocalSelector); }
  // A missing key reads as an empty object, because parsing an empty string would throw.
  nlohmann::json Stored() { return nlohmann::json::parse(g.rt.prefs().GetString(DataManager::kKey, "{}")); }
};

TEST_F(Scene, TheBarStepsFromPointSevenToTheLanguageScreenAndWaitsThereWhileTheGameTimeIsHeld) {
  g.ui->OpenCanvas(CanvasID::CanvasLoading);
  EXPECT_TRUE(loading->isOpen());
  EXPECT_FLOAT_EQ(fill(), CanvasLoading::kStartFill);
  EXPECT_FALSE(loading->finishLoading);
  // Partway through the first step: the fill has left its start value and the language screen has
  // not been asked for yet.
  Seconds(g.rt, 0.35f);
  EXPECT_GT(fill(), CanvasLoading::kStartFill);
  EXPECT_LT(fill(), CanvasLoading::kLanguageFill + 1e-4f);
  EXPECT_EQ(language->opened, 0);
  Seconds(g.rt, 0.3f);
  ASSERT_EQ(language->opened, 1);
  EXPECT_NEAR(fill(), CanvasLoading::kLanguageFill, 1e-3f);

  Seconds(g.rt, 30);  // the player takes their time
  // Thirty seconds would be far more than the rest of the bar needs, so an unchanged fill shows
  // that it is waiting for the screen and not for a timer.
  EXPECT_NEAR(fill(), CanvasLoading::kLanguageFill, 1e-3f);
  EXPECT_EQ(start->opened, 0);
  EXPECT_TRUE(loading->isOpen());

  ChooseLanguage();
  Seconds(g.rt, 0.25f);
  // The margin of 0.02 is well above the 0.001 tolerance used while waiting, so passing it means
  // that the fill really moved.
  EXPECT_GT(fill(), CanvasLoading::kLanguageFill + 0.02f);
  EXPECT_LT(fill(), 1);
  EXPECT_EQ(start->opened, 0);
  // Together with the 0.25 s before it this makes 0.6 s from the choice, by which time the bar has
  // filled, closed itself and opened the start screen.
  Seconds(g.rt, 0.35f);
  EXPECT_FALSE(loading->isOpen());
  EXPECT_FALSE(loading->gameObject()->activeSelf());
  EXPECT_TRUE(loading->finishLoading);
  EXPECT_EQ(start->opened, 1);
  EXPECT_EQ(language->opened, 1);  // the language screen is asked for once per run
}

TEST_F(Scene, AFreshInstallGetsTheStartScreenAndTheTutorialTogetherItsFirstLoginSavedAndCheckpointOne) {
  AnalyticsUp();
  // The two fields drive separate results: the first-play flag opens the tutorial and saves the
  // login, and a play time of 0 logs the checkpoint.
  ASSERT_TRUE(data->playerData.isFirstPlay);
  ASSERT_EQ(data->playerData.playTime, 0);
  OpenUntilLanguage();
  ChooseLanguage();
  Seconds(g.rt, 0.6f);
  g.rt.Frame(kFrame);  // the analytics send in the next frame
  // The start screen must open before the tutorial, so the order of the entries matters and not
  // just their presence.
  EXPECT_THAT(journal, ElementsAre("open CanvasLocalSelector", "close CanvasLocalSelector",
                                   "open CanvasStart", "open CanvasTutorial"));
  EXPECT_FALSE(data->playerData.isFirstPlay);
  EXPECT_EQ(data->playerData.firstTimeLogin, now);
  nlohmann::json stored = Stored();
  // The defaults passed to value() are the opposite of what is expected, so a key missing from the
  // record fails the test.
  EXPECT_EQ(stored.value("isFirstPlay", true), false);
  EXPECT_EQ(stored.value("firstTimeLogin", 0), now);
  EXPECT_THAT(platform::firebase::Analytics::LoggedLines(), Contains(testing::HasSubstr("checkpoint_01_01")));
}

TEST_F(Scene, OnlyTheFirstPlayOpensTheTutorialAndOnlyANeverStartedLevelLogsCheckpointOne) {
  struct Case {
    const char* name;
    int playTime;
    bool isFirstPlay;
    bool checkpoint;
    bool tutorial;
  };
  // The middle row separates the two conditions: with play time 0 and the first-play flag already
  // cleared, the checkpoint is logged but the tutorial stays shut.
  const Case cases[] = {
      {"first play, no level yet", 0, true, true, true},
      {"tutorial left before a level", 0, false, true, false},
      {"returning player", 4, false, false, false},
  };
  AnalyticsUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Analytics came up once before the loop; the lines logged by the previous case are cleared
    // here so that they cannot count for this one.
    platform::firebase::Analytics::Reset();
    journal.clear();
    start->OnClose();
    tutorial->OnClose();
    data->playerData.playTime = c.playTime;
    data->playerData.isFirstPlay = c.isFirstPlay;
    // The 77 is a marker no real login time would equal here: it must survive unless the
    // first-play branch replaces it with the current second.
    data->playerData.firstTimeLogin = 77;
    // An empty stored record means that a key found later was written by this case.
    g.rt.prefs().SetString(DataManager::kKey, "{}");
    OpenUntilLanguage();
    ChooseLanguage();
    Seconds(g.rt, 0.6f);
    g.rt.Frame(kFrame);
    EXPECT_TRUE(loading->finishLoading);
    EXPECT_TRUE(start->isOpen());
    EXPECT_EQ(tutorial->isOpen(), c.tutorial);
    EXPECT_FALSE(data->playerData.isFirstPlay);
    EXPECT_EQ(data->playerData.firstTimeLogin, c.tutorial ? now : 77);
    // Only the first-play branch writes the record.
    EXPECT_EQ(Stored().contains("isFirstPlay"), c.tutorial);
    bool logged = false;
    for (const std::string& line : platform::firebase::Analytics::LoggedLines())
      logged = logged || line.find("checkpoint_01_01") != std::string::npos;
    EXPECT_EQ(logged, c.checkpoint);
  }
}

TEST_F(Scene, TheOnlineTimerStartsAgainOnlyForAPlayerWhoLeftDuringItsPeriod) {
  struct Case {
    const char* name;
    int quitAfterStart;  // seconds from the period's start to leaving the app
    bool restarted;
  };
  // The choice depends on the time between the start of the period and leaving the app. Leaving
  // one second before the end restarts the timer; leaving exactly at the end does not, so the
  // limit itself lies outside the period.
  const Case cases[] = {
      {"left 30 s into the period", 30, true},
      {"left just before it ended", CanvasLoading::kOnlinePeriodSeconds - 1, true},
      {"left as it ended", CanvasLoading::kOnlinePeriodSeconds, false},
      {"left long after", 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loading->OnClose();
    // The period began 5000 s ago in every case, so a restart to now cannot be mistaken for an
    // untouched value.
    const int periodStart = now - 5000;
    data->playerData.onlineRwTrack = periodStart;
    data->playerData.onlineQuitTrack = periodStart + c.quitAfterStart;
    g.ui->OpenCanvas(CanvasID::CanvasLoading);
    // No frame has run since the screen was opened, so the timer must be settled during the
    // opening itself.
    EXPECT_EQ(data->playerData.onlineRwTrack, c.restarted ? now : periodStart);
  }
}

TEST_F(Scene, OpeningTheBarLetsTheNextInterstitialShowAtOnce) {
  Vemko::Ads::AdsService& ads = Vemko::Ads::AdsFor(g.rt);
  // A long cap is put in force first. Without the assertion below, the final check could pass
  // simply because no cap had ever held.
  LongAdController::Instance()->SetCustomTimeInterAd(1000);
  Frames(g.rt, 2);
  ASSERT_FALSE(ads.CheckInterPassedCappingTime());
  g.ui->OpenCanvas(CanvasID::CanvasLoading);
  Seconds(g.rt, 0.2f);
  EXPECT_TRUE(ads.CheckInterPassedCappingTime());
}

TEST_F(Scene, ABarWhoseLastFillIsStoppedOrTakenAwayStillHandsOver) {
  // The destroyed bar comes second because it leaves no fill image for another pass.
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "bar destroyed" : "fill stopped");
    start->OnClose();
    OpenUntilLanguage();
    ChooseLanguage();
    // The last fill is under way now. An undisturbed one is still short of full at 0.25 s, as the
    // first test shows, so stopping it here is a real interruption.
    Seconds(g.rt, 0.2f);
    if (destroy)
      g.rt.Destroy(loading->fillImg->gameObject());
    else
      engine::ui::DOKill(*loading->fillImg);
    // The hand-over must not depend on the fill reaching its end: it has to notice within 0.1 s
    // that the animation is gone, whether it was killed or went with its object.
    Seconds(g.rt, 0.1f);
    EXPECT_TRUE(loading->finishLoading);
    EXPECT_TRUE(start->isOpen());
  }
}

TEST_F(Scene, WithoutABarOrASaveRecordTheHandOverStillComesOnTime) {
  engine::TestLogSink log;
  // This screen skips BuildCanvasLoading, so it has neither a fill image nor a save record.
  // Registering it under the same id puts it in place of the bar built in SetUp.
  CanvasLoading* bare = g.rt.CreateObject("BareLoading")->AddComponent<CanvasLoading>();
  bare->gameObject()->SetActive(false);
  g.ui->Register(CanvasID::CanvasLoading, bare);
  g.ui->OpenCanvas(CanvasID::CanvasLoading);
  Seconds(g.rt, 0.65f);
  EXPECT_EQ(language->opened, 1);
  // Even without a bar to fill, the hand-over has to wait for the language choice.
  Seconds(g.rt, 5);
  EXPECT_EQ(start->opened, 0);
  ChooseLanguage();
  Seconds(g.rt, 0.55f);
  EXPECT_TRUE(bare->finishLoading);
  EXPECT_FALSE(bare->isOpen());
  EXPECT_EQ(start->opened, 1);
  EXPECT_EQ(tutorial->opened, 0);  // the first play is the save record's to say
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no save record"), 1);
}

// ---- Notices --------------------------------------------------------------------------------------------

// The notices in a screen manager, the scene's connectivity check joined to it as the game joins it.
struct Notices : testing::Test {
  Game g;
  Vemko::Utilities::ServiceRuntime::Scope scope{g.rt};
  InternetCheck* check = nullptr;
  CanvasInternet* internet = nullptr;
  CanvasNoVideo* noVideo = nullptr;

  void SetUp() override {
    ResetWorld();
    g.rt.AddHook(engine::HookSlot::Clocks,
                 [this] { platform::ServiceClock::Instance().Advance(g.rt.time.unscaledTime); });
    // Set after ResetWorld, which throws the old settings instance away. With this on, a lost
    // connection opens the notice.
    Vemko::GameSettings::Instance()->is_require_internet = true;
    check = g.rt.CreateObject("InternetCheck")->AddComponent<InternetCheck>();
    // The check knows no screens itself; these callbacks join it to the manager and write its ad
    // calls into the list the tests read.
    check->openCanvas = [this](CanvasID id) { g.ui->OpenCanvas(id); };
    check->closeCanvas = [this](CanvasID id) { g.ui->CloseCanvas(id); };
    check->showMRECAd = [this](bool show) { g.calls.push_back(show ? "mrec on" : "mrec off"); };
    internet = screens::BuildCanvasInternet(g.rt, *g.ui, check);
    noVideo = screens::BuildCanvasNoVideo(g.rt, *g.ui);
  }
  void TearDown() override { ResetWorld(); }
  // This changes only the reported connection. The notice follows at the check's next look, up to
  // 5 s later.
  void Offline(bool off) { platform::Reachability::Instance().SetForcedOffline(off); }
  static engine::ui::Button* ButtonOf(UICanvas& screen) {
    return screen.gameObject()->GetComponentInChildren<engine::ui::Button>(true);
  }
  void Back() {
    g.ui->OnBackKey();
    g.rt.Frame(kFrame);
  }
};

TEST_F(Notices, TheConnectionNoticeCannotBeClosedOfflineAndItsButtonLeadsToTheWifiSettings) {
  Offline(true);
  Seconds(g.rt, 1.1f);  // the check's first look
  ASSERT_TRUE(internet->isOpen());
  ASSERT_TRUE(check->popupShowing);
  EXPECT_THAT(g.calls, ElementsAre("mrec off"));

  // Offline, each press asks for the Wi-Fi settings again and leaves the notice up, so two presses
  // give two requests.
  ButtonOf(*internet)->Press();
  ButtonOf(*internet)->Press();
  EXPECT_TRUE(internet->isOpen());
  EXPECT_TRUE(check->popupShowing);
  EXPECT_THAT(platform::SystemSettings::Instance().RequestedActions(), ElementsAre(kWifi, kWifi));
  Back();  // the back key cannot get round the button
  EXPECT_TRUE(internet->isOpen());

  // Back before the next check: the button closes the notice and the check knows it is down.
  Offline(false);
  ButtonOf(*internet)->Press();
  EXPECT_FALSE(internet->isOpen());
  // The check has to be told as well. If it still believed the notice was showing, it would not
  // open it at the next loss.
  EXPECT_FALSE(check->popupShowing);
  // Still the two requests from the offline presses: neither the back key nor the closing press
  // added one.
  EXPECT_THAT(platform::SystemSettings::Instance().RequestedActions(), ElementsAre(kWifi, kWifi));
  // Two offline presses and the closing one. The back key was ignored while offline and made no
  // click.
  EXPECT_EQ(std::count(g.calls.begin(), g.calls.end(), "click"), 3);

  // So the next loss shows it again.
  Offline(true);
  Seconds(g.rt, 5.1f);
  EXPECT_TRUE(internet->isOpen());
  EXPECT_TRUE(check->popupShowing);
}

TEST_F(Notices, TheCheckTakesTheNoticeDownWhenTheConnectionComesBackAndNeverOpensItTwice) {
  Offline(true);
  Seconds(g.rt, 1.1f);
  ASSERT_TRUE(internet->isOpen());
  Seconds(g.rt, 10.1f);  // two more checks offline: nothing repeated
  // The banner is switched off when the notice opens, so a single entry shows that later checks
  // did not go through the opening again.
  EXPECT_THAT(g.calls, ElementsAre("mrec off"));
  Offline(false);
  // One full check interval passes, and the check closes the notice without a button press.
  Seconds(g.rt, 5.1f);
  EXPECT_FALSE(internet->isOpen());
  EXPECT_FALSE(check->popupShowing);
}

TEST_F(Notices, WithoutTheSettingANoConnectionOnlyLogsUntilTheSettingTurnsOn) {
  Vemko::GameSettings::Instance()->is_require_internet = false;
  Offline(true);
  // Long enough for the first look and one more 5 s later.
  Seconds(g.rt, 6.1f);
  EXPECT_FALSE(internet->isOpen());
  // The connection has been down all along. The notice still appears, so the setting is read at
  // each look and not only when the connection is lost.
  Vemko::GameSettings::Instance()->is_require_internet = true;
  Seconds(g.rt, 5.1f);
  EXPECT_TRUE(internet->isOpen());
}

TEST_F(Notices, TheNoVideoNoticeOpensForARewardedAdThatIsNotReadyAndClosesWithAClick) {
  LongAdController* ads = LongAdController::Instance();
  // The controller reaches the notice through this callback, in the same way as the connectivity
  // check.
  ads->openCanvas = [this](CanvasID id) { g.ui->OpenCanvas(id); };
  int rewarded = 0;
  // The call returns false because no ad can be shown, and it has already opened the notice by
  // then.
  EXPECT_FALSE(ads->ShowRewardedAd(AdPlacement::kBonusCoin, [&] { ++rewarded; }));
  ASSERT_TRUE(noVideo->isOpen());
  ButtonOf(*noVideo)->Press();
  EXPECT_FALSE(noVideo->isOpen());
  EXPECT_THAT(g.calls, ElementsAre("click"));

  // The back key presses the same button.
  EXPECT_FALSE(ads->ShowRewardedAd(AdPlacement::kDailyReward, [&] { ++rewarded; }));
  ASSERT_TRUE(noVideo->isOpen());
  Back();
  EXPECT_FALSE(noVideo->isOpen());
  EXPECT_THAT(g.calls, ElementsAre("click", "click"));
  // A second more gives a late reward time to arrive; neither request may pay.
  Seconds(g.rt, 1);
  EXPECT_EQ(rewarded, 0);
}

}  // namespace
