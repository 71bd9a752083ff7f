/*
 * Checks judging with real components: opponents' and player's scores, the ranking the map builds
 * from them, and the verdict label over the player. Outfits are set by writing the type fields of
 * the figures, and small catalogues in the configuration give those types their theme points.
 * JudgeAll scores everyone at the map's current theme and fills the candidate list, while
 * InstantJudge judges one category and restarts the label. The player's score has a random part,
 * so tests that depend on it repeat the judging and collect the values seen.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "world/MapManager.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Builds one catalogue record. Init comes last so that it runs with the type and the scores
// already in place.
template <class Record>
Record Entry(typename Record::TypeEnum type, std::vector<ThemeScoreMapping> scores) {
  Record r;
  r.type = type;
  r.mappingList = std::move(scores);
  r.Init();
  return r;
}

// The images all look alike, but each call makes its own sprite. Comparing the shared pointers
// therefore tells which picture the label was given.
std::shared_ptr<Sprite> Picture(const std::string& name) {
  return Sprite::FromTexture(Texture::Solid(name, Color::White()), name);
}

// The level's map and configuration, the opponents' manager and a player with
// its verdict label; figures are empty holders wearing by their type fields
// alone.
struct Judge : testing::Test {
  Runtime rt{21};
  MapManager* map = nullptr;
  GameConfig* config = nullptr;
  EnemyManager* enemies = nullptr;
  PlayerController* player = nullptr;

  void SetUp() override {
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    map->currentTheme.theme = ThemePool::School;
    config = rt.CreateObject("GameManager")->AddComponent<GameConfig>();
    config->scriptableHat = std::make_shared<ScriptableHat>();
    // The points sit on both sides of the verdict limits: 3 and 2 for the hats, 8 and 7 for the
    // dresses.
    config->scriptableHat->listHat = {
        Entry<HatData>(HatType::None, {}),
        Entry<HatData>(HatType::Bow5, {{ThemePool::School, 3}, {ThemePool::Modern, 2}}),
        Entry<HatData>(HatType::Bow6, {{ThemePool::School, 2}}),
    };
    config->scriptableFullDress = std::make_shared<ScriptableDress>();
    config->scriptableFullDress->listDress = {
        Entry<DressData>(FullDressType::None, {}),
        Entry<DressData>(FullDressType::Dress1, {{ThemePool::School, 8}}),
        Entry<DressData>(FullDressType::Dress2, {{ThemePool::School, 7}}),
    };
    config->scriptableShoe = std::make_shared<ScriptableShoe>();
    // Bare feet earn one School point through the None entry, so an otherwise empty outfit sums to
    // 1 here. Tests that need a sum of zero drop this catalogue first.
    config->scriptableShoe->listShoe = {Entry<ShoeData>(ShoeType::None, {{ThemePool::School, 1}})};
    config->perBg = Picture("perfect bg");
    config->nbBg = Picture("good bg");
    config->hatIcon = Picture("hat icon");
    config->dressIcon = Picture("dress icon");
    enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();

    SceneObject* p = rt.CreateObject("Player");
    player = p->AddComponent<PlayerController>();
    SceneObject* label = rt.CreateObject("rate", &p->transform());
    player->rateGroup = Handle<ui::CanvasGroup>(label->AddComponent<ui::CanvasGroup>());
    player->rateicon =
        Handle<ui::Image>(rt.CreateObject("icon", &label->transform())->AddComponent<ui::Image>());
    player->rateBg = Handle<ui::Image>(rt.CreateObject("bg", &label->transform())->AddComponent<ui::Image>());
    player->rateTxt = Handle<ui::Text>(rt.CreateObject("txt", &label->transform())->AddComponent<ui::Text>());
  }
  // Opponents enter enemyList in call order, and that order decides ties in the ranking. A rating
  // of 0 stands for an opponent the player gave no stars.
  Enemy* AddOpponent(const std::string& name, int rated = 0) {
    auto* e = rt.CreateObject(name)->AddComponent<Enemy>();
    e->candidateName = name;
    e->playerRated = rated;
    enemies->enemyList.emplace_back(e);
    return e;
  }
};
}  // namespace

TEST_F(Judge, AnEmptyOutfitGivesThePlayerOneToFiveAndAnUnratedOpponentItsStars) {
  config->scriptableShoe.reset();  // nothing scores: S = 0
  Enemy* unrated = AddOpponent("Ann");
  Enemy* rated = AddOpponent("Bea", 4);
  std::set<int> seen;
  // Sixty rounds give each of the five possible player scores ample chance to turn up, while the
  // opponents must score the same in each round.
  for (int i = 0; i < 60; ++i) {
    map->JudgeAll();
    seen.insert(player->totalScore);
    EXPECT_EQ(unrated->totalScore, 0);
    EXPECT_EQ(rated->totalScore, 4);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(Judge, ScoresFollowTheLevelsTheme) {
  Enemy* e = AddOpponent("Ann", 2);
  e->hatType = HatType::Bow5;
  e->dressType = FullDressType::Dress1;
  struct Case {
    ThemePool theme;
    int score;  // base of the sum (+ 2 stars)
  } cases[] = {
      {ThemePool::School, 5 + 2},  // 3 + 8 + 1 = 12 -> ceil(4.8)
      {ThemePool::Modern, 1 + 2},  // the hat's 2 -> ceil(0.8)
      {ThemePool::Beach, 0 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.theme));
    // Only the map's theme changes between cases; the outfit and the two stars stay, so the score
    // has to be worked out anew from the current theme.
    map->currentTheme.theme = c.theme;
    e->CalculateScore();
    EXPECT_EQ(e->totalScore, c.score);
  }
}

TEST_F(Judge, TheRankingPutsThePlayerBelowEqualOpponentsAndTiedOpponentsInListOrder) {
  config->scriptableShoe.reset();  // S = 0 for everyone: opponents score their
                                   // stars, the player 1..5
  AddOpponent("Ann", 2);
  AddOpponent("Bea", 5);
  // Cy ties with Bea at 5 but was added after her, so Bea stays ahead in each expected ranking.
  AddOpponent("Cy", 5);
  AddOpponent("Dee", 1);
  // The ranking for each score the player can draw.
  const std::map<int, std::vector<std::string>> expected = {
      {1, {"Bea", "Cy", "Ann", "Dee", "You"}}, {2, {"Bea", "Cy", "Ann", "You", "Dee"}},
      {3, {"Bea", "Cy", "You", "Ann", "Dee"}}, {4, {"Bea", "Cy", "You", "Ann", "Dee"}},
      {5, {"Bea", "Cy", "You", "Ann", "Dee"}},
  };
  std::set<int> seen;
  // A player score of 2 ties with Ann and lands just below her; a score of 5 lands below both Bea
  // and Cy.
  for (int i = 0; i < 60; ++i) {
    map->JudgeAll();
    int p = player->totalScore;
    seen.insert(p);
    // Stops before expected.at, which would throw for a score outside the table.
    ASSERT_TRUE(expected.count(p)) << p;
    std::vector<std::string> names;
    for (const Candidate& c : map->candidateList) names.push_back(c.name);
    EXPECT_EQ(names, expected.at(p)) << "the player scored " << p;
  }
  // All five scores must have come up, otherwise some rows of the table were not checked.
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Judge, TheVerdictLabelShowsTheWordAndPicturesThenRisesAndFades) {
  struct Case {
    ItemType category;
    HatType hat;
    FullDressType dress;
    const char* word;
    bool perfect;
  } cases[] = {
      {ItemType::FullDress, HatType::None, FullDressType::Dress2, "GOOD", false},
      {ItemType::FullDress, HatType::None, FullDressType::Dress1, "PERFECT", true},
      {ItemType::Hat, HatType::Bow6, FullDressType::None, "GOOD", false},
      {ItemType::Hat, HatType::Bow5, FullDressType::None, "PERFECT", true},
  };
  SceneObject* itemObject = rt.CreateObject("item");
  // The item only names the category to judge; the points come from the types the player wears.
  Item* item = itemObject->AddComponent<Item>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + std::string(" ") + std::string(ToString(c.category)));
    player->hatType = c.hat;
    player->dressType = c.dress;
    item->itemType = c.category;
    // Half a second leaves the previous label part of the way through its animation, so the
    // position and alpha checks below prove that a new verdict starts it from the beginning.
    for (int i = 0; i < 30; ++i) rt.Frame(kFrame);  // a label still rising from the last verdict
    player->InstantJudge(*item);
    EXPECT_EQ(player->rateTxt->GetText(), c.word);
    EXPECT_EQ(player->rateBg->sprite, c.perfect ? config->perBg : config->nbBg);
    EXPECT_EQ(player->rateicon->sprite, config->CategoryIcon(c.category));
    EXPECT_EQ(player->rateGroup->transform().localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(player->rateGroup->alpha, 1.f);
  }
  // After 2.5 s the animation has ended: the label has risen from 1 to 1.5 and faded from 1 to 0.
  for (int i = 0; i < 150; ++i) rt.Frame(kFrame);
  EXPECT_NEAR(player->rateGroup->transform().localPosition().y, 1.5f, 1e-4f);
  EXPECT_NEAR(player->rateGroup->alpha, 0.f, 1e-4f);

  // Pictures the scene left unset keep the ones the label was built with.
  auto built = Picture("built");
  // Puts a known sprite on both images, so that it can be recognised if the verdict leaves them
  // alone.
  player->rateicon->sprite = built;
  player->rateBg->sprite = built;
  config->hatIcon.reset();
  config->perBg.reset();
  item->itemType = ItemType::Hat;
  // Bow5 is worth 3 at School, so this verdict is PERFECT and would use perBg, one of the two
  // pictures just cleared.
  player->hatType = HatType::Bow5;
  player->InstantJudge(*item);
  EXPECT_EQ(player->rateTxt->GetText(), "PERFECT");
  EXPECT_EQ(player->rateicon->sprite, built);
  EXPECT_EQ(player->rateBg->sprite, built);
}
