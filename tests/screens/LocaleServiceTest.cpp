/*
 * These tests check which language ends up shown and which index is stored when requests are made
 * before the localisation tables are in. Each test starts its requests on a fresh runtime, lets
 * the tables in with Game::Locales, then runs two frames so that the waiting tasks can finish. The
 * result is read from two places that may differ: Localization holds what is shown, the
 * preferences hold what was asked for. The UIManager tests follow the same path from the stored
 * index, and the last test keeps the tables away to reach the limit of the wait.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/ContentJson.h"
#include "engine/ContentTestSupport.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "screens/framework/LocaleService.h"

using namespace screens_test;
using engine::LogLevel;

namespace {

// Tasks need a component to run on, and this one adds no behaviour of its own.
struct Host : engine::Component {};

struct LocaleCase {
  const char* name;
  std::vector<int> requests;  // made in this order before the tables are in
  // A bad index is corrected before it is stored, so a request for 9 leaves 0 in both fields.
  int selected;
  int stored;
};

class LastRequestWins : public testing::TestWithParam<LocaleCase> {};

TEST_P(LastRequestWins, WhicheverTaskWakesLast) {
  engine::Runtime rt;
  auto* host = rt.CreateObject("host")->AddComponent<Host>();
  auto& service = rt.Extension<LocaleService>();
  // All requests are waiting at once when the tables come in. With {1, 4, 2} the tasks for 1 and 4
  // must give way, and only 2 is selected and stored.
  for (int id : GetParam().requests) host->StartTask(service.Change(id, "Test"));
  Game::Locales(rt);
  Frames(rt, 2);
  auto& loc = rt.Extension<engine::Localization>();
  EXPECT_EQ(loc.SelectedLocaleIndex(), GetParam().selected);
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(rt.prefs().GetInt(LocaleService::kPrefsKey, -1), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Locales, LastRequestWins,
                         testing::Values(LocaleCase{"StoredThenChosen", {3, 4}, 4, 4},
                                         LocaleCase{"ChosenThenStale", {4, 3}, 3, 3},
                                         LocaleCase{"ThreeRequests", {1, 4, 2}, 2, 2},
                                         LocaleCase{"OutOfRangeLast", {4, 9}, 0, 0},
                                         LocaleCase{"NegativeAlone", {-1}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second argument of Change becomes the prefix of the log line, which is how the two requests
// are told apart. Locale 2 loses to the later request and says so as information; 7 is past the
// last index, 4, and falls back to 0 with a warning.
TEST(LocaleService, AStaleRequestSaysItLostAndAnOutOfRangeIndexIsLogged) {
  engine::TestLogSink log;
  engine::Runtime rt;
  auto* host = rt.CreateObject("host")->AddComponent<Host>();
  auto& service = rt.Extension<LocaleService>();
  host->StartTask(service.Change(2, "Early"));
  host->StartTask(service.Change(7, "Late"));
  Game::Locales(rt);
  Frames(rt, 2);
  EXPECT_EQ(log.Count(LogLevel::Info, "Early:SetLocale: a later language request wins over locale 2"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Late:SetLocale: locale 7 is out of range (5 locales); using 0"), 1);
}

TEST(LocaleService, APinnedLocaleIsShownWhileRequestsAreStored) {
  engine::Runtime rt;
  auto* host = rt.CreateObject("host")->AddComponent<Host>();
  auto& service = rt.Extension<LocaleService>();
  // The pin decides only what is shown. Request 1 still reaches the preferences, so the player's
  // choice is kept although "vi" stays on screen.
  service.PinLocale("vi");
  host->StartTask(service.Change(1, "Test"));
  Game::Locales(rt);
  Frames(rt, 2);
  EXPECT_EQ(rt.Extension<engine::Localization>().SelectedLocale().code, "vi");
  EXPECT_EQ(rt.prefs().GetInt(LocaleService::kPrefsKey, -1), 1);
}

// The screen manager applies the stored language when it starts.
struct StartCase {
  const char* name;
  // An empty optional leaves the key unset, which is a different start from a stored 0.
  std::optional<int> stored;
  std::string code;
  int storedAfter;
};

class LanguageAtStart : public testing::TestWithParam<StartCase> {};

TEST_P(LanguageAtStart, SelectsTheStoredIndexOrTheFirst) {
  engine::Runtime rt;
  // The index has to be in the preferences before the first frame, because that is when the
  // manager starts its change.
  if (GetParam().stored) rt.prefs().SetInt("LocalKey", *GetParam().stored);
  auto* ui = rt.CreateObject("UIManager")->AddComponent<UIManager>();
  rt.Frame(kFrame);
  // The flag is up while the change waits for the tables and comes down once it has finished.
  EXPECT_TRUE(ui->active);
  Game::Locales(rt);
  Frames(rt, 2);
  EXPECT_FALSE(ui->active);
  EXPECT_EQ(rt.Extension<engine::Localization>().SelectedLocale().code, GetParam().code);
  EXPECT_EQ(rt.prefs().GetInt("LocalKey", -1), GetParam().storedAfter);
}

// Index 5 is one past the last of the five locales. It and -3 show the first locale and are
// overwritten with 0, and a start with nothing stored writes 0 as well.
INSTANTIATE_TEST_SUITE_P(Locales, LanguageAtStart,
                         testing::Values(StartCase{"NothingStored", std::nullopt, "en", 0},
                                         StartCase{"Vietnamese", 4, "vi", 4},
                                         StartCase{"Brazilian", 3, "pt-BR", 3},
                                         StartCase{"PastTheList", 5, "en", 0},
                                         StartCase{"Negative", -3, "en", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UIManager, ASecondChangeDuringAChangeIsDropped) {
  engine::TestLogSink log;
  engine::Runtime rt;
  rt.prefs().SetInt("LocalKey", 2);
  auto* ui = rt.CreateObject("UIManager")->AddComponent<UIManager>();
  rt.Frame(kFrame);
  // The change to the stored locale 2 is still waiting here. Unlike requests made directly to
  // LocaleService, where the last one wins, the manager drops the newcomer and does not queue it.
  ui->ChangeLocale(4);
  Game::Locales(rt);
  Frames(rt, 2);
  EXPECT_EQ(rt.Extension<engine::Localization>().SelectedLocaleIndex(), 2);
  EXPECT_EQ(log.Count(LogLevel::Info, "UIManager:ChangeLocale: a change is in progress; locale 4 dropped"),
            1);
  // The same call is accepted now that the first change has ended.
  ui->ChangeLocale(4);
  Frames(rt, 2);
  EXPECT_EQ(rt.Extension<engine::Localization>().SelectedLocaleIndex(), 4);
}

TEST(UIManager, AChangeStoppedByDeactivationDoesNotBlockTheNext) {
  engine::Runtime rt;
  auto* ui = rt.CreateObject("UIManager")->AddComponent<UIManager>();
  rt.Frame(kFrame);
  ASSERT_TRUE(ui->active);
  // Deactivation stops the waiting change partway. The flag must come down with it, or the request
  // for 3 below would be dropped as a second change. Reactivating does not start the stopped
  // change again.
  ui->gameObject()->SetActive(false);
  ui->gameObject()->SetActive(true);
  EXPECT_FALSE(ui->active);
  ui->ChangeLocale(3);
  Game::Locales(rt);
  Frames(rt, 2);
  EXPECT_EQ(rt.Extension<engine::Localization>().SelectedLocaleIndex(), 3);
}

}  // namespace

namespace {

// The tables never arrive while the gate is shut: the wait gives up on its bound.
TEST(LocaleService, ABoundedWaitShowsEnglishAndStoresNothing) {
  // Locals are destroyed in reverse order, so the gate outlives the runtime, and the opener,
  // declared after the runtime, opens the gate before the runtime goes.
  engine::test::Gate gate;
  engine::Runtime rt(1);
  struct Opener {
    engine::test::Gate& gate;
    ~Opener() { gate.Open(); }  // before the runtime waits for its workers
  } opener{gate};
  rt.content().RegisterType<engine::JsonAsset>(
      {.decode = [&gate](const std::string&, std::string) -> std::shared_ptr<engine::Asset> {
         // The decoder holds its thread here until the gate opens, so no JSON table can finish
         // loading during the test.
         gate.Wait();
         return nullptr;
       },
       .extensions = {".json"}});
  // Localization's own limit is put far out of reach, leaving the 5 s passed to Change as the one
  // that ends the wait.
  rt.Extension<engine::Localization>().initTimeoutSeconds = 1e6f;
  engine::TestLogSink log;
  auto* host = rt.CreateObject("host")->AddComponent<Host>();
  bool done = false;
  // The service and the flag come in as reference parameters, so both must outlive the task. The
  // flag is set only after Change has returned control.
  auto run = [](LocaleService& s, bool& flag) -> engine::Task {
    co_await s.Change(4, "CanvasLocaleSelector", 5.0f);
    flag = true;
  };
  host->StartTask(run(rt.Extension<LocaleService>(), done));
  // The two waits bracket the 5 s limit: nothing at 4.9 s, finished by 5.1 s.
  Seconds(rt, 4.9f);
  EXPECT_FALSE(done);
  Seconds(rt, 0.2f);
  EXPECT_TRUE(done);
  EXPECT_EQ(
      log.Count(LogLevel::Warning,
                "CanvasLocaleSelector:SetLocale: the localisation is not ready after 5 s; showing English"),
      1);
  // Giving up must leave the key unwritten, so the request for 4 does not show up as a stored
  // choice.
  EXPECT_EQ(rt.prefs().GetInt(LocaleService::kPrefsKey, -1), -1);
}

}  // namespace
