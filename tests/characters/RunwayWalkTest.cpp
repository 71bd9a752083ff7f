#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "characters/RunwayWalk.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// The figure that owns the walk, as an opponent or the player does.
class Walker : public Component {
 public:
  std::string TypeName() const override { return "Walker"; }
};

// A runway 2 m wide from z = -5 to z = 5 (top at y = 0): start at -4, the point at 0, the end at 4.
struct Runway : testing::Test {
  Runtime rt{5};
  TestLogSink log;
  Walker* walker = nullptr;
  NavMeshAgent* agent = nullptr;
  std::shared_ptr<RunwayWalk> walk = std::make_shared<RunwayWalk>();
  std::vector<std::string> events;
  float arrivedAt = -1, walkedOnAt = -1, endedAt = -1;

  void SetUp() override {
    SceneObject* floor = rt.CreateObject("floor");
    floor->transform().SetLocalPosition({0, -0.1f, 0});
    auto* source = floor->AddComponent<NavMeshSource>();
    source->size = {2, 0.2f, 10};
    ASSERT_TRUE(rt.Extension<NavigationWorld>().Build());
    SceneObject* figure = rt.CreateObject("Ann");
    figure->transform().SetPosition({0, 0, -4});
    agent = figure->AddComponent<NavMeshAgent>();
    walker = figure->AddComponent<Walker>();
    walk->agent = Handle<NavMeshAgent>(agent);
    walk->figure = Handle<SceneObject>(figure);
    walk->performPos = {0, 0, 0};
    walk->endPos = {0, 0, 4};
    walk->onArrive = [this] {
      events.push_back("arrive");
      arrivedAt = Now();
    };
    walk->onEnd = [this] {
      events.push_back("end");
      endedAt = Now();
    };
  }
  void Hold(float seconds, bool withThen) {
    walk->atPoint = [this, seconds, withThen] {
      events.push_back("pose");
      RunwayWalk::Hold hold{seconds, {}};
      if (withThen)
        hold.then = [this] {
          events.push_back("walk on");
          walkedOnAt = Now();
        };
      return hold;
    };
  }
  float Now() const { return static_cast<float>(rt.time.time); }
  TaskHandle Start() { return walker->StartTask(RunRunwayWalk(*walker, walk)); }
  // Frames until the task ends, at most `seconds` of game time.
  bool RunUntilDone(const TaskHandle& h, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && h.IsRunning(); ++i) rt.Frame(kFrame);
    return h.IsDone();
  }
  Vector3 Position() const { return walker->transform().position(); }
};
}  // namespace

TEST_F(Runway, WalksToThePointHoldsThePoseThenWalksToTheEnd) {
  struct Case {
    const char* name;
    float hold;
  } cases[] = {{"a picked pose holds 4 s", 4.f}, {"no pose stands 1 s", 1.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    walker->transform().SetPosition({0, 0, -4});
    agent->SetEnabled(false);
    agent->SetEnabled(true);
    Hold(c.hold, true);
    TaskHandle h = Start();
    ASSERT_TRUE(h.IsRunning());
    EXPECT_EQ(walk->phase, 0);
    ASSERT_TRUE(RunUntilDone(h, 30));
    EXPECT_EQ(events, (std::vector<std::string>{"arrive", "pose", "walk on", "end"}));
    // The pose starts the frame after the arrival and is held for its time, within a frame or two.
    EXPECT_NEAR(walkedOnAt - arrivedAt, c.hold, 3 * kFrame);
    EXPECT_LT(glm::distance(Position(), walk->endPos), RunwayWalk::kReach);
    EXPECT_EQ(walk->phase, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "did not reach"), 0);
  }
}

TEST_F(Runway, HoldsInPhaseFiveUntilTheScheduledStepAndNeedsNoStepAtTheEnd) {
  Hold(1.f, false);  // the player without a pose: the hold only moves the walk on
  TaskHandle h = Start();
  while (walk->phase != 5 && h.IsRunning() && Now() < 10) rt.Frame(kFrame);
  ASSERT_EQ(walk->phase, 5);
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);  // half the hold
  EXPECT_EQ(walk->phase, 5);
  EXPECT_LT(glm::distance(Position(), walk->performPos), RunwayWalk::kReach);
  ASSERT_TRUE(RunUntilDone(h, 20));
  EXPECT_EQ(events, (std::vector<std::string>{"arrive", "pose", "end"}));
}

