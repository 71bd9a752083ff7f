/*
 * Runs the import tool's --check mode in process and judges it by its exit code, its record counts
 * on one stream and its problems on the other. The fixture works on a scratch copy of the packaged
 * catalogues, in which a test replaces, overwrites or removes a file before checking again.
 * Templates and pictures are not copied, so the tests either switch that part of the check off or
 * create the named files first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueTestSupport.h"
#include "engine/ContentTestSupport.h"
#include "engine/Json.h"
#include "import/Import.h"

using namespace catalogue_test;
namespace fs = std::filesystem;

namespace {

// Compared with the whole output, so the order of the categories counts as well as the numbers. A
// record added to a packaged catalogue means a new number here.
constexpr const char* kCounts =
    "Hat 138\nSkirt 101\nShirt 188\nShoe 50\nEmotion 46\nHair 60\nFullDress 60\nGlass 28\nBag 30\nWing "
    "40\nNeck 61\n";

TEST(CatalogueCheck, ThePackagedCataloguesPassWithTheirRecordCounts) {
  std::ostringstream out, err;
  EXPECT_EQ(RunImportTool({"--check", PackagedContent().string(), "--no-templates"}, out, err), 0)
      << err.str();
  EXPECT_EQ(out.str(), kCounts);
  EXPECT_EQ(err.str(), "");
}

// A content folder holding the packaged catalogues, one of them replaced by a fixture.
class CatalogueCheckFolder : public ::testing::Test {
 protected:
  // A plain copy of a directory takes the files directly in it and does not descend into
  // subfolders.
  void SetUp() override { fs::copy(PackagedContent() / "catalogues", Root() / "catalogues"); }
  fs::path Root() const { return folder.Path(); }
  void Replace(const std::string& target, const std::string& fixture) {
    fs::copy_file(Fixtures() / fixture, Root() / "catalogues" / target, fs::copy_options::overwrite_existing);
  }
  // Both streams are emptied first, so after each call they hold the output of that run alone. The
  // result is the tool's exit code: 0 for a pass, 1 when problems were found.
  int Check(bool files) {
    out.str({});
    err.str({});
    std::vector<std::string> args = {"--check", Root().string()};
    if (!files) args.push_back("--no-templates");
    return RunImportTool(args, out, err);
  }
  // An empty file for every template and picture the catalogues name.
  void MakeEveryNamedFile() {
    // Keys carry no extension, so the callers add it. The same two characters go into templates
    // and pictures alike, since the check only needs the files to exist.
    auto touch = [&](const std::string& relative) {
      fs::create_directories((Root() / relative).parent_path());
      std::ofstream(Root() / relative) << "{}";
    };
    // Reads the catalogues as they stand in the scratch folder, so call it while they are still
    // valid. A failed ASSERT leaves the lambda for that one category, not the whole walk.
    ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
      std::vector<std::string> errors;
      auto catalogue = ParseCatalogue<C>(*engine::ReadFile(Root() / (CatalogueKey(C) + ".json")), errors);
      ASSERT_TRUE(catalogue);
      for (const auto& r : catalogue->Records()) {
        touch(r.afDeco.key + ".json");
        touch(r.afItem.key + ".json");
      }
      auto icons = ParseIconCatalogue<C>(*engine::ReadFile(Root() / (IconCatalogueKey(C) + ".json")), errors);
      ASSERT_TRUE(icons);
      for (const auto& i : icons->Records()) touch(i.icon + ".png");
    });
  }

  engine::test::ScratchFolder folder;
  std::ostringstream out, err;
};

TEST_F(CatalogueCheckFolder, EachBrokenCatalogueFailsWithAClearMessage) {
  struct Case {
    const char* fixture;
    const char* target;
    std::vector<std::string> messages;
  };
  // Most cases break a rule within one file, but the id clash needs two: glasses claims itemId
  // 101, which hats.json already uses. The doubled theme gives two messages, because the second
  // Sport stands where Beach is then lacking.
  const Case cases[] = {
      {"glasses_member_missing.json",
       "glasses.json",
       {"catalogues/glasses.json: GlassType Glass27 has no record"}},
      {"glasses_type_twice.json",
       "glasses.json",
       {"catalogues/glasses.json: listGlass[9] (Glass5): type Glass5 is also listGlass[5]"}},
      {"glasses_theme_missing.json",
       "glasses.json",
       {"catalogues/glasses.json: listGlass[3] (Glass3): mappingList has no score for Beach"}},
      {"glasses_theme_twice.json",
       "glasses.json",
       {"listGlass[3] (Glass3): mappingList names Sport twice",
        "listGlass[3] (Glass3): mappingList has no score for Beach"}},
      {"glasses_unknown_currency.json",
       "glasses.json",
       {R"(catalogues/glasses.json: listGlass[6] (Glass6): unknown currency "GOLD")"}},
      {"glasses_none_not_first.json",
       "glasses.json",
       {"catalogues/glasses.json: listGlass[0] is Glass1; the None record must stand first"}},
      {"glasses_id_clash.json",
       "glasses.json",
       {"catalogues/glasses.json: listGlass[2] (Glass2): itemId 101 is also that of listHat[1] (HeadPhone1) "
        "in "
        "catalogues/hats.json"}},
      {"glasses_icons_missing.json",
       "glasses_icons.json",
       {"catalogues/glasses_icons.json: GlassType Glass3 has no icon"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    fs::copy_file(PackagedContent() / "catalogues" / c.target, Root() / "catalogues" / c.target,
                  fs::copy_options::overwrite_existing);
    Replace(c.target, c.fixture);
    EXPECT_EQ(Check(false), 1);
    // Each message is searched for, not compared with the whole output, so further problems may be
    // listed too; the newline pins where the message ends.
    for (const std::string& message : c.messages)
      EXPECT_NE(err.str().find(message + "\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("runway-import: "), std::string::npos);
  }
}

TEST_F(CatalogueCheckFolder, TemplateAndPictureKeysMustNameFilesUnlessSwitchedOff) {
  EXPECT_EQ(Check(true), 1) << "no template exists yet";
  EXPECT_NE(err.str().find(R"(listHat[0] (None): afDeco "templates/hats/None_deco" names no file under )"),
            std::string::npos);
  EXPECT_NE(
      err.str().find(R"(listIconHat[0] (HeadPhone1): icon "icons/hats/HeadPhone1" names no file under )"),
      std::string::npos);

  MakeEveryNamedFile();
  EXPECT_EQ(Check(true), 0) << err.str();
  EXPECT_EQ(out.str(), kCounts);

  // Put in place after the files were made, so the misspelt key Glass4_itme is the one name
  // without a file, which the count of 1 problem confirms.
  Replace("glasses.json", "glasses_bad_template.json");
  EXPECT_EQ(Check(true), 1);
  EXPECT_NE(err.str().find(
                R"(catalogues/glasses.json: listGlass[4] (Glass4): afItem "templates/glasses/Glass4_itme" )"
                "names no file under " +
                Root().string() + "\n"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("runway-import: 1 problem in"), std::string::npos) << err.str();
  // The misspelt key is still well formed, so without the file lookup the same folder passes.
  EXPECT_EQ(Check(false), 0);
}

TEST_F(CatalogueCheckFolder, DeepOrHugeValuesFailWithShortMessages) {
  struct Case {
    const char* target;
    std::string text;
    std::string message;
  };
  // The first text nests 20000 arrays against a limit of 64 levels; the other two carry a value
  // and a member name of 1,048,576 characters each.
  const Case cases[] = {
      {"glasses.json", R"({"listGlass": [)" + std::string(20000, '[') + std::string(20000, ']') + "]}",
       "catalogues/glasses.json: not JSON: arrays and objects nested deeper than 64 levels"},
      {"glasses.json", R"({"listGlass": [")" + std::string(1 << 20, 'x') + "\"]}",
       "catalogues/glasses.json: listGlass[0]: a record must be an object, not \"xxxxxxxx"},
      {"glasses_icons.json", "{\"" + std::string(1 << 20, 'k') + "\": []}",
       "catalogues/glasses_icons.json: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::copy_file(PackagedContent() / "catalogues" / c.target, Root() / "catalogues" / c.target,
                  fs::copy_options::overwrite_existing);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the check reads it.
    std::ofstream(Root() / "catalogues" / c.target) << c.text;
    EXPECT_EQ(Check(false), 1);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str().substr(0, 400);
    // A message quoting the megabyte in full would break this limit, so long values have to be cut
    // before they are printed.
    EXPECT_LT(err.str().size(), 1000u) << err.str().substr(0, 400);
    // Restored so that the next case, which may break another file, starts from valid catalogues.
    fs::copy_file(PackagedContent() / "catalogues" / c.target, Root() / "catalogues" / c.target,
                  fs::copy_options::overwrite_existing);
  }
}

TEST_F(CatalogueCheckFolder, AMissingCatalogueIsNamedAndTheOthersStillCounted) {
  fs::remove(Root() / "catalogues" / "wings.json");
  EXPECT_EQ(Check(false), 1);
  EXPECT_NE(err.str().find("wings.json"), std::string::npos) << err.str();
  // Neck comes after Wing in the output, so its count shows that the check went on past the
  // missing file.
  EXPECT_NE(out.str().find("Neck 61\n"), std::string::npos);
  EXPECT_EQ(out.str().find("Wing "), std::string::npos);
}

}  // namespace
