/*
 * Builds the store into a fresh runtime and checks what the rest of the game finds there: the
 * camera rig, navigation, and a stage zone that can take maps later. Each test calls BuildStore
 * itself on the fixture's MapManager, once with a content folder that does not exist.
 */
#include "game/StoreScene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/StageMap.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/MoveJoystick.h"
#include "world/PerformStage.h"

namespace {

struct StoreScene : testing::Test {
  engine::Runtime rt{1};
  // Collects what is logged during the test, so that errors can be counted afterwards.
  engine::TestLogSink log;
  MapManager* map = nullptr;

  void SetUp() override {
    engine::SceneObject* o = rt.CreateObject("MapManager");
    map = o->AddComponent<MapManager>();
  }
};

TEST_F(StoreScene, TheRigWaitsAtTheStartWithTheShoppingView) {
  BuiltStore store = game::BuildStore(rt, *map, RUNWAY_CONTENT_DIR);
  // Counted from the real content, so adding or removing shelves there changes this number.
  EXPECT_EQ(store.shelves, 121);
  CameraController* rig = CameraController::ins();
  // Stops the test here if the rig is incomplete, since the checks below dereference these
  // pointers.
  ASSERT_TRUE(rig && rig->cam && rig->camHolder);
  EXPECT_EQ(engine::Camera::main(rt), rig->cam.get());
  // The camera hangs under the holder: the holder stands at the start point and the camera's local
  // position supplies the shopping view.
  EXPECT_EQ(rig->cam->transform().parent(), &rig->camHolder->transform());
  EXPECT_EQ(rig->camHolder->transform().position(), map->initPos->transform().position());
  EXPECT_EQ(rig->cam->transform().localPosition(), rig->mainCamStat.pos);
  EXPECT_TRUE(rig->moveJoystick);
  EXPECT_TRUE(rt.Extension<engine::NavigationWorld>().hasNavMesh());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
}

TEST_F(StoreScene, AStageMapPlacedLaterGetsItsMovers) {
  game::BuildStore(rt, *map, RUNWAY_CONTENT_DIR);
  // BuildStore installs this callback, and the test calls it by hand in place of a real placement.
  ASSERT_TRUE(map->onMapPlaced);
  engine::SceneObject* copy = rt.CreateObject("BeachCopy", &map->stageZone->transform());
  engine::SceneObject* cloud = rt.CreateObject("Cloud", &copy->transform());
  // The mover must be in place before the callback runs, which is expected to add a PerformStage
  // listing that one mover.
  cloud->AddComponent<StageMapMover>()->kind = "cloud";
  map->onMapPlaced(*copy);
  auto* stage = copy->GetComponent<PerformStage>();
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->listItem.size(), 1u);
}

TEST_F(StoreScene, AStoreThatDoesNotLoadIsLoggedAndTheLobbyStillHasAStageZone) {
  BuiltStore store = game::BuildStore(rt, *map, std::filesystem::path(RUNWAY_FIXTURES) / "no-such-content");
  EXPECT_EQ(store.shelves, 0);
  EXPECT_TRUE(map->stageZone);
  EXPECT_GE(log.Count(engine::LogLevel::Error, "StoreScene: "), 1);
}

}  // namespace
