/*
 * Runs the periodic connection check in a small headless scene and compares the calls it makes,
 * stamped with their second, against expected lists. A test sets up the simulated network, builds
 * a Scene, runs it to a given time and takes the calls noted so far. Frames drive the service
 * clock through a hook, and the planned network drops follow that clock, so a run needs no real
 * waiting. Network, clock and settings are process-wide and are reset around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engagement/InternetCheck.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/Reachability.h"
#include "platform/ServiceClock.h"
#include "screens/framework/UIManager.h"
#include "services/GameSettings.h"
#include "services/ServiceRuntime.h"

namespace {

namespace fs = std::filesystem;
using platform::NetworkReachability;
using platform::NetworkSettings;
using platform::Reachability;
using platform::ServiceClock;
using Calls = std::vector<std::string>;

constexpr auto kLan = NetworkReachability::ReachableViaLocalAreaNetwork;
constexpr const char* kNoConnection = "InternetConnectionCheck: no internet connection";

// The stand-ins and the settings record as on a fresh install, the network on the local network.
void ResetWorld() {
  Vemko::GameSettings::ResetInstance();
  ServiceClock::Instance().Reset(ServiceClock::Mode::Driven);
  Reachability::Instance().Reset();
  Reachability::Instance().Configure({.reachability = kLan});
}

// A game scene with the check, the network answering along a driven outside-service clock as in a
// headless run. The check's calls are noted with the second they came at ("6 open CanvasInternet").
class Scene {
 public:
  explicit Scene(const fs::path& dataDir, bool screenManager = true) {
    rt.application.persistentDataPath = dataDir.string();
    // Feeds unscaled time, so the network goes on changing while the time scale is 0.
    rt.AddHook(engine::HookSlot::Clocks, [this] { ServiceClock::Instance().Advance(rt.time.unscaledTime); });
    if (screenManager) AddScreenManager();
    check = rt.CreateObject("InternetCheck")->AddComponent<InternetCheck>();
    // The three callbacks are replaced by notes, so no canvas or ad is needed to see what a check
    // does.
    check->openCanvas = [this](CanvasID id) { Note("open " + std::string(ToString(id))); };
    check->closeCanvas = [this](CanvasID id) { Note("close " + std::string(ToString(id))); };
    check->showMRECAd = [this](bool show) { Note(show ? "mrec on" : "mrec off"); };
  }

  void AddScreenManager() { rt.CreateObject("UIManager")->AddComponent<UIManager>(); }
  // The 1e-9 keeps a time that rounding left just short of the target from costing an extra frame.
  void RunUntil(double seconds) {
    while (rt.time.unscaledTime + 1e-9 < seconds) rt.Frame(1 / 60.f);
  }
  // The calls since the last Take.
  Calls Take() { return std::exchange(calls, {}); }

  // Declared before scope, which is built from it and, as members go in reverse order, is
  // destroyed before it.
  engine::Runtime rt{1};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  InternetCheck* check = nullptr;

 private:
  // Rounded to the whole second, so a check that runs a frame or so late, at 6.02 s, still reads
  // 6.
  void Note(const std::string& what) { calls.push_back(std::to_string(std::lround(rt.time.unscaledTime)) + " " + what); }
  Calls calls;
};

class InternetCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ResetWorld();
  }
  void TearDown() override {
    ResetWorld();
    fs::remove_all(dir);
  }
  static void SetRequired(bool required) {
    Vemko::GameSettings* settings = Vemko::GameSettings::Instance();
    // A failed ASSERT leaves this function only; the calling test goes on.
    ASSERT_NE(settings, nullptr);
    settings->is_require_internet = required;
  }

  // The process id keeps test processes running side by side out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("runway-internet-" + std::to_string(::getpid()));
  engine::TestLogSink log;
};

// The notice along a run of 22 s: what each check (at 1, 6, 11, 16 and 21 s) does to it.
TEST_F(InternetCheckTest, NoticeStatesAlongARun) {
  const std::string close = "close CanvasInternet";
  const Calls closesOnly = {"1 " + close, "6 " + close, "11 " + close, "16 " + close, "21 " + close};
  struct Case {
    const char* what;
    NetworkSettings network;
    bool offline = false;  // --offline
    bool required = true;  // is_require_internet
    bool screenManager = true;
    bool paused = false;  // time scale 0 all along, as under the settings screen
    Calls expected = {};
    // Counts the checks that found no network, whether or not they were allowed to show the
    // notice.
    int noConnectionLines = 0;
    bool showingAtEnd = false;
  };
  // A drop covers the span from at to at + duration. With {5, 10} the network is gone from 5 to 15
  // s: the check at 6 opens the notice and turns the ad off, the one at 11 merely logs because the
  // notice is up, and the one at 16 closes it, giving two log lines. Drops of {2, 3} and {12, 3}
  // end at 5 and 15 s, between the checks at 1, 6, 11 and 16, and leave no trace.
  const Case cases[] = {
      {.what = "online all along: every check closes the notice, open or not",
       .network = {.reachability = kLan},
       .expected = closesOnly},
      {.what = "the carrier's network counts as online",
       .network = {.reachability = NetworkReachability::ReachableViaCarrierDataNetwork},
       .expected = closesOnly},
      {.what = "offline at start (--offline): shown at the first check and never again",
       .network = {.reachability = kLan},
       .offline = true,
       .expected = {"1 open CanvasInternet", "1 mrec off"},
       .noConnectionLines = 5,
       .showingAtEnd = true},
      {.what = "no network at start",
       .network = {.reachability = NetworkReachability::NotReachable},
       .expected = {"1 open CanvasInternet", "1 mrec off"},
       .noConnectionLines = 5,
       .showingAtEnd = true},
      {.what = "a drop during play: shown until a check finds the network back",
       .network = {.reachability = kLan, .drops = {{.at = 5, .duration = 10}}},
       .expected = {"1 " + close, "6 open CanvasInternet", "6 mrec off", "16 " + close, "21 " + close},
       .noConnectionLines = 2},
      {.what = "a second drop after the restore shows it again",
       .network = {.reachability = kLan, .drops = {{.at = 5, .duration = 5}, {.at = 15, .duration = 3}}},
       .expected = {"1 " + close, "6 open CanvasInternet", "6 mrec off", "11 " + close, "16 open CanvasInternet",
                    "16 mrec off", "21 " + close},
       .noConnectionLines = 2},
      {.what = "a drop lasting past the end of the run",
       .network = {.reachability = kLan, .drops = {{.at = 10, .duration = 100}}},
       .expected = {"1 " + close, "6 " + close, "11 open CanvasInternet", "11 mrec off"},
       .noConnectionLines = 3,
       .showingAtEnd = true},
      {.what = "losses of 3 s between two checks go unseen",
       .network = {.reachability = kLan, .drops = {{.at = 2, .duration = 3}, {.at = 12, .duration = 3}}},
       .expected = closesOnly},
      {.what = "a connection not required: a loss only logs",
       .network = {.reachability = kLan, .drops = {{.at = 5, .duration = 10}}},
       .required = false,
       .expected = {"1 " + close, "16 " + close, "21 " + close},
       .noConnectionLines = 2},
      {.what = "no screen manager: a loss only logs",
       .network = {.reachability = NetworkReachability::NotReachable},
       .screenManager = false,
       .noConnectionLines = 5},
      {.what = "a paused game is still watched",
       .network = {.reachability = kLan, .drops = {{.at = 5, .duration = 10}}},
       .paused = true,
       .expected = {"1 " + close, "6 open CanvasInternet", "6 mrec off", "16 " + close, "21 " + close},
       .noConnectionLines = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the reset wipes the former case's network, so the new one is configured
    // after it, and both come before the Scene whose checks read it.
    ResetWorld();
    log.Clear();
    Reachability::Instance().Configure(c.network);
    Reachability::Instance().SetForcedOffline(c.offline);
    Scene scene(dir, c.screenManager);
    // Set after the Scene is built but before a frame runs, so the first check at 1 s sees it.
    SetRequired(c.required);
    if (c.paused) scene.rt.time.timeScale = 0;
    scene.RunUntil(22);
    EXPECT_EQ(scene.Take(), c.expected);
    EXPECT_EQ(scene.check->popupShowing, c.showingAtEnd);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, kNoConnection), c.noConnectionLines);
  }
}

// What kept a check from showing the notice is asked again at every check.
TEST_F(InternetCheckTest, ANoticeHeldBackOpensAtTheNextCheckThatMayShowIt) {
  Reachability::Instance().Configure({.reachability = NetworkReachability::NotReachable});
  SetRequired(false);
  Scene scene(dir, /*screenManager=*/false);
  scene.RunUntil(7);
  EXPECT_TRUE(scene.Take().empty());

  SetRequired(true);  // as a remote update does
  scene.RunUntil(12);
  EXPECT_TRUE(scene.Take().empty()) << "still no screen manager";

  scene.AddScreenManager();
  scene.RunUntil(17);
  EXPECT_EQ(scene.Take(), (Calls{"16 open CanvasInternet", "16 mrec off"}));
  EXPECT_TRUE(scene.check->popupShowing);
  // The checks at 1, 6, 11 and 16 s each logged, including the three that showed nothing.
  EXPECT_EQ(log.Count(engine::LogLevel::Info, kNoConnection), 4);
}

