// Every reader of authored data refuses a value nested too deep and names a huge bad value or member
// by its start only, whether it reads on its own or through the content loader on a worker.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/CatalogueAsset.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/StageMap.h"
#include "catalogue/StyleTable.h"
#include "catalogue/TemplateDescription.h"
#include "catalogue/ThemeData.h"
#include "engine/ContentTestSupport.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "import/Import.h"

namespace {

using Parse = std::function<bool(std::string_view, std::vector<std::string>&)>;

// Turns parse functions with different result types into one signature, keeping only whether a
// value came back. The errors vector is passed straight through, so the cases can still inspect
// the messages.
template <class Result>
Parse Parser(std::optional<Result> (*parse)(std::string_view, std::vector<std::string>&)) {
  return [parse](std::string_view text, std::vector<std::string>& errors) {
    return parse(text, errors).has_value();
  };
}

// The brackets balance, so the text is well-formed JSON and its depth is the only thing wrong with
// it: 20000 levels against a limit of 64.
const std::string kDeep = std::string(20000, '[') + std::string(20000, ']');
// 1 << 20 is 1,048,576 characters, so a message that quoted the value in full would far exceed the
// length limits checked below.
const std::string kHugeText = std::string(1 << 20, 'x');

struct ReaderCase {
  const char* name;
  Parse parse;
  std::string text;
  std::string problem;  // part of one of the errors
};

// GoogleTest finds this function by its name and parameter type when it prints a test parameter.
// Writing the name alone keeps the megabyte-long text out of the test output.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class AuthoredData : public testing::TestWithParam<ReaderCase> {};

// A reader must return no value and also explain why. One error has to contain the expected text,
// but the length limit applies to each error in the list, including any that the case does not
// name.
TEST_P(AuthoredData, IsRefusedWithShortProblems) {
  std::vector<std::string> errors;
  EXPECT_FALSE(GetParam().parse(GetParam().text, errors));
  ASSERT_FALSE(errors.empty());
  bool found = false;
  for (const std::string& e : errors) {
    found = found || e.find(GetParam().problem) != std::string::npos;
    // The failure message is cut to 80 characters as well, since an error that breaks this limit
    // may be a megabyte long.
    EXPECT_LT(e.size(), 300u) << e.substr(0, 80);
  }
  EXPECT_TRUE(found) << "first of " << errors.size() << ": " << errors.front().substr(0, 200);
}

const Parse kHats = Parser(&ParseCatalogue<ItemType::Hat>);
const Parse kHatIcons = Parser(&ParseIconCatalogue<ItemType::Hat>);
const Parse kAnyCatalogue = Parser(&ParseAnyCatalogue);
const Parse kStyles = Parser(&ParseStyleTable);
const Parse kThemes = Parser(&ParseThemeTable);
const Parse kTemplate = Parser(&ParseTemplateDescription);
const Parse kItemTable = Parser(&ParseItemTable);

const std::string kNested = "nested deeper than 64 levels";
// An opening quote and ten of the x characters: enough to prove that the start of the bad value is
// shown, without fixing where the reader cuts it.
const std::string kShownStart = "\"xxxxxxxxxx";

// Each text is a valid opening, then the deep or huge payload, then the closing brackets, so the
// payload is the only fault. Positions are counted differently by the readers: the first catalogue
// record is listHat[0], while the first item table row is row 1. The case name becomes part of the
// test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Readers, AuthoredData,
    testing::Values(
        ReaderCase{"CatalogueDeep", kHats, R"({"listHat": [)" + kDeep + "]}", kNested},
        ReaderCase{"CatalogueHugeRecord", kHats, R"({"listHat": [")" + kHugeText + "\"]}",
                   "listHat[0]: a record must be an object, not " + kShownStart},
        ReaderCase{"CatalogueHugeMember", kHats, "{\"" + kHugeText + "\": []}",
                   "unknown member " + kShownStart},
        ReaderCase{"AnyCatalogueDeep", kAnyCatalogue, R"({"listHat": [)" + kDeep + "]}", kNested},
        ReaderCase{"IconCatalogueDeep", kHatIcons,
                   R"({"listIconHat": [{"type": "Bow5", "icon": )" + kDeep + "}]}", kNested},
        ReaderCase{"IconCatalogueHugeEntry", kHatIcons, R"({"listIconHat": [")" + kHugeText + "\"]}",
                   "an entry must be an object, not " + kShownStart},
        ReaderCase{"StyleTableDeep", kStyles,
                   R"({"styleList": [{"styleId": 1, "skinColorCode": )" + kDeep + "}]}", kNested},
        ReaderCase{"StyleTableHugeStyle", kStyles, R"({"styleList": [")" + kHugeText + "\"]}",
                   "a style must be an object, not " + kShownStart},
        ReaderCase{"StyleTableHugeValue", kStyles, R"({"styleList": [{"styleId": ")" + kHugeText + "\"}]}",
                   "\"styleId\" must be a whole number, not " + kShownStart},
        ReaderCase{"ThemeTableDeep", kThemes, R"({"listTheme": [)" + kDeep + "]}", kNested},
        ReaderCase{"ThemeTableHugeTheme", kThemes, R"({"listTheme": [")" + kHugeText + "\"]}",
                   "a theme must be an object, not " + kShownStart},
        ReaderCase{"TemplateDeep", kTemplate, R"({"category": "Hat", "params": )" + kDeep + "}", kNested},
        ReaderCase{"TemplateHugeCategory", kTemplate, R"({"category": ")" + kHugeText + "\"}",
                   "unknown category " + kShownStart},
        ReaderCase{"TemplateHugeMember", kTemplate, "{\"" + kHugeText + "\": 1}",
                   "unknown member " + kShownStart},
        ReaderCase{"ItemTableDeep", kItemTable, "[" + kDeep + "]", kNested},
        ReaderCase{"ItemTableHugeRow", kItemTable, "[\"" + kHugeText + "\"]",
                   "row 1: a row must be an object, not " + kShownStart},
        ReaderCase{"ItemTableHugeName", kItemTable, R"([{"name": ")" + kHugeText + "\"}]",
                   "row 1 (" + kShownStart}),
    [](const auto& info) { return std::string(info.param.name); });