// A walk toward one target is bounded: after 15 s of game time without reaching it, the figure is put
// there and the walk goes on.
TEST_F(Runway, AFigureThatCannotReachATargetIsPutThereAfterFifteenSeconds) {
  struct Case {
    const char* name;
    Vector3 performPos;
    bool agentOn;
  } cases[] = {
      {"the point is off the walkable floor", {0, 0, 8}, true},
      {"the point hangs above the floor", {0, 1, 0}, true},
      {"the agent is switched off", {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    events.clear();
    walker->transform().SetPosition({0, 0, -4});
    agent->SetEnabled(false);
    agent->SetEnabled(c.agentOn);
    walk->performPos = c.performPos;
    Hold(0.5f, true);
    float started = Now();
    TaskHandle h = Start();
    while (arrivedAt < started && Now() - started < 20) rt.Frame(kFrame);
    ASSERT_GE(arrivedAt, started);
    EXPECT_NEAR(arrivedAt - started, RunwayWalk::kLegBound, 2 * kFrame);
    // Seen from above: a point over the floor puts the figure on the floor under it.
    EXPECT_LT(glm::length(Vector2(Position().x - c.performPos.x, Position().z - c.performPos.z)), 1e-3f);
    EXPECT_EQ(agent->enabled(), c.agentOn);  // put there the way a skip puts it, agent as it was
    EXPECT_EQ(log.Count(LogLevel::Warning, "Ann did not reach"), 1);
    // The walk goes on from there: the end is reachable again when the agent walks.
    ASSERT_TRUE(RunUntilDone(h, 40));
    EXPECT_EQ(events.back(), "end");
    EXPECT_LT(glm::distance(Position(), walk->endPos), RunwayWalk::kReach);
    arrivedAt = -1;
  }
}

TEST_F(Runway, APausedGameDoesNotCountTowardTheBound) {
  walk->performPos = {0, 0, 8};  // unreachable
  Hold(0.5f, false);
  Start();
  rt.time.timeScale = 0;
  for (int i = 0; i < 20 * 60; ++i) rt.Frame(kFrame);
  EXPECT_EQ(walk->phase, 0);
  EXPECT_TRUE(events.empty());
  rt.time.timeScale = 1;
  for (int i = 0; i < 16 * 60; ++i) rt.Frame(kFrame);
  EXPECT_EQ(events.front(), "arrive");
}

TEST_F(Runway, DeactivatingTheFigureEndsTheWalkAndDropsItsScheduledStep) {
  Hold(4.f, true);
  TaskHandle h = Start();
  while (walk->phase != 5 && Now() < 10) rt.Frame(kFrame);
  ASSERT_EQ(walk->phase, 5);
  walker->gameObject()->SetActive(false);
  walker->gameObject()->SetActive(true);
  for (int i = 0; i < 6 * 60; ++i) rt.Frame(kFrame);
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(events, (std::vector<std::string>{"arrive", "pose"}));
  EXPECT_EQ(walk->phase, 5);
}

// Those who walked before stand at the end: the next walker arrives beside them instead of walking
// into them until the bound puts it there.
TEST_F(Runway, AWalkerHeldOffTheEndByThoseStandingThereArrivesBesideThem) {
  for (float x : {-0.3f, 0.3f}) {
    SceneObject* o = rt.CreateObject("walked before");
    o->transform().SetPosition({x, 0, 4});
    o->AddComponent<NavMeshAgent>();
  }
  Hold(0.5f, true);
  float started = Now();
  TaskHandle h = Start();
  ASSERT_TRUE(RunUntilDone(h, 30));
  EXPECT_EQ(events.back(), "end");
  EXPECT_LT(endedAt - started, 10.f);
  EXPECT_LT(glm::distance(Position(), walk->endPos), RunwayWalk::kCrowdedReach);
  EXPECT_EQ(log.Count(LogLevel::Warning, "did not reach"), 0);
}
