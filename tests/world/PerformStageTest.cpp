// The stage maps' moving scenery: where each item is after a while, restarts, stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "catalogue/StageMapSlots.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "services/ServiceRuntime.h"
#include "world/PerformStage.h"
#include "world/StoreLayout.h"

using namespace engine;

namespace {
// A quarter of a second is exact in binary, so adding up many steps brings in no rounding error.
constexpr float kStep = 0.25f;

// The dot product of two unit quaternions is the cosine of half the angle between them. This limit
// therefore treats turns of less than about half a degree as no turn.
bool SameRotation(const Quaternion& a, const Quaternion& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

// The same orientation (q and -q are one rotation).
void ExpectSameRotation(const Quaternion& a, const Vector3& euler, const std::string& what) {
  // The same measure with a wider limit, which lets the pose be off by about five degrees.
  EXPECT_NEAR(std::abs(glm::dot(a, math::Euler(euler))), 1, 1e-3f) << what;
}

// A stage with one item of each kind, all started and stopped through the stage's list. The
// origins and turns differ and none is zero as a whole, so an item that moved from zero or from
// another item's pose would be noticed.
struct Stage : testing::Test {
  Runtime rt{5};
  PerformStage* stage = nullptr;
  BgItem_Cloud* cloud = nullptr;
  BgItem_FerrisWheel* wheel = nullptr;
  BgItem_SkyTrain* train = nullptr;

  const Vector3 cloudAt{1, 2, 3}, wheelAt{-4, 5, 0}, trainAt{0, 0.5f, 8};
  const Vector3 cloudTurn{0, 30, 0}, wheelTurn{0, 90, 0}, trainTurn{0, 20, 0};

  // The pose is set before any frame runs, since an item records its origin when it starts. Adding
  // the item to listItem is what lets the stage reach it; being a child of the map is not relied
  // on.
  template <class T>
  T* Item(const std::string& name, const Vector3& at, const Vector3& euler) {
    SceneObject* o = rt.CreateObject(name, &stage->transform());
    o->transform().SetLocalPosition(at);
    o->transform().SetLocalEulerAngles(euler);
    T* item = o->AddComponent<T>();
    stage->listItem.emplace_back(item);
    return item;
  }
  void SetUp() override {
    SceneObject* map = rt.CreateObject("ClassRoomStage");
    map->transform().SetPosition({100, 0, 100});  // the items' poses are local
    stage = map->AddComponent<PerformStage>();
    cloud = Item<BgItem_Cloud>("cloud", cloudAt, cloudTurn);
    wheel = Item<BgItem_FerrisWheel>("wheel", wheelAt, wheelTurn);
    train = Item<BgItem_SkyTrain>("train", trainAt, trainTurn);
  }
  // The small slack keeps a rounding error in seconds from adding a frame. Run(30) makes 120
  // frames.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kStep) rt.Frame(kStep);
  }
};
}  // namespace

TEST_F(Stage, EachItemRecordsItsOriginAndLogsItWhenItStarts) {
  TestLogSink log;
  // A runtime with a single item, so that exactly one log line is expected. The sink above already
  // exists when the frame starts the item.
  Runtime other;
  SceneObject* o = other.CreateObject("cloud");
  o->transform().SetLocalPosition({1.5f, -2, 0.25f});
  auto* c = o->AddComponent<BgItem_Cloud>();
  other.Frame(kStep);
  EXPECT_EQ(c->originPos, Vector3(1.5f, -2, 0.25f));
  EXPECT_TRUE(log.Contains("bgitm :(1.50, -2.00, 0.25)"));
  EXPECT_EQ(log.Count(LogLevel::Info, "bgitm :"), 1);
}

