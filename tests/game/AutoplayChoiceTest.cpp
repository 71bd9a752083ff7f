// The autoplay bot's careful choice of the next ring, from what the rings show and what it has on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/AutoplayChoice.h"

namespace {

using game::autoplay::BestRing;
using game::autoplay::RingView;
using game::autoplay::Worn;
using Tag = RingView::Tag;

// The defaults describe a free ring, so a case names a tag and price only where they matter.
RingView Ring(ItemType category, bool pink, float distance, Tag tag = Tag::None, int price = 0) {
  RingView r;
  r.category = category;
  r.pink = pink;
  r.distance = distance;
  r.tag = tag;
  r.price = price;
  return r;
}

// One decision: the rings on show, what is worn, the coins in the purse and whether an ad may be
// tried. The answer is an index into rings counted from 0, or -1 when no ring is worth taking.
struct Case {
  const char* what;
  std::vector<RingView> rings;
  // Pairs of kind and whether the item is PERFECT, in the order they were put on. For a repeated
  // kind the last entry counts.
  Worn worn;
  int coin;
  bool adTry;
  int expected;
};

TEST(AutoplayChoice, PicksTheRingThatPromisesMostForTheWalk) {
  const ItemType hat = ItemType::Hat, shirt = ItemType::Shirt, skirt = ItemType::Skirt,
                 dress = ItemType::FullDress, shoe = ItemType::Shoe;
  // Most cases put the tempting ring nearest, so that distance alone would give the wrong answer:
  // a pink ring at 6 beats a green one at 1. A price equal to the purse is still covered, so 100
  // coins buy a ring for 100 but not one for 150. With distances equal at 2, a price of 100 beats
  // one of 400, and a wanted ad ring beats a free one. A PERFECT dress rules out pink shirts and
  // skirts at 1, leaving the green shoe at 9, while a GOOD dress rules out neither.
  const Case cases[] = {
      {"a pink ring beats a nearer green one", {Ring(hat, false, 1), Ring(shoe, true, 6)}, {}, 0, false, 1},
      {"of two pink rings the nearer", {Ring(hat, true, 5), Ring(shoe, true, 2)}, {}, 0, false, 1},
      {"no green ring for a kind already on", {Ring(hat, false, 1)}, {{hat, false}}, 0, false, -1},
      {"green only for a kind still empty",
       {Ring(hat, false, 1), Ring(shoe, false, 3)},
       {{hat, false}},
       0,
       false,
       1},
      {"a pink ring upgrades a GOOD item", {Ring(hat, true, 4)}, {{hat, false}}, 0, false, 0},
      {"no ring of a kind already PERFECT",
       {Ring(hat, true, 1), Ring(shoe, false, 9)},
       {{hat, true}},
       0,
       false,
       1},
      {"a later GOOD replaces an earlier PERFECT",
       {Ring(hat, true, 1)},
       {{hat, true}, {hat, false}},
       0,
       false,
       0},
      {"gold only what the purse covers",
       {Ring(hat, true, 1, Tag::Gold, 150), Ring(shoe, false, 8)},
       {},
       100,
       false,
       1},
      {"pink for gold when the purse covers it", {Ring(hat, true, 1, Tag::Gold, 100)}, {}, 100, false, 0},
      {"no gold when a free pink ring of the kind is in the store",
       {Ring(hat, true, 1, Tag::Gold, 60), Ring(hat, true, 9)},
       {},
       500,
       false,
       1},
      {"no gold for a green ring", {Ring(hat, false, 1, Tag::Gold, 60)}, {}, 500, false, -1},
      {"a dearer tag weighs against its ring",
       {Ring(hat, true, 2, Tag::Gold, 400), Ring(shoe, true, 2, Tag::Gold, 100)},
       {},
       500,
       false,
       1},
      {"an ad ring only when a try is wanted", {Ring(hat, true, 1, Tag::Ad)}, {}, 0, false, -1},
      {"an ad ring for a pink item when a try is wanted",
       {Ring(hat, true, 2), Ring(shoe, true, 2, Tag::Ad)},
       {},
       0,
       true,
       1},
      {"no green ad ring", {Ring(hat, false, 1, Tag::Ad)}, {}, 0, true, -1},
      {"a PERFECT dress stands for the shirt and skirt",
       {Ring(shirt, true, 1), Ring(skirt, true, 1), Ring(shoe, false, 9)},
       {{dress, true}},
       0,
       false,
       2},
      {"a PERFECT shirt rules out a dress",
       {Ring(dress, true, 1), Ring(skirt, true, 5)},
       {{shirt, true}},
       0,
       false,
       1},
      {"a GOOD dress leaves the separates open", {Ring(shirt, true, 1)}, {{dress, false}}, 0, false, 0},
      {"equal rings: the first listed", {Ring(hat, true, 3), Ring(shoe, true, 3)}, {}, 0, false, 0},
  };
  // The case's description is printed on a mismatch, as the index alone would not tell which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(BestRing(c.rings, c.worn, c.coin, c.adTry), c.expected) << c.what;
}

}  // namespace
