#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PrefsTestSupport.h"
#include "engine/Json.h"

namespace engine {
namespace {

using prefstest::NamesStartingWith;
using prefstest::ReadText;
using prefstest::TempDir;
using prefstest::WriteText;

struct ParseCase {
  const char* name;
  const char* text;
  bool ok;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class JsonParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JsonParseTest, ParsesOrExplains) {
  std::string error;
  std::optional<nlohmann::json> json = ParseJson(GetParam().text, &error);
  EXPECT_EQ(json.has_value(), GetParam().ok);
  EXPECT_EQ(error.empty(), GetParam().ok) << error;
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonParseTest,
                         ::testing::Values(ParseCase{"Object", R"({"a": [1, 2.5, "x"]})", true},
                                           ParseCase{"Scalar", "42", true}, ParseCase{"Empty", "", false},
                                           ParseCase{"Truncated", R"({"a": [1, 2)", false},
                                           ParseCase{"TrailingGarbage", "{} x", false},
                                           ParseCase{"BadUtf8", "\"\xff\xfe\"", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReadFile, ErrorsNameTheFile) {
  TempDir dir;
  WriteText(dir / "empty.json", "");
  WriteText(dir / "bad.json", "{\"a\":");
  WriteText(dir / "good.json", "{\"a\": 1}");

  for (const char* name : {"missing.json", "empty.json", "bad.json"}) {
    std::string error;
    EXPECT_FALSE(ReadJsonFile(dir / name, &error)) << name;
    EXPECT_NE(error.find((dir / name).string()), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ReadFile(dir / "missing.json", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  std::optional<nlohmann::json> good = ReadJsonFile(dir / "good.json");
  ASSERT_TRUE(good);
  EXPECT_EQ((*good)["a"], 1);
}

TEST(JsonReadFile, ReadsBinaryBytesExactly) {
  TempDir dir;
  std::string bytes("a\0b\r\n\xff", 6);
  bytes += std::string(200000, 'z');
  WriteText(dir / "blob", bytes);
  EXPECT_EQ(ReadFile(dir / "blob"), bytes);
}

TEST(JsonWriteFileAtomically, ReplacesAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto file = dir / "settings.json";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, "first", &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(file, "second", &error)) << error;
  EXPECT_EQ(ReadText(file), "second");
  EXPECT_EQ(NamesStartingWith(dir.Path(), ""), std::vector<std::string>{"settings.json"});
}

TEST(JsonWriteFileAtomically, KeepsThePreviousContentAsBackup) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  ASSERT_TRUE(WriteFileAtomically(file, "one", nullptr, {.keepBackup = true}));
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.bak"));  // nothing to keep yet

  ASSERT_TRUE(WriteFileAtomically(file, "two", nullptr, {.keepBackup = true}));
  ASSERT_TRUE(WriteFileAtomically(file, "three", nullptr, {.keepBackup = true}));
  EXPECT_EQ(ReadText(file), "three");
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), "two");
  EXPECT_EQ(NamesStartingWith(dir.Path(), ""), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));

  // Without the option the backup is left as it was.
  ASSERT_TRUE(WriteFileAtomically(file, "four"));
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), "two");
}

TEST(JsonWriteFileAtomically, StaleTemporaryLinkIsReplacedNotWrittenThrough) {
  TempDir dir;
  const auto file = dir / "settings.json";
  WriteText(dir / "elsewhere", "keep me");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "settings.json.tmp");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "settings.json.bak.tmp");
  WriteText(file, "old");

  ASSERT_TRUE(WriteFileAtomically(file, "new", nullptr, {.keepBackup = true}));
  EXPECT_EQ(ReadText(file), "new");
  EXPECT_EQ(ReadText(dir / "settings.json.bak"), "old");
  EXPECT_EQ(ReadText(dir / "elsewhere"), "keep me");
}

TEST(JsonWriteFileAtomically, FailureLeavesTheFileIntact) {
  TempDir dir;
  const auto file = dir / "settings.json";
  WriteText(file, "old");
  // A folder where the temporary file must go stops the write even for root.
  std::filesystem::create_directories(dir / "settings.json.tmp" / "x");

  std::string error;
  EXPECT_FALSE(WriteFileAtomically(file, "new", &error, {.keepBackup = true}));
  EXPECT_NE(error.find("Cannot write " + file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("settings.json.tmp"), std::string::npos) << error;
  EXPECT_EQ(ReadText(file), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.bak"));

  EXPECT_FALSE(WriteFileAtomically(dir / "no-such-folder" / "f", "x", &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
