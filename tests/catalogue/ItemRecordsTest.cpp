// The eleven categories come from one definition; these run the same checks over every one of them,
// so a category whose generated names or stored form drift apart from the others shows up here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/CatalogueAsset.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueTestSupport.h"
#include "engine/ContentTestSupport.h"
#include "engine/Log.h"

using namespace catalogue_test;

namespace {

// Runs one set of checks for each ItemType listed in AllCategories, with TypeParam::value giving
// the category as a compile-time constant. The tests follow a record outward: first Init and Score
// on one record, then lookup in a catalogue, then the JSON text and back, and last the files read
// through the content loader. MakeRecord supplies the sample records, and NamesOf supplies the
// names that differ per category, so expected texts are put together from it instead of being
// written out for each category.
template <class Tag>
class ItemRecords : public ::testing::Test {};

struct CategoryName {
  // GoogleTest calls this with each type of the list and its index. The index is ignored, so a
  // failing test is reported under its category's name and not under a number.
  template <class Tag>
  static std::string GetName(int) {
    return std::string(ToString(Tag::value));
  }
};

using AllCategories =
    ::testing::Types<CategoryTag<ItemType::Hat>, CategoryTag<ItemType::Skirt>, CategoryTag<ItemType::Shirt>,
                     CategoryTag<ItemType::Shoe>, CategoryTag<ItemType::Emotion>, CategoryTag<ItemType::Hair>,
                     CategoryTag<ItemType::FullDress>, CategoryTag<ItemType::Glass>,
                     CategoryTag<ItemType::Bag>, CategoryTag<ItemType::Wing>, CategoryTag<ItemType::Neck>>;
// The suite has to be bound to its type list before the first TYPED_TEST that uses it.
TYPED_TEST_SUITE(ItemRecords, AllCategories, CategoryName);

TYPED_TEST(ItemRecords, InitRebuildsTheScoreTableFromTheList) {
  constexpr ItemType C = TypeParam::value;
  // The arguments are type, itemId 7 and base score 1. The themes get rising scores from the base:
  // Modern 1, Sport 6, Holiday 7 and Beach 8.
  ItemData<C> record = MakeRecord<C>(FirstType<C>(), 7, 1);
  record.mappingList.pop_back();  // no Beach entry
  // A leftover table entry that the list no longer backs. If Init only added entries, the size
  // would be 8 and Beach would still score 99.
  record.mappingDict[ThemePool::Beach] = 99;
  record.Init();
  EXPECT_EQ(record.mappingDict.size(), 7u);
  EXPECT_EQ(record.Score(ThemePool::Modern), 1);
  EXPECT_EQ(record.Score(ThemePool::Holiday), 7);
  EXPECT_EQ(record.Score(ThemePool::Beach), 0) << "a theme the list does not hold counts 0";
}

TYPED_TEST(ItemRecords, ADuplicateThemeKeepsTheFirstScoreAndIsReported) {
  constexpr ItemType C = TypeParam::value;
  ItemData<C> record = MakeRecord<C>(FirstType<C>(), 7, 1);
  // Sport is already in the list with 6. The second entry, 40, must neither replace that score nor
  // add a ninth theme to the table.
  record.mappingList.emplace_back(ThemePool::Sport, 40);
  // The sink has to exist before Init runs, because Init is what reports the duplicate.
  engine::TestLogSink log;
  record.Init();
  EXPECT_EQ(record.Score(ThemePool::Sport), 6);
  EXPECT_EQ(record.mappingDict.size(), 8u);
  // The message must identify the record by its category's record name, its type and its itemId,
  // so that the faulty entry can be found in the data.
  const std::string who =
      std::string(NamesOf(C).record) + " " + std::string(ToString(FirstType<C>())) + " (itemId 7)";
  EXPECT_EQ(log.Count(engine::LogLevel::Error, who + ": theme Sport is listed twice"), 1);
}

TYPED_TEST(ItemRecords, CatalogueFindsTheFirstRecordOfATypeAndInitsEveryRecord) {
  constexpr ItemType C = TypeParam::value;
  ScriptableCatalogue<C> catalogue;
  // Two records share the second type, with ids 2 and 3, so Find has to return id 2. No record has
  // the first type, which gives the null case.
  catalogue.Records() = {MakeRecord<C>(TypeEnumOf<C>::None, 1), MakeRecord<C>(SecondType<C>(), 2),
                         MakeRecord<C>(SecondType<C>(), 3, 10)};
  catalogue.Init();
  ASSERT_NE(catalogue.Find(SecondType<C>()), nullptr);
  EXPECT_EQ(catalogue.Find(SecondType<C>())->itemId, 2);
  EXPECT_EQ(catalogue.Find(FirstType<C>()), nullptr);
  for (const auto& record : catalogue.Records()) EXPECT_EQ(record.mappingDict.size(), 8u);
  // The last record was made with base 10, so Beach scores 10 + 7 = 17. Find never returns this
  // record, yet Init must still have filled its table.
  EXPECT_EQ(catalogue.Records()[2].Score(ThemePool::Beach), 17);
}

TYPED_TEST(ItemRecords, StoredFormRoundTripsUnderTheCategorysListName) {
  constexpr ItemType C = TypeParam::value;
  ScriptableCatalogue<C> catalogue;
  catalogue.Records() = {MakeRecord<C>(TypeEnumOf<C>::None, 9000), MakeRecord<C>(SecondType<C>(), 2, 3)};
  // These values differ from what the other record holds, so a field that is dropped or mixed up
  // between records shows in the comparison. The price is negative to check that the sign
  // survives.
  catalogue.Records()[1].currency = Currency::Event;
  catalogue.Records()[1].price = -1;
  catalogue.Records()[1].typeGroup = HasTypeGroup(C) ? 2 : 0;
  const std::string text = WriteCatalogue<C>(catalogue);
  EXPECT_NE(text.find("\"" + std::string(NamesOf(C).list) + "\""), std::string::npos);
  // The member is written only in categories that have type groups. Elsewhere the record keeps 0
  // and the text must not mention it.
  EXPECT_EQ(text.find("\"typeGroup\"") != std::string::npos, HasTypeGroup(C));

  std::vector<std::string> errors;
  auto back = ParseCatalogue<C>(text, errors);
  ASSERT_TRUE(back) << (errors.empty() ? "" : errors.front());
  ASSERT_EQ(back->Records().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& a = catalogue.Records()[i];
    const auto& b = back->Records()[i];
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.itemId, a.itemId);
    EXPECT_EQ(b.currency, a.currency);
    EXPECT_EQ(b.price, a.price);
    EXPECT_EQ(b.typeGroup, a.typeGroup);
    EXPECT_EQ(b.mappingList, a.mappingList);
    EXPECT_EQ(b.afDeco.key, a.afDeco.key);
    EXPECT_EQ(b.afItem.key, a.afItem.key);
  }
  // Writing the parsed catalogue again must give the same text, which also covers stored members
  // that the loop does not compare.
  EXPECT_EQ(WriteCatalogue<C>(*back), text);
}

