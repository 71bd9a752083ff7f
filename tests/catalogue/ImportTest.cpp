/*
 * Checks the item import at three levels: rows applied to a catalogue in memory, table text parsed
 * into rows, and the whole command-line tool run over copied files. Small hand-made hat catalogues
 * serve the first two levels, where single fields can be compared before and after. The tool tests
 * copy the packaged tables and catalogues into a scratch folder, edit the copies as text, run the
 * tool and read back its status, streams and files. A rule runs through all the levels: input that
 * is refused changes nothing, and the message names the place that is wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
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

// Gives the eight themes consecutive scores from base + 1, so a score that lands on the wrong
// theme shows. With base 10, Modern is 11 and Beach is 18.
ItemJSON Row(std::string name, std::string currency, int cost, int base = 0) {
  ItemJSON row;
  row.name = std::move(name);
  row.currency = std::move(currency);
  row.cost = cost;
  row.Modern = base + 1;
  row.school = base + 2;
  row.universe = base + 3;
  row.Ancient = base + 4;
  row.summer = base + 5;
  row.Sport = base + 6;
  row.Holiday = base + 7;
  row.Beach = base + 8;
  return row;
}

// Name and currency are pasted in without escaping, so they must not hold quotes or backslashes.
// The exact spacing matters, because tests below search this text for pieces such as "cost": 1 and
// replace them by length.
std::string RowText(const std::string& name, const std::string& currency, int cost) {
  return R"({"name": ")" + name + R"(", "currency": ")" + currency + R"(", "cost": )" + std::to_string(cost) +
         R"(, "Modern": 1, "school": 2, "universe": 3, "Ancient": 4, "summer": 5, "Sport": 6, "Holiday": 7,)"
         R"( "Beach": 8})";
}

// Tests address these records by index: 0 is None, 1 is Bow5, 2 is Hat1.
ScriptableHat SmallHats() {
  ScriptableHat hats;
  hats.listHat = {MakeRecord<ItemType::Hat>(HatType::None, 9000),
                  MakeRecord<ItemType::Hat>(HatType::Bow5, 339),
                  MakeRecord<ItemType::Hat>(HatType::Hat1, 401)};
  hats.listHat[1].typeGroup = 3;
  // Three entries with a repeated theme, unlike the eight an import writes, so a list that was
  // replaced, added to or left alone can be told apart by its size.
  hats.listHat[1].mappingList = {{ThemePool::Beach, 9}, {ThemePool::Beach, 9}, {ThemePool::Modern, 2}};
  return hats;
}

TEST(ItemImport, ARowSetsCurrencyPriceAndEightScoresInTheImportOrderAndNothingElse) {
  ScriptableHat hats = SmallHats();
  ImportSummary summary = ImportRows<ItemType::Hat>({Row("Bow5", "ADS", 150)}, hats);
  const HatData& bow = hats.listHat[1];
  EXPECT_EQ(bow.currency, Currency::ADS);
  EXPECT_EQ(bow.price, 150);
  // The order is part of the expectation and differs from the order of the row's members: Ancient,
  // with score 4, comes second, ahead of School with 2. The old Beach entries with 9 are gone, as
  // the list is replaced and not merged.
  const std::vector<ThemeScoreMapping> expected = {
      {ThemePool::Modern, 1}, {ThemePool::Ancient, 4}, {ThemePool::School, 2},  {ThemePool::Universe, 3},
      {ThemePool::Summer, 5}, {ThemePool::Sport, 6},   {ThemePool::Holiday, 7}, {ThemePool::Beach, 8}};
  EXPECT_EQ(bow.mappingList, expected);
  // From here on the record's own values are checked: a row carries no id, group or asset key, so
  // these must survive the import.
  EXPECT_EQ(bow.itemId, 339);
  EXPECT_EQ(bow.typeGroup, 3);
  EXPECT_EQ(bow.afDeco.key, "templates/hats/Bow5_deco");
  EXPECT_EQ(bow.afItem.key, "templates/hats/Bow5_item");
  EXPECT_EQ(summary.rows, 1u);
  EXPECT_EQ(summary.recordsUpdated, 1u);
}

TEST(ItemImport, ACurrencyNotSpeltExactlyAsAMemberGivesFree) {
  const std::pair<const char*, Currency> cases[] = {
      {"coin", Currency::FREE},   {"Coin", Currency::FREE},
      {" COIN", Currency::FREE},  {"", Currency::FREE},
      {"GOLD", Currency::FREE},   {"COIN", Currency::COIN},
      {"Event", Currency::Event}, {"SPECIALEVENT", Currency::SPECIALEVENT},
  };
  for (const auto& [text, currency] : cases) {
    SCOPED_TRACE(text);
    // A fresh catalogue for each spelling, so that one case's currency cannot carry over into the
    // next.
    ScriptableHat hats = SmallHats();
    ImportSummary summary = ImportRows<ItemType::Hat>({Row("Hat1", text, 10)}, hats);
    EXPECT_EQ(hats.listHat[2].currency, currency);
    // An unknown spelling is not an error: the row is still applied with FREE, and a single note
    // reports it. A known spelling leaves no note.
    EXPECT_EQ(summary.notes.size(), EnumFromString<Currency>(text) ? 0u : 1u);
  }
}

TEST(ItemImport, TheLastOfSeveralRowsForOneTypeWins) {
  ScriptableHat hats = SmallHats();
  ImportSummary summary = ImportRows<ItemType::Hat>(
      {Row("Bow5", "COIN", 100), Row("Hat1", "FREE", 0), Row("Bow5", "ADS", 5, 10)}, hats);
  EXPECT_EQ(hats.listHat[1].currency, Currency::ADS);
  EXPECT_EQ(hats.listHat[1].price, 5);
  // Eight and not sixteen: the second Bow5 row replaces the scores of the first. Its base of 10
  // makes the Modern score 11.
  EXPECT_EQ(hats.listHat[1].mappingList.size(), 8u);
  EXPECT_EQ(hats.listHat[1].mappingList[0], ThemeScoreMapping(ThemePool::Modern, 11));
  // Records are counted, not rows: three rows touch only Bow5 and Hat1.
  EXPECT_EQ(summary.recordsUpdated, 2u);
}

TEST(ItemImport, RowsWithoutRecordAreIgnoredAndRecordsWithoutRowStayAsTheyWere) {
  ScriptableHat hats = SmallHats();
  const ScriptableHat before = SmallHats();
  ImportSummary summary = ImportRows<ItemType::Hat>(
      {Row("Bow99", "COIN", 1), Row("hat1", "COIN", 1), Row("Hat1", "COIN", 1)}, hats);
  // Names match by exact case, so "hat1" does not reach the Hat1 record. Unmatched rows are listed
  // in table order and do not stop the Hat1 row after them.
  EXPECT_EQ(summary.unmatchedRows, (std::vector<std::string>{"Bow99", "hat1"}));
  EXPECT_EQ(summary.recordsUpdated, 1u);
  EXPECT_EQ(hats.listHat.size(), 3u);
  // Only records 0 and 1 are compared, since Hat1 at index 2 is the one that a row did reach.
  for (int i : {0, 1}) {
    EXPECT_EQ(hats.listHat[i].currency, before.listHat[i].currency);
    EXPECT_EQ(hats.listHat[i].price, before.listHat[i].price);
    EXPECT_EQ(hats.listHat[i].mappingList, before.listHat[i].mappingList);
  }
}

TEST(ItemTable, ARowThatIsNotAnItemRowRefusesTheTableAndIsNamed) {
  // Pairs a table text with a part of the first error it must give. Rows are numbered from 1 and
  // named when they have a name. The replace calls break a single member of a good row: the 9
  // characters of "cost": 1 become a quoted number, and "School" with a capital counts as a
  // missing "school".
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "an item table is a list of rows, not object"},
      {"[3]", "row 1: a row must be an object, not 3"},
      {R"([{"name": "Hat1", "currency": "COIN", "Modern": 1, "school": 2, "universe": 3, "Ancient": 4,
           "summer": 5, "Sport": 6, "Holiday": 7, "Beach": 8}])",
       R"(row 1 ("Hat1"): "cost" is missing)"},
      {"[" + RowText("Hat1", "COIN", 1) + "," +
           RowText("Hat2", "COIN", 1)
               .replace(RowText("Hat2", "COIN", 1).find("\"cost\": 1"), 9, R"("cost": "1")") +
           "]",
       R"(row 2 ("Hat2"): "cost" must be a whole number, not "1")"},
      {"[" +
           RowText("Hat1", "COIN", 1)
               .replace(RowText("Hat1", "COIN", 1).find("\"school\""), 8, "\"School\"") +
           "]",
       R"(row 1 ("Hat1"): "school" is missing)"},
      {"[" +
           RowText("Hat1", "COIN", 1)
               .replace(RowText("Hat1", "COIN", 1).find("\"Beach\": 8"), 10, "\"Beach\": 0.5") +
           "]",
       R"("Beach" must be a whole number, not 0.5)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseItemTable(text, errors));
    ASSERT_FALSE(errors.empty());
    // Searches for the message inside the error, so a case may leave out the row prefix, as the
    // Beach one does.
    EXPECT_NE(errors[0].find(message), std::string::npos) << errors[0];
  }
}

TEST(ItemTable, MembersTheSheetAddsAreIgnored) {
  std::vector<std::string> errors;
  std::string row = RowText("Hat1", "COIN", 7);
  // Position 1 is just after the opening brace, so the extra member comes first and the required
  // ones must still be found behind it.
  row.insert(1, R"("note": "red felt", )");
  auto rows = ParseItemTable("[" + row + "]", errors);
  ASSERT_TRUE(rows) << errors.front();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].cost, 7);
  EXPECT_EQ((*rows)[0].Beach, 8);
}

TEST(DataConvert, EachOperationReadsItsOwnTextIntoItsOwnCatalogue) {
  DataConvert convert;
  ScriptableHat hat;
  ScriptableSkirt skirt;
  ScriptableShirt shirt;
  ScriptableShoe shoe;
  ScriptableEmotion emotion;
  ScriptableHair hair;
  ScriptableDress dress;
  ScriptableGlass glass;
  ScriptableBag bag;
  ScriptableWing wing;
  ScriptableNeck neck;
  // The converter holds plain pointers to these local catalogues, so they have to outlive the
  // import calls below.
  convert.scrHat = &hat, convert.scrSkirt = &skirt, convert.scrShirt = &shirt, convert.scrShoe = &shoe;
  convert.scrEmo = &emotion, convert.scrHair = &hair, convert.scrDress = &dress, convert.scrGlass = &glass;
  convert.scrBag = &bag, convert.scrWing = &wing, convert.scrNeck = &neck;
  // Each category's None row costs its category's value + 1, so a text in the wrong slot shows.
  auto table = [](ItemType c) { return "[" + RowText("None", "FREE", static_cast<int>(c) + 1) + "]"; };
  convert.jsonHatTxt = table(ItemType::Hat), convert.jsonSkirtTxt = table(ItemType::Skirt);
  convert.jsonShirtTxt = table(ItemType::Shirt), convert.jsonShoeTxt = table(ItemType::Shoe);
  convert.jsonEmoTxt = table(ItemType::Emotion), convert.jsonHairTxt = table(ItemType::Hair);
  convert.jsonDressTxt = table(ItemType::FullDress), convert.jsonGlassTxt = table(ItemType::Glass);
  convert.jsonBagTxt = table(ItemType::Bag), convert.jsonWingTxt = table(ItemType::Wing);
  convert.jsonNeckTxt = table(ItemType::Neck);
  // Each catalogue needs a None record, because a row without a matching record is ignored and its
  // price would never arrive.
  hat.Records() = {MakeRecord<ItemType::Hat>(HatType::None, 1)};
  skirt.Records() = {MakeRecord<ItemType::Skirt>(SkirtType::None, 1)};
  shirt.Records() = {MakeRecord<ItemType::Shirt>(ShirtType::None, 1)};
  shoe.Records() = {MakeRecord<ItemType::Shoe>(ShoeType::None, 1)};
  emotion.Records() = {MakeRecord<ItemType::Emotion>(EmotionType::None, 1)};
  hair.Records() = {MakeRecord<ItemType::Hair>(HairType::None, 1)};
  dress.Records() = {MakeRecord<ItemType::FullDress>(FullDressType::None, 1)};
  glass.Records() = {MakeRecord<ItemType::Glass>(GlassType::None, 1)};
  bag.Records() = {MakeRecord<ItemType::Bag>(BagType::None, 1)};
  wing.Records() = {MakeRecord<ItemType::Wing>(WingType::None, 1)};
  neck.Records() = {MakeRecord<ItemType::Neck>(NeckType::None, 1)};

  // The operations run in another order than the category values, so a result cannot come out
  // right merely by following the sequence of calls.
  for (auto op : {&DataConvert::ImportBagData, &DataConvert::ImportHatData, &DataConvert::ImportSkirtData,
                  &DataConvert::ImportShirtData, &DataConvert::ImportDressData, &DataConvert::ImportWingData,
                  &DataConvert::ImportHairData, &DataConvert::ImportNeckData, &DataConvert::ImportGlassData,
                  &DataConvert::ImportShoeData, &DataConvert::ImportEmoData})
    EXPECT_TRUE((convert.*op)());
  EXPECT_TRUE(convert.problems.empty());
  // Expected prices are the category value + 1: Hat is 0 and gives 1, FullDress is 6 and gives 7,
  // Neck is 10 and gives 11. Crossed texts or catalogues would swap two of these numbers.
  EXPECT_EQ(hat.Records()[0].price, 1);
  EXPECT_EQ(skirt.Records()[0].price, 2);
  EXPECT_EQ(shirt.Records()[0].price, 3);
  EXPECT_EQ(shoe.Records()[0].price, 4);
  EXPECT_EQ(emotion.Records()[0].price, 5);
  EXPECT_EQ(hair.Records()[0].price, 6);
  EXPECT_EQ(dress.Records()[0].price, 7);
  EXPECT_EQ(glass.Records()[0].price, 8);
  EXPECT_EQ(bag.Records()[0].price, 9);
  EXPECT_EQ(wing.Records()[0].price, 10);
  EXPECT_EQ(neck.Records()[0].price, 11);
}

TEST(DataConvert, AnEmptyTableChangesNothingAndABrokenOneIsAProblem) {
  ScriptableHat hats = SmallHats();
  DataConvert convert;
  convert.scrHat = &hats;
  convert.jsonHatTxt = "[]";
  auto summary = convert.ImportHatData();
  // An empty list is a valid table: the result holds a summary with zero rows, unlike a refused
  // table, which gives no summary.
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->rows, 0u);
  EXPECT_EQ(hats.listHat[1].mappingList.size(), 3u);

  // The first row is good and matches Bow5. Had it been applied before the second was read, the
  // list would have eight entries and not three, so the whole table must parse before a record
  // changes.
  convert.jsonHatTxt = "[" + RowText("Bow5", "COIN", 1) + ", 7]";
  EXPECT_FALSE(convert.ImportHatData());
  EXPECT_EQ(hats.listHat[1].mappingList.size(), 3u) << "a refused table changes no record";
  ASSERT_EQ(convert.problems.size(), 1u);
  EXPECT_EQ(convert.problems[0], "hats table: row 2: a row must be an object, not 7");

  // Problems pile up over calls on the same converter, so the earlier one is cleared before the
  // next exact comparison.
  convert.problems.clear();
  // scrNeck was not set on this converter, and that must be reported as a problem, not
  // dereferenced.
  EXPECT_FALSE(convert.ImportNeckData());
  EXPECT_EQ(convert.problems, (std::vector<std::string>{"necks table: no catalogue to import into"}));
}

// The tool over copies of the packaged tables and catalogues.
class ImportTool : public ::testing::Test {
 protected:
  // Runs before each test with a new scratch folder, so edits and removals in one test reach
  // neither the packaged content nor another test.
  void SetUp() override {
    fs::copy(PackagedContent() / "tables", Tables());
    fs::copy(PackagedContent() / "catalogues", Catalogues());
  }
  fs::path Tables() const { return fs::path(folder.Path()) / "tables"; }
  fs::path Catalogues() const { return fs::path(folder.Path()) / "catalogues"; }
  // A file that cannot be read gives an empty string, so a missing file shows up as a failed
  // comparison.
  std::string Read(const fs::path& p) const { return engine::ReadFile(p).value_or(""); }
  // Empties both streams first, so that after several runs in one test the text belongs to the
  // last run alone.
  int Run(const std::vector<std::string>& args) {
    out.str({});
    err.str({});
    return RunImportTool(args, out, err);
  }
  // Replaces the first occurrence of `from` in a table.
  void EditTable(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = Read(Tables() / file);
    auto at = text.find(from);
    // Stops before replace is called with npos, which would throw. ASSERT returns from this helper
    // only, so the calling test goes on, already marked as failed.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    ASSERT_TRUE(engine::WriteFileAtomically(Tables() / file, text));
  }

  engine::test::ScratchFolder folder;
  std::ostringstream out, err;
};

TEST_F(ImportTool, ThePackagedTablesReproduceThePackagedCatalogues) {
  EXPECT_EQ(Run({"--tables", Tables().string(), "--catalogues", Catalogues().string()}), 0) << err.str();
  EXPECT_NE(out.str().find("Hat: 138 rows, 138 of 138 records updated, unchanged"), std::string::npos)
      << out.str();
  // Walks the folder after the run and compares whole files. A file the tool left behind would
  // have no packaged partner and be compared with an empty string.
  for (const auto& entry : fs::directory_iterator(Catalogues()))
    EXPECT_EQ(Read(entry.path()), Read(PackagedContent() / "catalogues" / entry.path().filename()))
        << entry.path().filename();
}

TEST_F(ImportTool, AnEditedTableUpdatesItsCatalogueInPlace) {
  // The edit works whatever currency Bow5 has: the old value becomes the text of an extra member
  // "x", which the parser ignores. For example, "currency": "COIN" turns into "currency":
  // "SPECIALEVENT", "x": "COIN".
  EditTable("hats.json", R"({"name": "Bow5", "currency": ")",
            R"({"name": "Bow5", "currency": "SPECIALEVENT", "x": ")");
  EXPECT_EQ(Run({"--tables", Tables().string(), "--catalogues", Catalogues().string()}), 0) << err.str();
  std::vector<std::string> errors;
  auto hats = ParseCatalogue<ItemType::Hat>(Read(Catalogues() / "hats.json"), errors);
  ASSERT_TRUE(hats);
  EXPECT_EQ(hats->Find(HatType::Bow5)->currency, Currency::SPECIALEVENT);
  // The id comes from the packaged catalogue and is not in the table, so it shows that the record
  // was updated and not built anew.
  EXPECT_EQ(hats->Find(HatType::Bow5)->itemId, 305);
  // No temporary file may remain beside the catalogue once the run has succeeded.
  EXPECT_FALSE(fs::exists(Catalogues() / "hats.json.tmp"));
}

TEST_F(ImportTool, OneBrokenTableWritesNoCatalogueAtAll) {
  // The hats edit is valid and would change hats.json by itself. Without it, an unchanged file at
  // the end would prove nothing.
  EditTable("hats.json", R"({"name": "Bow5", "currency": ")",
            R"({"name": "Bow5", "currency": "SPECIALEVENT", "x": ")");
  // Renames the member in the first row only, which is the None row, so "cost" is missing there
  // and "price" is ignored as unknown.
  EditTable("shoes.json", R"("cost": )", R"("price": )");
  const std::string hatsBefore = Read(Catalogues() / "hats.json");
  EXPECT_EQ(Run({"--tables", Tables().string(), "--catalogues", Catalogues().string()}), 1);
  EXPECT_NE(err.str().find(R"(shoes table: row 1 ("None"): "cost" is missing)"), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("nothing was written"), std::string::npos);
  EXPECT_EQ(Read(Catalogues() / "hats.json"), hatsBefore);
}

TEST_F(ImportTool, AMissingTableOrCatalogueIsNamed) {
  // The missing table and the missing catalogue belong to different categories, and both paths
  // must appear after one run: the tool may not stop at the first file it cannot read.
  fs::remove(Tables() / "wings.json");
  fs::remove(Catalogues() / "bags.json");
  EXPECT_EQ(Run({"--tables", Tables().string(), "--catalogues", Catalogues().string()}), 1);
  EXPECT_NE(err.str().find((Tables() / "wings.json").string()), std::string::npos) << err.str();
  EXPECT_NE(err.str().find((Catalogues() / "bags.json").string()), std::string::npos) << err.str();
}

TEST_F(ImportTool, ABadCommandLineGivesTheUsageAndStatusTwo) {
  // Covers no arguments, an unknown option, an option without its value, half of the import pair,
  // checking mixed with importing, --no-templates outside a check, and a repeated option.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus"},
      {"--check"},
      {"--tables", "a"},
      {"--catalogues", "a"},
      {"--check", "a", "--tables", "b"},
      {"--tables", "a", "--catalogues", "b", "--no-templates"},
      {"--check", "a", "--check", "b"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Status 2 is for a command line that cannot be used; the tests above expect 1 when the
    // command is fine but its files are not.
    EXPECT_EQ(Run(args), 2);
    EXPECT_NE(err.str().find("usage: runway-import"), std::string::npos);
  }
  // Asking for help is a success: status 0, with the text on the output stream and not on the
  // error stream.
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("--no-templates"), std::string::npos);
}

}  // namespace
