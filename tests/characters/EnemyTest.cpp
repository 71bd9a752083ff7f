/*
 * Runs opponents through the stages of a level in a small simulated store and checks what they
 * choose, wear and do. Setup or a reset leaves an opponent Wandering around the entrance, Activate
 * sends it Shopping, reaching a shelf turns that into WearingClothes, and the move to the stage
 * leaves it Idle. Time passes only when a test runs frames, so waits can be checked almost to the
 * frame. The fixture's map, manager, config and log are shared state: shelves and presets have to
 * be in place before the opponent that draws from them is activated or set up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "characters/RivalsFixture.h"
#include "characters/Titles.h"
#include "core/NameUtility.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

using namespace rivals_test;
using engine::Vector3;

namespace {

// The limit itself counts as too far, since the comparison is strict.
bool Near(Vector3 a, Vector3 b, float within) { return glm::distance(a, b) < within; }

struct Rivals : RivalsFixture {};

// ---- shopping ---------------------------------------------------------------------------------

// What the opponent wears in the category of the shelf's item.
int WornIn(const Enemy& e, const Item& item) {
  switch (item.itemType) {
    case ItemType::Hat: return static_cast<int>(e.hatType);
    case ItemType::Skirt: return static_cast<int>(e.skirtType);
    case ItemType::Shirt: return static_cast<int>(e.shirtType);
    case ItemType::Shoe: return static_cast<int>(e.shoeType);
    case ItemType::Hair: return static_cast<int>(e.hairType);
    case ItemType::Emotion: return static_cast<int>(e.emotionType);
    case ItemType::FullDress: return static_cast<int>(e.dressType);
    case ItemType::Bag: return static_cast<int>(e.bagType);
    case ItemType::Wing: return static_cast<int>(e.wingType);
    case ItemType::Glass: return static_cast<int>(e.glassType);
    case ItemType::Neck: return static_cast<int>(e.neckType);
  }
  return -1;
}

struct ReachCase {
  const char* name;
  // Fills the store with the only shelves the opponent can choose from.
  void (*fill)(Rivals&);
};

class ReachingAShelf : public Rivals, public testing::WithParamInterface<ReachCase> {};

TEST_P(ReachingAShelf, WearsItsItemTwoSecondsLaterAndHeadsForTheNextShelfAtOnce) {
  GetParam().fill(*this);
  Enemy* e = AddEnemy({0, 0, 0});
  e->Activate();
  ASSERT_EQ(e->curState, EnemyState::Shopping);
  Shelf* first = e->chosenShelf.get();
  ASSERT_NE(first, nullptr);
  // RunUntil stops as soon as the state is seen, so the checks that follow look at the opponent
  // right after its arrival, with the wearing time barely begun. The 15 is the limit after which
  // the walk counts as failed.
  ASSERT_TRUE(RunUntil([&] { return e->curState == EnemyState::WearingClothes; }, 15));
  EXPECT_EQ(e->chosenShelf.get(), first);
  EXPECT_LT(glm::distance(e->transform().position(), first->steppingStone->transform().position()),
            Enemy::kReachShelf);
  const Item& item = *first->itemPrefab;
  // Taken on arrival, so that the check after the wait can show that nothing was put on early.
  const int before = WornIn(*e, item);

  Frames(static_cast<int>(Enemy::kWearSeconds / kFrame));  // exactly 2 s at the shelf
  EXPECT_EQ(e->curState, EnemyState::WearingClothes);
  EXPECT_EQ(WornIn(*e, item), before);

  // One more frame takes the time past the limit. In that single frame the item goes on, the timer
  // returns to 0 and the next shelf is drawn, which is why all three are checked without running
  // on.
  Frames(1);
  EXPECT_EQ(WornIn(*e, item), item.TypeValue());
  EXPECT_FLOAT_EQ(e->wearingTime, 0);
  ASSERT_TRUE(e->chosenShelf);
  // The draw may fall on the same shelf again, and in the Scarf case it has to, because that store
  // has one shelf. The walk to a next ring can therefore be checked only when the shelf has
  // changed.
  if (e->chosenShelf.get() != first) {
    // Already on its way: the agent's destination is the next ring.
    EXPECT_EQ(e->curState, EnemyState::Shopping);
    EXPECT_TRUE(Near(Flat(e->agent->destination()),
                     Flat(e->chosenShelf->steppingStone->transform().position()), 0.2f));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReachingAShelf,
    testing::Values(ReachCase{"Hat",
                              [](Rivals& t) {
                                t.AddShelf<ItemType::Hat>(t.map->muShelfList, 3, {4, 0, 3});
                                t.AddShelf<ItemType::Hat>(t.map->muShelfList, 4, {-4, 0, 3});
                              }},
                    ReachCase{"Dress",
                              [](Rivals& t) {
                                t.AddShelf<ItemType::FullDress>(t.map->dressShelfList, 2, {3, 0, 4});
                                t.AddShelf<ItemType::FullDress>(t.map->dressShelfList, 5, {-3, 0, 4});
                              }},
                    ReachCase{"Scarf",
                              [](Rivals& t) {
                                // A single shelf is enough here: the next choice can only be this
                                // shelf again, and chosenShelf must still be set after the item
                                // goes on.
                                t.AddShelf<ItemType::Neck>(t.map->scarfShelfList, 2, {0, 0, 5});
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- empty or unusable lines --------------------------------------------------------------------

struct SkipCase {
  const char* name;
  void (*fill)(Rivals&);
};

class SkippingLines : public Rivals, public testing::WithParamInterface<SkipCase> {};

// Every line but one is empty, or its shelves are out of play: the opponent keeps choosing the
// shelves that offer something and never stands without a shelf.
TEST_P(SkippingLines, OnlyShelvesInPlayAreChosen) {
  GetParam().fill(*this);
  Enemy* e = AddEnemy({0, 0, 0});
  std::set<Shelf*> chosen;
  // The choice is random, so it is repeated: a line or shelf that wrongly offers nothing would
  // show up as a null or out-of-play shelf in one of the 60 draws.
  for (int i = 0; i < 60; ++i) {
    e->ChooseShelf();
    Shelf* s = e->chosenShelf.get();
    ASSERT_NE(s, nullptr) << "draw " << i;
    EXPECT_TRUE(s->InPlay());
    chosen.insert(s);
  }
  // Skipping an empty line is ordinary and must stay silent; the warning is kept for a store in
  // which no line offers anything.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no shelf in play"), 0);
  // Besides being drawn, a shelf must also be reachable on foot, so the opponent now walks to one.
  e->Activate();
  ASSERT_TRUE(RunUntil([&] { return e->curState == EnemyState::WearingClothes; }, 15));
}

INSTANTIATE_TEST_SUITE_P(
    Store, SkippingLines,
    testing::Values(SkipCase{"OneLineFilled",
                             [](Rivals& t) {
                               t.AddShelf<ItemType::Glass>(t.map->glassShelfList, 2, {2, 0, 4});
                             }},
                    // Hats and necks first draw one of their lines; an empty one hands over to its siblings.
                    SkipCase{"OneHatLineOfThree",
                             [](Rivals& t) {
                               t.AddShelf<ItemType::Hat>(t.map->noShelfList, 15, {2, 0, 4});
                             }},
                    SkipCase{"OneNeckLineOfTwo",
                             [](Rivals& t) {
                               t.AddShelf<ItemType::Neck>(t.map->necklaceShelfList, 1, {2, 0, 4});
                             }},
                    SkipCase{"OtherLinesOutOfPlay",
                             [](Rivals& t) {
                               // Clear leaves the shelf in its line but takes it out of play. The
                               // line is then not empty, so a choice that looked only at the
                               // length of the list would pick a shelf with nothing to offer.
                               t.AddShelf<ItemType::Skirt>(t.map->skirtShelfList, 2, {-2, 0, 4})->Clear();
                               t.AddShelf<ItemType::Shoe>(t.map->shoeShelkList, 2, {-4, 0, 4})->Clear();
                               t.AddShelf<ItemType::Bag>(t.map->bagShelfList, 2, {4, 0, 4});
                             }},
                    SkipCase{"SomeShelvesOfALineOutOfPlay",
                             [](Rivals& t) {
                               // In this line the shelf in play stands between two cleared ones,
                               // so taking either the first or the last entry would be wrong.
                               t.AddShelf<ItemType::Hair>(t.map->hairShelfList, 2, {-2, 0, 4})->Clear();
                               t.AddShelf<ItemType::Hair>(t.map->hairShelfList, 3, {2, 0, 4});
                               t.AddShelf<ItemType::Hair>(t.map->hairShelfList, 4, {4, 0, 4})->Clear();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rivals, AStoreWithNoShelfInPlayWarnsOnceAndLeavesTheOpponentWithoutAShelf) {
  AddShelf<ItemType::Hat>(map->muShelfList, 2, {2, 0, 4})->Clear();
  Enemy* e = AddEnemy({0, 0, 0});
  // The opponent stays in Shopping without a shelf for 30 frames, yet the warning may come only
  // once. Logging it at each failed choice would flood the log while the store stays empty.
  e->Activate();
  Frames(30);
  EXPECT_FALSE(e->chosenShelf);
  EXPECT_EQ(e->curState, EnemyState::Shopping);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no shelf in play"), 1);
}

TEST_F(Rivals, AShelfThatCannotBeReachedIsGivenUpForAnother) {
  // A ring in the middle of a pillar: the agent stops at its edge, short of the ring.
  engine::SceneObject* pillar = rt.CreateObject("Pillar");
  // With a size of 3 by 3 around (0, 6) on the floor, the pillar covers x from -1.5 to 1.5 and z
  // from 4.5 to 7.5. The ring at z = 6 is thus 1.5 from the nearest edge.
  pillar->transform().SetPosition({0, 1, 6});
  pillar->AddComponent<engine::NavMeshSource>()->kind = engine::NavMeshSourceKind::Obstacle;
  pillar->GetComponent<engine::NavMeshSource>()->size = {3, 2, 3};
  // The navigation data has to be built after the pillar is complete and before the opponent sets
  // off; otherwise its path would run straight through to the ring.
  ASSERT_TRUE(rt.Extension<engine::NavigationWorld>().Build());
  Shelf* blocked = AddShelf<ItemType::Bag>(map->bagShelfList, 2, {0, 0, 7});  // ring at (0, 0, 6)
  Enemy* e = AddEnemy({0, 0, 0});
  e->Activate();
  ASSERT_EQ(e->chosenShelf.get(), blocked);
  // The limit is bracketed: this run ends a second before kShelfWalkSeconds, where no warning is
  // due, and the next two seconds end a second after it, where exactly one is.
  Frames(static_cast<int>((Enemy::kShelfWalkSeconds - 1) / kFrame));
  EXPECT_EQ(e->curState, EnemyState::Shopping);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "did not reach shelf"), 0);
  Frames(static_cast<int>(2 / kFrame));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "did not reach shelf"), 1);
  EXPECT_EQ(e->curState, EnemyState::Shopping);
  // The blocked shelf is the only one in the store, so the new choice may be the same shelf. What
  // counts is that the opponent has a shelf and goes on shopping.
  EXPECT_TRUE(e->chosenShelf);
}

// ---- end of shopping ----------------------------------------------------------------------------

// One shelf in every line, each offering a real item.
struct FullStore : Rivals {
  void SetUp() override {
    Rivals::SetUp();
    // A fatal failure in Rivals::SetUp returns only from that function. Stopping here keeps the
    // shelves from being added to a map that may not have been made.
    if (HasFatalFailure()) return;
    float x = -10;
    // The step is added before use, so the first shelf stands at x = -8.5 and the fourteenth at x
    // = 11, all in a row at z = 8.
    auto at = [&x] { return Vector3{x += 1.5f, 0, 8}; };
    AddShelf<ItemType::Skirt>(map->skirtShelfList, 3, at());
    AddShelf<ItemType::Shoe>(map->shoeShelkList, 3, at());
    AddShelf<ItemType::Shirt>(map->shirtShelfList, 3, at());
    AddShelf<ItemType::Hat>(map->headphoneShelfList, 1, at());
    AddShelf<ItemType::Hat>(map->muShelfList, 9, at());
    AddShelf<ItemType::Hat>(map->noShelfList, 15, at());
    AddShelf<ItemType::Hair>(map->hairShelfList, 3, at());
    AddShelf<ItemType::Emotion>(map->emotionShelfList, 3, at());
    AddShelf<ItemType::FullDress>(map->dressShelfList, 3, at());
    AddShelf<ItemType::Bag>(map->bagShelfList, 3, at());
    AddShelf<ItemType::Wing>(map->wingShelfList, 3, at());
    AddShelf<ItemType::Neck>(map->necklaceShelfList, 1, at());
    AddShelf<ItemType::Neck>(map->scarfShelfList, 3, at());
    AddShelf<ItemType::Glass>(map->glassShelfList, 3, at());
  }
  // Counts the accessory kinds worn, from 0 to 3, by adding the comparisons as 0 or 1. Glasses are
  // left out because they are filled in like hats and shoes and take no part in the accessory
  // draw.
  static int Count(const Enemy& e) {
    return (e.wingType != WingType::None) + (e.neckType != NeckType::None) + (e.bagType != BagType::None);
  }
};

struct FillCase {
  const char* name;
  void (*before)(FullStore&, Enemy&);  // what the opponent bought while shopping
  bool dress, skirt, shirt;            // worn afterwards
};

class FillingMissing : public FullStore, public testing::WithParamInterface<FillCase> {};

// WearAllClothes has to complete the outfit without mixing its two forms: a dress excludes skirt
// and shirt, while an opponent without a dress ends up with both separates. What was bought
// earlier decides the form and must survive.
TEST_P(FillingMissing, FillsEveryMissingCategoryButEmotionsAndKeepsDressAndSeparatesApart) {
  Enemy* e = AddEnemy({0, 0, 0});
  GetParam().before(*this, *e);
  // Kept from before the filling, to tell a garment that was kept from one that was replaced by
  // another of the same kind.
  const FullDressType dress = e->dressType;
  const SkirtType skirt = e->skirtType;
  e->WearAllClothes();
  EXPECT_EQ(e->dressType != FullDressType::None, GetParam().dress);
  EXPECT_EQ(e->skirtType != SkirtType::None, GetParam().skirt);
  EXPECT_EQ(e->shirtType != ShirtType::None, GetParam().shirt);
  if (dress != FullDressType::None) EXPECT_EQ(e->dressType, dress);
  if (skirt != SkirtType::None) EXPECT_EQ(e->skirtType, skirt);
  EXPECT_EQ(e->hatType, map->muShelfList[0]->itemPrefab->hatType);  // hats come from the middle line
  EXPECT_NE(e->shoeType, ShoeType::None);
  EXPECT_NE(e->hairType, HairType::None);
  EXPECT_NE(e->glassType, GlassType::None);
  EXPECT_EQ(e->emotionType, EmotionType::None);
  // None of the cases buys an accessory beforehand, so whatever is counted here came from the
  // single accessory draw.
  EXPECT_LE(Count(*e), 1);
  // A neck item can only come from that draw, and it must be the scarf; the necklace line is also
  // stocked, so picking from the wrong line would be noticed.
  if (e->neckType != NeckType::None) EXPECT_EQ(e->neckType, map->scarfShelfList[0]->itemPrefab->neckType);
}

INSTANTIATE_TEST_SUITE_P(
    Outfits, FillingMissing,
    testing::Values(
        FillCase{"Nothing", [](FullStore&, Enemy&) {}, false, true, true},
        FillCase{"Dress",
                 [](FullStore& t, Enemy& e) { e.ChooseClothesType(*t.map->dressShelfList[0]->itemPrefab); },
                 true, false, false},
        FillCase{"SkirtWithoutShirt",
                 [](FullStore& t, Enemy& e) { e.ChooseClothesType(*t.map->skirtShelfList[0]->itemPrefab); },
                 false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullStore, WithASkirtOnlyAShirtIsAddedAmongTheSeparates) {
  Enemy* e = AddEnemy({0, 0, 0});
  // A second skirt the shelves do not offer, to tell it from anything the filling would add.
  ItemData<ItemType::Skirt>* other = Loaded<ItemType::Skirt>(6);
  ASSERT_NE(other, nullptr);
  e->ChooseClothesType(*other->GetItem());
  e->WearAllClothes();
  EXPECT_EQ(e->skirtType, other->type);
  EXPECT_EQ(e->shirtType, map->shirtShelfList[0]->itemPrefab->shirtType);
}

// The accessory draw: below 0.33 wings, below 0.66 a scarf, otherwise a bag, each only when none of
// its kind is worn. Over many seeds each pre-worn kind leaves some draws with nothing added.
struct AccessoryCase {
  const char* name;
  bool wing, scarf, bag;  // worn before
};

class Accessories : public FullStore, public testing::WithParamInterface<AccessoryCase> {};

TEST_P(Accessories, AtMostOneIsAddedAndNoneWhenTheDrawnKindIsWorn) {
  const AccessoryCase& c = GetParam();
  ItemData<ItemType::Wing>* wing = Loaded<ItemType::Wing>(5);
  ItemData<ItemType::Neck>* scarf = Loaded<ItemType::Neck>(5);
  ItemData<ItemType::Bag>* bag = Loaded<ItemType::Bag>(5);
  ASSERT_TRUE(wing && scarf && bag);
  int nothingAdded = 0, added = 0;
  // Each seed gives a repeatable draw for a fresh opponent. Forty of them make it practically
  // certain that all three ranges of the draw come up, which the counts after the loop depend on.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    rt.random.Seed(seed);
    Enemy* e = AddEnemy({0, 0, 0});
    if (c.wing) e->WearClothes(wing->type);
    if (c.scarf) e->WearClothes(scarf->type);
    if (c.bag) e->WearClothes(bag->type);
    const int before = Count(*e);
    e->WearAllClothes();
    const int after = Count(*e);
    ASSERT_LE(after - before, 1) << "seed " << seed;
    // An item already worn must keep its exact type, so adding a different item of the same kind
    // would fail even though the count stays the same.
    if (c.wing) EXPECT_EQ(e->wingType, wing->type);
    if (c.scarf) EXPECT_EQ(e->neckType, scarf->type);
    if (c.bag) EXPECT_EQ(e->bagType, bag->type);
    (after == before ? nothingAdded : added) += 1;
    // AddEnemy also enters the opponent in the manager's list, so the list is emptied along with
    // the object and the next seed starts with no one left over.
    rt.Destroy(e->gameObject());
    manager->enemyList.clear();
  }
  // With nothing worn, any drawn kind is free, so something is added each time; with all three
  // worn, nothing ever is. With one worn both results must occur: if it is wings, a draw of 0.2
  // falls on wings and adds nothing, while 0.5 adds a scarf.
  const int worn = c.wing + c.scarf + c.bag;
  if (worn == 0) EXPECT_EQ(nothingAdded, 0);
  if (worn == 3) EXPECT_EQ(added, 0);
  if (worn == 1) {
    EXPECT_GT(nothingAdded, 0);
    EXPECT_GT(added, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Worn, Accessories,
                         testing::Values(AccessoryCase{"None", false, false, false},
                                         AccessoryCase{"Wings", true, false, false},
                                         AccessoryCase{"Scarf", false, true, false},
                                         AccessoryCase{"Bag", false, false, true},
                                         AccessoryCase{"All", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- strolling ----------------------------------------------------------------------------------

// Times at which the stroll destination changed, over `seconds`, with the wait each change drew.
struct Redraw {
  float at;
  float wait;
};

// Runs the game frame by frame and compares wanderPos with its last value, so the destination held
// at the start is not recorded and a redraw to the very same point would go unnoticed. The results
// are in order of time, which lets the callers subtract neighbours.
std::vector<Redraw> Redraws(Rivals& t, Enemy& e, float seconds) {
  std::vector<Redraw> out;
  Vector3 last = e.wanderPos;
  for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
    t.rt.Frame(kFrame);
    if (e.wanderPos != last) {
      // The time is that of the end of the frame, hence i + 1. The frame that changed the
      // destination has already run when wanderWait is read, so one frame is added to it.
      out.push_back({static_cast<float>(i + 1) * kFrame, e.wanderWait + kFrame});
      last = e.wanderPos;
    }
  }
  return out;
}

TEST_F(Rivals, AnUnreachableStrollDestinationIsRedrawnWhenTheWaitRunsOut) {
  // The entrance is far off the floor: no destination around it can be reached.
  map->initPos->transform().SetPosition({200, 0, 0});
  Enemy* e = AddEnemy({0, 0, 0});
  e->Setup("Mira");
  EXPECT_EQ(e->curState, EnemyState::Wandering);
  std::vector<Redraw> r = Redraws(*this, *e, 40);
  ASSERT_GE(r.size(), 5u);
  // Each gap is compared with the wait drawn at its start, so the loop needs a predecessor and
  // begins at 1. If a redraw at 4 s drew a wait of 5 s, the next is due at 9 s, give or take one
  // and a half frames.
  for (size_t i = 1; i < r.size(); ++i) {
    EXPECT_GE(r[i - 1].wait, 3.f);
    EXPECT_LE(r[i - 1].wait, 9.f + kFrame);
    EXPECT_NEAR(r[i].at - r[i - 1].at, r[i - 1].wait, 1.5f * kFrame) << "redraw " << i;
  }
}

TEST_F(Rivals, AReachedStrollDestinationIsRedrawnBeforeTheWaitRunsOut) {
  Enemy* e = AddEnemy({0, 0, 0}, 12);
  // High acceleration brings the opponent to its destinations quickly, so that some are reached
  // well before the wait is over.
  e->agent->acceleration = 100;
  e->Setup("Mira");
  std::vector<Redraw> r = Redraws(*this, *e, 30);
  ASSERT_GE(r.size(), 3u);
  int early = 0;
  // A gap counts as early only if it is more than two frames shorter than the wait, beyond what
  // frame rounding explains. With a wait of 6 s, a gap of 4 s counts. One is enough, as a distant
  // destination may still use up its whole wait.
  for (size_t i = 1; i < r.size(); ++i)
    if (r[i].at - r[i - 1].at < r[i - 1].wait - 2 * kFrame) ++early;
  EXPECT_GT(early, 0);
}

TEST_F(Rivals, StrollDestinationsStayInTheirBoxAroundTheEntrance) {
  // Entrance turned a quarter: its right is world -z, its forward world +x.
  engine::Transform& init = map->initPos->transform();
  init.SetPosition({2, 0, 1});
  // The quarter turn separates local from world axes: the local point (3, 0, 5) lies at (7, 0, -2)
  // in the world. Offsets added along the world axes would leave the box in the checks below.
  init.SetRotation(engine::math::Euler(0, 90, 0));
  Enemy* e = AddEnemy({2, 0, 1});
  for (int i = 0; i < 50; ++i) {
    e->Setup("Mira");
    // Setup draws from the smaller box, 0 to 3 to the right and 5 either way along the forward
    // axis. The 1e-4 allows for rounding in the way to world space and back.
    const Vector3 local = init.InverseTransformPoint(e->wanderPos);
    EXPECT_GE(local.x, -1e-4f);
    EXPECT_LE(local.x, 3 + 1e-4f);
    EXPECT_GE(local.z, -5 - 1e-4f);
    EXPECT_LE(local.z, 5 + 1e-4f);
  }
  std::vector<Vector3> later;
  // Destinations drawn while strolling come from a larger box, reaching from -9 to 3 and 6 either
  // way, so they are collected apart from those of Setup.
  for (int i = 0; i < 400; ++i) {
    Vector3 before = e->wanderPos;
    Frames(1);
    if (e->wanderPos != before) later.push_back(init.InverseTransformPoint(e->wanderPos));
  }
  ASSERT_FALSE(later.empty());
  for (const Vector3& local : later) {
    EXPECT_GE(local.x, -9 - 1e-4f);
    EXPECT_LE(local.x, 3 + 1e-4f);
    EXPECT_GE(local.z, -6 - 1e-4f);
    EXPECT_LE(local.z, 6 + 1e-4f);
  }
}

// ---- identity, names and resets -----------------------------------------------------------------

TEST_F(Rivals, SetupShowsTheNameAndATitleInItsColour) {
  Enemy* e = AddEnemy({0, 0, 0});
  std::set<std::string> titles;
  // The title is drawn at random, so Setup is repeated often enough for each one to turn up.
  for (int i = 0; i < 60; ++i) {
    e->Setup("Pippa");
    EXPECT_EQ(e->candidateName, "Pippa");
    EXPECT_EQ(e->nameTxt->text(), "Pippa");
    EXPECT_TRUE(e->isActive);
    auto title = std::find_if(kTitles.begin(), kTitles.end(),
                              [&](const TitleEntry& t) { return e->titTxt->text() == t.text; });
    ASSERT_NE(title, kTitles.end()) << e->titTxt->text();
    EXPECT_EQ(e->titTxt->color, *engine::ui::ParseColor(title->colour));
    titles.insert(title->text);
  }
  // Equal sizes mean that each title was seen and that no two entries share a text.
  EXPECT_EQ(titles.size(), kTitles.size());
}

TEST_F(Rivals, TheStartingOutfitComesFromTheManagersPresets) {
  // Each preset list holds a single entry, so the random pick is settled and the outfit can be
  // compared exactly.
  manager->presetEmo = {EmotionType::Emotion4};
  manager->presetShirt = {ShirtType::Swim2};
  manager->presetSkirt = {SkirtType::Trouser6};
  manager->presetShoe = {ShoeType::Shoe10};
  manager->presetHair = {HairType::Hair3};
  Enemy* e = AddEnemy({0, 0, 0});
  e->Setup("Rosie");
  // The garments arrive some frames after Setup. Hair and shoes are awaited, and the two further
  // frames leave time for the rest.
  ASSERT_TRUE(RunUntil([&] { return e->hairType != HairType::None && e->shoeType != ShoeType::None; }, 5));
  Frames(2);
  EXPECT_EQ(e->emotionType, EmotionType::Emotion4);
  EXPECT_EQ(e->shirtType, ShirtType::Swim2);
  EXPECT_EQ(e->skirtType, SkirtType::Trouser6);
  EXPECT_EQ(e->shoeType, ShoeType::Shoe10);
  EXPECT_EQ(e->hairType, HairType::Hair3);
}

TEST_F(Rivals, AResetCancelsTheStartingOutfitStillOnItsWay) {
  // The new hair is at hand at once; the old one arrives later and must not land over it.
  HairType oldHair = HairType::Hair6, newHair = HairType::Hair8;
  ASSERT_NE(config->GetHairData(newHair), nullptr);
  // The config hands out its data as const, but loading changes it. Loading the new hair in
  // advance settles the order of arrival: the new hair is there at the reset, the old one comes
  // later.
  const_cast<HairData*>(config->GetHairData(newHair))->LoadAsset();
  ASSERT_TRUE(RunUntil([&] { return config->GetHairData(newHair)->GetItem() != nullptr; }, 5));
  manager->presetHair = {oldHair};
  Enemy* e = AddEnemy({0, 0, 0});
  e->Setup("Tilly");
  manager->presetHair = {newHair};
  e->ResetEnemy("Juno");
  // The danger exists only once the old hair has arrived, so the test waits for that moment and a
  // few frames more. Checking sooner would pass merely because nothing had come in yet.
  ASSERT_TRUE(RunUntil([&] { return config->GetHairData(oldHair)->GetItem() != nullptr; }, 5));
  Frames(5);
  EXPECT_EQ(e->hairType, newHair);
  EXPECT_EQ(e->candidateName, "Juno");
}

// Selects how a level begins, by ResetAllEnemy or by SetupEnemy; both have to keep the same
// promises about names, state and stars.
struct NamingCase {
  const char* name;
  bool reset;
};

class Naming : public Rivals, public testing::WithParamInterface<NamingCase> {};

TEST_P(Naming, FiveOpponentsGetDistinctNamesFromTheListAndKeepTheirStars) {
  for (int i = 0; i < 5; ++i) AddEnemy({static_cast<float>(i), 0, 0});
  // Only one opponent is given stars, so the checks below can tell both a lost rating and one that
  // moved to a neighbour.
  manager->enemyList[2]->playerRated = 4;
  std::set<std::string> seen;
  for (int level = 0; level < 20; ++level) {
    if (GetParam().reset)
      manager->ResetAllEnemy();
    else
      manager->SetupEnemy();
    std::set<std::string> names;
    for (const auto& h : manager->enemyList) {
      names.insert(h->candidateName);
      EXPECT_NE(std::find(NameUtility::NAME_LIST.begin(), NameUtility::NAME_LIST.end(), h->candidateName),
                NameUtility::NAME_LIST.end());
      EXPECT_EQ(h->curState, EnemyState::Wandering);
    }
    EXPECT_EQ(names.size(), 5u) << "level " << level;
    seen.insert(names.begin(), names.end());
    EXPECT_EQ(manager->enemyList[2]->playerRated, 4);
    EXPECT_EQ(manager->enemyList[0]->playerRated, 0);
  }
  // If the same five names came back each time, this set would stay at 5 however many levels were
  // run.
  EXPECT_GT(seen.size(), 10u);  // shuffled anew each level
}

INSTANTIATE_TEST_SUITE_P(Levels, Naming,
                         testing::Values(NamingCase{"Setup", false}, NamingCase{"Reset", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rivals, ResetStripsAndPutsTheOpponentBackByTheEntrance) {
  AddShelf<ItemType::Hat>(map->muShelfList, 3, {4, 0, 3});
  AddShelf<ItemType::Wing>(map->wingShelfList, 3, {-4, 0, 3});
  map->initPos->transform().SetPosition({-3, 0, -2});
  // The opponent starts about 10.6 from the entrance, while the far corner of the box it must
  // return to is only about 5.8 away, so it cannot pass without having been moved.
  Enemy* e = AddEnemy({5, 0, 5});
  e->ChooseClothesType(*map->muShelfList[0]->itemPrefab);
  e->ChooseClothesType(*map->wingShelfList[0]->itemPrefab);
  // The opponent and its model turn independently, so both are turned here and both must be
  // straight again after the reset.
  e->transform().SetRotation(engine::math::Euler(0, 70, 0));
  e->model->transform().SetRotation(engine::math::Euler(0, 30, 0));
  e->curState = EnemyState::Performance;
  e->ResetEnemy("Hazel");
  EXPECT_EQ(e->hatType, HatType::None);
  EXPECT_EQ(e->wingType, WingType::None);
  EXPECT_EQ(e->curState, EnemyState::Wandering);
  const Vector3 local = map->initPos->transform().InverseTransformPoint(e->transform().position());
  EXPECT_GE(local.x, -0.1f);
  EXPECT_LE(local.x, 3.1f);
  EXPECT_LE(std::abs(local.z), 5.1f);
  EXPECT_LT(engine::math::Angle(e->transform().rotation(), engine::math::Identity()), 0.01f);
  EXPECT_LT(engine::math::Angle(e->model->transform().rotation(), engine::math::Identity()), 0.01f);
  EXPECT_EQ(e->anim->currentStateName(), "Move");
  EXPECT_FLOAT_EQ(e->anim->GetFloat("Speed"), 0);
}

// ---- the whole cast -----------------------------------------------------------------------------

TEST_F(Rivals, MovedToTheStageEveryOpponentStandsIdleAtTheRunwayStart) {
  AddShelf<ItemType::Hat>(map->muShelfList, 3, {4, 0, 3});
  for (int i = 0; i < 5; ++i) AddEnemy({static_cast<float>(i) - 2, 0, 0});
  manager->SetupEnemy();
  manager->ActivateEnemy();
  Frames(60);
  // A leftover value from an earlier show, to prove that the move starts again with the first
  // candidate.
  manager->curCandidate = 3;
  map->startCatwalkPos = {10, 0, -10};
  manager->MoveEnemyToStage();
  EXPECT_EQ(manager->curCandidate, 0);
  for (const auto& h : manager->enemyList) {
    EXPECT_EQ(h->curState, EnemyState::Idle);
    EXPECT_TRUE(Near(h->transform().position(), map->startCatwalkPos, 0.01f));
    EXPECT_TRUE(h->agent->enabled());
  }
  Frames(60);  // idle opponents go nowhere of their own
  // The bound is wider than before because five agents were put on one spot and may shift a
  // little. A walk back to the hat shelf, more than 13 away, would still break it.
  for (const auto& h : manager->enemyList)
    EXPECT_LT(glm::distance(h->transform().position(), {10, 0, -10}), 1.5f);
}

TEST_F(Rivals, PausedOpponentsStandStillAndGoOnWhenContinued) {
  AddShelf<ItemType::Hat>(map->muShelfList, 3, {8, 0, 8});
  Enemy* e = AddEnemy({0, 0, 0});
  manager->ActivateEnemy();
  Frames(20);
  manager->PauseAllEnemy();
  EXPECT_FALSE(e->isActive);
  EXPECT_FALSE(e->anim->enabled());
  EXPECT_TRUE(e->agent->isStopped);
  // The first 60 frames let the opponent come to rest; only the 30 after them are measured.
  Frames(60);
  const Vector3 still = e->transform().position();
  Frames(30);
  EXPECT_LT(glm::distance(still, e->transform().position()), 1e-3f);
  manager->ContinueAllenemy();
  EXPECT_TRUE(e->isActive);
  EXPECT_TRUE(e->anim->enabled());
  EXPECT_FALSE(e->agent->isStopped);
  ASSERT_TRUE(RunUntil([&] { return e->curState == EnemyState::WearingClothes; }, 15));
}

TEST_F(Rivals, WalkingDrivesTheBodyAndGarmentSpeed) {
  AddShelf<ItemType::Shoe>(map->shoeShelkList, 3, {10, 0, 10});
  Enemy* e = AddEnemy({-10, 0, -10});
  // The shoe has to be worn before the walk, because its own speed value is compared with that of
  // the body.
  e->ChooseClothesType(*map->shoeShelkList[0]->itemPrefab);
  ASSERT_TRUE(e->itemAdvancedShoe);
  e->Activate();
  Frames(90);  // well into the walk
  // Speed is passed on as a fraction of the agent's configured speed, so 1 is a full walk. The
  // shelf is about 28 away from the start, which leaves the opponent still walking when this is
  // read.
  const float v = glm::length(e->agent->velocity()) / e->agent->speed;
  EXPECT_GT(v, 0.5f);
  EXPECT_NEAR(e->itemAdvancedShoe->speed, v, 0.05f);
  EXPECT_NEAR(e->anim->GetFloat("Speed"), v, 0.1f);
  // The fraction would be a division by zero here. The result must be a plain 0, and a NaN would
  // fail the comparison too.
  e->agent->speed = 0;  // a configured speed of 0 reads as standing
  Frames(1);
  EXPECT_FLOAT_EQ(e->itemAdvancedShoe->speed, 0);
}

// Opponents have no skin layer of their own: hiding touches the clothing meshes only, even when the
// scene hands them one.
TEST_F(Rivals, HidingBodyPartsTogglesOnlyTheClothingMeshes) {
  Enemy* e = AddEnemy({0, 0, 0});
  for (int i = 0; i < 9; ++i) {
    auto* skin = rt.CreateObject("Skin", &e->model->transform())->AddComponent<engine::MeshRenderer>();
    e->listSkinMesh.push_back(skin);
  }
  using Meshes = std::vector<engine::MeshRenderer*>;
  const struct {
    const char* name;
    void (Enemy::*hide)(bool);
    Meshes hidden;
  } cases[] = {
      {"UpperArm", &Enemy::HideUpperArm, {e->rightArmUpMesh.get(), e->leftArmUpMesh.get()}},
      {"LowerArm", &Enemy::HideLowerArm, {e->rightArmDownMesh.get(), e->leftArmDownMesh.get()}},
      {"Body", &Enemy::HideBody, {e->bodyTopMesh.get()}},
  };
  // Holds the two leg meshes as well, which no case hides, so a call that switches off more than
  // its own part is caught.
  const Meshes all = {e->bodyTopMesh.get(),      e->rightArmUpMesh.get(),  e->leftArmUpMesh.get(),
                      e->rightArmDownMesh.get(), e->leftArmDownMesh.get(), e->leftLegUpMesh.get(),
                      e->rightLegUpMesh.get()};
  // Hides through a member function pointer, checks all meshes, then shows the part again, so that
  // the next case starts with the whole body visible.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (e->*c.hide)(true);
    for (engine::MeshRenderer* m : all) {
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), m) != c.hidden.end();
      EXPECT_EQ(m->gameObject()->activeSelf(), !hidden) << m->gameObject()->name;
    }
    for (const auto& skin : e->listSkinMesh) EXPECT_TRUE(skin->gameObject()->activeSelf());
    (e->*c.hide)(false);
    for (engine::MeshRenderer* m : all) EXPECT_TRUE(m->gameObject()->activeSelf()) << m->gameObject()->name;
  }
}

TEST_F(Rivals, TheTextsFaceTheCamera) {
  engine::SceneObject* camObject = rt.CreateObject("Camera");
  camObject->tag = "MainCamera";
  camObject->AddComponent<engine::Camera>();
  camObject->transform().SetPosition({3, 4, -6});
  Enemy* e = AddEnemy({0, 0, 0});
  e->textHolder->transform().SetLocalPosition({0, 2, 0});
  // The texts are turned while a frame runs, so one has to pass after the camera and the holder
  // are placed.
  Frames(1);
  engine::Transform& t = e->textHolder->transform();
  const Vector3 toCamera = glm::normalize(camObject->transform().position() - t.position());
  // Text is drawn facing -z: its back (+z) points away from the camera.
  EXPECT_GT(glm::dot(t.forward(), -toCamera), 0.999f);
  // A dot product above 0.999 allows about 2.6 degrees of error but says nothing about roll. This
  // line adds that the text is upright: seen from this camera it tilts by about 17 degrees, which
  // leaves up.y near 0.96.
  EXPECT_GT(t.up().y, 0.5f);
}

TEST_F(Rivals, ACopiedCastPointsIntoItsOwnTree) {
  // The fixture's manager has to go first, and the frame lets its removal take effect, so that the
  // managers made below are not met by an existing one.
  rt.Destroy(manager->gameObject());
  Frames(1);
  ASSERT_FALSE(EnemyManager::Exists());
  engine::SceneObject* cast = rt.CreateTemplate("Cast");
  auto* m = cast->AddComponent<EnemyManager>();
  Enemy* original = AddEnemy({0, 0, 0}, 3.5f, &cast->transform());
  m->enemyList = {original};

  engine::SceneObject* copy = rt.Instantiate(*cast);
  auto* cm = copy->GetComponent<EnemyManager>();
  ASSERT_NE(cm, nullptr);
  ASSERT_EQ(cm->enemyList.size(), 1u);
  Enemy* c = cm->enemyList[0].get();
  ASSERT_NE(c, nullptr);
  // The list was filled with a pointer to the original opponent. Instantiate has to redirect it,
  // and the opponent's references to its own parts, to the matching objects in the copy; otherwise
  // the copy would steer the template's opponent.
  EXPECT_NE(c, original);
  EXPECT_TRUE(c->transform().IsChildOf(&copy->transform()));
  EXPECT_EQ(c->agent.get(), c->gameObject()->GetComponent<engine::NavMeshAgent>());
  for (engine::SceneObject* part : {c->model.get(), c->textHolder.get(), c->nameTxt->gameObject(),
                                    c->titTxt->gameObject(), c->hatHolder.get()}) {
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->transform().IsChildOf(&c->transform()));
  }
}

}  // namespace
