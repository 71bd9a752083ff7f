/*
 * Feeds catalogue text to the parsers and checks the records or the exact problems that come back.
 * Small builders produce valid hat records, and each refusal test spoils one or more details of
 * such text. The parsers return an empty result when anything is wrong and describe the problems
 * in the caller's vector, naming list, index and, where it is known, type. The last test takes the
 * same kind of broken file through the content loader, where the problem ends up in the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/CatalogueAsset.h"
#include "catalogue/CatalogueJson.h"
#include "engine/ContentTestSupport.h"
#include "engine/Log.h"

namespace {

// Names each of the eight themes once, which is what a valid record needs. Beach stands last with
// 4, so it is expected at index 7 of the parsed list.
const char* kScores =
    R"([{"theme": "Modern", "score": 1}, {"theme": "School", "score": 2}, {"theme": "Universe", "score": 0},
        {"theme": "Ancient", "score": 0}, {"theme": "Summer", "score": 3}, {"theme": "Sport", "score": 0},
        {"theme": "Holiday", "score": 0}, {"theme": "Beach", "score": 4}])";

// A hat record with `members` replacing or adding to a valid set.
std::string Hat(const std::string& type, int id, const std::string& extra = {},
                const std::string& scores = kScores) {
  return R"({"type": ")" + type + R"(", "itemId": )" + std::to_string(id) +
         R"(, "currency": "COIN", "price": 90, "typeGroup": 3, "mappingList": )" + scores +
         R"(, "afDeco": "templates/hats/)" + type + R"(_deco", "afItem": "templates/hats/)" + type +
         R"(_item")" + extra + "}";
}
// Takes records already joined by commas and makes the text of a whole file from them.
std::string Hats(const std::string& records) { return R"({"listHat": [)" + records + "]}"; }

TEST(CatalogueParse, AValidCatalogueKeepsItsRecordsInOrder) {
  std::vector<std::string> errors;
  // Bow5 is given second and read back at index 1, which shows that records are neither sorted nor
  // that the None record is dropped.
  auto hats = ParseCatalogue<ItemType::Hat>(Hats(Hat("None", 9000) + "," + Hat("Bow5", 339)), errors);
  ASSERT_TRUE(hats) << errors.front();
  ASSERT_EQ(hats->listHat.size(), 2u);
  const HatData& bow = hats->listHat[1];
  EXPECT_EQ(bow.type, HatType::Bow5);
  EXPECT_EQ(bow.itemId, 339);
  EXPECT_EQ(bow.currency, Currency::COIN);
  EXPECT_EQ(bow.price, 90);
  EXPECT_EQ(bow.typeGroup, 3);
  ASSERT_EQ(bow.mappingList.size(), 8u);
  EXPECT_EQ(bow.mappingList[7], ThemeScoreMapping(ThemePool::Beach, 4));
  EXPECT_EQ(bow.afItem.key, "templates/hats/Bow5_item");
  EXPECT_TRUE(bow.mappingDict.empty()) << "Init builds the table, not the parse";
}

TEST(CatalogueParse, EachProblemIsRefusedWithAMessageNamingTheRecord) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // Seven of the eight themes, with Beach left out.
  const std::string noBeach = R"([{"theme": "Modern", "score": 1}, {"theme": "School", "score": 2},
      {"theme": "Universe", "score": 0}, {"theme": "Ancient", "score": 0}, {"theme": "Summer", "score": 3},
      {"theme": "Sport", "score": 0}, {"theme": "Holiday", "score": 0}])";
  // All eight themes and then Modern again, so the repeat is the sole fault and no theme is
  // missing.
  const std::string modernTwice = R"([{"theme": "Modern", "score": 1}, {"theme": "School", "score": 2},
      {"theme": "Universe", "score": 0}, {"theme": "Ancient", "score": 0}, {"theme": "Summer", "score": 3},
      {"theme": "Sport", "score": 0}, {"theme": "Holiday", "score": 0}, {"theme": "Beach", "score": 4},
      {"theme": "Modern", "score": 5}])";
  // A single misspelt theme leaves the others without a score as well, so this case may yield more
  // problems than the one it looks for.
  const std::string badTheme = R"([{"theme": "Modrn", "score": 1}])";
  // Hat() fixes currency, price and keys, so cases that spoil those write the record out in full.
  // The case of itemId beyond 32 bits swaps the 11 characters of `"itemId": 1` for 4294967296,
  // which is 2 to the power 32 and would become 0 if it were cut to 32 bits. Type names are
  // matched with their case, so bow5 is as unknown as Bow99.
  const Case cases[] = {
      {"not JSON", R"({"listHat": [)", "not JSON"},
      {"another list", R"({"listHats": []})", R"(unknown member "listHats")"},
      {"not a list", R"({"listHat": {}})", R"("listHat" must be a list)"},
      {"record not an object", Hats("3"), "listHat[0]: a record must be an object, not 3"},
      {"unknown type", Hats(Hat("Bow99", 1)), R"(listHat[0]: unknown HatType "Bow99")"},
      {"type named in other case", Hats(Hat("bow5", 1)), R"(listHat[0]: unknown HatType "bow5")"},
      {"type twice", Hats(Hat("Bow5", 1) + "," + Hat("Bow6", 2) + "," + Hat("Bow5", 3)),
       "listHat[2] (Bow5): type Bow5 is also listHat[0]"},
      {"itemId twice", Hats(Hat("Bow5", 7) + "," + Hat("Bow6", 7)),
       "listHat[1] (Bow6): itemId 7 is also that of listHat[0]"},
      {"theme missing", Hats(Hat("Bow5", 1, "", noBeach)),
       "listHat[0] (Bow5): mappingList has no score for Beach"},
      {"theme twice", Hats(Hat("Bow5", 1, "", modernTwice)),
       "listHat[0] (Bow5): mappingList names Modern twice"},
      {"unknown theme", Hats(Hat("Bow5", 1, "", badTheme)),
       R"(listHat[0] (Bow5): mappingList[0]: unknown theme "Modrn")"},
      {"unknown currency",
       Hats(R"({"type": "Bow5", "itemId": 1, "currency": "GOLD", "price": 1, "typeGroup": 3,
          "mappingList": )" +
            std::string(kScores) + R"(, "afDeco": "a", "afItem": "b"})"),
       R"(listHat[0] (Bow5): unknown currency "GOLD")"},
      {"misspelt member", Hats(Hat("Bow5", 1, R"(, "curency": "FREE")")),
       R"(listHat[0] (Bow5): unknown member "curency")"},
      {"member missing",
       Hats(R"({"type": "Bow5", "itemId": 1, "currency": "FREE", "typeGroup": 3, "mappingList": )" +
            std::string(kScores) + R"(, "afDeco": "a", "afItem": "b"})"),
       R"(listHat[0] (Bow5): "price" is missing)"},
      {"price not whole",
       Hats(R"({"type": "Bow5", "itemId": 1, "currency": "FREE", "price": 1.5, "typeGroup": 3,
          "mappingList": )" +
            std::string(kScores) + R"(, "afDeco": "a", "afItem": "b"})"),
       R"(listHat[0] (Bow5): "price" must be a whole number, not 1.5)"},
      {"itemId beyond 32 bits",
       Hats(Hat("Bow5", 1).replace(Hat("Bow5", 1).find("\"itemId\": 1"), 11, "\"itemId\": 4294967296")),
       R"("itemId" must be a whole number, not 4294967296)"},
      {"key leaving the content folder",
       Hats(R"({"type": "Bow5", "itemId": 1, "currency": "FREE", "price": 1,
          "typeGroup": 3, "mappingList": )" +
            std::string(kScores) + R"(, "afDeco": "../hats/x", "afItem": "b"})"),
       R"(listHat[0] (Bow5): "afDeco" "../hats/x" is not a content key)"},
      {"empty key",
       Hats(R"({"type": "Bow5", "itemId": 1, "currency": "FREE", "price": 1, "typeGroup": 3,
          "mappingList": )" +
            std::string(kScores) + R"(, "afDeco": "a", "afItem": ""})"),
       R"(listHat[0] (Bow5): "afItem" "" is not a content key)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseCatalogue<ItemType::Hat>(c.text, errors));
    bool found = false;
    // The wanted text may be part of any reported problem, since one fault can bring others with
    // it.
    for (const std::string& e : errors) found = found || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << c.message << "\" among " << errors.size() << " problems"
                       << (errors.empty() ? "" : ", first: " + errors.front());
  }
}

TEST(CatalogueParse, TypeGroupBelongsToHatsAndNecksOnly) {
  std::vector<std::string> errors;
  // Apart from typeGroup the record is valid, so exactly one problem is expected. The short keys
  // "a" and "b" pass because the parser looks at the form of a key, not at whether a file exists.
  const std::string glass = R"({"listGlass": [{"type": "Glass1", "itemId": 1, "currency": "FREE", "price": 0,
      "typeGroup": 1, "mappingList": )" +
                            std::string(kScores) + R"(, "afDeco": "a", "afItem": "b"}]})";
  EXPECT_FALSE(ParseCatalogue<ItemType::Glass>(glass, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], R"(listGlass[0] (Glass1): unknown member "typeGroup")");
  // Emptied so that the count for the neck record is its own.
  errors.clear();
  const std::string neck = R"({"listNeck": [{"type": "Scarf1", "itemId": 1, "currency": "FREE", "price": 0,
      "mappingList": )" + std::string(kScores) +
                           R"(, "afDeco": "a", "afItem": "b"}]})";
  EXPECT_FALSE(ParseCatalogue<ItemType::Neck>(neck, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], R"(listNeck[0] (Scarf1): "typeGroup" is missing)");
}

TEST(CatalogueParse, EveryProblemOfTheFileIsReported) {
  std::vector<std::string> errors;
  // Three of the four records are at fault, each in its own way. Hat1 and Bow6 share itemId 2 with
  // two faulty records between them, so the clash is found only if parsing goes on after the
  // earlier problems.
  EXPECT_FALSE(ParseCatalogue<ItemType::Hat>(Hats(Hat("Hat1", 2) + "," + Hat("Bow99", 1) + "," +
                                                  Hat("Bow5", 3, R"(, "colour": 1)") + "," + Hat("Bow6", 2)),
                                             errors));
  // The whole vector is compared, so the problems must come in record order with none besides. The
  // unknown type has no name in brackets, as there is no valid type to show.
  const std::vector<std::string> expected = {R"(listHat[1]: unknown HatType "Bow99")",
                                             R"(listHat[2] (Bow5): unknown member "colour")",
                                             "listHat[3] (Bow6): itemId 2 is also that of listHat[0]"};
  EXPECT_EQ(errors, expected);
}

TEST(CatalogueParse, AnyCatalogueIsTheCategoryItsListNames) {
  std::vector<std::string> errors;
  auto any = ParseAnyCatalogue(R"({"listDress": [{"type": "Dress18", "itemId": 1118, "currency": "Event",
      "price": 0, "mappingList": )" +
                                   std::string(kScores) + R"(, "afDeco": "a", "afItem": "b"}]})",
                               errors);
  ASSERT_TRUE(any);
  // The result holds one of several catalogue types; get_if gives null when it holds another
  // category than the list name called for.
  auto* dresses = std::get_if<ScriptableDress>(&*any);
  ASSERT_NE(dresses, nullptr);
  EXPECT_EQ(dresses->listDress[0].type, FullDressType::Dress18);
  // The number in the name is not the enumeration value: Dress18 is 46, so a value must not be
  // worked out from a name.
  EXPECT_EQ(static_cast<int>(dresses->listDress[0].type), 46);

  errors.clear();
  // An icon list is not an item catalogue and is refused, with a message that lists the accepted
  // names.
  EXPECT_FALSE(ParseAnyCatalogue(R"({"listIconHat": []})", errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("listHat, listSkirt"), std::string::npos) << errors[0];
}

TEST(CatalogueParse, IconCatalogueRefusesATypeTwiceAndAnEntryWithoutPicture) {
  std::vector<std::string> errors;
  // Bag2 lacks its picture and the third entry repeats Bag1. Both are reported, so the first fault
  // does not end the parse, and the repeat is traced back to index 0.
  EXPECT_FALSE(ParseIconCatalogue<ItemType::Bag>(
      R"({"listIconBag": [{"type": "Bag1", "icon": "icons/bags/Bag1"}, {"type": "Bag2"},
                          {"type": "Bag1", "icon": "icons/bags/Bag1"}]})",
      errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], R"(listIconBag[1] (Bag2): "icon" is missing)");
  EXPECT_EQ(errors[1], "listIconBag[2] (Bag1): type Bag1 is also listIconBag[0]");
}

TEST(CatalogueParse, ABrokenFileFailsItsLoadWithTheProblemsLogged) {
  engine::test::ScratchFolder folder;
  folder.Write("catalogues/hats.json", Hats(Hat("Bow99", 1)));
  engine::ContentLoader loader(folder.Path());
  RegisterCatalogueContent(loader);
  // The sink has to exist before the load starts, or the problem could be logged before anyone
  // listens.
  engine::TestLogSink log;
  auto handle = loader.LoadAsync<CatalogueAsset>("catalogues/hats");
  // The load finishes only while the loader is pumped, so the test pumps until the handle is done
  // and only then reads the result.
  ASSERT_TRUE(engine::test::PumpUntil(loader, [&] { return handle.IsDone(); }));
  // A failed load still counts as done; the null result is what tells it from a good one.
  EXPECT_EQ(handle.Result(), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, R"("catalogues/hats": listHat[0]: unknown HatType "Bow99")"),
            1);
}

}  // namespace