TEST_F(Stage, ItemsMoveFromTheirOriginAsTheirKindDoes) {
  // This frame lets the items start and record their origins before the stage sets them moving.
  rt.Frame(kStep);
  stage->ActivateBackground();
  struct Check {
    float at;  // seconds after the start
    float cloudX;
    Vector3 wheel, train;
  };
  // Both turn their local Euler angles straight to the given ones: the wheel to (0, 0, 360) in 50 s,
  // again and again from where it started; the train to (0, -120, 0) in 150 s, where it stays.
  auto wheelTurnAt = [&](float t) {
    // The remainder makes each round begin again at the placed turn. At 75 s it is 25, so f is 0.5
    // and the wheel stands at (0, 45, 180), just as it did at 25 s.
    float f = std::fmod(t, 50.f) / 50;
    return wheelTurn + (Vector3(0, 0, 360) - wheelTurn) * f;
  };
  auto trainTurnAt = [&](float t) {
    // The cap holds the train at its end after 150 s. At 75 s f is 0.5, which takes y from 20 to
    // -50.
    float f = std::min(t, 150.f) / 150;
    return trainTurn + (Vector3(0, -120, 0) - trainTurn) * f;
  };
  // The times catch the wheel in its first round and in later ones, the train before and after its
  // end at 150 s, and the cloud before and after its end at 500 s. The cloud drifts 0.6 in all, so
  // at 25 s it has gone 0.03.
  const Check checks[] = {
      {25, cloudAt.x + 0.6f * 25 / 500, wheelTurnAt(25), trainTurnAt(25)},
      {75, cloudAt.x + 0.6f * 75 / 500, wheelTurnAt(75), trainTurnAt(75)},
      {210, cloudAt.x + 0.6f * 210 / 500, wheelTurnAt(210), trainTurnAt(210)},
      {510, cloudAt.x + 0.6f, wheelTurnAt(510), Vector3(0, -120, 0)},
  };
  float now = 0;
  for (const Check& c : checks) {
    // Runs only the time since the previous check, so the table must be in ascending order.
    Run(c.at - now);
    now = c.at;
    std::string what = "after " + std::to_string(c.at) + " s";
    Vector3 p = cloud->transform().localPosition();
    EXPECT_NEAR(p.x, c.cloudX, 2e-3f) << what;
    // Only the limit of the bobbing is checked, not where in its swing the cloud is. At 25 s the
    // limit is 0.005.
    float bob = std::min(c.at, 500.f) / 500 * 0.1f;  // |y - origin| grows to at most 0.1
    EXPECT_LE(std::abs(p.y - cloudAt.y), bob + 1e-4f) << what;
    EXPECT_NEAR(p.z, cloudAt.z, 1e-5f) << what;
    ExpectSameRotation(cloud->transform().localRotation(), cloudTurn, what + ": the cloud does not turn");
    ExpectSameRotation(wheel->transform().localRotation(), c.wheel, what + ": wheel");
    ExpectSameRotation(train->transform().localRotation(), c.train, what + ": train");
    EXPECT_EQ(wheel->transform().localPosition(), wheelAt) << what;
  }
}

TEST_F(Stage, ActivatingTwiceRestartsEveryItemFromItsOrigin) {
  rt.Frame(kStep);
  stage->ActivateBackground();
  Run(100);
  stage->ActivateBackground();
  // Compared exactly and before any frame: activating again has to put the items back itself, not
  // leave it to the next tween update.
  EXPECT_EQ(cloud->transform().localPosition(), cloudAt);
  ExpectSameRotation(wheel->transform().localRotation(), wheelTurn, "wheel at once");
  ExpectSameRotation(train->transform().localRotation(), trainTurn, "train at once");
  // Only the new movement runs: the old one would carry the cloud on from where it was.
  Run(30);
  // 30 s of the new movement gives x = 1.036; the old one carried on would be at 1.156 after 130
  // s.
  EXPECT_NEAR(cloud->transform().localPosition().x, cloudAt.x + 0.6f * 30 / 500, 2e-3f);
  // A fifth of the way from 20 to -120 degrees, which is y = -8.
  ExpectSameRotation(train->transform().localRotation(),
                     trainTurn + (Vector3(0, -120, 0) - trainTurn) * (30.f / 150), "train");
  ExpectSameRotation(wheel->transform().localRotation(),
                     wheelTurn + (Vector3(0, 0, 360) - wheelTurn) * (30.f / 50), "wheel");
}

