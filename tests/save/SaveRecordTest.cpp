/*
 * Exercises loading and saving of the player record through DataManager, with the record held as
 * JSON text in the preference store. A test stores a text or writes prefs.json and its backup
 * directly, calls LoadData, and checks the player data, the log and the files left behind. The
 * rule behind most cases is that damage costs as little as possible: bad members are dropped
 * singly, an unreadable record gives way to a good copy, and a good copy is not replaced by
 * something worse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "save/DataManager.h"
#include "services/GameSettings.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::TestLogSink;
using testing::ElementsAre;

namespace {
// Binary mode writes the bytes as given, so a file can later be compared exactly with its text.
// The temporary stream closes the file when the statement ends.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct SaveFixture : testing::Test {
  // Process id and test name give each test a folder of its own. For a parameterised test the name
  // contains a slash, so the folder is nested, and SetUp needs create_directories to make both
  // levels.
  fs::path dir = fs::temp_directory_path() / ("runway-save-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
  engine::Runtime rt{1};
  DataManager* dm = nullptr;
  Vemko::GameSettings settings;
  void SetUp() override {
    // Files left in the folder could be taken for copies of a record and change what LoadData
    // finds.
    fs::remove_all(dir);
    fs::create_directories(dir);
    rt.application.persistentDataPath = dir.string();
    rt.prefs().Load(dir);
    dm = rt.CreateObject("DataManager")->AddComponent<DataManager>();
    // Both differ from the constructor's 0, so a test can tell a new player, who gets these, from
    // a stored record that merely lacks the members.
    settings.player_default_gold = 250;
    settings.level_show_rate = 7;
  }
  void TearDown() override { fs::remove_all(dir); }
  // Replaces the stored record without telling the manager; its player data changes only at the
  // next LoadData.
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

  // The ordered type keeps the keys as they stand in the text. The plain json type would sort
  // them, and a changed order would go unnoticed.
  auto doc = nlohmann::ordered_json::parse(rt.prefs().GetString(DataManager::kKey));
  std::vector<std::string> keys;
  for (auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_THAT(keys,
              ElementsAre("coin", "listItemOwned", "listStyleOwned", "listRemindNoti", "listDailyReceived",
                          "listWinTrack", "listEventCount", "isFirstPlay", "playTime", "dailyRwCount",
                          "onlineRwCount", "firstTimeLogin", "onlineRwTrack", "onlineQuitTrack", "starEarn",
                          "loginDay", "playerTitle", "isDoneWearTuto", "isDoneStyleTuto", "curOutfit",
                          "curEffect", "isDefaultPreset", "ratePopupTime"));
  // Enumerations are stored as their numbers: Beach is 7 here and Dress18 on the next line is 46.
  // Renumbering them would change the meaning of saved records.
  EXPECT_EQ(doc["listWinTrack"][0]["theme"], 7);
  EXPECT_EQ(doc["curOutfit"]["dressType"], 46);
  // A member that is not set keeps its key, with null as the value, so the list of keys above is
  // the same for each player.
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

  // The round trip: a second manager loads the saved record and must turn it into exactly the same
  // text, so no member is lost or altered on the way.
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
  // A new player would own style 0. A stored record without the list is not a new player, so the
  // list stays empty and is not filled in.
  EXPECT_TRUE(dm->playerData.listStyleOwned.empty());
}

// A damaged member costs only itself: every good member and list element loads, each bad one is
// logged, and nothing is turned into something the player did not have.
struct BadMemberCase {
  // Becomes the last part of the test's name, so it has to be unique and may hold only letters,
  // digits and underscores.
  const char* name;
  const char* record;
  // A plain function pointer, so the lambdas in the table cannot capture and must work from the
  // player data alone.
  void (*check)(const PlayerData&);
  int problems;        // warnings logged for the record
  const char* needle;  // in one of them
};

// gtest finds this overload by argument lookup and prints the case by its name instead of as a
// dump of its bytes.
void PrintTo(const BadMemberCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, beside the one in SaveFixture.
class BadMemberTable : public SaveFixture, public testing::WithParamInterface<BadMemberCase> {};

TEST_P(BadMemberTable, KeepsEverythingElse) {
  TestLogSink log;
  Store(GetParam().record);
  dm->LoadData(&settings);
  GetParam().check(dm->playerData);
  // Warnings about the record share this prefix, so the count covers problems the needle does not
  // mention. The needle must then be found in exactly one warning.
  EXPECT_EQ(log.Count(LogLevel::Warning, "DataManager:LoadData: record: "), GetParam().problems);
  if (GetParam().problems > 0) {
    EXPECT_EQ(log.Count(LogLevel::Warning, GetParam().needle), 1);
  }
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}

constexpr int kMaxInt = std::numeric_limits<int>::max();

// An index in a warning is the position in the stored list, not in the list that is kept: the
// event entry without an id is reported as number 2 although only one entry before it survived. In
// the first case 1 and 3 are kept, and the string, the null and the object make the 3 warnings.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadMemberTable,
    testing::Values(
        BadMemberCase{"ListElementOfAnotherType", R"({"listItemOwned": [1, "x", 3, null, {"a": 1}]})",
                      [](const PlayerData& p) { EXPECT_THAT(p.listItemOwned, ElementsAre(1, 3)); }, 3,
                      "listItemOwned[1]: a string is not a 32-bit whole number; the element is skipped"},
        BadMemberCase{"ListElementBeyond32Bits", R"({"listStyleOwned": [0, 5000000000, 7, -2147483649]})",
                      [](const PlayerData& p) { EXPECT_THAT(p.listStyleOwned, ElementsAre(0, 7)); }, 2,
                      "listStyleOwned[1]: 5000000000 is not"},
        BadMemberCase{"ListElementWithAFraction", R"({"listDailyReceived": [0, 1.5, 2]})",
                      [](const PlayerData& p) { EXPECT_THAT(p.listDailyReceived, ElementsAre(0, 2)); }, 1,
                      "listDailyReceived[1]: 1.5"},
        BadMemberCase{"ListThatIsNoList", R"({"listRemindNoti": "1,2", "listItemOwned": [4]})",
                      [](const PlayerData& p) {
                        // A value that is no array leaves the list empty. The text is not split at
                        // its comma to rescue numbers, and the list beside it loads as usual.
                        EXPECT_TRUE(p.listRemindNoti.empty());
                        EXPECT_THAT(p.listItemOwned, ElementsAre(4));
                      },
                      1, "listRemindNoti: a string is not an array"},
        BadMemberCase{"WholeNumbersWrittenWithAZeroFraction",
                      R"({"coin": 120.0, "playTime": 3.0, "listItemOwned": [4.0, 5, -0.0],
                          "listWinTrack": [{"theme": 7.0, "count": 2.0}], "listEventCount": [{"id": 121.0, "count": 1e0}],
                          "curOutfit": {"type": 1.0, "styleId": 2.0, "hatType": 1.0, "skinColorCode": 3.0}})",
                      [](const PlayerData& p) {
                        // A number counts as whole if its fraction is zero, however it is written:
                        // 120.0, 1e0 and -0.0 are all accepted without a warning. This holds for
                        // plain members, list elements, enumerations and snapshot members alike.
                        EXPECT_EQ(p.coin, 120);
                        EXPECT_EQ(p.playTime, 3);
                        EXPECT_THAT(p.listItemOwned, ElementsAre(4, 5, 0));
                        ASSERT_EQ(p.listWinTrack.size(), 1u);
                        EXPECT_EQ(p.listWinTrack[0].theme, ThemePool::Beach);
                        EXPECT_EQ(p.listWinTrack[0].count, 2);
                        ASSERT_EQ(p.listEventCount.size(), 1u);
                        EXPECT_EQ(p.listEventCount[0].id, 121);
                        EXPECT_EQ(p.listEventCount[0].count, 1);
                        ASSERT_TRUE(p.curOutfit);
                        EXPECT_EQ(p.curOutfit->type, StyleType::OutfitPack);
                        EXPECT_EQ(p.curOutfit->styleId, 2);
                        EXPECT_EQ(static_cast<int>(p.curOutfit->hatType), 1);
                        EXPECT_EQ(p.curOutfit->skinColorCode, 3);
                      },
                      0, ""},
        BadMemberCase{"WinTrackWithoutAKnownTheme",
                      R"({"listWinTrack": [{"theme": 3, "count": 1}, {"theme": 99, "count": 3}, {"count": 2},
                                           5, {"theme": "Beach", "count": 1}, {"theme": 7, "count": "x"}]})",
                      [](const PlayerData& p) {
                        // An entry needs a known theme. The 99, the missing theme, the bare 5 and
                        // the theme given as text each cost their entry, while the count given as
                        // text costs only the count, which becomes 0. Together these are the 5
                        // warnings.
                        ASSERT_EQ(p.listWinTrack.size(), 2u);
                        EXPECT_EQ(p.listWinTrack[0].theme, ThemePool::Ancient);
                        EXPECT_EQ(p.listWinTrack[0].count, 1);
                        EXPECT_EQ(p.listWinTrack[1].theme, ThemePool::Beach);
                        EXPECT_EQ(p.listWinTrack[1].count, 0);
                      },
                      5, "listWinTrack[1].theme: 99 is not a known value; the entry is skipped"},
        BadMemberCase{"EventCountWithoutAUsableId",
                      R"({"listEventCount": [{"id": 121, "count": 1}, {"id": "a", "count": 2}, {"count": 2},
                                             {"id": 122, "count": 1.5}]})",
                      [](const PlayerData& p) {
                        // The id decides whether an entry can be used: the text and the missing id
                        // drop theirs. The count of 1.5 is neither rounded nor cut to 1; it
                        // becomes 0 and its entry stays.
                        ASSERT_EQ(p.listEventCount.size(), 2u);
                        EXPECT_EQ(p.listEventCount[0].id, 121);
                        EXPECT_EQ(p.listEventCount[0].count, 1);
                        EXPECT_EQ(p.listEventCount[1].id, 122);
                        EXPECT_EQ(p.listEventCount[1].count, 0);
                      },
                      3, "listEventCount[2].id: missing; the entry is skipped"},
        BadMemberCase{"MembersOfAnotherType",
                      R"({"coin": "lots", "playTime": 9, "isFirstPlay": 0, "playerTitle": 7})",
                      [](const PlayerData& p) {
                        // Wrong types fall back to the constructor's values and are not converted.
                        // The 0 is not read as false, so isFirstPlay stays true, and 7 does not
                        // become a title.
                        EXPECT_EQ(p.coin, 0);
                        EXPECT_EQ(p.playTime, 9);
                        EXPECT_TRUE(p.isFirstPlay);
                        EXPECT_EQ(p.playerTitle, "BEGINNER");
                      },
                      3, "isFirstPlay: 0 is not true or false"},
        BadMemberCase{"SnapshotMemberOutOfItsEnumeration",
                      R"({"curOutfit": {"styleId": 4, "hatType": 9999, "skinColorCode": 3}})",
                      [](const PlayerData& p) {
                        // A number outside the enumeration falls back to None instead of being
                        // cast, and the rest of the snapshot stays.
                        ASSERT_TRUE(p.curOutfit);
                        EXPECT_EQ(p.curOutfit->styleId, 4);
                        EXPECT_EQ(p.curOutfit->hatType, HatType::None);
                        EXPECT_EQ(p.curOutfit->skinColorCode, 3);
                      },
                      1, "curOutfit.hatType: 9999"},
        BadMemberCase{"NegativeGold", R"({"coin": -40, "playTime": 2})",
                      [](const PlayerData& p) {
                        // Gold is brought into range where other members would fall back: -40
                        // gives 0, and in the next two cases 5000000000 and 1e30 give the largest
                        // int, so a rich player does not lose everything. A fraction or another
                        // type still gives 0.
                        EXPECT_EQ(p.coin, 0);
                        EXPECT_EQ(p.playTime, 2);
                      },
                      1, "coin: -40 is outside 0 to 2147483647; 0 is kept"},
        BadMemberCase{"GoldBeyond32Bits", R"({"coin": 5000000000})",
                      [](const PlayerData& p) { EXPECT_EQ(p.coin, kMaxInt); }, 1,
                      "coin: 5000000000 is outside"},
        BadMemberCase{"GoldBeyond64Bits", R"({"coin": 1e30})",
                      [](const PlayerData& p) { EXPECT_EQ(p.coin, kMaxInt); }, 1, "2147483647 is kept"},
        BadMemberCase{"GoldWithAFraction", R"({"coin": 2.5})",
                      [](const PlayerData& p) { EXPECT_EQ(p.coin, 0); }, 1,
                      "coin: 2.5 is not a whole number"},
        BadMemberCase{
            "ColourComponentThatIsNotFinite",
            R"({"curOutfit": {"styleId": 1, "hairColor": {"r": 1e39, "g": 0.5, "b": -1e40, "a": 0.75}}})",
            [](const PlayerData& p) {
              ASSERT_TRUE(p.curOutfit);
              // 1e39 and -1e40 are ordinary doubles but lie beyond the range of a float, about
              // 3.4e38, and would turn infinite when narrowed. Each falls back to 1, and the two
              // good components keep their values.
              EXPECT_EQ(p.curOutfit->hairColor.r, 1.0f);
              EXPECT_EQ(p.curOutfit->hairColor.g, 0.5f);
              EXPECT_EQ(p.curOutfit->hairColor.b, 1.0f);
              EXPECT_EQ(p.curOutfit->hairColor.a, 0.75f);
              // And what is kept saves as numbers, never as null.
              auto doc = nlohmann::json::parse(PlayerDataToJson(p));
              // nlohmann::json writes a number that is not finite as null, so an infinity that
              // slipped through would show here.
              for (const char* c : {"r", "g", "b", "a"})
                EXPECT_TRUE(doc["curOutfit"]["hairColor"][c].is_number()) << c;
            },
            2, "curOutfit.hairColor.r: 1e+39 is not a finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, ANegativeDefaultGoldStartsANewPlayerAtZero) {
  TestLogSink log;
  // A new player's gold comes from the settings and not from a record, so the lower bound has to
  // hold on this path as well. The warning names the setting, since no record is to blame.
  settings.player_default_gold = -300;
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "player_default_gold -300 is below 0"), 1);
}

TEST_F(SaveFixture, ARecordThatDoesNotParseIsKeptAndTheLastGoodOneLoads) {
  Store(R"({"coin": 900, "playTime": 12})");
  dm->LoadData(&settings);  // a good load refreshes the backup
  // The text ends inside a key, so unlike a record with a damaged member it gives nothing that
  // could be loaded.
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

  // Each unreadable text gets a file of its own, also within one second: nothing earlier is replaced.
  const long long now = static_cast<long long>(std::time(nullptr));
  // Counts only the files written here, because the load above may already have used one of these
  // names.
  size_t earlier = 0;
  // Occupies the names that belong to this second and the next, so the two loads that follow are
  // likely to meet a taken name and have to choose another.
  for (long long t : {now, now + 1}) {
    fs::path name = dir / ("PLAYER_DATA.corrupt-" + std::to_string(t) + ".json");
    if (!fs::exists(name)) WriteText(name, "earlier"), ++earlier;
  }
  Store(R"({"coin": 900, "playTi)");
  dm->LoadData(&settings);
  Store(R"({"coin": 901, "play)");
  dm->LoadData(&settings);
  std::multiset<std::string> texts;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("PLAYER_DATA.corrupt-", 0) == 0) texts.insert(ReadText(e.path()));
  // All the occupied files still hold their text, so none of them was overwritten.
  EXPECT_EQ(texts.count("earlier"), earlier);
  // Erasing by value removes each copy of it, which leaves just the texts that came from loads.
  texts.erase("earlier");
  // Three loads failed, so three files are expected. The first two had the same broken text, and a
  // multiset is needed to see that it was kept twice.
  EXPECT_EQ(texts, (std::multiset<std::string>{R"({"coin": 900, "playTi)", R"({"coin": 900, "playTi)",
                                               R"({"coin": 901, "play)"}));

  // With no good copy a new record starts, and the text is still kept.
  rt.prefs().DeleteKey(DataManager::kBackupKey);
  Store("not json at all");
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 250);
  EXPECT_EQ(log.Count(LogLevel::Error, "a new record was started"), 1);
}

// The snapshot keeps the player's own choices; the style table gives back only what is not stored.
TEST_F(SaveFixture, TheSnapshotsKeepTheirFieldsAndGetThePictureAndTemplateFromTheStyleTable) {
  // The table holds one effect and one outfit under the styleIds that the record below refers to.
  auto* styles = rt.CreateObject("styles")->AddComponent<CustomStyleManager>();
  StyleData effect;
  effect.styleId = 5;
  effect.type = StyleType::Effect;
  effect.icon = engine::Sprite::FromTexture(engine::Texture::Solid("icon", engine::Color::White()));
  effect.effectPrefab = rt.CreateTemplate("sparkles");
  // Differs from the stored name, as the outfit's skinColorCode of 0 differs from the stored 3, so
  // a table value that overwrote the player's own would be noticed.
  effect.name = "Table name";
  StyleData outfit;
  outfit.styleId = 8;
  outfit.type = StyleType::OutfitPack;
  outfit.icon = engine::Sprite::FromTexture(engine::Texture::Solid("outfit", engine::Color::White()));
  outfit.skinColorCode = 0;
  styles->styleList = {effect, outfit};
  Store(R"({"curEffect": {"type": 2, "styleId": 5, "name": "Stored name", "starRequired": 4},
            "curOutfit": {"type": 1, "styleId": 8, "skinColorCode": 3, "isUseDefaultHair": false,
                          "hairColor": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1}, "hatType": 5, "dressType": 46}})");
  TestLogSink log;
  dm->LoadData(&settings);

  ASSERT_TRUE(dm->playerData.curEffect);
  const StyleData& e = *dm->playerData.curEffect;
  EXPECT_EQ(e.icon, effect.icon);
  // Compares the pointers: the snapshot must refer to the table's own template, not to one that
  // merely looks the same.
  EXPECT_EQ(e.effectPrefab.get(), effect.effectPrefab.get());
  EXPECT_EQ(e.name, "Stored name");
  EXPECT_EQ(e.starRequired, 4);
  ASSERT_TRUE(dm->playerData.curOutfit);
  const StyleData& o = *dm->playerData.curOutfit;
  EXPECT_EQ(o.icon, outfit.icon);
  EXPECT_EQ(o.skinColorCode, 3);
  EXPECT_FALSE(o.isUseDefaultHair);
  EXPECT_EQ(o.hairColor.r, 0.25f);
  EXPECT_EQ(o.hairColor.b, 0.75f);
  EXPECT_EQ(static_cast<int>(o.hatType), 5);
  EXPECT_EQ(static_cast<int>(o.dressType), 46);
  // Checked before the second load, which logs a warning into the same sink.
  EXPECT_TRUE(log.Lines().empty());

  // A style the table no longer has keeps its stored fields, without a picture.
  Store(R"({"curOutfit": {"type": 1, "styleId": 99, "skinColorCode": 2}})");
  dm->LoadData(&settings);
  ASSERT_TRUE(dm->playerData.curOutfit);
  EXPECT_EQ(dm->playerData.curOutfit->skinColorCode, 2);
  EXPECT_FALSE(dm->playerData.curOutfit->icon);
  EXPECT_EQ(log.Count(LogLevel::Warning, "style 99"), 1);
}

// A record that loads with problems must not become the good copy: its reduced form is what the next
// save writes, and a backup made from either would carry the loss on.
TEST_F(SaveFixture, ARecordWithProblemsRefreshesNeitherCopyAndIsKeptAsStored) {
  const std::string good = R"({"coin": 500, "listItemOwned": [1, 2, 3]})";
  const std::string damaged = R"({"coin": 520, "listItemOwned": [1, 2, "x", 4]})";
  // Written straight to disk so that the state of each copy is known: prefs.json has the damaged
  // record with a good backup inside, and prefs.json.bak has a good record. The different
  // balances, 500 and 520, show which text was loaded.
  WriteText(dir / "prefs.json",
            nlohmann::json{{DataManager::kKey, damaged}, {DataManager::kBackupKey, good}}.dump());
  const std::string bak = nlohmann::json{{DataManager::kKey, good}, {DataManager::kBackupKey, good}}.dump();
  WriteText(dir / "prefs.json.bak", bak);
  ASSERT_EQ(rt.prefs().Load(dir), engine::PrefsLoadResult::Loaded);

  TestLogSink log;
  dm->LoadData(&settings);
  // The damaged record is loaded without its bad element and not swapped for the good copy. That
  // would bring back item 3 but lose item 4 and 20 gold.
  EXPECT_THAT(dm->playerData.listItemOwned, ElementsAre(1, 2, 4));
  EXPECT_EQ(dm->playerData.coin, 520);
  EXPECT_EQ(rt.prefs().GetString(DataManager::kBackupKey), good);
  dm->SaveData();
  // Gives the second save something new to write. It also makes 520 + 10 = 530 the balance to
  // expect at the next start.
  dm->ChangeGold(10);
  dm->SaveData();
  // Two saves have rewritten prefs.json by now, yet the file beside it still holds the good record
  // byte for byte.
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), bak);

  std::vector<std::string> partial;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("PLAYER_DATA.partial-", 0) == 0)
      partial.push_back(ReadText(e.path()));
  // Exactly one file with the text as it was stored, bad element included. The two saves must not
  // add another with the reduced form.
  EXPECT_THAT(partial, ElementsAre(damaged));
  EXPECT_EQ(log.Count(LogLevel::Warning, "listItemOwned[2]"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "the record as stored was kept in"), 1);

  // The record written back loads cleanly at the next start, and only then becomes the good copy.
  ASSERT_EQ(rt.prefs().Load(dir), engine::PrefsLoadResult::Loaded);
  DataManager* next = rt.CreateObject("next")->AddComponent<DataManager>();
  next->LoadData(&settings);
  EXPECT_THAT(next->playerData.listItemOwned, ElementsAre(1, 2, 4));
  EXPECT_EQ(next->playerData.coin, 530);
  EXPECT_EQ(rt.prefs().GetString(DataManager::kBackupKey), rt.prefs().GetString(DataManager::kKey));
}

// A record that is gone from prefs.json while a copy is good: the copy loads, and the quit save must
// not overwrite the copies with a new player.
struct LostRecordCase {
  const char* name;
  nlohmann::json file;    // prefs.json
  nlohmann::json backup;  // prefs.json.bak; null for none
  // Tells which copy was used: 700 stands for the last good record and 800 for the record in
  // prefs.json.bak.
  int coin;
  const char* needle;
};

void PrintTo(const LostRecordCase& c, std::ostream* out) { *out << c.name; }

// Takes the parameter through WithParamInterface for the same reason as BadMemberTable.
class LostRecordTable : public SaveFixture, public testing::WithParamInterface<LostRecordCase> {};

TEST_P(LostRecordTable, LoadsTheGoodCopyAndKeepsIt) {
  const LostRecordCase& c = GetParam();
  WriteText(dir / "prefs.json", c.file.dump());
  // Without a backup there must be no file at all; a file holding the text null would be another
  // situation.
  if (!c.backup.is_null()) WriteText(dir / "prefs.json.bak", c.backup.dump());
  // The file itself is valid JSON in each case and only the record in it is missing or unusable.
  // The store therefore reports success, and it is up to LoadData to notice the loss.
  ASSERT_EQ(rt.prefs().Load(dir), engine::PrefsLoadResult::Loaded);

  TestLogSink log;
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, c.coin);
  EXPECT_EQ(log.Count(LogLevel::Error, c.needle), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "a new record was started"), 0);

  // Several saves, with and without a change between them, because the good copy might survive the
  // first and be overwritten by a later one.
  dm->SaveData();
  dm->SaveData();
  dm->ChangeGold(1);
  dm->SaveData();
  if (!c.backup.is_null()) {
    EXPECT_EQ(ReadText(dir / "prefs.json.bak"), c.backup.dump());
  }
  ASSERT_EQ(rt.prefs().Load(dir), engine::PrefsLoadResult::Loaded);
  DataManager* next = rt.CreateObject("next")->AddComponent<DataManager>();
  next->LoadData(&settings);
  // Starting again from the files gives the recovered balance plus the one gold, so what was
  // recovered has become the ordinary record.
  EXPECT_EQ(next->playerData.coin, c.coin + 1);
}

const std::string kRecord700 = R"({"coin": 700, "playTime": 4})";
const std::string kRecord800 = R"({"coin": 800, "playTime": 5})";

// Where both copies exist, the record in prefs.json.bak goes before the last good record: the
// final case has 800 in the one and 700 in the other and expects 800. If only the last good record
// is left, it is used from whichever of the two files holds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LostRecordTable,
    testing::Values(LostRecordCase{"Missing",
                                   {{"PLAYER_DATA_BACKUP", kRecord700}},
                                   nullptr,
                                   700,
                                   "the save record is missing; the last good record was loaded"},
                    LostRecordCase{"Empty",
                                   {{"PLAYER_DATA", ""}, {"PLAYER_DATA_BACKUP", kRecord700}},
                                   nullptr,
                                   700,
                                   "the save record is empty; the last good record was loaded"},
                    LostRecordCase{"NotAString",
                                   {{"PLAYER_DATA", 42}, {"PLAYER_DATA_BACKUP", kRecord700}},
                                   nullptr,
                                   700,
                                   "the save record is not a string; the last good record was loaded"},
                    LostRecordCase{"FileWithoutARecord",
                                   {{"musicOn", 1}},
                                   {{"musicOn", 1}, {"PLAYER_DATA", kRecord800}},
                                   800,
                                   "the save record is missing; the record in prefs.json.bak was loaded"},
                    LostRecordCase{"OnlyTheBackupsCopy",
                                   nlohmann::json::object(),
                                   {{"PLAYER_DATA_BACKUP", kRecord700}},
                                   700,
                                   "the last good record in prefs.json.bak was loaded"},
                    LostRecordCase{"UnreadableWithTheRecordInTheBackup",
                                   {{"PLAYER_DATA", "{broken"}, {"PLAYER_DATA_BACKUP", kRecord700}},
                                   {{"PLAYER_DATA", kRecord800}, {"PLAYER_DATA_BACKUP", kRecord700}},
                                   800,
                                   "does not parse; the record in prefs.json.bak was loaded"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, AFirstStartIsSilentAndALostRecordWithoutCopiesIsNot) {
  TestLogSink log;
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 250);
  // Neither a record nor a copy exists, which is what a first start looks like, so nothing is
  // reported.
  EXPECT_TRUE(log.Lines().empty());

  // An integer under the record's key shows that something was stored there once. The player gets
  // the same defaults as on a first start, but this time the loss is logged as an error.
  rt.prefs().SetInt(DataManager::kKey, 3);
  dm->LoadData(&settings);
  EXPECT_EQ(dm->playerData.coin, 250);
  EXPECT_EQ(log.Count(LogLevel::Error, "the save record is not a string and there is no good copy"), 1);
}

struct GoldCase {
  int start, change, expected;
};
class ChangeGoldTable : public testing::TestWithParam<GoldCase> {};

TEST_P(ChangeGoldTable, ClampsAtZeroAndAtTheLargestBalance) {
  // Builds a runtime of its own instead of using SaveFixture, since the balance is set directly
  // and no record is loaded.
  engine::Runtime rt(1);
  auto* dm = rt.CreateObject("dm")->AddComponent<DataManager>();
  dm->playerData.coin = GetParam().start;
  dm->ChangeGold(GetParam().change);
  EXPECT_EQ(dm->playerData.coin, GetParam().expected);
}

// The largest int less 5, plus 100, does not fit in an int, so the limit has to be applied before
// adding or in a wider type. The smallest int has no positive counterpart, so ChangeGold must not
// negate the change to compare it with the balance.
INSTANTIATE_TEST_SUITE_P(Balances, ChangeGoldTable,
                         testing::Values(GoldCase{120, -500, 0}, GoldCase{100, 50, 150}, GoldCase{0, -1, 0},
                                         GoldCase{std::numeric_limits<int>::max() - 5, 100,
                                                  std::numeric_limits<int>::max()},
                                         GoldCase{10, std::numeric_limits<int>::min(), 0}));

TEST_F(SaveFixture, ARecordNestedTooDeepIsRefusedAndTheLastGoodOneLoads) {
  Store(R"({"coin": 900, "playTime": 12})");
  dm->LoadData(&settings);
  // The brackets balance, so the text is valid JSON and it is the depth of 20000 against a limit
  // of 64 that gets it refused. Code that recurses once per level could run out of stack on such a
  // text.
  Store(R"({"coin": 5, "listItemOwned": )" + std::string(20000, '[') + std::string(20000, ']') + "}");
  TestLogSink log;
  dm->LoadData(&settings);
  // The balance from the good load above, whose copy takes over. A 5 would mean that the refused
  // text was used after all.
  EXPECT_EQ(dm->playerData.coin, 900);
  EXPECT_EQ(log.Count(LogLevel::Error, "nested deeper than 64 levels"), 1);
  // The refused text has 40000 brackets, and no log line may carry more than a short excerpt of
  // it.
  for (const engine::LogLine& line : log.Lines())
    EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 80);
}