TYPED_TEST(ItemRecords, IconCatalogueRoundTripsAndFindsByType) {
  constexpr ItemType C = TypeParam::value;
  ScriptableIconCatalogue<C> icons;
  // The second type is stored ahead of the first, so the lookups below succeed only if Find goes
  // by type and not by position.
  icons.Records() = {{SecondType<C>(), IconKey(C, ToString(SecondType<C>()))},
                     {FirstType<C>(), IconKey(C, ToString(FirstType<C>()))}};
  const std::string text = WriteIconCatalogue<C>(icons);
  EXPECT_NE(text.find("\"" + std::string(NamesOf(C).iconList) + "\""), std::string::npos);
  std::vector<std::string> errors;
  auto back = ParseIconCatalogue<C>(text, errors);
  ASSERT_TRUE(back) << (errors.empty() ? "" : errors.front());
  ASSERT_NE(back->Find(FirstType<C>()), nullptr);
  // The path is spelled out here instead of calling IconKey again, so a change in the form of the
  // key fails the test.
  EXPECT_EQ(back->Find(FirstType<C>())->icon,
            "icons/" + std::string(NamesOf(C).folder) + "/" + std::string(ToString(FirstType<C>())));
  EXPECT_EQ(back->Find(TypeEnumOf<C>::None), nullptr);
}

TYPED_TEST(ItemRecords, LoadsThroughTheContentLoaderAsItsOwnCategory) {
  constexpr ItemType C = TypeParam::value;
  // A category that is certain to differ from C: Hat for all others, and Skirt when C is Hat
  // itself.
  constexpr ItemType Other = C == ItemType::Hat ? ItemType::Skirt : ItemType::Hat;
  ScriptableCatalogue<C> catalogue;
  catalogue.Records() = {MakeRecord<C>(TypeEnumOf<C>::None, 1), MakeRecord<C>(FirstType<C>(), 2)};
  ScriptableIconCatalogue<C> icons;
  icons.Records() = {{FirstType<C>(), "icons/x"}};
  engine::test::ScratchFolder folder;
  // Files carry the .json ending, while the loads below pass the bare key.
  folder.Write(CatalogueKey(C) + ".json", WriteCatalogue<C>(catalogue));
  folder.Write(IconCatalogueKey(C) + ".json", WriteIconCatalogue<C>(icons));

  engine::ContentLoader loader(folder.Path());
  RegisterCatalogueContent(loader);
  auto handle = loader.LoadAsync<CatalogueAsset>(CatalogueKey(C));
  auto iconHandle = loader.LoadAsync<IconCatalogueAsset>(IconCatalogueKey(C));
  // Both loads are asynchronous and need the loader pumped. The results are read only once both
  // handles are done.
  ASSERT_TRUE(engine::test::PumpUntil(loader, [&] { return handle.IsDone() && iconHandle.IsDone(); }));
  ASSERT_NE(handle.Result(), nullptr);
  EXPECT_EQ(handle.Result()->category(), C);
  ASSERT_NE(handle.Result()->template Get<C>(), nullptr);
  EXPECT_EQ(handle.Result()->template Get<C>()->Records().size(), 2u);
  // An asset holds the catalogue of one category, and asking it for another gives null instead of
  // a wrongly typed catalogue.
  EXPECT_EQ(handle.Result()->template Get<Other>(), nullptr);
  ASSERT_NE(iconHandle.Result(), nullptr);
  ASSERT_NE(iconHandle.Result()->template Get<C>(), nullptr);
  EXPECT_EQ(iconHandle.Result()->template Get<C>()->Records().size(), 1u);
}

}  // namespace