TEST_F(Stage, StoppingFreezesEveryItemWhereItIs) {
  rt.Frame(kStep);
  stage->ActivateBackground();
  Run(30);
  stage->StopBackground();
  // The poses are taken after the stop, so the exact comparisons below fail on any movement in the
  // next 30 s.
  Vector3 cloudPos = cloud->transform().localPosition();
  Quaternion wheelRot = wheel->transform().localRotation(), trainRot = train->transform().localRotation();
  Run(30);
  EXPECT_EQ(cloud->transform().localPosition(), cloudPos);
  EXPECT_EQ(wheel->transform().localRotation(), wheelRot);
  EXPECT_EQ(train->transform().localRotation(), trainRot);
  // No tween may be left in the runtime at all, so one that was merely paused would fail here.
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(Stage, AnItemMovedBeforeItStartedStillStartsFromWhereItWasPlaced) {
  Runtime other;
  SceneObject* map = other.CreateObject("map");
  // With the map hidden and no frame run, the item has not started when the stage is activated.
  // Activation must then record the origin itself, or the item would start from an unset one.
  map->SetActive(false);  // a stage map kept hidden until the show
  SceneObject* o = other.CreateObject("wheel", &map->transform());
  o->transform().SetLocalPosition({0, 3, 0});
  o->transform().SetLocalEulerAngles({0, 45, 0});
  auto* w = o->AddComponent<BgItem_FerrisWheel>();
  auto* s = map->AddComponent<PerformStage>();
  s->listItem.emplace_back(w);
  s->ActivateBackground();
  EXPECT_EQ(w->originPos, Vector3(0, 3, 0));
  EXPECT_EQ(o->transform().localPosition(), Vector3(0, 3, 0));
  ExpectSameRotation(o->transform().localRotation(), {0, 45, 0}, "kept its placed turn");
  map->SetActive(true);
  other.Frame(kStep);  // Start now runs and must not record the pose the tween gave it
  EXPECT_EQ(w->originPos, Vector3(0, 3, 0));
}

TEST_F(Stage, AnItemGoneFromTheListIsSkipped) {
  rt.Frame(kStep);
  // The stage's list keeps its entry for the wheel, which is now empty. Both activating and
  // stopping have to pass over it and still handle the other items.
  rt.Destroy(wheel->gameObject());
  rt.Frame(kStep);
  stage->ActivateBackground();
  stage->StopBackground();
  Run(1);
  // No frame ran between activating and stopping, so the cloud has not left its origin and must
  // stay there.
  EXPECT_EQ(cloud->transform().localPosition(), cloudAt);
}

// The packaged stage maps as the store's hook dresses them when they are placed.
TEST(StageScenery, EveryPackagedStageMapGetsSceneryThatMovesDuringTheShow) {
  Runtime rt(4);
  // Makes this runtime the services' current one until the test ends.
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  rt.content().SetWaitForWorkers(true);
  StageMapSlots slots;
  slots.stageZone = rt.CreateObject("StageZone");
  // Set before anything is loaded, because the movers are attached at the moment a map is placed.
  slots.onMapPlaced = [](SceneObject& copy) { AttachStageMovers(copy); };
  auto* config = rt.CreateObject("GameConfig")->AddComponent<GameConfig>();
  config->stageMapSlots = [&slots]() -> StageMapSlots* { return &slots; };
  config->LoadClassroomMap();
  config->LoadBeachMap();
  config->LoadDreamMap();
  config->LoadCityMap();
  config->LoadNoelMap();
  // Pointers to the slots, not copies, because the slots are filled only while the frames below
  // run.
  const std::pair<const char*, Handle<SceneObject>*> maps[] = {{"classroom", &slots.classRoom},
                                                              {"beach", &slots.beach},
                                                              {"dream world", &slots.dreamWorld},
                                                              {"city", &slots.city},
                                                              {"noel", &slots.noel}};
  auto allPlaced = [&] {
    for (auto& [name, slot] : maps)
      if (!*slot) return false;
    return true;
  };
  // The number of frames is limited, so a map that never arrives ends in the assertion below with
  // its name and not in an endless loop.
  for (int i = 0; i < 10 && !allPlaced(); ++i) rt.Frame(kStep);
  for (auto& [name, slot] : maps) {
    ASSERT_TRUE(*slot) << name;
    SceneObject* map = slot->get();
    auto* stage = map->GetComponent<PerformStage>();
    ASSERT_NE(stage, nullptr) << name;
    ASSERT_FALSE(stage->listItem.empty()) << name;
    // The show: the map is shown, its items start, and the map manager starts them.
    map->SetActive(true);
    rt.Frame(kStep);
    stage->ActivateBackground();
    // Long enough to show movement, yet short of the wheel's 50 s round, at the end of which it
    // would be back at its placed turn. A cloud has drifted 0.024 by then, well over the 1e-3
    // limit.
    for (int i = 0; i < 80; ++i) rt.Frame(kStep);  // 20 s
    for (auto& item : stage->listItem) {
      ASSERT_TRUE(item) << name;
      const Transform& t = item->transform();
      // Either change is enough: a cloud drifts without turning, while a wheel turns on the spot.
      bool moved = glm::length(t.localPosition() - item->originPos) > 1e-3f ||
                   !SameRotation(t.localRotation(), math::Euler(item->originRot));
      EXPECT_TRUE(moved) << name << ": " << item->gameObject()->name << " (" << item->TypeName() << ")";
    }
    // Stopped and hidden before the next map is shown, so the maps run one at a time.
    stage->StopBackground();
    map->SetActive(false);
  }
}
