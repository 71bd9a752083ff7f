/*
 * Drives the game's startup frame by frame: the first loading scene, its hand-over to the game
 * scene, and what the player sees when catalogues are slow or missing. The fixtures own one
 * runtime, step it by fixed frames and read results from the live scene objects, the log and the
 * content loader. Slow loads come from wrapping the catalogue decoder with a gate, missing ones
 * from renaming files in a private copy of the content. The last test instead runs the whole
 * program twice on one data folder and compares the player records it saves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>

#include "ProgramRunner.h"
#include "engine/ContentTestSupport.h"
#include "game/Scenes.h"
#include "catalogue/CatalogueAsset.h"
#include "catalogue/ScriptableData.h"
#include "catalogue/StyleData.h"
#include "save/DataManager.h"
#include "game/FirstLoading.h"
#include "game/GameManager.h"
#include "game/RewardManager.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "platform/ServiceClock.h"
#include "services/ServiceRuntime.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {
constexpr float kStep = 1.0f / 60.0f;

// The scope is built from rt, so rt must stand first: members are built in this order and
// destroyed in reverse.
struct StartupFixture : testing::Test {
  engine::Runtime rt{1};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  engine::TestLogSink log;
  void SetUp() override { platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven); }
  void Start(const std::string& contentRoot) {
    rt.application.contentPath = contentRoot;
    rt.content().SetWaitForWorkers(true);
    game::RegisterScenes(rt);
    rt.LoadScene(game::kFirstLoadingScene);
  }
  // Gives -1 when the scene or its bar image is gone; that is below the 0 a running maximum starts
  // from, so such a frame cannot raise it.
  float Bar() {
    auto* f = rt.FindObjectOfType<FirstLoading>();
    return f && f->fillImg ? f->fillImg->fillAmount() : -1;
  }
};
}  // namespace

TEST_F(StartupFixture, TheFirstLoadingSceneHandsOverAfterItsFixedStepsWithTheBarAtMostSevenTenths) {
  Start(RUNWAY_CONTENT_DIR);
  float maxBar = 0;
  double switchedAt = -1;
  // At most 480 frames, 8 s of game time, so a hand-over that never comes ends in the assertion
  // below and not in an endless loop.
  for (int i = 0; i < 60 * 8 && switchedAt < 0; ++i) {
    rt.Frame(kStep);
    if (rt.activeScene()->buildIndex() == game::kGameScene) switchedAt = rt.time.unscaledTime;
    else maxBar = std::max(maxBar, Bar());
  }
  ASSERT_GT(switchedAt, 0) << "never reached the game scene";
  EXPECT_GE(switchedAt, 3.1 - 1e-6);
  EXPECT_LT(switchedAt, 3.1 + 0.2);  // all catalogues were there: no wait beyond the fixed steps
  EXPECT_LE(maxBar, 0.7f + 1e-4f);
  EXPECT_GE(maxBar, 0.449f);  // the third step reached its 0.45
  ASSERT_NE(ScriptableData::ins(), nullptr);  // survived the change of scene
  EXPECT_TRUE(ScriptableData::ins()->AllLoaded());

  // Ten more frames give the objects of the new scene time to start before their state is read.
  for (int i = 0; i < 10; ++i) rt.Frame(kStep);
  GameManager* gm = GameManager::ins();
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->started());
  EXPECT_TRUE(RewardManager::ins()->isActivated);
  const PlayerData& p = gm->data->playerData;
  EXPECT_EQ(p.coin, 100);
  EXPECT_EQ(p.listStyleOwned, std::vector<int>{0});
  EXPECT_EQ(p.ratePopupTime, 3);
  ASSERT_NE(CustomStyleManager::ins(), nullptr);
  EXPECT_NE(CustomStyleManager::ins()->GetStyleData(0), nullptr);
  EXPECT_NE(CustomStyleManager::ins()->GetStyleData(123), nullptr);
}

TEST_F(StartupFixture, PausingDuringTheFirstLoadingSceneWritesNothing) {
  Start(RUNWAY_CONTENT_DIR);
  // Thirty frames are half a second, well short of the hand-over at 3.1 s, so the pause arrives
  // while the first loading scene is still active.
  for (int i = 0; i < 30; ++i) rt.Frame(kStep);
  rt.SendApplicationPause(true);
  EXPECT_FALSE(rt.prefs().HasKey(DataManager::kKey));
}

namespace {

// The packaged content copied to a folder of its own, where a test may take files away.
struct ContentCopy {
  // The process id keeps test programs running side by side apart. Two copies alive in one process
  // would share this folder, so a test holds one at a time.
  fs::path root = fs::temp_directory_path() / ("runway-startup-" + std::to_string(::getpid()));
  ContentCopy() {
    // A folder left under the same process id would make the copy below fail, since it does not
    // overwrite existing files.
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(RUNWAY_CONTENT_DIR, root, fs::copy_options::recursive);
  }
  ~ContentCopy() { fs::remove_all(root); }
  fs::path Catalogue(const char* name) const { return root / "catalogues" / (std::string(name) + ".json"); }
};

// Catalogue decoders that count their calls per key and hold the chosen keys back until opened: a
// device slower than any bound. Shared with the workers, so it outlives every decode.
struct HeldCatalogues {
  struct State {
    std::set<std::string> held;
    engine::test::Gate gate;
    std::mutex mutex;
    std::map<std::string, int> decodes;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  // Call this before any load starts: the held keys are set here and not changed afterwards, which
  // is why the workers can read them without the mutex.
  void Install(engine::ContentLoader& loader, std::set<std::string> held) {
    state->held = std::move(held);
    // The normal registration has to come first, because its description is copied, the decoder in
    // it wrapped, and the type registered again with the wrapped one.
    RegisterCatalogueContent(loader);
    engine::AssetTypeDesc desc = *loader.Registration<CatalogueAsset>();
    desc.decode = [state = state, inner = desc.decode](const std::string& key, std::string bytes) {
      {
        std::lock_guard lock(state->mutex);
        // Counted before the wait, so a key that is being held back already reads as 1.
        ++state->decodes[key];
      }
      // The lock has been given up by now; waiting while holding it would block Decodes() and the
      // counts of the other workers.
      if (state->held.count(key)) state->gate.Wait();
      return inner(key, std::move(bytes));
    };
    loader.RegisterType<CatalogueAsset>(std::move(desc));
  }
  int Decodes(const std::string& key) {
    std::lock_guard lock(state->mutex);
    return state->decodes[key];
  }
  void Release() { state->gate.Open(); }
  ~HeldCatalogues() { Release(); }  // before the runtime waits for its workers
};

// Destruction starts from the last member: the gate opens, then the copied folder is removed, and
// the runtime in the base goes last. Keep the catalogues below the content so that a blocked
// worker is let go first.
struct SlowStartup : StartupFixture {
  ContentCopy content;
  HeldCatalogues catalogues;

  void StartHolding(std::set<std::string> held) {
    rt.application.contentPath = content.root.string();
    catalogues.Install(rt.content(), std::move(held));
    game::RegisterScenes(rt);
    rt.LoadScene(game::kFirstLoadingScene);  // loads as they come, as in a window
  }
  void RunFor(double seconds) {
    // Whole frames are run until the end is reached, so the time can overshoot by up to one frame;
    // checks need margins wider than 1/60 s.
    double end = rt.time.unscaledTime + seconds;
    while (rt.time.unscaledTime < end) rt.Frame(kStep);
  }
  // The loads not held back finish on the workers whenever they do; this waits for them (the bound
  // only stops a broken test) without moving the run's time.
  bool SettleUntil(const std::function<bool(ScriptableData&)>& done) {
    // Pumping runs no frame, so callers run a few frames after this before they look at the panel
    // or the active scene.
    return engine::test::WaitUntil([&] {
      rt.content().Pump();
      ScriptableData* data = ScriptableData::ins();
      return data && done(*data);
    });
  }
  FirstLoading* Loading() { return rt.FindObjectOfType<FirstLoading>(); }
  // Also false once the first loading scene is gone, so a hidden panel does not tell which scene
  // is active; the tests check the build index for that.
  bool PanelShown() {
    FirstLoading* f = Loading();
    return f && f->errorPanel && f->errorPanel->activeInHierarchy();
  }
};

using State = ScriptableData::SlotState;

}  // namespace

TEST_F(SlowStartup, ALoadThatTakesLongerThanTheBoundGoesOnWhileThePanelShowsAndTheGameStarts) {
  StartHolding({"catalogues/hats"});
  RunFor(3.2);
  ASSERT_TRUE(SettleUntil([](ScriptableData& d) { return d.NamesOf(State::Loading) == "hats"; }));
  // With the bound at 15 s this stops near 17.7 s, and the next run near 18.7 s. Hidden at the
  // first and shown at the second means the bound is not counted from the start of the scene,
  // which would have shown the panel by 15 s.
  RunFor(FirstLoading::kRequestBound - 0.5);
  EXPECT_FALSE(PanelShown());
  RunFor(1.0);
  ASSERT_TRUE(PanelShown());
  EXPECT_THAT(Loading()->errorText->GetText(), HasSubstr("Still loading (hats)"));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "still loading after 15 s: hats"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be loaded"), 0);

  RunFor(3 * FirstLoading::kRequestBound);  // a very slow device: still the first request
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kFirstLoadingScene);
  EXPECT_TRUE(rt.content().IsLoading("catalogues/hats"));
  EXPECT_EQ(catalogues.Decodes("catalogues/hats"), 1);

  catalogues.Release();
  ASSERT_TRUE(SettleUntil([](ScriptableData& d) { return d.AllLoaded(); }));
  RunFor(0.1);
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kGameScene);
  EXPECT_EQ(catalogues.Decodes("catalogues/hats"), 1);
}

TEST_F(SlowStartup, RetryAsksAgainOnlyForWhatFailedAndLeavesASlowLoadRunning) {
  fs::path kept = content.root / "hats.json.kept";
  // Moved away before the scene loads, so the first request for hats finds no file.
  fs::rename(content.Catalogue("hats"), kept);
  StartHolding({"catalogues/shirts"});
  RunFor(3.2);
  ASSERT_TRUE(SettleUntil(
      [](ScriptableData& d) { return d.FailedCount() == 1 && d.NamesOf(State::Loading) == "shirts"; }));
  RunFor(0.1);  // a failure shows at once, before the bound
  ASSERT_TRUE(PanelShown());
  EXPECT_THAT(Loading()->errorText->GetText(), HasSubstr("could not be loaded (hats)"));
  EXPECT_THAT(Loading()->errorText->GetText(), HasSubstr("Still loading (shirts)"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be loaded: hats"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "still loading after 15 s"), 0) << "not 15 s yet";

  fs::rename(kept, content.Catalogue("hats"));
  EXPECT_EQ(rt.Extension<engine::ui::EventSystem>().ClickButton("RetryButton"),
            engine::ui::PressResult::Clicked);
  RunFor(0.1);
  EXPECT_FALSE(PanelShown());
  ASSERT_TRUE(SettleUntil([](ScriptableData& d) { return d.NamesOf(State::Loading) == "shirts"; }));
  // The one hats decode belongs to the retry, as the first request had no file to decode. Shirts
  // is still in its first, held decode, and shoes had loaded and was not asked for again.
  EXPECT_EQ(catalogues.Decodes("catalogues/hats"), 1);
  EXPECT_EQ(catalogues.Decodes("catalogues/shirts"), 1);
  EXPECT_EQ(catalogues.Decodes("catalogues/shoes"), 1);
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kFirstLoadingScene);

  catalogues.Release();
  ASSERT_TRUE(SettleUntil([](ScriptableData& d) { return d.AllLoaded(); }));
  RunFor(0.1);
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kGameScene);
  EXPECT_EQ(catalogues.Decodes("catalogues/shirts"), 1);
}

TEST_F(StartupFixture, AMissingCatalogueShowsTheRetryPanelAndRetryRecovers) {
  ContentCopy content;
  fs::path kept = content.root / "hats.json.kept";
  fs::rename(content.Catalogue("hats"), kept);
  Start(content.root.string());

  auto runFor = [&](double seconds) {
    double end = rt.time.unscaledTime + seconds;
    while (rt.time.unscaledTime < end) rt.Frame(kStep);
  };
  runFor(3.2);
  // The pointer is good through both retries because the scene is not left until the last one
  // succeeds; it is not used after that.
  auto* loading = rt.FindObjectOfType<FirstLoading>();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->errorPanel->activeInHierarchy());
  EXPECT_THAT(loading->errorText->GetText(), HasSubstr("hats"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be loaded: hats"), 1);
  runFor(2 * FirstLoading::kRequestBound);  // nothing is asked for again without the player
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be loaded: hats"), 1);
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kFirstLoadingScene);

  EXPECT_EQ(rt.Extension<engine::ui::EventSystem>().ClickButton("RetryButton"),
            engine::ui::PressResult::Clicked);
  runFor(0.5);  // fails again: the panel is back
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be loaded: hats"), 2);
  EXPECT_TRUE(loading->errorPanel->activeInHierarchy());

  fs::rename(kept, content.Catalogue("hats"));
  EXPECT_EQ(rt.Extension<engine::ui::EventSystem>().ClickButton("RetryButton"), engine::ui::PressResult::Clicked);
  runFor(1.0);
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kGameScene);
}

TEST(StartupProgram, ANewPlayerIsSavedAtQuitAndASecondRunChangesNothingOwned) {
  programtest::TempFolder f("startup");
  std::string dir = f.Sub("data");
  auto first = programtest::RunProgram("--headless --seconds 10 --seed 2 --data-dir " + dir);
  ASSERT_EQ(first.code, 0) << first.output;
  // The record is JSON text stored as a string inside the prefs JSON, hence two parses. The inner
  // one uses ordered_json, which keeps the saved member order; the plain json type sorts by name,
  // and the first and last key would then say nothing about that order.
  auto readRecord = [&] {
    std::ifstream in(fs::path(dir) / "prefs.json");
    auto prefs = nlohmann::json::parse(in);
    return nlohmann::ordered_json::parse(prefs["PLAYER_DATA"].get<std::string>());
  };
  auto record = readRecord();
  std::vector<std::string> keys;
  for (auto& [k, v] : record.items()) keys.push_back(k);
  ASSERT_EQ(keys.size(), 23u);
  EXPECT_EQ(keys.front(), "coin");
  EXPECT_EQ(keys.back(), "ratePopupTime");
  EXPECT_EQ(record["coin"], 100);
  EXPECT_EQ(record["listStyleOwned"], nlohmann::json::array({0}));
  EXPECT_EQ(record["playerTitle"], "BEGINNER");

  auto second = programtest::RunProgram("--headless --seconds 10 --seed 2 --data-dir " + dir);
  ASSERT_EQ(second.code, 0) << second.output;
  auto again = readRecord();
  // Just what the player owns or has earned must match; other members may differ after a second
  // session.
  for (const char* owned : {"coin", "listItemOwned", "listStyleOwned", "starEarn", "playTime", "listWinTrack"})
    EXPECT_EQ(again[owned], record[owned]) << owned;
}
