#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ProgramRunner.h"
#include "game/Scenes.h"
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
  for (int i = 0; i < 30; ++i) rt.Frame(kStep);
  rt.SendApplicationPause(true);
  EXPECT_FALSE(rt.prefs().HasKey(DataManager::kKey));
}

TEST_F(StartupFixture, AMissingCatalogueIsAskedForAgainThenShownWithARetryThatRecovers) {
  fs::path root = fs::temp_directory_path() / ("runway-startup-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy(RUNWAY_CONTENT_DIR, root, fs::copy_options::recursive);
  fs::path hats = root / "catalogues" / "hats.json";
  fs::path kept = root / "hats.json.kept";
  fs::rename(hats, kept);
  Start(root.string());

  auto runFor = [&](double seconds) {
    double end = rt.time.unscaledTime + seconds;
    while (rt.time.unscaledTime < end) rt.Frame(kStep);
  };
  runFor(3.2 + 15.0);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "asking again: hats"), 1);
  runFor(1.0);  // the second request fails as well
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be loaded: hats"), 1);
  auto* loading = rt.FindObjectOfType<FirstLoading>();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->errorPanel->activeInHierarchy());
  EXPECT_THAT(loading->errorText->GetText(), HasSubstr("hats"));
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kFirstLoadingScene);

  fs::rename(kept, hats);
  EXPECT_EQ(rt.Extension<engine::ui::EventSystem>().ClickButton("RetryButton"), engine::ui::PressResult::Clicked);
  runFor(1.0);
  EXPECT_EQ(rt.activeScene()->buildIndex(), game::kGameScene);
  fs::remove_all(root);
}

TEST(StartupProgram, ANewPlayerIsSavedAtQuitAndASecondRunChangesNothingOwned) {
  programtest::TempFolder f("startup");
  std::string dir = f.Sub("data");
  auto first = programtest::RunProgram("--headless --seconds 10 --seed 2 --data-dir " + dir);
  ASSERT_EQ(first.code, 0) << first.output;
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
  for (const char* owned : {"coin", "listItemOwned", "listStyleOwned", "starEarn", "playTime", "listWinTrack"})
    EXPECT_EQ(again[owned], record[owned]) << owned;
}
