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
    std::ofstream(fs::path(folder.Path()) / "scenes" / "store.json") << c.text;
    std::ostringstream out, err;
    EXPECT_EQ(RunImportTool({"--check-store", folder.Path()}, out, err), 1) << c.text;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  std::ostringstream out, err;
  EXPECT_EQ(RunImportTool({"--check-store", (fs::path(folder.Path()) / "nothing").string()}, out, err), 1);
  EXPECT_NE(err.str().find("store.json"), std::string::npos) << err.str();
}

}  // namespace
