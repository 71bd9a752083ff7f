/*
 * Exercises the store from filling its shelves to the switch to the stage, together with the
 * gates, walls, shelf rings and culling that are refreshed meanwhile. The filling tests share one
 * path: Line adds shelves, Offer or AddRecord adds catalogue records, Setup starts a task, and
 * FinishSetup steps frames until the task has placed the chosen records' templates. Shelves and
 * records must therefore exist before Setup is called, and shelf contents are read after
 * FinishSetup. Other tests fill shelves directly or place a player, camera and walls and look at
 * the result after a few frames. One test builds its own runtime to check the packaged catalogues.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "catalogue/ScriptableData.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "screens/framework/UICanvas.h"
#include "screens/framework/UIManager.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/PerformStage.h"
#include "world/Salons.h"
#include "world/StoreFixture.h"
#include "world/Wall.h"

using store_test::StoreFixture;

namespace {
// Adds the three zones and the door to the store fixture, plus helpers that step time and make
// records.
struct MapFixture : StoreFixture {
  engine::SceneObject* shop = nullptr;
  engine::SceneObject* stage = nullptr;
  engine::SceneObject* ceremony = nullptr;

  void SetUp() override {
    // Goes first because the lines below use the runtime and the map that the base provides.
    StoreFixture::SetUp();
    shop = rt.CreateObject("ShopZone");
    stage = rt.CreateObject("StageZone");
    ceremony = rt.CreateObject("CeremonyZone");
    map->shopZone = shop;
    map->stageZone = stage;
    map->ceremonyZone = ceremony;
    map->door = rt.CreateObject("Door", &shop->transform());
  }

  // Frames of 1/60 s until the set-up ends; false when it is still running after `frames`.
  bool FinishSetup(int frames = 120) {
    // The state is tested before each frame, so a set-up that has already ended costs none. The
    // limit turns a hung set-up into a failed check instead of an endless loop.
    for (int i = 0; i < frames && map->IsSettingUp(); ++i) rt.Frame(1 / 60.f);
    return !map->IsSettingUp();
  }
  void Seconds(float s) {
    // The sum of float steps can run one frame over, so the tests that time a delay check about a
    // tenth of a second to either side of it.
    for (float t = 0; t < s; t += 1 / 60.f) rt.Frame(1 / 60.f);
  }

  template <ItemType C>
  TypeEnumOf<C> TypeAt(int index) {
    // Takes an entry by its place in the enum's list, so tests need no type names; index must be
    // below the number of entries.
    return EnumEntries<TypeEnumOf<C>>()[index].value;
  }
  template <ItemType C>
  ItemData<C>& Offer(int index, Currency currency = Currency::COIN, int score = 3) {
    // 700 + index differs within a category but repeats across them: skirt 1 and shoe 1 both get
    // 701. The record is returned by reference, so a test can still change it, for example its
    // template key.
    return AddRecord<C>(TypeAt<C>(index), 700 + index, currency, 50, score);
  }

  // One child when the shelf shows an item, none after it is cleared; more would mean that an old
  // copy stayed behind.
  static int HeldCopies(const Shelf& s) { return s.itemHold->transform().childCount(); }
};

// Collects the skirt types on show as a set, because the skirt line is shuffled and the shelf
// order cannot be predicted.
std::set<int> OfferedSkirts(const MapManager::ShelfList& line) {
  std::set<int> out;
  for (const auto& s : line)
    if (s->InPlay()) out.insert(static_cast<int>(s->itemPrefab->skirtType));
  return out;
}
}  // namespace

TEST_F(MapFixture, SetupClosesTheDoorShowsTheShopAndClearsShelvesPastTheChosenRecords) {
  Line(map->skirtShelfList, 5);
  Line(map->shoeShelkList, 2, 4);
  // The last level left other items on the last two skirt shelves.
  for (int i = 3; i < 5; ++i) {
    // Types 23 and 24 are not among the records offered below, so either of them on show
    // afterwards is a leftover.
    map->skirtShelfList[i]->Setup(MakeItem(TypeAt<ItemType::Skirt>(20 + i), 9), MakeDeco("old"), Currency::COIN, 5);
    map->skirtShelfList[i]->steppingStone->SetActive(true);
  }
  Offer<ItemType::Skirt>(1, Currency::FREE);
  Offer<ItemType::Skirt>(2);
  Offer<ItemType::Skirt>(3);
  Offer<ItemType::Shoe>(1, Currency::FREE);
  // Stage on and door moved, the opposite of what Setup must leave, so the checks prove that it
  // changed both.
  stage->SetActive(true);
  map->door->transform().SetLocalPosition({0, 3, 0});

  map->Setup();
  // Read before any frame: zones and door are set within the call itself, while the shelves fill
  // over the following frames.
  EXPECT_TRUE(shop->activeSelf());
  EXPECT_FALSE(stage->activeSelf());
  EXPECT_FALSE(ceremony->activeSelf());
  EXPECT_EQ(map->door->transform().localPosition(), engine::Vector3(-1.8f, 0, 0));
  ASSERT_TRUE(FinishSetup());
  // Gives destroyed copies the frame they need to leave their holders before the children are
  // counted.
  rt.Frame(1 / 60.f);

  const std::set<int> want{static_cast<int>(TypeAt<ItemType::Skirt>(1)), static_cast<int>(TypeAt<ItemType::Skirt>(2)),
                           static_cast<int>(TypeAt<ItemType::Skirt>(3))};
  EXPECT_EQ(OfferedSkirts(map->skirtShelfList), want);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HeldCopies(*map->skirtShelfList[i]), 1) << i;
  for (int i = 3; i < 5; ++i) {
    SCOPED_TRACE(i);
    Shelf& s = *map->skirtShelfList[i];
    EXPECT_FALSE(s.InPlay());
    EXPECT_FALSE(s.itemPrefab);
    EXPECT_EQ(HeldCopies(s), 0);
    EXPECT_FALSE(s.steppingStone->activeSelf());
    EXPECT_FALSE(s.gameObject()->GetComponent<engine::BoxCollider>()->enabled());
  }
  EXPECT_TRUE(map->shoeShelkList[0]->InPlay());
  // One shoe record for two shelves, so the second has nothing to show.
  EXPECT_FALSE(map->shoeShelkList[1]->InPlay());
}

TEST_F(MapFixture, ATemplateThatNeverArrivesIsGivenUpAfterFiveRealSecondsAndTheLaterLinesFill) {
  engine::TestLogSink log;
  Line(map->skirtShelfList, 2);
  Line(map->shoeShelkList, 1, 4);
  // One skirt lacks its deco template and the other its item template; either gap must keep the
  // record off the shelves.
  Offer<ItemType::Skirt>(1, Currency::FREE).afDeco.key = "templates/skirts/NoSuchSkirt_deco";
  Offer<ItemType::Skirt>(2).afItem.key = "templates/skirts/NoSuchSkirt_item";
  Offer<ItemType::Shoe>(2, Currency::FREE);
  rt.time.timeScale = 0;  // a paused game still gives up: the bound is on real time

  map->Setup();
  // 280 frames are 4.67 s and the 60 after them make 5.67 s, so the set-up has to end between the
  // two. Two waits in a row would take 10 s.
  ASSERT_FALSE(FinishSetup(280));  // not before 5 s
  ASSERT_TRUE(FinishSetup(60));    // and not 5 s more for the second lost skirt
  // Read from the unscaled clock, as the scaled one stands still at a time scale of 0.
  EXPECT_GE(rt.time.unscaledTime, 5.0);

  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(map->skirtShelfList[i]->InPlay()) << i;
    EXPECT_FALSE(map->skirtShelfList[i]->gameObject()->GetComponent<engine::BoxCollider>()->enabled()) << i;
  }
  EXPECT_TRUE(map->shoeShelkList[0]->InPlay());
  EXPECT_EQ(map->shoeShelkList[0]->itemPrefab->shoeType, TypeAt<ItemType::Shoe>(2));
  // One warning for each lost skirt, and each names its type.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "did not arrive within 5 s"), 2);
  EXPECT_TRUE(log.Contains(std::string("SkirtData ") + std::string(ToString(TypeAt<ItemType::Skirt>(1)))));
  EXPECT_TRUE(log.Contains(std::string("SkirtData ") + std::string(ToString(TypeAt<ItemType::Skirt>(2)))));
}

TEST_F(MapFixture, ANewSetupStopsTheOneStillRunning) {
  Line(map->skirtShelfList, 2);
  Offer<ItemType::Skirt>(1, Currency::FREE);
  Offer<ItemType::Skirt>(2);
  engine::TaskHandle first = map->Setup();
  ASSERT_TRUE(first.IsRunning());  // waits for its templates
  engine::TaskHandle second = map->Setup();
  // No frame has run since the second call, so the first task was stopped inside Setup. Two tasks
  // filling the same shelves would get in each other's way.
  EXPECT_TRUE(first.IsDone());
  EXPECT_TRUE(second.IsRunning());
  EXPECT_EQ(map->RunningTaskCount(), 1);
  ASSERT_TRUE(FinishSetup());
  EXPECT_TRUE(map->skirtShelfList[0]->InPlay());
  EXPECT_TRUE(map->skirtShelfList[1]->InPlay());
}

TEST_F(MapFixture, ReleaseAssetReleasesEveryReferenceOnceAndEmptiesBothLists) {
  engine::TestLogSink log;
  Line(map->skirtShelfList, 3);
  Offer<ItemType::Skirt>(1, Currency::FREE);
  Offer<ItemType::Skirt>(2);
  Offer<ItemType::Skirt>(3);
  map->Setup();
  ASSERT_TRUE(FinishSetup());
  map->Setup();  // a re-pick chooses the same records again
  ASSERT_TRUE(FinishSetup());
  // Still 3 and not 6: a template that is already held is not referenced again, which lets a
  // single release bring its count to 0.
  EXPECT_EQ(map->decoRefList.size(), 3u);
  EXPECT_EQ(map->realRefList.size(), 3u);
  const std::string key = TemplateKey(ItemType::Skirt, ToString(TypeAt<ItemType::Skirt>(2)), TemplatePart::Item);
  EXPECT_EQ(rt.content().ReferenceCount(key), 1);

  map->ReleaseAsset();
  EXPECT_TRUE(map->decoRefList.empty());
  EXPECT_TRUE(map->realRefList.empty());
  EXPECT_EQ(rt.content().ReferenceCount(key), 0);
  // The live data filled from these templates has to go along with the references.
  EXPECT_TRUE(live->skirtLiveData.empty());

  map->ReleaseAsset();  // the next level's release finds nothing of this one
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "holds none"), 0);

  // A release is not final: a new set-up takes each reference again, once.
  map->Setup();
  ASSERT_TRUE(FinishSetup());
  EXPECT_EQ(map->decoRefList.size(), 3u);
  EXPECT_EQ(rt.content().ReferenceCount(key), 1);
}

TEST_F(MapFixture, ShowsRotateThroughTheFiveStageMapsWhateverTheTheme) {
  engine::SceneObject* maps[5];
  const char* names[] = {"Beach", "City", "ClassRoom", "DreamWorld", "Noel"};
  for (int i = 0; i < 5; ++i) {
    maps[i] = rt.CreateObject(names[i], &stage->transform());
    // All five start hidden, so the one found active was switched on by the show.
    maps[i]->SetActive(false);
  }
  map->beach = maps[0];
  map->city = maps[1];
  map->classRoom = maps[2];
  map->dreamWorld = maps[3];
  map->noel = maps[4];
  // The city alone carries a PerformStage, so currentStage is expected at the second show and is
  // null at the others.
  auto* cityStage = maps[1]->AddComponent<PerformStage>();

  // Six shows for five maps, to see the turn wrap from the last one back to the first.
  const int expected[] = {0, 1, 2, 3, 4, 0};
  for (int show = 0; show < 6; ++show) {
    SCOPED_TRACE(show + 1);
    map->Setup();
    FinishSetup();
    // The theme changes with each show and must not steer the map: the sixth show has theme 5 and
    // still gets map 0.
    map->currentTheme.theme = static_cast<ThemePool>(show % 8);
    map->StopShopping();
    Seconds(0.9f);
    EXPECT_TRUE(shop->activeSelf());  // the switch waits a second
    Seconds(0.2f);
    EXPECT_FALSE(shop->activeSelf());
    EXPECT_FALSE(ceremony->activeSelf());
    EXPECT_TRUE(stage->activeSelf());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(maps[i]->activeSelf(), i == expected[show]) << names[i];
    // Holds the index of the next show's map: after the fifth show it is (4 + 1) % 5 = 0.
    EXPECT_EQ(map->zoneCount, (expected[show] + 1) % 5);
    EXPECT_EQ(map->currentStage.get(), expected[show] == 1 ? cityStage : nullptr);
  }
}

TEST_F(MapFixture, AStageMapNotArrivedYetShowsNothing) {
  map->zoneCount = 4;  // noel's turn; it never loaded
  map->beach = rt.CreateObject("Beach", &stage->transform());
  map->StopShopping();
  Seconds(1.1f);
  EXPECT_TRUE(stage->activeSelf());
  EXPECT_FALSE(map->beach->activeSelf());
  EXPECT_FALSE(map->currentStage);
  // The turn moves on, here from 4 round to 0, even though there was no map to show, so one
  // missing map does not hold up the rotation.
  EXPECT_EQ(map->zoneCount, 0);
}

TEST_F(MapFixture, ShelfRingsFollowWhatThePlayerWearsInTheNamedCategoryOnly) {
  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  Line(map->skirtShelfList, 3);
  Line(map->dressShelfList, 1, 4);
  const SkirtType a = TypeAt<ItemType::Skirt>(1), b = TypeAt<ItemType::Skirt>(2);
  map->skirtShelfList[0]->Setup(MakeItem(a, 1), MakeDeco("a"), Currency::COIN, 10);
  map->skirtShelfList[1]->Setup(MakeItem(b, 2), MakeDeco("b"), Currency::COIN, 10);
  // Out of play, so its ring must stay off although nobody wears its item.
  map->skirtShelfList[2]->Clear();
  map->dressShelfList[0]->Setup(MakeItem(TypeAt<ItemType::FullDress>(1), 3), MakeDeco("c"), Currency::COIN, 10);
  auto stone = [](const MapManager::ShelfList& l, int i) { return l[i]->steppingStone->activeSelf(); };

  player->skirtType = a;
  map->CheckAllCircle();
  EXPECT_FALSE(stone(map->skirtShelfList, 0));
  EXPECT_TRUE(stone(map->skirtShelfList, 1));
  EXPECT_FALSE(stone(map->skirtShelfList, 2));  // out of play for the level
  // No dress is worn yet, so the ring on the dress shelf stays.
  EXPECT_TRUE(stone(map->dressShelfList, 0));
  EXPECT_TRUE(map->skirtShelfList[1]->goldIcon->activeSelf());

  // Wearing b from its shelf: its ring goes, the ring of a's shelf comes back.
  player->skirtType = b;
  // The same number that MakeItem gave b's item above.
  Own(2);
  map->CheckShelfCircle(ItemType::Skirt);
  EXPECT_TRUE(stone(map->skirtShelfList, 0));
  EXPECT_FALSE(stone(map->skirtShelfList, 1));
  EXPECT_FALSE(stone(map->skirtShelfList, 2));

  // A dress refreshes the dress shelves alone.
  player->dressType = TypeAt<ItemType::FullDress>(1);
  player->skirtType = SkirtType::None;
  // The skirt was just taken off, yet b's shelf keeps its ring hidden: its line is not refreshed
  // by a call for dresses.
  map->CheckShelfCircle(ItemType::FullDress);
  EXPECT_FALSE(stone(map->dressShelfList, 0));
  EXPECT_FALSE(stone(map->skirtShelfList, 1));
}

TEST_F(MapFixture, HatAndNeckRingsWalkEveryLineOfTheirCategory) {
  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  Line(map->headphoneShelfList, 1);
  Line(map->muShelfList, 1, 2);
  Line(map->noShelfList, 1, 4);
  Line(map->necklaceShelfList, 1, 6);
  Line(map->scarfShelfList, 1, 8);
  // One hat for each of the three hat lines, so a refresh that skipped a line would leave a wrong
  // ring there.
  const HatType hats[] = {TypeAt<ItemType::Hat>(1), TypeAt<ItemType::Hat>(2), TypeAt<ItemType::Hat>(3)};
  map->headphoneShelfList[0]->Setup(MakeItem(hats[0], 1), MakeDeco("h"), Currency::FREE, 0);
  map->muShelfList[0]->Setup(MakeItem(hats[1], 2), MakeDeco("h"), Currency::FREE, 0);
  map->noShelfList[0]->Setup(MakeItem(hats[2], 3), MakeDeco("h"), Currency::FREE, 0);
  const NeckType scarf = TypeAt<ItemType::Neck>(2);
  map->necklaceShelfList[0]->Setup(MakeItem(TypeAt<ItemType::Neck>(1), 4), MakeDeco("n"), Currency::FREE, 0);
  map->scarfShelfList[0]->Setup(MakeItem(scarf, 5), MakeDeco("n"), Currency::FREE, 0);

  // Each pass moves the hat on to the next line: at worn = 1 the ring of the headphone shelf comes
  // back and that of the mu shelf goes.
  for (int worn = 0; worn < 3; ++worn) {
    SCOPED_TRACE(worn);
    player->hatType = hats[worn];
    map->CheckShelfCircle(ItemType::Hat);
    EXPECT_EQ(map->headphoneShelfList[0]->steppingStone->activeSelf(), worn != 0);
    EXPECT_EQ(map->muShelfList[0]->steppingStone->activeSelf(), worn != 1);
    EXPECT_EQ(map->noShelfList[0]->steppingStone->activeSelf(), worn != 2);
  }
  player->neckType = scarf;
  map->CheckShelfCircle(ItemType::Neck);
  // Both neck lines are refreshed by one call: the necklace is not worn and keeps its ring.
  EXPECT_TRUE(map->necklaceShelfList[0]->steppingStone->activeSelf());
  EXPECT_FALSE(map->scarfShelfList[0]->steppingStone->activeSelf());
}

TEST_F(MapFixture, GatesShowOnlyWhileThePlayerFacesTheDoor) {
  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  map->doorCheckPos = rt.CreateObject("DoorCheck");
  map->doorCheckPos->transform().SetPosition({0, 0, 10});
  map->gate1Render = rt.CreateObject("Gate1");
  map->gate2Render = rt.CreateObject("Gate2");
  struct Case {
    const char* what;
    engine::Vector3 at;
    float yaw;
    bool shown;
  };
  // The check point lies 10 ahead on +z, where yaw 0 looks. The cosine between view and door is
  // 0.5 at 60 degrees, 0 at 90 and -1 at 180, and the gates show for positive values alone. On the
  // point itself there is no direction to compare, which counts as not facing.
  const Case cases[] = {
      {"facing the door", {0, 0, 0}, 0, true},
      {"facing away", {0, 0, 0}, 180, false},
      {"side on", {0, 0, 0}, 90, false},
      {"turned a little", {0, 0, 0}, 60, true},
      {"standing exactly on the check point", {0, 0, 10}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts both gates in the opposite state, so the frame has to change them for the case to
    // pass.
    map->gate1Render->SetActive(!c.shown);
    map->gate2Render->SetActive(!c.shown);
    player->transform().SetPosition(c.at);
    player->transform().SetEulerAngles({0, c.yaw, 0});
    rt.Frame(1 / 60.f);
    EXPECT_EQ(map->gate1Render->activeSelf(), c.shown);
    EXPECT_EQ(map->gate2Render->activeSelf(), c.shown);
  }
}

TEST_F(MapFixture, ShelvesAreCulledAThirdPerFrameAndOnlyWhileTheCountdownIsAboveOneSecond) {
  MapManager::ShelfList* lines[] = {&map->skirtShelfList,   &map->shirtShelfList,     &map->dressShelfList,
                                    &map->hairShelfList,    &map->headphoneShelfList, &map->muShelfList,
                                    &map->noShelfList,      &map->glassShelfList,     &map->necklaceShelfList,
                                    &map->shoeShelkList,    &map->wingShelfList,      &map->scarfShelfList,
                                    &map->emotionShelfList, &map->bagShelfList};
  // Runs parallel to lines: the first four lines are group 0, the next five group 1 and the last
  // five group 2. Both arrays must keep the same order.
  const int groupOf[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
  for (auto* line : lines) Line(*line, 1);
  engine::SceneObject* eye = rt.CreateObject("Camera");
  eye->tag = "MainCamera";
  eye->AddComponent<engine::Camera>();
  eye->transform().SetPosition({14, 1.1f, 20});
  engine::SceneObject* occluder = rt.CreateObject("Occluder");
  occluder->layer = 10;
  // A slab 100 wide between the camera at z = 20 and the shelves, so that each shelf tested comes
  // out hidden.
  occluder->transform().SetPosition({0, 1, 10});
  occluder->AddComponent<engine::BoxCollider>(engine::Vector3(100, 10, 0.5f));
  float countdown = 30;
  // Captures the variable by reference, so assigning countdown below changes what the map reads.
  rt.Extension<LevelCalls>().countdown = [&] { return countdown; };
  auto hidden = [&](int i) { return !(*lines[i])[0]->itemHold->activeSelf(); };

  std::set<int> groupsSeen;
  for (int frame = 0; frame < 3; ++frame) {
    rt.Frame(1 / 60.f);
    // Worked out from the frame counter after the frame, so the test does not depend on which
    // group comes first.
    const int group = rt.time.frameCount % 3;
    groupsSeen.insert(group);
    for (int i = 0; i < 14; ++i)
      if (groupOf[i] == group) {
        EXPECT_TRUE(hidden(i)) << "line " << i << " frame " << frame;
      }
    // Just the first frame can show this: later the other groups have had their turn and are
    // hidden too.
    if (frame == 0)
      for (int i = 0; i < 14; ++i)
        if (groupOf[i] != group) {
          EXPECT_FALSE(hidden(i)) << "line " << i << " tested too early";
        }
  }
  // Guards the loop itself: three frames in a row must have covered all three groups, or some
  // lines went unchecked.
  EXPECT_EQ(groupsSeen.size(), 3u);

  // With a second or less left the shelves keep what the last test gave them.
  occluder->transform().SetPosition({0, 1, 100});
  // Tells the physics about the move at once. The slab is now behind the camera, so a shelf tested
  // from here on would be shown.
  rt.Extension<engine::PhysicsWorld>().SyncTransforms();
  // Exactly 1 s already counts as too late. The shelves staying hidden despite a clear view proves
  // that no test ran.
  for (float left : {1.f, 0.f}) {
    countdown = left;
    for (int frame = 0; frame < 3; ++frame) rt.Frame(1 / 60.f);
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(hidden(i)) << "line " << i << " countdown " << left;
  }
  // Above one second culling resumes, and three frames give each group its turn.
  countdown = 1.5f;
  for (int frame = 0; frame < 3; ++frame) rt.Frame(1 / 60.f);
  for (int i = 0; i < 14; ++i) EXPECT_FALSE(hidden(i)) << "line " << i;
}

TEST_F(MapFixture, WallsHideNearThePlayerOrInTheViewRay) {
  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  auto* rig = rt.CreateObject("CameraRig")->AddComponent<CameraController>();
  rig->SetEnabled(false);  // the test sets its view ray
  engine::SceneObject* wallObject = rt.CreateObject("Wall");
  wallObject->layer = 6;
  auto* wallCollider = wallObject->AddComponent<engine::BoxCollider>(engine::Vector3(4, 3, 0.2f));
  auto* renderer = wallObject->AddComponent<engine::MeshRenderer>();
  engine::SceneObject* trim = rt.CreateObject("Trim");
  auto* wall = wallObject->AddComponent<Wall>();
  wall->render = renderer;
  // The empty handle stands for a child that is gone; the wall has to step over it and still
  // switch the trim.
  wall->listChildRen = {trim, engine::Handle<engine::SceneObject>()};
  engine::SceneObject* other = rt.CreateObject("OtherWall");
  auto* otherCollider = other->AddComponent<engine::BoxCollider>();

  struct Case {
    const char* what;
    float distance;
    engine::Collider* hit;
    bool hidden;
  };
  // The wall stands at the origin, so distance is simply the player's x. 2.4 and 2.6 enclose the
  // limit for hiding by nearness; at 8 the view ray alone decides, and it must have hit this
  // wall's own collider.
  const Case cases[] = {
      {"2.4 units away, out of the view ray", 2.4f, nullptr, true},
      {"2.6 units away", 2.6f, nullptr, false},
      {"far, hit by the view ray", 8, wallCollider, true},
      {"far, the ray hit another wall", 8, otherCollider, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->transform().SetPosition({c.distance, 0, 0});
    // Cleared first, so a hit from the case before does not linger when this one has none.
    rig->hit.reset();
    if (c.hit) {
      engine::RaycastHit h;
      h.collider = c.hit;
      rig->hit = h;
    }
    rt.Frame(1 / 60.f);
    // The wall loses its renderer, while the trim is switched off as a whole object.
    EXPECT_EQ(renderer->enabled(), !c.hidden);
    EXPECT_EQ(trim->activeSelf(), !c.hidden);
  }
}

TEST_F(MapFixture, TheStageSwitchClosesTheShoppingScreensOpensTheRatingAndHidesTheJoystick) {
  auto* ui = rt.CreateObject("UIManager")->AddComponent<UIManager>();
  ui->moveJoystick = rt.CreateObject("MoveJoystick");
  const CanvasID closed[] = {CanvasID::CanvasGameplay, CanvasID::CanvasCabin, CanvasID::CanvasHairSalon,
                             CanvasID::CanvasSkinSalon, CanvasID::CanvasTutorial};
  std::vector<UICanvas*> screens;
  for (CanvasID id : closed) {
    auto* screen = rt.CreateObject(std::string(ToString(id)))->AddComponent<UICanvas>();
    ui->Register(id, screen);
    // Opened here, and the rating closed below, so each final state has to come from the switch.
    screen->OnOpen();
    screens.push_back(screen);
  }
  auto* rating = rt.CreateObject("CanvasRatePerformance")->AddComponent<UICanvas>();
  ui->Register(CanvasID::CanvasRatePerformance, rating);
  rating->OnClose();

  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  player->mainCircle = rt.CreateObject("MainCircle")->AddComponent<engine::ui::Image>();
  player->backupCircle = rt.CreateObject("BackupCircle")->AddComponent<engine::ui::Image>();
  map->startCatwalkPos = {3, 0, -40};
  auto* rig = rt.CreateObject("CameraRig")->AddComponent<CameraController>();
  // Hung on the player first, so the null parent at the end proves that the stage move detached
  // it.
  rig->camHolder = rt.CreateObject("CamHolder", &player->transform());
  rig->cam = rt.CreateObject("Camera", &rig->camHolder->transform())->AddComponent<engine::Camera>();
  rig->preStageCamHolderStat.pos = {0, 5, -30};

  map->StopShopping();
  // Half a second in, nothing may have changed yet; the next step brings the total to 1.1 s, past
  // the one-second delay.
  Seconds(0.5f);
  EXPECT_TRUE(screens[0]->isOpen());
  EXPECT_FALSE(player->isPerforming);
  Seconds(0.6f);
  for (UICanvas* s : screens) EXPECT_FALSE(s->isOpen()) << s->gameObject()->name;
  EXPECT_TRUE(rating->isOpen());
  EXPECT_FALSE(ui->moveJoystick->activeSelf());
  // The player is on the runway with both rings hidden; the rig left the player for the stage.
  EXPECT_TRUE(player->isPerforming);
  EXPECT_NEAR(glm::distance(player->transform().position(), map->startCatwalkPos), 0, 1e-3f);
  EXPECT_FALSE(player->mainCircle->gameObject()->activeSelf());
  EXPECT_FALSE(player->backupCircle->gameObject()->activeSelf());
  EXPECT_EQ(rig->camHolder->transform().parent(), nullptr);
}

// The packaged catalogues against the rules: with a store of the counted shelves, every line is full
// on every theme, for a new player and for a returning one.
TEST(PackagedCatalogues, FillEveryShelfLineForEveryTheme) {
  engine::Runtime rt{3};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  // Lets the content wait for its workers, so the frame limits below do not depend on how fast the
  // machine loads.
  rt.content().SetWaitForWorkers(true);
  auto* loader = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
  loader->StartLoading();
  for (int i = 0; i < 5 && !loader->AllLoaded(); ++i) rt.Frame(1 / 60.f);
  // Stops here on failure, as without the catalogues each line below would fail for the same
  // reason.
  ASSERT_TRUE(loader->AllLoaded());
  rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>()->Init();
  engine::SceneObject* game = rt.CreateObject("GameManager");
  game->AddComponent<GameConfig>()->LoadConfigData();
  PlayerData& record = game->AddComponent<DataManager>()->playerData;
  auto* map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
  // Each line with the number of shelves it must fill, 121 in all. The loop below builds exactly
  // that many, so a single record too few shows as an empty shelf.
  const std::pair<MapManager::ShelfList*, int> lines[] = {
      {&map->skirtShelfList, 12},    {&map->shoeShelkList, 8},     {&map->shirtShelfList, 12},
      {&map->headphoneShelfList, 5}, {&map->muShelfList, 9},       {&map->noShelfList, 5},
      {&map->hairShelfList, 11},     {&map->emotionShelfList, 10}, {&map->dressShelfList, 13},
      {&map->bagShelfList, 8},       {&map->wingShelfList, 6},     {&map->glassShelfList, 7},
      {&map->necklaceShelfList, 5},  {&map->scarfShelfList, 10}};
  for (auto [line, count] : lines)
    for (int i = 0; i < count; ++i) {
      engine::SceneObject* o = rt.CreateObject("Shelf");
      auto* s = o->AddComponent<Shelf>();
      // The item holder is all these shelves get; stepping stone, icons and collider stay unset,
      // and the set-up has to manage without them.
      s->itemHold = rt.CreateObject("ItemHold", &o->transform());
      line->push_back(s);
    }
  // 0 is a new player and 5 a returning one; the choice of records differs between them.
  for (int playTime : {0, 5}) {
    record.playTime = playTime;
    for (const auto& theme : EnumEntries<ThemePool>()) {
      SCOPED_TRACE(std::string(theme.name) + ", play " + std::to_string(playTime));
      map->currentTheme.theme = theme.value;
      // Drops what the previous theme holds, as happens between levels, so each theme fills from
      // nothing.
      map->ReleaseAsset();
      map->Setup();
      for (int i = 0; i < 100 && map->IsSettingUp(); ++i) rt.Frame(1 / 60.f);
      ASSERT_FALSE(map->IsSettingUp());
      int line = 0;
      for (auto [shelves, count] : lines) {
        int inPlay = 0;
        for (const auto& s : *shelves) inPlay += s->InPlay() ? 1 : 0;
        EXPECT_EQ(inPlay, count) << "line " << line;
        ++line;
      }
      // A new player must find this hair on the first shelf. The InPlay test protects the access
      // to itemPrefab, because a failed count above does not end the test.
      if (playTime == 0 && map->hairShelfList[0]->InPlay()) {
        EXPECT_EQ(map->hairShelfList[0]->itemPrefab->hairType, HairType::Hair15);
      }
    }
  }
}

TEST_F(MapFixture, AWallBehindThePlayerInTheRigsViewRayHidesAndShowsAgainOnceOutOfIt) {
  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  // No camera is assigned, so this covers the ray that runs straight back from the player.
  rt.CreateObject("CameraRig")->AddComponent<CameraController>();
  engine::SceneObject* wallObject = rt.CreateObject("Wall");
  wallObject->layer = 6;
  // 4 units away, beyond the distance at which nearness alone hides a wall, so the ray must be the
  // cause.
  wallObject->transform().SetPosition({0, 1, -4});
  wallObject->AddComponent<engine::BoxCollider>(engine::Vector3(4, 3, 0.2f));
  auto* wall = wallObject->AddComponent<Wall>();
  wall->render = wallObject->AddComponent<engine::MeshRenderer>();
  player->transform().SetPosition({0, 0, 0});
  rt.Extension<engine::PhysicsWorld>().SyncTransforms();
  // The wall reads the hit that the rig stores, so with two frames it does not matter which of
  // them updates first.
  rt.Frame(1 / 60.f);
  rt.Frame(1 / 60.f);
  EXPECT_FALSE(wall->render->enabled());

  wallObject->transform().SetPosition({0, 1, 4});  // now ahead of the player, 4 units away
  rt.Extension<engine::PhysicsWorld>().SyncTransforms();
  rt.Frame(1 / 60.f);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(wall->render->enabled());
}

// The store camera hangs high behind the player whichever way the player faces, so a wall by the
// camera blocks the view though it is nowhere behind the player's back.
TEST_F(MapFixture, AWallBetweenThePlayerAndTheCameraHidesWhicheverWayThePlayerFaces) {
  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  auto* rig = rt.CreateObject("CameraRig")->AddComponent<CameraController>();
  engine::SceneObject* camera = rt.CreateObject("MainCamera");
  rig->cam = camera->AddComponent<engine::Camera>();
  camera->transform().SetPosition({0, 8, -7});
  engine::SceneObject* wallObject = rt.CreateObject("Wall");
  wallObject->layer = 6;
  wallObject->transform().SetPosition({0, 5, -4.5f});  // the lintel by the camera, 6.5 units off
  wallObject->AddComponent<engine::BoxCollider>(engine::Vector3(4, 3, 0.2f));
  auto* wall = wallObject->AddComponent<Wall>();
  wall->render = wallObject->AddComponent<engine::MeshRenderer>();
  player->transform().SetPosition({0, 0, 0});

  struct Case {
    const char* name;
    float playerTurn;
    engine::Vector3 wallAt;
    bool hidden;
  };
  // The line from the player to the camera at (0, 8, -7) is 5.1 high at z = -4.5, inside the wall,
  // which spans 3.5 to 6.5. Shifted to x = 6 the wall covers 4 to 8 and the line passes beside it;
  // at z = -9 it stands behind the camera.
  const Case cases[] = {
      {"facing the camera", 180, {0, 5, -4.5f}, true},
      {"facing sideways", 90, {0, 5, -4.5f}, true},
      {"facing away", 0, {0, 5, -4.5f}, true},
      {"wall off the line of sight", 90, {6, 5, -4.5f}, false},
      {"wall beyond the camera", 90, {0, 10, -9}, false},
  };
  // One wall is moved from case to case, so a shown wall after a hidden one also proves that the
  // renderer comes back.
  for (const Case& c : cases) {
    player->transform().SetEulerAngles({0, c.playerTurn, 0});
    wallObject->transform().SetPosition(c.wallAt);
    rt.Extension<engine::PhysicsWorld>().SyncTransforms();
    rt.Frame(1 / 60.f);
    rt.Frame(1 / 60.f);
    EXPECT_EQ(wall->render->enabled(), !c.hidden) << c.name;
  }
}

TEST_F(MapFixture, CullingLooksFromTheRigsCameraBeforeAnyOther) {
  Line(map->skirtShelfList, 1);
  Shelf& shelf = *map->skirtShelfList[0];
  shelf.Setup(MakeItem(TypeAt<ItemType::Skirt>(1), 1), MakeDeco("d"), Currency::FREE, 0);
  engine::SceneObject* main = rt.CreateObject("MainCamera");
  // With no rig in the scene this tag is enough for culling, as the test of the three groups
  // shows, so this camera is a real rival to the rig's.
  main->tag = "MainCamera";
  main->AddComponent<engine::Camera>();
  main->transform().SetPosition({0, 1.1f, -10});  // a clear view
  engine::SceneObject* rigCamera = rt.CreateObject("RigCamera");
  rigCamera->transform().SetPosition({0, 1.1f, 10});
  auto* rig = rt.CreateObject("CameraRig")->AddComponent<CameraController>();
  rig->cam = rigCamera->AddComponent<engine::Camera>();
  engine::SceneObject* occluder = rt.CreateObject("Occluder");
  occluder->layer = 10;
  // Between the rig's camera at z = 10 and the shelf, and out of the way of the tagged camera at z
  // = -10. A hidden shelf can thus come from the rig's view alone.
  occluder->transform().SetPosition({0, 1, 5});
  occluder->AddComponent<engine::BoxCollider>(engine::Vector3(4, 4, 0.2f));
  // Needed because no frame runs before Culling casts its ray; the physics would still have the
  // old positions.
  rt.Extension<engine::PhysicsWorld>().SyncTransforms();
  shelf.Culling();
  EXPECT_FALSE(shelf.itemHold->activeSelf());
}

TEST_F(MapFixture, ALineWithTooFewShelvesFillsWhatItHasAndSaysSo) {
  engine::TestLogSink log;
  Line(map->bagShelfList, 2);
  // Four records for two shelves: the first is free, the other three cost coins.
  for (int i = 1; i <= 4; ++i) Offer<ItemType::Bag>(i, i == 1 ? Currency::FREE : Currency::COIN);
  map->Setup();
  ASSERT_TRUE(FinishSetup());
  EXPECT_TRUE(map->bagShelfList[0]->InPlay());
  EXPECT_TRUE(map->bagShelfList[1]->InPlay());
  EXPECT_EQ(map->bagShelfList[0]->itemPrefab->bagType, TypeAt<ItemType::Bag>(1));  // unshuffled: the free one first
  // The two records left over are reported in one warning, and the set-up still ends normally.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "has 2 shelves for 4 records"), 1);
}

TEST_F(MapFixture, SetupTurnsEverySkinSalonDoorBack) {
  std::vector<SkinSalon*> salons;
  // Two salons, so that turning back just the first one would fail.
  for (int i = 0; i < 2; ++i) {
    auto* salon = rt.CreateObject("SkinSalon")->AddComponent<SkinSalon>();
    salon->glass = rt.CreateObject("Glass", &salon->transform());
    salon->glass->transform().SetLocalEulerAngles({0, 180, 0});  // left open by the last level
    map->skinSsalonList.push_back(salon);
    salons.push_back(salon);
  }
  map->Setup();
  FinishSetup();
  // Leaves the doors time to turn; the check then allows half a degree.
  Seconds(2);
  for (SkinSalon* s : salons) EXPECT_NEAR(std::fabs(s->glass->transform().localEulerAngles().y), 0, 0.5f);
}

// Every line against its rule: a catalogue with three more eligible records than the line's count
// (the free one third), shelves for two more than the count. Each line fills exactly its count from its
// own category and group; the unshuffled lines show the free record on their first shelf.
TEST_F(MapFixture, EachOfTheFourteenLinesTakesItsCountFromItsCategoryAndGroup) {
  // One shelf line and its rule. The pointer to member names the list without a map at hand, so
  // the table can be written once and read with map->*c.line.
  struct LineCase {
    const char* name;
    MapManager::ShelfList MapManager::*line;
    ItemType category;
    int count;
    // 0 for a category with a single line. Hats are split over groups 1 to 3 and neck items over 1
    // and 2, which decides the line a record may go to.
    int group;
    bool shuffled;
  };
  const LineCase cases[] = {
      {"skirt", &MapManager::skirtShelfList, ItemType::Skirt, 12, 0, true},
      {"shoe", &MapManager::shoeShelkList, ItemType::Shoe, 8, 0, true},
      {"shirt", &MapManager::shirtShelfList, ItemType::Shirt, 12, 0, true},
      {"headphone", &MapManager::headphoneShelfList, ItemType::Hat, 5, 1, false},
      {"mu", &MapManager::muShelfList, ItemType::Hat, 9, 2, false},
      {"no", &MapManager::noShelfList, ItemType::Hat, 5, 3, false},
      {"hair", &MapManager::hairShelfList, ItemType::Hair, 11, 0, false},
      {"emotion", &MapManager::emotionShelfList, ItemType::Emotion, 10, 0, false},
      {"dress", &MapManager::dressShelfList, ItemType::FullDress, 13, 0, true},
      {"bag", &MapManager::bagShelfList, ItemType::Bag, 8, 0, false},
      {"wing", &MapManager::wingShelfList, ItemType::Wing, 6, 0, true},
      {"glass", &MapManager::glassShelfList, ItemType::Glass, 7, 0, true},
      {"necklace", &MapManager::necklaceShelfList, ItemType::Neck, 5, 1, false},
      {"scarf", &MapManager::scarfShelfList, ItemType::Neck, 10, 2, true},
  };
  // A returning player, so the choices made for a first game do not interfere.
  data->playerData.playTime = 4;
  // The key's second half is always 0, so lines of one category share a counter and no type is
  // used twice: the headphones take hats 1 to 8, mu 9 to 20 and no 21 to 28.
  std::map<std::pair<ItemType, int>, int> nextType;  // per category, the next type value to use
  // Keyed by the address of the table row, which holds because the array does not move during the
  // test.
  std::map<const LineCase*, int> freeType;
  std::map<std::pair<ItemType, int>, int> groupOfType;
  for (const LineCase& c : cases) {
    Line(map->*c.line, c.count + 2, static_cast<float>(&c - cases) * 3);
    int& next = nextType[{c.category, 0}];
    for (int i = 0; i < c.count + 3; ++i) {
      const int type = ++next;
      const Currency currency = i == 2 ? Currency::FREE : Currency::COIN;
      if (i == 2) freeType[&c] = type;
      groupOfType[{c.category, type}] = c.group;
      // The category is known at run time, but AddRecord needs it as a template argument. The
      // visitor passes the matching enum type, and CategoryOf leads from it back to the category.
      VisitTypeEnum(c.category, 0, [&]<class E>(std::type_identity<E>) {
        AddRecord<CategoryOf<E>>(static_cast<E>(type), 1000 * static_cast<int>(c.category) + type, currency, 40, 3,
                                 c.group);
        return 0;
      });
    }
  }
  map->Setup();
  // More frames than the default 120, since fourteen lines have to fill.
  ASSERT_TRUE(FinishSetup(400));
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MapManager::ShelfList& shelves = map->*c.line;
    std::set<int> shown;
    for (size_t i = 0; i < shelves.size(); ++i) {
      const Shelf& s = *shelves[i];
      // The filled shelves come first without gaps, and the two spare ones at the end stay out of
      // play even though eligible records are left.
      EXPECT_EQ(s.InPlay(), static_cast<int>(i) < c.count) << "shelf " << i;
      if (!s.InPlay()) continue;
      // An assert, because the type value below has a meaning only within its own category.
      ASSERT_EQ(s.itemPrefab->itemType, c.category);
      const int type = s.itemPrefab->TypeValue();
      EXPECT_EQ(groupOfType[std::make_pair(c.category, type)], c.group) << "type " << type;
      shown.insert(type);
    }
    // As many different types as filled shelves, so no record is shown twice.
    EXPECT_EQ(static_cast<int>(shown.size()), c.count);
    // Three records are left out, but not the free one, so the player can always take something
    // from the line.
    EXPECT_TRUE(shown.count(freeType[&c]));
    if (!c.shuffled) {
      // The free record was added third, so it reaches the first shelf by being moved there, not
      // by catalogue order. In a shuffled line its place is open.
      EXPECT_EQ(shelves[0]->itemPrefab->TypeValue(), freeType[&c]);
    }
  }
}
