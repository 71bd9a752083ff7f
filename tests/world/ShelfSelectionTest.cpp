/*
 * Feeds small hand-built catalogues to ChooseLine and checks which records reach a shelf line, in
 * what order and at the cost of how many random draws. The helpers turn short entries into full
 * records and read the result back as plain type numbers. Random is seeded, so a test either
 * repeats its check over many seeds or replays the same seed in a second Random to foretell the
 * outcome. Draw counts therefore matter as much as contents: an extra or moved draw changes what a
 * seed gives and can fail the replaying tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Random.h"
#include "save/PlayerData.h"
#include "world/ShelfSelection.h"

namespace {
// The few fields of a record that the selection tests vary; the defaults describe an ordinary gold
// item that any plain line accepts.
struct Entry {
  int type;
  Currency currency = Currency::COIN;
  int score = 1;  // for Modern; every other theme scores 1
  int price = 100;
  int group = 0;
};

// Builds a catalogue in the order of the entries. Init is called last, once all the records are
// in, so a test that edits a record afterwards has to call Init on it again.
template <ItemType C>
ScriptableCatalogue<C> Catalogue(std::initializer_list<Entry> entries) {
  ScriptableCatalogue<C> c;
  c.Records().emplace_back();  // position 0: never offered
  for (const Entry& s : entries) {
    ItemData<C> r;
    r.type = static_cast<TypeEnumOf<C>>(s.type);
    // The id follows from the type: an owned list of {1002} means the player owns type 2.
    r.itemId = 1000 + s.type;
    r.currency = s.currency;
    r.price = s.price;
    r.typeGroup = s.group;
    // Each theme gets a mapping, but only Modern takes the entry's score, so a score of 0 leaves
    // the record unscored for the theme the tests ask for.
    for (const auto& theme : EnumEntries<ThemePool>())
      r.mappingList.emplace_back(theme.value, theme.value == ThemePool::Modern ? s.score : 1);
    c.Records().push_back(r);
  }
  c.Init();
  return c;
}

// Keeps the chosen order, so front() is the first item on the line.
template <ItemType C>
std::vector<int> Types(const std::vector<ItemData<C>*>& chosen) {
  std::vector<int> out;
  for (auto* r : chosen) out.push_back(static_cast<int>(r->type));
  return out;
}

// A playTime of 0 is the first level, which matters for hair; the other tests pass 3 or 4 to be
// past it.
PlayerData Record(int playTime, std::vector<int> owned = {}) {
  PlayerData p;
  p.playTime = playTime;
  p.listItemOwned = std::move(owned);
  return p;
}

// A rule reads category, count, type group, then the score a record must exceed to be featured.
// kPlain names no such score, and its line is not shuffled.
const LineRule kPlain{ItemType::Bag, 8};
const LineRule kFeatured{ItemType::Skirt, 12, 0, 2};
}  // namespace

// Each catalogue holds one record besides position 0 and the line has room for five, so a size of
// 1 or 0 tells directly whether the record was eligible.
TEST(ShelfSelection, EligibilityDropsUnownedEventItemsPriceMinusOneUnscoredAndOtherGroups) {
  struct Case {
    const char* what;
    Entry entry;
    std::vector<int> owned;
    int group;
    bool chosen;
  };
  // Owning type 2 (id 1002) lets an event item in but does not rescue a record priced -1.
  const Case cases[] = {
      {"event item not owned", {2, Currency::Event}, {}, 0, false},
      {"event item owned", {2, Currency::Event}, {1002}, 0, true},
      {"gold item, price -1", {2, Currency::COIN, 3, -1}, {}, 0, false},
      {"free item, price -1", {2, Currency::FREE, 3, -1}, {}, 0, false},
      {"owned gold item, price -1", {2, Currency::COIN, 3, -1}, {1002}, 0, false},
      {"no score for the theme", {2, Currency::COIN, 0}, {}, 0, false},
      {"another type group", {2, Currency::COIN, 3, 100, 2}, {}, 1, false},
      {"its type group", {2, Currency::COIN, 3, 100, 1}, {}, 1, true},
      {"ads item", {2, Currency::ADS}, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cat = Catalogue<ItemType::Hat>({c.entry});
    PlayerData p = Record(3, c.owned);
    engine::Random random(1);
    LineRule rule{ItemType::Hat, 5, c.group};
    auto chosen = ChooseLine(cat, rule, {ThemePool::Modern, &p}, random);
    EXPECT_EQ(chosen.size(), c.chosen ? 1u : 0u);
  }
}

TEST(ShelfSelection, PositionZeroIsNeverOffered) {
  auto cat = Catalogue<ItemType::Bag>({{1, Currency::FREE, 5}});
  // Position 0 is made as attractive as record 1, free and scoring 5, so only its position can
  // keep it out. Init runs again because the catalogue's own Init saw the old mapping list.
  cat.Records()[0].currency = Currency::FREE;
  cat.Records()[0].mappingList = {{ThemePool::Modern, 5}};
  cat.Records()[0].Init();
  PlayerData p = Record(3);
  engine::Random random(1);
  EXPECT_EQ(Types(ChooseLine(cat, kPlain, {ThemePool::Modern, &p}, random)), (std::vector<int>{1}));
}

TEST(ShelfSelection, PinnedFreeItemStandsFirstOnUnshuffledLinesAndSurvivesTrimming) {
  PlayerData p = Record(3);
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // Twelve records for eight places force four removals on every seed, and a second free record,
    // 5, stands ready to show whether anything but the first is pinned.
    auto cat = Catalogue<ItemType::Bag>({{1}, {2}, {3}, {4, Currency::FREE}, {5, Currency::FREE}, {6}, {7}, {8},
                                         {9}, {10}, {11}, {12}});
    engine::Random random(seed);
    auto chosen = Types(ChooseLine(cat, kPlain, {ThemePool::Modern, &p}, random));
    ASSERT_EQ(chosen.size(), 8u);
    EXPECT_EQ(chosen.front(), 4);  // the first free one only
    // Eight different types: the pinned record must not turn up again at its catalogue place.
    EXPECT_EQ(std::set<int>(chosen.begin(), chosen.end()).size(), 8u);
  }
}

TEST(ShelfSelection, ExactlyCountEligibleRecordsAreAllTakenWithoutATrimmingDraw) {
  auto cat = Catalogue<ItemType::Emotion>({{1}, {2, Currency::FREE}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}});
  PlayerData p = Record(3);
  engine::Random random(5);
  auto chosen = Types(ChooseLine(cat, LineRule{ItemType::Emotion, 10}, {ThemePool::Modern, &p}, random));
  // The free record 2 moves to the front and the rest keep catalogue order. Ten records for ten
  // places is the boundary where trimming must not start.
  EXPECT_EQ(chosen, (std::vector<int>{2, 1, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(random.drawCount(), 0u);
}

TEST(ShelfSelection, WithoutAFreeRecordTheFirstAppendedOneIsProtected) {
  PlayerData p = Record(3);
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // All ten are gold items, so nothing is pinned; two must go, and record 1 may not be one of
    // them.
    auto cat = Catalogue<ItemType::Bag>({{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}});
    engine::Random random(seed);
    auto chosen = Types(ChooseLine(cat, kPlain, {ThemePool::Modern, &p}, random));
    ASSERT_EQ(chosen.size(), 8u);
    EXPECT_EQ(chosen.front(), 1);
  }
}

TEST(ShelfSelection, FeaturedLinesKeepThePinnedAndTheFeaturedRecordThroughTrimming) {
  // Twenty records trimmed to twelve: the free one (3) is pinned; 5 and 8 score above 2 and are drawn
  // for in catalogue order until one is featured. Whatever the trimming and the shuffle do, the
  // pinned and the featured record stay.
  PlayerData p = Record(3);
  int featuredRuns = 0;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    auto cat = Catalogue<ItemType::Skirt>({{1}, {2}, {3, Currency::FREE, 5}, {4}, {5, Currency::COIN, 3},
                                           {6}, {7}, {8, Currency::COIN, 4}, {9}, {10}, {11}, {12}, {13},
                                           {14}, {15}, {16}, {17}, {18}, {19}, {20}});
    engine::Random replay(seed);
    // Repeats the feature draws of ChooseLine on the same seed. The second value is drawn only if
    // the first one missed, and 0 means nobody was featured. Record 3 gets no draw despite its
    // score of 5, because it is already pinned.
    int featured = replay.Value() < kFeaturedChance ? 5 : replay.Value() < kFeaturedChance ? 8 : 0;
    engine::Random random(seed);
    auto chosen = Types(ChooseLine(cat, kFeatured, {ThemePool::Modern, &p}, random));
    ASSERT_EQ(chosen.size(), 12u);
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), 3), chosen.end());
    if (featured) {
      ++featuredRuns;
      EXPECT_NE(std::find(chosen.begin(), chosen.end(), featured), chosen.end());
    }
  }
  EXPECT_GT(featuredRuns, 10);  // the seeds do exercise the featured case
}

TEST(ShelfSelection, AtMostOneRecordIsFeaturedAndTheDrawsStopOnceOneIs) {
  // Five high scorers and a count that keeps them all: the draws for the feature stop at the first
  // success, then the shuffle draws once per record but the last.
  PlayerData p = Record(3);
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    auto cat = Catalogue<ItemType::Wing>({{1, Currency::FREE}, {2, Currency::COIN, 3}, {3, Currency::COIN, 3},
                                          {4, Currency::COIN, 3}, {5, Currency::COIN, 3}, {6, Currency::COIN, 3}});
    engine::Random replay(seed);
    uint64_t featureDraws = 0;
    // Counts the draws up to and including the first success, or all five if none succeeds. If the
    // second draw succeeds, the total expected below is 2 + 5 = 7, five being the shuffle of six
    // records.
    for (int i = 0; i < 5; ++i) {
      ++featureDraws;
      if (replay.Value() < kFeaturedChance) break;
    }
    engine::Random random(seed);
    auto chosen = ChooseLine(cat, LineRule{ItemType::Wing, 6, 0, 2}, {ThemePool::Modern, &p}, random);
    EXPECT_EQ(chosen.size(), 6u);
    EXPECT_EQ(random.drawCount(), featureDraws + 5);
  }
}

TEST(ShelfSelection, WhenNothingIsTrimmedTheOnlyDrawsAreTheFeatureAndTheShuffle) {
  // A seed whose first draw features record 5, on a line whose count keeps every record.
  auto cat = Catalogue<ItemType::Skirt>({{1, Currency::FREE}, {2}, {5, Currency::COIN, 3}});
  PlayerData p = Record(3);
  bool seenFeatured = false;
  for (uint64_t seed = 1; seed <= 50 && !seenFeatured; ++seed) {
    engine::Random draws(seed);
    // Seeds whose first draw would not feature record 5 are passed over; the loop ends after the
    // first one that does.
    if (draws.Value() >= kFeaturedChance) continue;
    seenFeatured = true;
    engine::Random random(seed);
    LineRule rule = kFeatured;
    auto chosen = ChooseLine(cat, rule, {ThemePool::Modern, &p}, random);
    // One draw for the feature; the shuffle of three draws twice more.
    EXPECT_EQ(random.drawCount(), 3u);
    ASSERT_EQ(chosen.size(), 3u);
  }
  // Without this the test would pass even if no seed had reached the checks above.
  EXPECT_TRUE(seenFeatured);
}

TEST(ShelfSelection, DressesAreFeaturedOnlyAboveFour) {
  PlayerData p = Record(3);
  // The limit is strict: scores of 3 and 4 cost no feature draw, while 5 costs one, which makes
  // three draws with the two of the shuffle.
  LineRule rule{ItemType::FullDress, 13, 0, 4};
  for (int score : {3, 4}) {
    SCOPED_TRACE(score);
    auto cat = Catalogue<ItemType::FullDress>({{1}, {2, Currency::COIN, score}, {3}});
    engine::Random random(9);
    ChooseLine(cat, rule, {ThemePool::Modern, &p}, random);
    // Only the shuffle draws: two for three records.
    EXPECT_EQ(random.drawCount(), 2u);
  }
  auto cat = Catalogue<ItemType::FullDress>({{1}, {2, Currency::COIN, 5}, {3}});
  engine::Random random(9);
  ChooseLine(cat, rule, {ThemePool::Modern, &p}, random);
  EXPECT_EQ(random.drawCount(), 3u);
}

TEST(ShelfSelection, HairPinsTheFreeHair15OnTheFirstLevelAndADrawnFreeHairLater) {
  const LineRule hair{ItemType::Hair, 11};
  struct Case {
    const char* what;
    int playTime;
    // The entry lists live as long as the array of cases, since initialising it with braces
    // extends them; a Case copied to outlive that array would hold a dangling list.
    std::initializer_list<Entry> entries;
    int front;
  };
  // Only a free and eligible Hair15 is pinned on the first level. Otherwise nothing is, not even
  // the free Hair3, which stands first merely because it is first in the catalogue.
  const Case cases[] = {
      {"first level, Hair15 free", 0, {{3, Currency::FREE}, {15, Currency::FREE}, {4}}, 15},
      {"first level, Hair15 not free: nothing pinned", 0, {{3, Currency::FREE}, {15, Currency::COIN}, {4}}, 3},
      {"first level, Hair15 not eligible", 0, {{3, Currency::FREE}, {15, Currency::FREE, 0}, {4}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cat = Catalogue<ItemType::Hair>(c.entries);
    PlayerData p = Record(c.playTime);
    engine::Random random(3);
    auto chosen = Types(ChooseLine(cat, hair, {ThemePool::Modern, &p}, random));
    EXPECT_EQ(chosen.front(), c.front);
    // The first level's choice is fixed, three records fit in eleven places, and the hair line is
    // not shuffled, so nothing is drawn.
    EXPECT_EQ(random.drawCount(), 0u);
  }

  // Later levels: each free hair is pinned with chance one half, in catalogue order.
  PlayerData later = Record(4);
  std::set<int> pinned;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    auto cat = Catalogue<ItemType::Hair>({{3, Currency::FREE}, {15, Currency::FREE}, {4}, {7, Currency::FREE}});
    engine::Random random(seed);
    engine::Random draws(seed);
    // Each value is drawn only if the one before missed. If all three miss, nothing is pinned and
    // Hair3 leads by catalogue order, so a front of 3 can mean either.
    int expected = draws.Value() < 0.5f ? 3 : draws.Value() < 0.5f ? 15 : draws.Value() < 0.5f ? 7 : 3;
    auto chosen = Types(ChooseLine(cat, hair, {ThemePool::Modern, &later}, random));
    EXPECT_EQ(chosen.front(), expected) << seed;
    pinned.insert(chosen.front());
  }
  // At least two different fronts, so the seeds reach more than one branch of the expected value.
  EXPECT_GE(pinned.size(), 2u);
}

TEST(ShelfSelection, TrimmingRemovesOnlyFromPastTheProtectedPositions) {
  // Unshuffled line: the appended order after the protected first record is kept by removals.
  PlayerData p = Record(3);
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    auto cat = Catalogue<ItemType::Glass>({{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}});
    engine::Random random(seed);
    auto chosen = Types(ChooseLine(cat, LineRule{ItemType::Glass, 5}, {ThemePool::Modern, &p}, random));
    ASSERT_EQ(chosen.size(), 5u);
    EXPECT_EQ(chosen.front(), 1);
    // The catalogue is in ascending order, so a sorted result shows that removals closed the gaps
    // without moving the records that stayed.
    EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
    // Nine records cut to five make four removals; no draw is left over for a pin, a feature or a
    // shuffle.
    EXPECT_EQ(random.drawCount(), 4u);  // one draw per removal
  }
}
