#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "save/DataManager.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "services/GameSettings.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::TestLogSink;
using testing::ElementsAre;

namespace {
struct SaveFixture : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("runway-save-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
  engine::Runtime rt{1};
  DataManager* dm = nullptr;
  Vemko::GameSettings settings;
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    rt.application.persistentDataPath = dir.string();
    rt.prefs().Load(dir);
    dm = rt.CreateObject("DataManager")->AddComponent<DataManager>();
    settings.player_default_gold = 250;
    settings.level_show_rate = 7;
  }
  void TearDown() override { fs::remove_all(dir); }
  void Store(const std::string& text) { rt.prefs().SetString(DataManager::kKey, text); }
};
}  // namespace

TEST_F(SaveFixture, ANewPlayerGetsTheConfiguredDefaults) {
  dm->LoadData(&settings);
  const PlayerData& p = dm->playerData;
  EXPECT_EQ(p.coin, 250);
  EXPECT_THAT(p.listStyleOwned, ElementsAre(0));
  EXPECT_EQ(p.onlineRwCount, 2);
  EXPECT_EQ(p.ratePopupTime, 7);
  EXPECT_EQ(p.playerTitle, "BEGINNER");
  EXPECT_TRUE(p.isFirstPlay);
  EXPECT_FALSE(rt.prefs().HasKey(DataManager::kKey));  // not saved until the first loading ends
}

TEST_F(SaveFixture, TheStoredFormHasEveryMemberInOrder) {
  dm->LoadData(&settings);
  dm->playerData.listWinTrack.emplace_back(ThemePool::Beach, 2);
  dm->playerData.listEventCount.emplace_back(121, 1);
  StyleData outfit;
  outfit.type = StyleType::OutfitPack;
  outfit.styleId = 7;
  outfit.hairColor = {0.5f, 0.25f, 1, 1};
  outfit.dressType = FullDressType::Dress18;
  dm->playerData.curOutfit = outfit;
  dm->SaveData();

  auto doc = nlohmann::ordered_json::parse(rt.prefs().GetString(DataManager::kKey));
  std::vector<std::string> keys;
  for (auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_THAT(keys, ElementsAre("coin", "listItemOwned", "listStyleOwned", "listRemindNoti", "listDailyReceived",
                                "listWinTrack", "listEventCount", "isFirstPlay", "playTime", "dailyRwCount",
                                "onlineRwCount", "firstTimeLogin", "onlineRwTrack", "onlineQuitTrack", "starEarn",
                                "loginDay", "playerTitle", "isDoneWearTuto", "isDoneStyleTuto", "curOutfit",
                                "curEffect", "isDefaultPreset", "ratePopupTime"));
  EXPECT_EQ(doc["listWinTrack"][0]["theme"], 7);
  EXPECT_EQ(doc["curOutfit"]["dressType"], 46);
  EXPECT_TRUE(doc["curOutfit"]["icon"].is_null());
  EXPECT_TRUE(doc["curEffect"].is_null());
  std::vector<std::string> styleKeys;
  for (auto& [k, v] : doc["curOutfit"].items()) styleKeys.push_back(k);
  EXPECT_EQ(styleKeys.front(), "type");
  EXPECT_EQ(styleKeys.back(), "hatType");
  EXPECT_EQ(styleKeys.size(), 20u);

  // And it is on disk already.
  engine::PreferenceStore fresh;
  fresh.Load(dir);
  EXPECT_EQ(fresh.GetString(DataManager::kKey), rt.prefs().GetString(DataManager::kKey));

  DataManager* again = rt.CreateObject("again")->AddComponent<DataManager>();
  again->LoadData(&settings);
  EXPECT_EQ(PlayerDataToJson(again->playerData), PlayerDataToJson(dm->playerData));
}

TEST_F(SaveFixture, OlderRecordsTakeConstructorDefaultsAndUnknownMembersAreIgnored) {
  Store(R"({"coin": 42, "playTime": 3, "someFutureField": [1,2]})");
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 42);
  EXPECT_EQ(dm->playerData.playTime, 3);
  EXPECT_EQ(dm->playerData.ratePopupTime, 0);  // the constructor's, not the new player's
  EXPECT_EQ(dm->playerData.onlineRwCount, 2);
  EXPECT_TRUE(dm->playerData.listStyleOwned.empty());
}

