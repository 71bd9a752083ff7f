/*
 * Covers the content folder from option parsing to whole program runs over missing, broken or
 * oversized files. The program tests prepare a folder, start the program on it and read its exit
 * code, output, log and remaining data files. An unusable folder must stop the run with code 1,
 * while a bad file inside a usable one must be reported and survived.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRunner.h"
#include "app/Options.h"

namespace fs = std::filesystem;
using programtest::RunProgram;
using programtest::TempFolder;
using testing::HasSubstr;

namespace {

// Gives an empty string when the file cannot be opened, so a missing log shows up as a failed text
// match.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Deep(2) is "[[]]": valid JSON, so only its depth can get it refused.
std::string Deep(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A copy of the packaged content that a test may break.
struct ContentCopy : TempFolder {
  // The base has set up the temporary folder before this body copies into it. Tests overwrite
  // files in the copy, never in the packaged content.
  ContentCopy() : TempFolder("content") {
    fs::copy(RUNWAY_CONTENT_DIR, path / "content", fs::copy_options::recursive);
  }
  fs::path Content() const { return path / "content"; }
  std::string Data() const { return (path / "data").string(); }
};

}  // namespace

TEST(ContentFolderOption, TakesAFolder) {
  EXPECT_EQ(app::ParseOptions({"--content-dir", "/opt/runway/content"}).options.contentDir,
            "/opt/runway/content");
  EXPECT_THAT(app::ParseOptions({"--content-dir"}).error, HasSubstr("--content-dir needs a value"));
  // An empty value is told apart from a missing one and has its own message.
  EXPECT_THAT(app::ParseOptions({"--content-dir", ""}).error, HasSubstr("--content-dir needs a folder"));
  EXPECT_THAT(app::Usage(), HasSubstr("--content-dir DIR"));
}

TEST(ContentFolderProgram, AnUnusableFolderStopsAtStartWithItsReason) {
  TempFolder f("content-bad");
  const std::string file = f.Write("a-file", "not a folder");
  struct Case {
    std::string folder;
    std::string reason;
  };
  const Case cases[] = {
      {f.Sub("missing"), "Cannot use content folder " + f.Sub("missing") + ": it does not exist"},
      {file, "Cannot use content folder " + file + ": it is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    auto r = RunProgram("--headless --seconds 1 --content-dir " + c.folder + " --data-dir " + f.Sub("data"));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr(c.reason));
    // All cases share one data folder, so a preferences file from either of them would be found
    // here.
    EXPECT_FALSE(fs::exists(f.path / "data" / "prefs.json")) << "nothing of the player's is written";
  }
}

// Two kinds of damage are tried at once: hats nests 20000 levels against a limit of 64, and
// glasses is well-formed but holds a string of 1,048,576 characters where an object belongs.
TEST(ContentFolderProgram, ABrokenCatalogueInAChangedTreeIsLoggedAndTheGameGoesOn) {
  ContentCopy tree;
  { std::ofstream(tree.Content() / "catalogues" / "hats.json") << R"({"listHat": [)" + Deep(20000) + "]}"; }
  {
    std::ofstream(tree.Content() / "catalogues" / "glasses.json")
        << R"({"listGlass": [")" + std::string(1 << 20, 'x') + "\"]}";
  }

  auto r = RunProgram("--headless --seconds 3 --seed 1 --content-dir " + tree.Content().string() +
                      " --data-dir " + tree.Data());
  EXPECT_EQ(r.code, 0) << r.output.substr(0, 2000);
  const std::string log = ReadAll(fs::path(tree.Data()) / "runway.log");
  EXPECT_THAT(log,
              HasSubstr("\"catalogues/hats\": not JSON: arrays and objects nested deeper than 64 levels"));
  EXPECT_THAT(log,
              HasSubstr("\"catalogues/glasses\": listGlass[0]: a record must be an object, not \"xxxxxxxx"));
  // The glasses string alone is over five times this bound, so quoting it whole would fail.
  EXPECT_LT(log.size(), 200000u) << "the broken values stay out of the log";
  EXPECT_THAT(log, HasSubstr("content folder " + tree.Content().string()));
}

// The damaged file must be in the data folder before the program starts, so the folder is created
// here rather than left to the run.
TEST(ContentFolderProgram, ADeeplyNestedSettingsFileIsSetAsideAndTheRunUsesThePackagedValues) {
  TempFolder f("settings-deep");
  const fs::path data = f.path / "data";
  fs::create_directories(data);
  const std::string deep = R"({"inter_ad_countdown": )" + Deep(20000) + "}";
  { std::ofstream(data / "GameSettings.json") << deep; }
  auto r = RunProgram("--headless --seconds 3 --seed 1 --offline --data-dir " + data.string());
  EXPECT_EQ(r.code, 0) << r.output.substr(0, 2000);
  EXPECT_THAT(r.output, HasSubstr("bytes does not parse (arrays and objects nested deeper than 64 levels"));
  EXPECT_LT(r.output.size(), 200000u);
  int kept = 0;
  // rfind with position 0 matches only at the start of the name, whatever suffix follows. The kept
  // copy must equal the original byte for byte, and there must be just one.
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().rfind("GameSettings.json.corrupt-", 0) == 0) {
      EXPECT_EQ(ReadAll(e.path()), deep);
      ++kept;
    }
  EXPECT_EQ(kept, 1);
  EXPECT_FALSE(fs::exists(data / "GameSettings.json")) << "offline: nothing new is saved";
}
