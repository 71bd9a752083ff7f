/*
 * Builds the packaged store from its layout file into a live runtime and checks the result: shelf
 * wiring, zones and points, camera stations, wall layers, outlines, navigation, triggers and draw
 * order. The InstantiatedStore fixture loads scenes/store.json, hands a map manager and a camera
 * rig to InstantiateStoreLayout and keeps the returned summary. Its tests therefore each start
 * from a newly built store and read the map, the rig, the summary or the object tree. One separate
 * test assembles a small map by hand to exercise the stage movers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "catalogue/StageMap.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/PerformStage.h"
#include "world/Salons.h"
#include "world/Shelf.h"
#include "world/StoreLayout.h"
#include "world/Wall.h"

namespace {

// The map manager and the camera rig are created before the layout is instantiated, because the
// builder wires the store into them. The summary in built is declared after rt, so it is destroyed
// while the runtime still exists.
struct InstantiatedStore : testing::Test {
  engine::Runtime rt{1};
  engine::TestLogSink log;
  MapManager* map = nullptr;
  CameraController* rig = nullptr;
  BuiltStore built;

  void SetUp() override {
    std::vector<std::string> errors;
    auto layout = LoadStoreLayout(std::filesystem::path(RUNWAY_CONTENT_DIR) / "scenes" / "store.json", errors);
    // A fatal failure in SetUp keeps the test body from running, so the tests need not ask whether
    // the store was loaded.
    ASSERT_TRUE(layout);
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    rig = rt.CreateObject("CameraController")->AddComponent<CameraController>();
    built = InstantiateStoreLayout(rt, *layout, nullptr, map, rig);
  }
};

TEST_F(InstantiatedStore, EveryLineHasItsShelvesEachWiredForPlay) {
  EXPECT_EQ(built.shelves, 121);
  int shelves = 0;
  // The counts add up to 121. A line is checked only for at least its count, but together with the
  // exact total below that pins every line: a 13th skirt shelf would pass its own check and make
  // the total 122.
  const std::vector<std::pair<const MapManager::ShelfList*, int>> lines = {
      {&map->skirtShelfList, 12}, {&map->shoeShelkList, 8},   {&map->shirtShelfList, 12},
      {&map->headphoneShelfList, 5}, {&map->muShelfList, 9},  {&map->noShelfList, 5},
      {&map->hairShelfList, 11},  {&map->emotionShelfList, 10}, {&map->dressShelfList, 13},
      {&map->bagShelfList, 8},    {&map->wingShelfList, 6},   {&map->glassShelfList, 7},
      {&map->necklaceShelfList, 5}, {&map->scarfShelfList, 10}};
  for (const auto& [line, count] : lines) {
    EXPECT_GE(static_cast<int>(line->size()), count);
    for (const engine::Handle<Shelf>& h : *line) {
      ++shelves;
      Shelf* s = h.get();
      // Fatal, because the next line already reads the shelf's name for the trace.
      ASSERT_TRUE(s);
      SCOPED_TRACE(s->gameObject()->name);
      EXPECT_TRUE(s->itemHold);
      ASSERT_TRUE(s->steppingStone);
      ASSERT_TRUE(s->radialMat);
      EXPECT_EQ(s->radialMat->shader(), "Ring");
      EXPECT_TRUE(s->radialMat->HasProperty("_Arc2"));
      EXPECT_TRUE(s->backupCircle && s->activeCircle && s->whiteCircle && s->pinkCircle);
      EXPECT_TRUE(s->adIcon && s->goldIcon && s->priceTxt);
      EXPECT_TRUE(s->cubeDeco);
      // The trigger is on the shelf's own object, tagged "Shelf": its hooks go to the shelf and the
      // player controller finds the shelf on the object it touched.
      auto* trigger = s->gameObject()->GetComponent<engine::BoxCollider>();
      ASSERT_TRUE(trigger);
      EXPECT_TRUE(trigger->isTrigger && trigger->inWorld());
      EXPECT_TRUE(s->gameObject()->CompareTag("Shelf"));
    }
  }
  EXPECT_EQ(shelves, 121);
  // Each shelf drives its own arc: no two rings share a material.
  EXPECT_NE(map->skirtShelfList[0]->radialMat, map->skirtShelfList[1]->radialMat);
}

TEST_F(InstantiatedStore, TheMapGetsItsZonesPointsAndSalons) {
  EXPECT_TRUE(map->shopZone && map->stageZone && map->ceremonyZone);
  // The open zone is asked for activeInHierarchy, which also needs its parents to be active. The
  // closed zones are asked for their own flag, so an inactive parent could not make the check pass
  // for them.
  EXPECT_TRUE(map->shopZone->activeInHierarchy());
  EXPECT_FALSE(map->stageZone->activeSelf());
  EXPECT_FALSE(map->ceremonyZone->activeSelf());
  EXPECT_TRUE(map->door && map->initPos && map->doorCheckPos && map->gate1Render && map->gate2Render &&
              map->waitRoomCull);
  // The runway points are in the stage zone, in world space.
  EXPECT_GT(map->performPos.z, 50.f);
  EXPECT_NE(map->startCatwalkPos, map->performPos);
  EXPECT_NE(map->endCatwalkPos, map->performPos);
  EXPECT_EQ(map->door->transform().localPosition(), (engine::Vector3{-1.8f, 0, 0}));
  EXPECT_EQ(map->skinSsalonList.size(), 2u);
  for (const auto& s : map->skinSsalonList) EXPECT_TRUE(s->glass && s->radialMat && s->steppingStone);
  EXPECT_EQ(built.hairDesks, 3);
  // The size is asserted fatally because index 0 is read further down.
  ASSERT_EQ(built.podiumPlaces.size(), 6u);
  for (const auto& p : built.podiumPlaces) EXPECT_TRUE(p);
  EXPECT_TRUE(built.curtainLeft && built.curtainRight);
  // Builders that come later find the same places through the runtime.
  const BuiltStore& kept = rt.Extension<StorePlaces>().built;
  ASSERT_EQ(kept.podiumPlaces.size(), 6u);
  // The runtime keeps a summary separate from the fixture's own, so the handles are resolved and
  // the object pointers compared: both must lead to the same objects.
  EXPECT_EQ(kept.podiumPlaces[0].get(), built.podiumPlaces[0].get());
  EXPECT_EQ(kept.curtainRight.get(), built.curtainRight.get());
}

TEST_F(InstantiatedStore, TheCameraRigGetsEveryStation) {
  // Comparing for equality catches a surplus station as well as a lacking one. The names
  // themselves are not compared here.
  EXPECT_EQ(built.stations.size(), RequiredStationNames().size());
  // The shopping view sits behind and above the player, looking down at the shelves ahead.
  EXPECT_GT(rig->mainCamStat.pos.y, 3.f);
  EXPECT_LT(rig->mainCamStat.pos.z, 0.f);
  EXPECT_GT(rig->mainCamStat.rot.x, 20.f);
  // The two far zones lie in different directions, the stage along z and the ceremony along x, so
  // swapped or unmoved stations would miss these bounds.
  EXPECT_GT(rig->stageCamHolderStat.pos.z, 50.f);
  EXPECT_GT(rig->ceremonyCamHolderStat.pos.x, 30.f);
}

TEST_F(InstantiatedStore, WallsStandOnTheViewRayLayerAndOccludersOnTheShelfCullingLayer) {
  engine::LayerMask::RegisterLayer(6, "Wall");
  int walls = 0;
  for (engine::SceneObject* root : rt.RootObjects())
    for (Wall* w : root->GetComponentsInChildren<Wall>(true)) {
      ++walls;
      EXPECT_EQ(w->gameObject()->layer, 6);
      EXPECT_TRUE(w->render);
      EXPECT_FALSE(w->listChildRen.empty());
    }
  EXPECT_GT(walls, 20);
  // A ray from the middle of the hall toward the west wall hits a wall; the shelf culling mask (10)
  // sees the island rows' end boards.
  auto& physics = rt.Extension<engine::PhysicsWorld>();
  // No frame is run in this test, so the transforms are handed to the physics world explicitly
  // before the first ray is cast.
  physics.SyncTransforms();
  // The last argument is a layer mask: 64 is 1 << 6, the wall layer, and 1024 in the second cast
  // is 1 << 10, the shelf culling layer. Each ray thus sees one layer, and the first cannot be
  // stopped by an end board.
  auto hit = physics.Raycast({-12.0f, 1.5f, 20.0f}, {-1, 0, 0}, 6, 64);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->transform()->gameObject()->GetComponent<Wall>());
  auto board = physics.Raycast({-12.0f, 1.2f, 10.0f}, {1, 0, 0}, 4, 1024);
  ASSERT_TRUE(board);
  EXPECT_NE(board->transform()->gameObject()->name.find("EndBoard"), std::string::npos);
}

// Figures, items and the furniture are outlined and rim-lit; the room's floors and walls are not.
TEST_F(InstantiatedStore, FloorsAndWallsAreLeftOutOfTheOutline) {
  // Keyed by object name, so objects that share a name overwrite each other and the last one
  // visited is the one checked. This matters for names such as Top, which belongs to a shelf part.
  std::map<std::string, float> outline;
  for (engine::SceneObject* root : rt.RootObjects())
    for (engine::MeshRenderer* r : root->GetComponentsInChildren<engine::MeshRenderer>(true))
      if (auto m = r->sharedMaterial(); m && m->shader() == "Standard")
        outline[r->gameObject()->name] = m->GetFloat("_Outline") + m->GetFloat("_Rim");
  // Reading a missing name with operator[] would insert it with the value 0, which the next check
  // would accept, so the floor's presence is asserted first.
  ASSERT_TRUE(outline.count("HallFloor"));
  EXPECT_EQ(outline["HallFloor"], 0);
  EXPECT_EQ(outline["WaitFloor"], 0);
  EXPECT_EQ(outline["WestWall0"], 0);
  EXPECT_EQ(outline["Trim"], 0);
  ASSERT_TRUE(outline.count("Top")) << "a shelf's top";
  EXPECT_EQ(outline["Top"], 2);
}

TEST_F(InstantiatedStore, TheNavigationMeshReachesEveryRingFromTheStart) {
  ASSERT_TRUE(BuildStoreNavMesh(rt));
  auto& nav = rt.Extension<engine::NavigationWorld>();
  const engine::Vector3 start = map->initPos->transform().position();
  // A point counts as reached when the path is complete and its last corner lies within 0.35 of
  // the target. The emptiness test must come before back(), which has no meaning on an empty list.
  auto reach = [&](const engine::Vector3& to) {
    auto path = nav.CalculatePath(start, to);
    return path.status == engine::NavMeshPath::Status::Complete && !path.corners.empty() &&
           glm::length(path.corners.back() - to) < 0.35f;
  };
  int rings = 0;
  for (engine::SceneObject* root : rt.RootObjects())
    for (Shelf* s : root->GetComponentsInChildren<Shelf>(true)) {
      // Multiplying by (1, 0, 1) drops the height, so the stone's own lift above the floor does
      // not enter the distance: a ring at (4, 0.1, 7) is looked for at (4, 0, 7).
      const engine::Vector3 ring = s->steppingStone->transform().position() * engine::Vector3(1, 0, 1);
      EXPECT_TRUE(reach(ring)) << s->gameObject()->name;
      ++rings;
    }
  EXPECT_EQ(rings, 121);
  for (engine::SceneObject* root : rt.RootObjects())
    for (SalonStation* s : root->GetComponentsInChildren<SalonStation>(true))
      EXPECT_TRUE(reach(s->steppingStone->transform().position() * engine::Vector3(1, 0, 1))) << s->gameObject()->name;
  // The runway is walked from its start to its end.
  auto walk = nav.CalculatePath(map->startCatwalkPos, map->endCatwalkPos);
  EXPECT_EQ(walk.status, engine::NavMeshPath::Status::Complete);
}

// A figure stepping onto a station's ring reaches the station's own component through its trigger.
TEST_F(InstantiatedStore, AFigureOnARingReachesItsStation) {
  HairSalon* desk = nullptr;
  // The walk goes on over the remaining roots but the guard keeps the first desk found.
  for (engine::SceneObject* root : rt.RootObjects())
    if (!desk) desk = root->GetComponentInChildren<HairSalon>(true);
  ASSERT_TRUE(desk && desk->steppingStone);
  // Stone and timer are put into a known state first, so that the changes checked below must have
  // come from the frames with the walker on the ring.
  desk->steppingStone->SetActive(false);
  desk->curtime = 0;
  engine::SceneObject* walker = rt.CreateObject("Walker");
  walker->tag = "Player";
  walker->AddComponent<engine::CapsuleCollider>(0.3f, 1.8f);
  // The capsule is 1.8 high and placed by its centre, so lifting it by 0.9 sets its lower end on
  // the ring.
  walker->transform().SetPosition(desk->steppingStone->transform().position() + engine::Vector3(0, 0.9f, 0));
  for (int i = 0; i < 10; ++i) rt.Frame(1 / 60.f);
  EXPECT_TRUE(desk->steppingStone->activeSelf());
  // Ten frames are about 0.17 s. The window shows that the timer has left the 0 set above and is
  // already below 360.
  EXPECT_GT(desk->curtime, 300.f);
  EXPECT_LT(desk->curtime, 360.f);
}

TEST(StageMovers, AMapGetsItsMoversOnceAndAStageThatListsThem) {
  engine::Runtime rt{1};
  engine::SceneObject* map = rt.CreateObject("Map");
  auto mark = [&](const char* name, const char* kind) {
    engine::SceneObject* o = rt.CreateObject(name, &map->transform());
    o->AddComponent<StageMapMover>()->kind = kind;
    return o;
  };
  engine::SceneObject* cloud = mark("Cloud", "cloud");
  engine::SceneObject* wheel = mark("Wheel", "ferrisWheel");
  engine::SceneObject* train = mark("Train", "skyTrain");
  // A child without a mover mark, which must not appear in the stage's list: the expected size
  // stays 3.
  rt.CreateObject("Still", &map->transform());
  AttachStageMovers(*map);
  // The repeated call is the point of the test: it must neither add a second PerformStage nor list
  // the movers again.
  AttachStageMovers(*map);
  auto* stage = map->GetComponent<PerformStage>();
  ASSERT_TRUE(stage);
  ASSERT_EQ(stage->listItem.size(), 3u);
  EXPECT_TRUE(cloud->GetComponent<BgItem_Cloud>());
  EXPECT_TRUE(wheel->GetComponent<BgItem_FerrisWheel>());
  EXPECT_TRUE(train->GetComponent<BgItem_SkyTrain>());
  EXPECT_EQ(map->GetComponents<PerformStage>().size(), 1u);
}

}  // namespace

// A stepping stone's see-through pieces draw before anything else see-through, bottom piece first,
// and each piece of every shelf in one run of the draw list, so the renderer can batch them.
TEST_F(InstantiatedStore, SteppingStonePiecesDrawInRunsBottomUpBeforeOtherSeeThroughThings) {
  auto* cam = rt.CreateObject("cam")->AddComponent<engine::Camera>();
  cam->transform().SetPosition({0, 14, -12});
  cam->transform().LookAt({0, 0, 4});
  for (const auto& shelf : map->skirtShelfList) {
    ASSERT_TRUE(shelf && shelf->backupCircle && shelf->activeCircle && shelf->priceTxt);
    // The pieces are switched on one by one, for the skirt line alone; several shelves are needed
    // because a run of one piece would prove nothing about batching.
    for (engine::SceneObject* o : {shelf->backupCircle->gameObject(), shelf->activeCircle->gameObject(),
                                   shelf->priceTxt->gameObject(), shelf->goldIcon.get()})
      o->SetActive(true);
    shelf->priceTxt->SetText("120");
  }
  std::vector<int> layers;  // of the see-through items, in drawing order
  for (const engine::DrawItem& d : rt.Extension<engine::RenderWorld>().CollectDrawList(*cam))
    if (d.transparent) layers.push_back(d.renderer->sortingOrder);
  ASSERT_FALSE(layers.empty());
  // Sorted layers prove both halves of the rule at once: lower pieces come first and equal pieces
  // stand together. Layers 1, 1, 2, 2 pass, while 1, 2, 1, 2, drawn shelf by shelf, fail.
  EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
  // At least two of each piece must be in the list, otherwise the sorted order could hold for a
  // list that lacks the stones altogether.
  for (int layer : {floor_layer::kWhiteCircle, floor_layer::kActiveCircle, floor_layer::kGoldIcon,
                    floor_layer::kPriceText})
    EXPECT_GE(std::count(layers.begin(), layers.end(), layer), 2) << "layer " << layer;
}
