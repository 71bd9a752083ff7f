/*
 * Checks the conversions between enumeration members, their names and their numbers. Typed tests
 * run the same three checks over every enumeration in one list: members convert both ways, foreign
 * numbers are refused, and names that are only similar are refused. Plain tests then pin the
 * numbers that stored data relies on, the theme texts and the gap in CanvasID. The static_asserts
 * at the end make the compiler run some conversions itself.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <set>
#include <string>

#include "core/Enums.h"
#include "core/ItemTypes.h"

namespace {

// Every reflected enumeration must convert both ways for every member and refuse everything else.
template <class E>
class EnumConversion : public ::testing::Test {};

using AllEnums = ::testing::Types<ItemType, WearType, Currency, ThemePool, StyleType, EnemyState, CanvasID,
                                  HatType, SkirtType, ShirtType, ShoeType, EmotionType, HairType,
                                  FullDressType, GlassType, NeckType, BagType, WingType>;
// Runs each TYPED_TEST below once for each type in the list, so a new enumeration is covered only
// after it has been added there.
TYPED_TEST_SUITE(EnumConversion, AllEnums);

TYPED_TEST(EnumConversion, EveryMemberRoundTripsByNameAndByValue) {
  using E = TypeParam;
  std::set<std::string_view> names;
  for (const auto& entry : EnumEntries<E>()) {
    const int value = static_cast<int>(entry.value);
    EXPECT_EQ(ToString(entry.value), entry.name);
    EXPECT_EQ(EnumFromString<E>(entry.name), entry.value) << entry.name;
    EXPECT_EQ(EnumFromInt<E>(value), entry.value) << value;
    // The set refuses a name it already holds, so two members with the same text fail here.
    EXPECT_TRUE(names.insert(entry.name).second) << "duplicate name " << entry.name;
  }
  // Ties the count to the entries just walked; a member missing from either one makes the numbers
  // differ.
  EXPECT_EQ(names.size(), EnumCount<E>());
}

TYPED_TEST(EnumConversion, RefusesNumbersOutsideTheEnumeration) {
  using E = TypeParam;
  // Takes the first entry for the lowest value and the last for the highest, so it relies on
  // entries listed in ascending order.
  const int lowest = static_cast<int>(EnumEntries<E>().front().value);
  const int highest = static_cast<int>(EnumEntries<E>().back().value);
  // For ItemType, which runs from 0 to 10, this tries -1, 11, -1 again and both ends of int. Gaps
  // inside the range are not tried here; the CanvasID test covers its own.
  for (int value : {lowest - 1, highest + 1, -1, INT_MIN, INT_MAX}) {
    // Keeps the fixed probes usable for an enumeration whose range would include one of them, such
    // as -1.
    if (value >= lowest && value <= highest) continue;
    EXPECT_EQ(EnumFromInt<E>(value), std::nullopt) << value;
    // A value that is no member gives empty text, so a caller can tell it from a real name.
    EXPECT_EQ(ToString(static_cast<E>(value)), "") << value;
  }
}

// Names must match exactly: no trimming, no folding of case, no numbers as text. With Hat as the
// first name it tries " Hat", "Hat ", "HatX", "hat", "HAT" and "0", besides the empty string.
TYPED_TEST(EnumConversion, RefusesNamesThatOnlyLookAlike) {
  using E = TypeParam;
  const std::string first(EnumEntries<E>().front().name);
  std::string lower = first;
  // Without the cast to unsigned char, a negative char would be undefined behaviour in
  // std::tolower.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string upper = first;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& name : {std::string(), " " + first, first + " ", first + "X", lower, upper,
                                  std::to_string(static_cast<int>(EnumEntries<E>().front().value))}) {
    if (name == first) continue;  // all-capital names such as FREE
    EXPECT_EQ(EnumFromString<E>(name), std::nullopt) << '"' << name << '"';
  }
}

// Stored data holds these numbers, so each is pinned; the list covers the ends of every enumeration.
TEST(Enums, StoredValuesNeverMove) {
  struct Case {
    int actual;
    int expected;
    const char* what;
  };
  const Case cases[] = {
      {static_cast<int>(ItemType::Hat), 0, "ItemType::Hat"},
      {static_cast<int>(ItemType::FullDress), 6, "ItemType::FullDress"},
      {static_cast<int>(ItemType::Bag), 8, "ItemType::Bag"},
      {static_cast<int>(ItemType::Wing), 9, "ItemType::Wing"},
      {static_cast<int>(ItemType::Neck), 10, "ItemType::Neck"},
      {static_cast<int>(WearType::ModelType), 0, "WearType::ModelType"},
      {static_cast<int>(WearType::AdvancedType), 2, "WearType::AdvancedType"},
      {static_cast<int>(Currency::FREE), 0, "Currency::FREE"},
      {static_cast<int>(Currency::Event), 3, "Currency::Event"},
      {static_cast<int>(Currency::SPECIALEVENT), 5, "Currency::SPECIALEVENT"},
      {static_cast<int>(ThemePool::Modern), 0, "ThemePool::Modern"},
      {static_cast<int>(ThemePool::Beach), 7, "ThemePool::Beach"},
      {static_cast<int>(StyleType::Effect), 2, "StyleType::Effect"},
      {static_cast<int>(EnemyState::Idle), 0, "EnemyState::Idle"},
      {static_cast<int>(EnemyState::Wandering), 4, "EnemyState::Wandering"},
      {static_cast<int>(CanvasID::None), 0, "CanvasID::None"},
      {static_cast<int>(CanvasID::CanvasSuggest), 18, "CanvasID::CanvasSuggest"},
      {static_cast<int>(CanvasID::CanvasOfferItem), 21, "CanvasID::CanvasOfferItem"},
      {static_cast<int>(CanvasID::CanvasLocalSelector), 27, "CanvasID::CanvasLocalSelector"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
  // The counts catch a member that is added or removed without moving any value pinned above.
  EXPECT_EQ(EnumCount<ItemType>(), 11u);
  EXPECT_EQ(EnumCount<ThemePool>(), 8u);
  EXPECT_EQ(EnumCount<Currency>(), 6u);
}

TEST(Enums, ThemeNamesAreTheTextShownAndReported) {
  const std::pair<ThemePool, const char*> cases[] = {
      {ThemePool::Modern, "Modern"},   {ThemePool::School, "School"}, {ThemePool::Universe, "Universe"},
      {ThemePool::Ancient, "Ancient"}, {ThemePool::Summer, "Summer"}, {ThemePool::Sport, "Sport"},
      {ThemePool::Holiday, "Holiday"}, {ThemePool::Beach, "Beach"},
  };
  for (const auto& [theme, name] : cases) EXPECT_EQ(ToString(theme), name);
}

TEST(Enums, CanvasIdSkipsNineteenAndTwenty) {
  // The values run from 0 to 27, which is 28 numbers, less the two in the gap.
  EXPECT_EQ(EnumCount<CanvasID>(), 26u);
  EXPECT_EQ(EnumFromInt<CanvasID>(18), CanvasID::CanvasSuggest);
  EXPECT_EQ(EnumFromInt<CanvasID>(19), std::nullopt);
  EXPECT_EQ(EnumFromInt<CanvasID>(20), std::nullopt);
  EXPECT_EQ(EnumFromInt<CanvasID>(21), CanvasID::CanvasOfferItem);
  // The cast makes a value that no member has; it must give empty text and not the name of a
  // neighbour, as a plain index into the entries would.
  EXPECT_EQ(ToString(static_cast<CanvasID>(19)), "");
  // Members past the gap are found by number and by name alike.
  EXPECT_EQ(ToString(CanvasID::CanvasNoVideo), "CanvasNoVideo");
  EXPECT_EQ(EnumFromString<CanvasID>("CanvasLocalSelector"), CanvasID::CanvasLocalSelector);
}

// The conversions are constexpr, so tables of the game can be checked while compiling.
static_assert(ToString(Currency::ADS) == "ADS");
// A conversion that stops being constexpr, or gives another result, breaks the build here before
// any test runs.
static_assert(EnumFromString<FullDressType>("Dress18") == FullDressType::Dress18);
static_assert(!EnumFromInt<CanvasID>(20).has_value());

}  // namespace
