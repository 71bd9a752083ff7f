/*
 * Checks how GameSettings and its JSON file keep in step: packaged defaults, loading, saving, and
 * what becomes of values or files that cannot be used. The first Instance() call loads the file,
 * so a test writes it beforehand, and ResetInstance followed by Instance stands for a fresh run of
 * the game. A value that does not fit costs only its own field; a file that does not parse changes
 * nothing and is moved aside under a new name. The last test covers the label that shows the build
 * environment.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/TextTarget.h"
#include "services/EnvironmentInfo.h"
#include "services/GameSettings.h"
#include "services/JsonUtils.h"

namespace fs = std::filesystem;
using namespace Vemko;
using engine::LogLevel;
using engine::TestLogSink;

namespace {
struct SettingsFixture : testing::Test {
  // Process id and test name keep runs side by side out of each other's files. In a parameterized
  // test the name contains a slash, so this is then a nested path and needs create_directories.
  fs::path dir = fs::temp_directory_path() / ("runway-settings-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
  engine::Runtime rt{1};
  Utilities::ServiceRuntime::Scope scope{rt};
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Must be set before any Instance() call, since that is when the file is looked for.
    rt.application.persistentDataPath = dir.string();
    GameSettings::ResetInstance();
    BuildSettings::ResetInstance();
  }
  void TearDown() override {
    // Both instances are dropped here, while rt still exists; the fixture's members go only after
    // TearDown.
    GameSettings::ResetInstance();
    BuildSettings::ResetInstance();
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  void Write(const std::string& text) { std::ofstream(dir / "GameSettings.json") << text; }
  std::string Read() {
    std::ifstream in(dir / "GameSettings.json");
    return {std::istreambuf_iterator<char>(in), {}};
  }
};
}  // namespace

TEST_F(SettingsFixture, PackagedDefaultsWithoutAFileAndEveryFieldSavedInDeclarationOrder) {
  TestLogSink log;
  GameSettings* s = GameSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->inter_ad_countdown, 20);
  EXPECT_EQ(s->gameplay_countdown, 150);
  EXPECT_TRUE(s->is_require_internet);
  EXPECT_FALSE(s->show_rate_off_country);
  EXPECT_TRUE(log.Contains("GameSettings:OnEnable"));
  EXPECT_TRUE(log.Contains("LoadFromPersistentData: File not found "));
  // Loading without a file does not create one; only a save does.
  EXPECT_FALSE(fs::exists(dir / "GameSettings.json"));

  ASSERT_TRUE(s->SaveToPersistentData());
  // ordered_json keeps the keys as they stand in the file; plain json would sort them and hide the
  // declaration order.
  auto doc = nlohmann::ordered_json::parse(Read());
  std::vector<std::string> keys;
  for (auto& [k, v] : doc.items()) keys.push_back(k);
  // Adding or moving a field changes this count or the positions checked below.
  ASSERT_EQ(keys.size(), 34u);
  EXPECT_EQ(keys.front(), "inter_ad_countdown");
  EXPECT_EQ(keys[9], "open_ad_id");
  EXPECT_EQ(keys.back(), "level_show_btn_xmas");
  EXPECT_TRUE(doc["enable_open_ad"].is_boolean());
  EXPECT_TRUE(doc["mrec_ad_id"].is_string());
  EXPECT_TRUE(log.Contains("SaveToPersistentData: Save to file \"" + (dir / "GameSettings.json").string() + "\""));
}

TEST_F(SettingsFixture, AFreshRunRestoresEveryFieldAndAPartialFileChangesOnlyItsKeys) {
  GameSettings* s = GameSettings::Instance();
  s->inter_ad_countdown = 33;
  s->open_ad_id = "ca-app-open";
  s->enable_xmas_event = false;
  s->SaveToPersistentData();
  // Without this, Instance() would hand back the object just edited and the file would prove
  // nothing. The old pointer s is not used again.
  GameSettings::ResetInstance();
  GameSettings* again = GameSettings::Instance();
  EXPECT_EQ(again->inter_ad_countdown, 33);
  EXPECT_EQ(again->open_ad_id, "ca-app-open");
  EXPECT_FALSE(again->enable_xmas_event);

  Write(R"({"gameplay_countdown": 90, "unknown_key": 5})");
  GameSettings::ResetInstance();
  GameSettings* partial = GameSettings::Instance();
  EXPECT_EQ(partial->gameplay_countdown, 90);
  // Back to 20, not the 33 saved earlier: the file was replaced, and a new instance starts from
  // the packaged values.
  EXPECT_EQ(partial->inter_ad_countdown, 20);  // packaged value
}

TEST_F(SettingsFixture, ValuesThatDoNotFitAreLoggedAndLeaveTheirFields) {
  TestLogSink log;
  // Too long for a text field; the 1000 characters in ABigFileIsLoggedAsASummary still fit.
  std::string longText(5000, 'x');
  // Five misfits: text for a number, 4294967296 (2 to the power 32, which cut to 32 bits would be
  // 0), a number for a bool, an overlong text, and a fraction for a whole number.
  Write(R"({"inter_ad_countdown": "twenty", "gameplay_countdown": 4294967296, "enable_open_ad": 1,
            "open_ad_id": ")" + longText + R"(", "top1_reward": 2.5, "player_default_gold": 250})");
  GameSettings* s = GameSettings::Instance();
  EXPECT_EQ(s->inter_ad_countdown, 20);
  EXPECT_EQ(s->gameplay_countdown, 150);
  // A 1 taken as a bool would also give true, so it is the count of five warnings below that shows
  // it was refused.
  EXPECT_TRUE(s->enable_open_ad);
  EXPECT_EQ(s->open_ad_id, "");
  EXPECT_EQ(s->top1_reward, 150);
  EXPECT_EQ(s->player_default_gold, 250);  // the good one still loads
  EXPECT_EQ(log.Count(LogLevel::Warning, "keeps its value"), 5);
  EXPECT_TRUE(log.Contains("1 field read, 5 fields keep their value, 0 unknown keys ignored"));
}

struct RefusedFile {
  const char* name;
  std::string text;
  const char* reason;  // part of the logged error
};

// GoogleTest picks this up to print the parameter; otherwise it would show the struct as raw
// bytes.
void PrintTo(const RefusedFile& c, std::ostream* out) { *out << c.name; }

// Deep(2) is "[[]]": well-formed JSON, so only its depth can get it refused.
std::string Deep(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class RefusedSettingsFile : public SettingsFixture, public testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedSettingsFile, IsKeptAsideAndThePackagedValuesStay) {
  TestLogSink log;
  Write(GetParam().text);
  GameSettings* s = GameSettings::Instance();
  // The truncated case sets this to 5 before it breaks off, and DeepUnderAnUnknownKey sets
  // gameplay_countdown to 90. Neither may show: a refused file is dropped whole, including what
  // was read before the fault.
  EXPECT_EQ(s->inter_ad_countdown, 20);
  EXPECT_EQ(s->gameplay_countdown, 150);
  EXPECT_FALSE(fs::exists(dir / "GameSettings.json"));
  int kept = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("GameSettings.json.corrupt-", 0) == 0) {
      std::ifstream in(e.path());
      // The file set aside must hold exactly the text that was refused, so nothing the player had
      // is lost.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), GetParam().text);
      ++kept;
    }
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "does not parse"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, GetParam().reason), 1);
  // The refused text can be over a megabyte, so an error line must not quote it in full.
  for (const engine::LogLine& line : log.Lines())
    EXPECT_LT(line.text.size(), 1000u) << line.text.substr(0, 80);
}

// The nested cases go 20000 levels deep against a limit of 64, once under a known field and once
// under an unknown key, because ignoring a key must not skip the depth check. The names become
// part of the test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedSettingsFile,
    testing::Values(RefusedFile{"Truncated", R"({"inter_ad_countdown": 5,)", "parse error"},
                    RefusedFile{"DeepUnderAField", R"({"inter_ad_countdown": )" + Deep(20000) + "}",
                                "nested deeper than 64 levels"},
                    RefusedFile{"DeepUnderAnUnknownKey",
                                R"({"gameplay_countdown": 90, "extra": )" + Deep(20000) + "}",
                                "nested deeper than 64 levels"},
                    RefusedFile{"LongUnclosedText", R"({"open_ad_id": ")" + std::string(1 << 20, 'x'),
                                "missing closing quote"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFixture, ABigFileIsLoggedAsASummary) {
  TestLogSink log;
  // The megabyte sits under a key the settings do not know, so it has to be read past but not
  // kept.
  Write(R"({"gameplay_countdown": 90, "open_ad_id": ")" + std::string(1000, 'a') + R"(", "notes": ")" +
        std::string(1 << 20, 'n') + R"("})");
  GameSettings* s = GameSettings::Instance();
  EXPECT_EQ(s->gameplay_countdown, 90);
  EXPECT_EQ(s->open_ad_id, std::string(1000, 'a'));
  std::size_t logged = 0;
  for (const engine::LogLine& line : log.Lines()) logged += line.text.size();
  EXPECT_LT(logged, 2000u);
  // 57 is the JSON around the two long texts: 42 characters up to the first, 13 between them and 2
  // at the end. Changing the text written above changes this number.
  EXPECT_TRUE(log.Contains(std::to_string((1 << 20) + 1000 + 57) +
                           " bytes; 2 fields read, 0 fields keep their value, 1 unknown key ignored"))
      << "the summary gives the size and what became of the keys";

  // The save writes only the known fields, and logs no more than the load.
  log.Clear();
  ASSERT_TRUE(s->SaveToPersistentData());
  logged = 0;
  for (const engine::LogLine& line : log.Lines()) logged += line.text.size();
  // open_ad_id alone has 1000 characters, so a save that logged its values would go over this.
  EXPECT_LT(logged, 1000u);
}

TEST_F(SettingsFixture, EachBrokenFileIsKeptUnderANameOfItsOwn) {
  TestLogSink log;
  // Names of this second and the next are taken already, whichever second the loads run in.
  const long long now = static_cast<long long>(std::time(nullptr));
  for (long long t : {now, now + 1})
    std::ofstream(dir / ("GameSettings.json.corrupt-" + std::to_string(t))) << "earlier";
  // A multiset, because two files hold the same text and both must be counted.
  std::multiset<std::string> expected = {"earlier", "earlier"};
  for (const char* text : {R"({"inter_ad_countdown": 5,)", R"({"inter_ad_countdown": 6,)"}) {
    Write(text);
    // The two texts differ (5 and 6), so if the second file replaced the first, one of them would
    // be missing from kept.
    expected.insert(text);
    GameSettings::ResetInstance();
    EXPECT_EQ(GameSettings::Instance()->inter_ad_countdown, 20);
  }
  std::multiset<std::string> kept;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("GameSettings.json.corrupt-", 0) != 0) continue;
    std::ifstream in(e.path());
    kept.insert(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  EXPECT_EQ(kept, expected);
}

namespace {
// Stands in for a text widget and keeps the string where the test can read it.
struct Label : engine::Component, engine::TextTarget {
  std::string value;
  void SetText(const std::string& t) override { value = t; }
  const std::string& GetText() const override { return value; }
};
}  // namespace

TEST_F(SettingsFixture, EnvironmentLabelsFollowTheBuildEnvironment) {
  auto* label = rt.CreateObject("label")->AddComponent<Label>();
  engine::SceneObject* o = rt.CreateObject("info");
  // Switched off while it is set up, so that the component has its label by the time it becomes
  // active.
  o->SetActive(false);
  auto* info = o->AddComponent<EnvironmentInfo>();
  info->text = label;
  o->SetActive(true);
  // No frame has run: activation alone fills the label.
  EXPECT_EQ(label->value, std::string("v") + engine::Application::Version() + "_b");

  // Changes the shared instance; TearDown resets it, so later tests do not see Production.
  BuildSettings::Instance()->runtimeEnvironment = BuildSettings::RuntimeEnvironment::Production;
  engine::SceneObject* hidden = rt.CreateObject("info2");
  hidden->SetActive(false);
  hidden->AddComponent<EnvironmentInfo>();
  hidden->SetActive(true);
  // SetActive(true) came just before, so the component itself switched its object off again on
  // activation.
  EXPECT_FALSE(hidden->activeSelf());
}
