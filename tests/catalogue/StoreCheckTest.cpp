/*
 * Runs the import tool's store and map checks in process through RunImportTool and compares the
 * exit code and both output streams. Passing runs use the packaged content; failing ones use a
 * scratch folder laid out the same way, with one broken file rewritten for each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/CatalogueTestSupport.h"
#include "engine/ContentTestSupport.h"
#include "engine/Json.h"
#include "import/Import.h"

using namespace catalogue_test;
namespace fs = std::filesystem;

namespace {

TEST(StoreCheck, ThePackagedStorePassesWithItsCounts) {
  std::ostringstream out, err;
  EXPECT_EQ(RunImportTool({"--check-store", PackagedContent().string()}, out, err), 0) << err.str();
  // The whole line is compared, so a change to the packaged store's shelves, desks or capsules has
  // to be carried over here.
  EXPECT_EQ(out.str(), "Store 121 shelves, 3 hair desks, 2 skin capsules\n");
  EXPECT_EQ(err.str(), "");
}

TEST(StoreCheck, AStoreThatFailsTheCheckOrDoesNotParseFails) {
  engine::test::ScratchFolder folder;
  fs::create_directories(fs::path(folder.Path()) / "scenes");
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"objects": []})", "scenes/store.json: no shop zone"},
      {R"({"objects": [{"name": "A", "roll": "shelf"}]})", "store.json: objects[0]: unknown member \"roll\""},
      {"{", "store.json"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the tool reads it. Opening it also empties the file of the case before.
    std::ofstream(fs::path(folder.Path()) / "scenes" / "store.json") << c.text;
    std::ostringstream out, err;
    EXPECT_EQ(RunImportTool({"--check-store", folder.Path()}, out, err), 1) << c.text;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  std::ostringstream out, err;
  // The root folder itself does not exist here, which must end in exit code 1 and a message, not
  // in an exception.
  EXPECT_EQ(RunImportTool({"--check-store", (fs::path(folder.Path()) / "nothing").string()}, out, err), 1);
  EXPECT_NE(err.str().find("store.json"), std::string::npos) << err.str();
}

TEST(MapCheck, ThePackagedMapsPassWithTheirCounts) {
  std::ostringstream out, err;
  EXPECT_EQ(RunImportTool({"--check-maps", PackagedContent().string()}, out, err), 0) << err.str();
  // Only the start of the line is looked for, so a map's counts may change without touching this
  // test.
  EXPECT_NE(out.str().find("Stage map beach: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Stage map noel: "), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
}

// A map that is missing, does not parse, is too bare or fights over a depth fails, naming the file.
TEST(MapCheck, AMapThatIsMissingBadBareOrFightingFails) {
  engine::test::ScratchFolder folder;
  const fs::path maps = fs::path(folder.Path()) / "maps";
  fs::create_directories(maps);
  for (const char* name : {"beach", "city", "classroom", "dreamworld"})
    fs::copy_file(PackagedContent() / "maps" / (std::string(name) + ".json"), maps / (std::string(name) + ".json"));
  struct Case {
    std::string text;  // the noel map, or none
    std::string message;
  };
  const std::string sand = R"({"shape": "box", "position": [0, 0.3, 0.35], "scale": [2, 0.005, 2], "role": "ground"})";
  // Same height and thickness as the sand, so both tops lie at 0.3025, and the smaller blue sheet
  // is wholly over the larger one in the default colour: a depth fight.
  const std::string sea =
      R"({"shape": "box", "position": [0, 0.3, 0.35], "scale": [1, 0.005, 1], "color": [0, 0, 1, 1]})";
  const Case cases[] = {
      {"", "maps/noel.json: cannot be read"},
      {"{", "maps/noel.json: "},
      {R"({"parts": [)" + sand + "]}", "maps/noel.json: 0 parts of role light, fewer than 20"},
      {R"({"parts": [)" + sand + ", " + sea + "]}", "maps/noel.json: depth fight: parts[0] (box)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears the map of the case before; removing a file that is not there is no error, as in the
    // first round. An empty text then leaves the map missing.
    fs::remove(maps / "noel.json");
    if (!c.text.empty()) std::ofstream(maps / "noel.json") << c.text;
    std::ostringstream out, err;
    EXPECT_EQ(RunImportTool({"--check-maps", folder.Path()}, out, err), 1);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // The copied maps are good, so the errors must not name beach.
    EXPECT_EQ(err.str().find("beach"), std::string::npos) << err.str();
  }
}

}  // namespace