// The game's own path: a worker reads the file, the main thread gets nothing and one short error.
TEST(AuthoredDataThroughTheLoader, EachBadFileFailsItsLoadWithOneShortError) {
  engine::test::ScratchFolder folder;
  folder.Write("catalogues/hats.json", R"({"listHat": [)" + kDeep + "]}");
  folder.Write("catalogues/hats_icons.json", R"({"listIconHat": [")" + kHugeText + "\"]}");
  folder.Write("styles/styles.json", R"({"styleList": [{"styleId": 1, "hairColor": )" + kDeep + "}]}");
  folder.Write("themes.json", R"({"listTheme": [)" + kDeep + "]}");
  folder.Write("templates/hats/Bow5_item.json", R"({"category": "Hat", "params": )" + kDeep + "}");
  folder.Write("maps/deep.json", R"({"parts": [{"shape": "box", "color": )" + kDeep + "}]}");
  folder.Write("maps/huge.json", R"({"parts": [{"shape": ")" + kHugeText + "\"}]}");

  engine::Runtime rt(1);
  // Keys resolve inside the scratch folder, without their extension: "catalogues/hats" is read
  // from catalogues/hats.json.
  rt.application.contentPath = folder.Path();
  RegisterCatalogueContent(rt.content());
  RegisterTemplateAssets(rt);
  RegisterStageMapAssets(rt);
  // Each load completes on the first frame after it, however slow the worker.
  rt.content().SetWaitForWorkers(true);

  // Asset appears in no deducible parameter, so callers must spell it out through
  // check.operator()<Asset>. A failed ASSERT inside only leaves this call, so the remaining files
  // are still checked.
  auto check = [&]<class Asset>(const std::string& key, const std::string& problem) {
    SCOPED_TRACE(key);
    // A new sink for each call, so the count of exactly one line cannot include messages from an
    // earlier file.
    engine::TestLogSink log;
    bool done = false;
    std::shared_ptr<Asset> got;
    rt.content().LoadAsync<Asset>(key, [&](std::shared_ptr<Asset> a) {
      // got starts out null, so a null result alone could also mean that the callback never ran;
      // done tells the two apart.
      got = std::move(a);
      done = true;
    });
    rt.Frame(1 / 60.f);
    ASSERT_TRUE(done);
    EXPECT_EQ(got, nullptr);
    const std::vector<engine::LogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0].text;
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_NE(line.find(key), std::string::npos) << line.substr(0, 200);
    EXPECT_NE(line.find(problem), std::string::npos) << line.substr(0, 200);
    // The limit is looser than the 300 used for the readers' own errors because this line also
    // carries the asset key.
    EXPECT_LT(line.size(), 400u) << line.substr(0, 200);
  };
  check.operator()<CatalogueAsset>("catalogues/hats", kNested);
  check.operator()<IconCatalogueAsset>("catalogues/hats_icons",
                                       "an entry must be an object, not " + kShownStart);
  check.operator()<StyleTableAsset>("styles/styles", kNested);
  check.operator()<ThemeTableAsset>("themes", kNested);
  check.operator()<ItemTemplateAsset>("templates/hats/Bow5_item", kNested);
  check.operator()<StageMapAsset>("maps/deep", kNested);
  // This file is shallow, well-formed JSON; it is refused for its shape name and not for its
  // depth.
  check.operator()<StageMapAsset>("maps/huge", "unknown shape " + kShownStart);
}

}  // namespace