TEST_F(SaveFixture, AMemberOfTheWrongTypeKeepsItsDefaultAndTheRestLoads) {
  TestLogSink log;
  Store(R"({"coin": "lots", "playTime": 9, "listItemOwned": [1, "x"], "curOutfit": {"styleId": 4, "hatType": 9999},
            "listWinTrack": [{"theme": 3, "count": 1}, 5], "isFirstPlay": 0})");
  dm->LoadData(&settings);
  const PlayerData& p = dm->playerData;
  EXPECT_EQ(p.coin, 0);
  EXPECT_EQ(p.playTime, 9);
  EXPECT_TRUE(p.listItemOwned.empty());
  ASSERT_TRUE(p.curOutfit);
  EXPECT_EQ(p.curOutfit->styleId, 4);
  EXPECT_EQ(p.curOutfit->hatType, HatType::None);  // out of the enumeration
  ASSERT_EQ(p.listWinTrack.size(), 1u);
  EXPECT_EQ(p.listWinTrack[0].theme, ThemePool::Ancient);
  EXPECT_TRUE(p.isFirstPlay);
  EXPECT_EQ(log.Count(LogLevel::Warning, "has the wrong type"), 5);
}

TEST_F(SaveFixture, ARecordThatDoesNotParseIsKeptAndTheLastGoodOneLoads) {
  Store(R"({"coin": 900, "playTime": 12})");
  dm->LoadData(&settings);  // a good load refreshes the backup
  Store(R"({"coin": 900, "playTi)");
  TestLogSink log;
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 900);
  EXPECT_EQ(dm->playerData.playTime, 12);
  EXPECT_EQ(log.Count(LogLevel::Error, "last good record was loaded"), 1);
  int kept = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("PLAYER_DATA.corrupt-", 0) == 0) ++kept;
  EXPECT_EQ(kept, 1);

  // With no good copy a new record starts, and the text is still kept.
  rt.prefs().DeleteKey(DataManager::kBackupKey);
  Store("not json at all");
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 250);
  EXPECT_EQ(log.Count(LogLevel::Error, "a new record was started"), 1);
}

TEST_F(SaveFixture, TheOutfitComesBackFromTheStyleTable) {
  auto* styles = rt.CreateObject("styles")->AddComponent<CustomStyleManager>();
  StyleData s;
  s.styleId = 5;
  s.type = StyleType::Effect;
  s.icon = engine::Sprite::FromTexture(engine::Texture::Solid("icon", engine::Color::White()));
  styles->styleList = {s};
  Store(R"({"curEffect": {"type": 2, "styleId": 5}, "curOutfit": {"type": 1, "styleId": 99}})");
  TestLogSink log;
  dm->LoadData(&settings);
  ASSERT_TRUE(dm->playerData.curEffect);
  EXPECT_EQ(dm->playerData.curEffect->icon, s.icon);
  EXPECT_EQ(log.Count(LogLevel::Warning, "style 99"), 1);
}

struct GoldCase {
  int start, change, expected;
};
class ChangeGoldTable : public testing::TestWithParam<GoldCase> {};

TEST_P(ChangeGoldTable, ClampsAtZeroAndAtTheLargestBalance) {
  engine::Runtime rt(1);
  auto* dm = rt.CreateObject("dm")->AddComponent<DataManager>();
  dm->playerData.coin = GetParam().start;
  dm->ChangeGold(GetParam().change);
  EXPECT_EQ(dm->playerData.coin, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Balances, ChangeGoldTable,
                         testing::Values(GoldCase{120, -500, 0}, GoldCase{100, 50, 150}, GoldCase{0, -1, 0},
                                         GoldCase{std::numeric_limits<int>::max() - 5, 100,
                                                  std::numeric_limits<int>::max()},
                                         GoldCase{10, std::numeric_limits<int>::min(), 0}));

TEST_F(SaveFixture, ARecordNestedTooDeepIsRefusedAndTheLastGoodOneLoads) {
  Store(R"({"coin": 900, "playTime": 12})");
  dm->LoadData(&settings);
  Store(R"({"coin": 5, "listItemOwned": )" + std::string(20000, '[') + std::string(20000, ']') + "}");
  TestLogSink log;
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 900);
  EXPECT_EQ(log.Count(LogLevel::Error, "nested deeper than 64 levels"), 1);
  for (const engine::LogLine& line : log.Lines())
    EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 80);
}