// The notice's own close button clears the flag when it lets the player go; a check that still
// finds no network puts the notice up again.
TEST_F(InternetCheckTest, ClearingTheFlagWhileStillOfflineShowsTheNoticeAgain) {
  Reachability::Instance().Configure({.reachability = NetworkReachability::NotReachable});
  Scene scene(dir);
  scene.RunUntil(2);
  EXPECT_EQ(scene.Take(), (Calls{"1 open CanvasInternet", "1 mrec off"}));
  scene.check->popupShowing = false;
  // The flag is down, so the check at 6 s treats the notice as not shown and opens it again.
  scene.RunUntil(7);
  EXPECT_EQ(scene.Take(), (Calls{"6 open CanvasInternet", "6 mrec off"}));
}

// The checks are one frame task that starts over on every enable; disabling and enabling the
// component must not leave two loops checking side by side.
TEST_F(InternetCheckTest, DisablingStopsTheChecksAndEnablingStartsThemOverOnce) {
  Scene scene(dir);
  scene.RunUntil(3);
  EXPECT_EQ(scene.Take(), (Calls{"1 close CanvasInternet"}));
  scene.check->SetEnabled(false);
  scene.RunUntil(10);
  EXPECT_TRUE(scene.Take().empty());
  scene.check->SetEnabled(true);
  scene.RunUntil(17);
  // Enabled at 10 s: the first check follows one second later and the next five after that, as
  // from a fresh start. A second loop left over would add more entries.
  EXPECT_EQ(scene.Take(), (Calls{"11 close CanvasInternet", "16 close CanvasInternet"}));

  scene.check->gameObject()->SetActive(false);
  scene.RunUntil(25);
  EXPECT_TRUE(scene.Take().empty());
  scene.check->gameObject()->SetActive(true);
  scene.RunUntil(27);
  // Switching the object off and on works the same way: on at 25 s, checked at 26.
  EXPECT_EQ(scene.Take(), (Calls{"26 close CanvasInternet"}));
}

TEST_F(InternetCheckTest, CountdownSetsTheGapAndABadOneFallsBackToFiveSeconds) {
  struct Case {
    float countdown;
    Calls expected;
    int warnings;
  };
  // A gap of 2 s gives checks at 1, 3, 5 and 7. Zero, negative and NaN values are replaced by 5 s
  // and warned about once, though two checks run within the 8 s. NaN needs its own case because it
  // fails every ordered comparison, a test for <= 0 included.
  const Case cases[] = {
      {2, {"1 close CanvasInternet", "3 close CanvasInternet", "5 close CanvasInternet", "7 close CanvasInternet"}, 0},
      {0, {"1 close CanvasInternet", "6 close CanvasInternet"}, 1},
      {-3, {"1 close CanvasInternet", "6 close CanvasInternet"}, 1},
      {std::nanf(""), {"1 close CanvasInternet", "6 close CanvasInternet"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countdown);
    ResetWorld();
    log.Clear();
    Scene scene(dir);
    scene.check->countdown = c.countdown;
    scene.RunUntil(8);
    EXPECT_EQ(scene.Take(), c.expected);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "InternetConnectionCheck: countdown"), c.warnings);
  }
}

}  // namespace
