/*
 * Tests the judging rules as plain functions, from the points of one category to the final
 * ranking. ThemeScore looks up the worn type in its category's catalogue and reads the points for
 * a theme; VerdictFor turns such points into a word, and OutfitScore adds them up over the
 * categories. BaseScore then scales a sum down, and Rank orders the named results. The fixture
 * fills only the hat and dress catalogues, so the remaining categories count zero unless a test
 * adds one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/Judging.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {
// Sets the type and the scores before Init, so that Init runs on a complete record.
template <class Record>
Record Entry(typename Record::TypeEnum type, std::vector<ThemeScoreMapping> scores) {
  Record r;
  r.type = type;
  r.mappingList = std::move(scores);
  r.Init();
  return r;
}

// A configuration with a few scored hats and dresses; the other categories have no catalogue.
struct Scores : testing::Test {
  Runtime rt{3};
  GameConfig* config = nullptr;

  void SetUp() override {
    config = rt.CreateObject("Config")->AddComponent<GameConfig>();
    config->scriptableHat = std::make_shared<ScriptableHat>();
    // None has an entry of its own worth one Modern point, so going without a hat can score. Bow5
    // lists Beach with 0 points, to set a listed zero apart from a theme that is not listed.
    config->scriptableHat->listHat = {
        Entry<HatData>(HatType::None, {{ThemePool::Modern, 1}}),
        Entry<HatData>(HatType::Bow5,
                       {{ThemePool::Modern, 3}, {ThemePool::School, 2}, {ThemePool::Beach, 0}}),
    };
    config->scriptableFullDress = std::make_shared<ScriptableDress>();
    config->scriptableFullDress->listDress = {
        Entry<DressData>(FullDressType::None, {}),
        Entry<DressData>(FullDressType::Dress1, {{ThemePool::Modern, 8}, {ThemePool::School, 7}}),
    };
  }
};
}  // namespace

// The limits are inclusive: a dress is Good at 7 and Perfect at 8, a hat Good at 2 and Perfect at
// 3. A dress with 3 points is still Good, which shows that the lower limit does not apply to it.
TEST(Verdicts, ADressNeedsEightAndEveryOtherCategoryThree) {
  struct Case {
    ItemType category;
    int score;
    Verdict verdict;
  } cases[] = {
      {ItemType::FullDress, 7, Verdict::Good},  {ItemType::FullDress, 8, Verdict::Perfect},
      {ItemType::FullDress, 3, Verdict::Good},  {ItemType::Hat, 2, Verdict::Good},
      {ItemType::Hat, 3, Verdict::Perfect},     {ItemType::Shoe, 2, Verdict::Good},
      {ItemType::Emotion, 3, Verdict::Perfect}, {ItemType::Neck, 0, Verdict::Good},
      {ItemType::Wing, 9, Verdict::Perfect},    {ItemType::Skirt, -1, Verdict::Good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.category)) + " " + std::to_string(c.score));
    EXPECT_EQ(VerdictFor(c.category, c.score), c.verdict);
  }
  EXPECT_EQ(VerdictText(Verdict::Good), "GOOD");
  EXPECT_EQ(VerdictText(Verdict::Perfect), "PERFECT");
}

TEST_F(Scores, EachCategoryIsReadAtTheThemeThroughItsEntryAndNoneThroughItsOwn) {
  Outfit worn;
  worn.hat = HatType::Bow5;
  worn.dress = FullDressType::Dress1;
  // Left at its defaults, so each category is looked up as None.
  Outfit bare;
  struct Case {
    const char* name;
    const Outfit* outfit;
    ItemType category;
    ThemePool theme;
    int score;
  } cases[] = {
      {"worn hat, Modern", &worn, ItemType::Hat, ThemePool::Modern, 3},
      {"worn hat, School", &worn, ItemType::Hat, ThemePool::School, 2},
      {"worn hat, theme listed as 0", &worn, ItemType::Hat, ThemePool::Beach, 0},
      {"worn hat, theme not listed", &worn, ItemType::Hat, ThemePool::Sport, 0},
      {"no hat reads the None entry", &bare, ItemType::Hat, ThemePool::Modern, 1},
      {"None entry without the theme", &bare, ItemType::Hat, ThemePool::School, 0},
      {"dress, Modern", &worn, ItemType::FullDress, ThemePool::Modern, 8},
      {"dress, School", &worn, ItemType::FullDress, ThemePool::School, 7},
      {"no catalogue for shoes", &worn, ItemType::Shoe, ThemePool::Modern, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero is the answer for a listed 0, a theme that is not listed and a category without a
    // catalogue alike; the caller cannot tell them apart.
    EXPECT_EQ(ThemeScore(config, *c.outfit, c.category, c.theme), c.score);
  }
  // The dress passes at 8 for Modern and fails at 7 for School: the verdict reads the same score.
  EXPECT_EQ(VerdictFor(ItemType::FullDress, ThemeScore(config, worn, ItemType::FullDress, ThemePool::Modern)),
            Verdict::Perfect);
  EXPECT_EQ(VerdictFor(ItemType::FullDress, ThemeScore(config, worn, ItemType::FullDress, ThemePool::School)),
            Verdict::Good);
}

TEST_F(Scores, AWornTypeMissingFromItsCatalogueAndAMissingConfigurationCountZero) {
  Outfit o;
  o.hat = HatType::Bow1;  // no entry in the hats
  EXPECT_EQ(ThemeScore(config, o, ItemType::Hat, ThemePool::Modern), 0);
  // The None entry is the first in the list, so erasing begin() removes it and leaves Bow5.
  config->scriptableHat->listHat.erase(config->scriptableHat->listHat.begin());  // no None entry either
  o.hat = HatType::None;
  EXPECT_EQ(ThemeScore(config, o, ItemType::Hat, ThemePool::Modern), 0);
  o.hat = HatType::Bow5;
  // Bow5 has Modern points in the catalogue, so the zero can only come from the null
  // configuration.
  EXPECT_EQ(ThemeScore(nullptr, o, ItemType::Hat, ThemePool::Modern), 0);
  EXPECT_EQ(OutfitScore(nullptr, o, ThemePool::Modern), 0);
}

TEST_F(Scores, TheOutfitScoreSumsTheElevenCategories) {
  Outfit o;
  o.hat = HatType::Bow5;
  o.dress = FullDressType::Dress1;
  // Nine categories have no catalogue here and add nothing, which leaves the hat's 3 and the
  // dress's 8.
  EXPECT_EQ(OutfitScore(config, o, ThemePool::Modern), 3 + 8);
  EXPECT_EQ(OutfitScore(config, o, ThemePool::School), 2 + 7);
  // Every other category: a catalogue whose None entry scores 1 adds one point each.
  config->scriptableShoe = std::make_shared<ScriptableShoe>();
  // The outfit wears no shoes, yet its total rises by one, because None is looked up like any
  // other type.
  config->scriptableShoe->listShoe = {Entry<ShoeData>(ShoeType::None, {{ThemePool::Modern, 1}})};
  config->scriptableGlass = std::make_shared<ScriptableGlass>();
  config->scriptableGlass->listGlass = {Entry<GlassData>(GlassType::None, {{ThemePool::Modern, 1}})};
  EXPECT_EQ(OutfitScore(config, o, ThemePool::Modern), 3 + 8 + 1 + 1);
}

// Any fraction rounds up: 11 gives 4.4 and so 5, while 10 gives exactly 4 and stays. Up means
// towards zero for a negative sum: -3 gives -1.2 and so -1.
TEST(LevelScore, TheBaseIsTwoFifthsOfTheSumRoundedUp) {
  struct Case {
    int sum;
    int base;
  } cases[] = {{0, 0}, {1, 1}, {3, 2}, {5, 2}, {10, 4}, {11, 5}, {12, 5}, {13, 6}, {40, 16}, {-3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sum);
    EXPECT_EQ(BaseScore(c.sum), c.base);
  }
}

// Ranking has no rule of its own for the player. It ends up below equal opponents only because it
// is entered last, so callers must keep it at the end of the list.
TEST(Ranking, BestFirstAndTiesKeepTheEntryOrder) {
  struct Case {
    const char* name;
    std::vector<Candidate> entrants;
    std::vector<std::string> order;
  } cases[] = {
      {"distinct scores", {{"A", 3}, {"B", 9}, {"You", 5}}, {"B", "You", "A"}},
      {"player tied with an opponent ranks below it", {{"A", 4}, {"B", 6}, {"You", 6}}, {"B", "You", "A"}},
      {"two tied opponents keep the list order",
       {{"A", 5}, {"B", 5}, {"C", 2}, {"You", 1}},
       {"A", "B", "C", "You"}},
      {"everyone tied", {{"C", 2}, {"A", 2}, {"B", 2}, {"You", 2}}, {"C", "A", "B", "You"}},
      {"the player alone", {{"You", 3}}, {"You"}},
      {"nobody", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (const Candidate& r : Rank(c.entrants)) names.push_back(r.name);
    EXPECT_EQ(names, c.order);
  }
  // A long field of two scores, enough for a sort that is not stable to mix the ties.
  std::vector<Candidate> field;
  // Odd numbers get 7 and even ones 3, so the two groups are interleaved on entry.
  for (int i = 0; i < 40; ++i) field.emplace_back("E" + std::to_string(i), i % 2 ? 7 : 3);
  field.emplace_back("You", 7);
  std::vector<Candidate> ranked = Rank(field);
  std::vector<std::string> expected;
  // The expected order is the twenty odd entries from E1 to E39, then You, who shares their 7 but
  // entered last, then the twenty even entries from E0 to E38.
  for (int i = 1; i < 40; i += 2) expected.push_back("E" + std::to_string(i));
  expected.push_back("You");
  for (int i = 0; i < 40; i += 2) expected.push_back("E" + std::to_string(i));
  std::vector<std::string> names;
  for (const Candidate& r : ranked) names.push_back(r.name);
  EXPECT_EQ(names, expected);
}
