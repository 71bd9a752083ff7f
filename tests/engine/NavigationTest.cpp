/*
 * Builds small scenes from box-shaped floors and obstacles, turns them into a navigation mesh and
 * walks agents over it frame by frame. A test places its sources, calls Build() on the world, adds
 * agents and gives them destinations; after that, movement happens inside rt.Frame. Positions,
 * velocities and path state are read between frames and compared with figures worked out from the
 * box sizes and the agent radius. Warnings are counted through the log sink that lives as long as
 * the fixture. Several tests change the mesh, the agents or the clock in the middle of a walk to
 * check what survives the change.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {
// Sixty frames make one second, so Frames(30) in the tests below is half a second of walking.
constexpr float kFrame = 1.0f / 60.0f;

std::string Format(Vector3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Floors are 0.2 m slabs whose top is at y = 0 unless said otherwise.
struct NavFixture : testing::Test {
  Runtime rt{1};
  TestLogSink log;

  NavigationWorld& world() { return rt.Extension<NavigationWorld>(); }

  // The position is local, so a parent's turn and scale shape the box as well. The kind and size
  // are plain fields set after the component is added, which is why tests call Build() once their
  // sources are complete.
  SceneObject* Source(const std::string& name, NavMeshSourceKind kind, Vector3 position, Vector3 size,
                      Transform* parent = nullptr) {
    SceneObject* o = rt.CreateObject(name, parent);
    o->transform().SetLocalPosition(position);
    auto* s = o->AddComponent<NavMeshSource>();
    s->kind = kind;
    s->size = size;
    return o;
  }
  // Ignores the y of both arguments: a slab 0.2 m thick centred at -0.1 has its top at y = 0.
  SceneObject* Floor(Vector3 centre, Vector3 size) {
    return Source("floor", NavMeshSourceKind::Walkable, {centre.x, -0.1f, centre.z}, {size.x, 0.2f, size.z});
  }
  SceneObject* Obstacle(Vector3 centre, Vector3 size, Transform* parent = nullptr) {
    return Source("obstacle", NavMeshSourceKind::Obstacle, centre, size, parent);
  }
  // The object is moved before the agent component is added, so the agent starts out at its
  // intended place and not at the origin.
  NavMeshAgent* Agent(const std::string& name, Vector3 position) {
    SceneObject* o = rt.CreateObject(name);
    o->transform().SetPosition(position);
    return o->AddComponent<NavMeshAgent>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  // hasPath() is part of the test because an agent that was never sent anywhere also has no speed
  // and no distance left. The path is still there after arrival, so an agent that has reached its
  // goal does count.
  static bool Stopped(const NavMeshAgent* a) {
    return a->hasPath() && a->remainingDistance() <= a->stoppingDistance + 1e-3f &&
           glm::length(a->velocity()) < 1e-3f;
  }
  // Frames until the agent has stopped at its destination, at most `seconds`; the positions it went
  // through go to `trail`.
  bool WalkToStop(NavMeshAgent* a, float seconds, std::vector<Vector3>* trail = nullptr) {
    // A frame runs before each check, so a call straight after SetDestination, while the agent
    // still stands still, cannot succeed without simulating.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      rt.Frame(kFrame);
      if (trail) trail->push_back(a->transform().position());
      if (Stopped(a)) return true;
    }
    return false;
  }
  static float FlatDistance(Vector3 a, Vector3 b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }
};

// Whether `p` lies within `margin` (world metres) of the box of the obstacle's source, seen from above.
bool InsideFootprint(SceneObject* obstacle, Vector3 p, float margin) {
  auto* s = obstacle->GetComponent<NavMeshSource>();
  // In the obstacle's own space the box is axis-aligned however its parents turn it, so two
  // comparisons are enough.
  Vector3 local = obstacle->transform().InverseTransformPoint(p) - s->center;
  // The margin is in world metres and must become local units. For a wall 4 long under a parent
  // scale of 2, a margin of 0.1 becomes 0.05: the limit is 2.05 local, which is 4.1 m in the
  // world.
  Vector3 scale = glm::abs(obstacle->transform().lossyScale());
  return std::abs(local.x) <= s->size.x / 2 + margin / scale.x &&
         std::abs(local.z) <= s->size.z / 2 + margin / scale.z;
}

// ---- walking around an obstacle ------------------------------------------------------------------------

struct AroundCase {
  const char* name;
  bool posedThroughParent;  // the wall's box is turned and stretched by its parent
  float stoppingDistance;
};

class WalkAround : public NavFixture, public testing::WithParamInterface<AroundCase> {};

TEST_P(WalkAround, ReachesTheDestinationWithoutEnteringTheObstacle) {
  const AroundCase& c = GetParam();
  Floor({0, 0, 0}, {20, 0, 20});
  // A wall across the straight line from start to destination: x in [-0.5, 0.5], z in [-4, 4].
  SceneObject* wall;
  if (c.posedThroughParent) {
    SceneObject* holder = rt.CreateObject("holder");
    // Both branches give the same wall. Here the local length of 4 is doubled to 8 by the holder's
    // x scale, and the quarter turn about y lays it along z, so the expectations below hold for
    // either.
    holder->transform().SetLocalEulerAngles({0, 90, 0});
    holder->transform().SetLocalScale({2, 1, 1});
    wall = Obstacle({0, 1, 0}, {4, 2, 1}, &holder->transform());
  } else {
    wall = Obstacle({0, 1, 0}, {1, 2, 8});
  }
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("walker", {-6, 0, 0});
  a->stoppingDistance = c.stoppingDistance;
  const Vector3 goal{6, 0, 0};
  ASSERT_TRUE(a->SetDestination(goal));
  // The straight line is 12 m. Going round a wall end at z = 4 with a radius of 0.3 means two legs
  // of about 6.7 m and 1.6 m along the end, about 15 m.
  EXPECT_GT(a->remainingDistance(), 12.5f);  // the way round is longer than the straight line

  std::vector<Vector3> trail;
  float approachSpeed = 0;  // the fastest it went in its last 0.3 m
  // Written out instead of calling WalkToStop because the speed close to the goal has to be
  // sampled on each frame. The limit is 20 seconds.
  for (int i = 0; i < 20 * 60 && !Stopped(a); ++i) {
    rt.Frame(kFrame);
    trail.push_back(a->transform().position());
    if (a->remainingDistance() < c.stoppingDistance + 0.3f)
      approachSpeed = std::max(approachSpeed, glm::length(a->velocity()));
  }
  ASSERT_TRUE(Stopped(a)) << "still " << a->remainingDistance() << " m to go";
  // Braking from speed v takes v * v / (2 * a) metres, so at 8 m/s² an agent 0.3 m from its stop
  // may do at most about 2.2 m/s. The extra 0.2 allows for whole frames.
  EXPECT_LT(approachSpeed, std::sqrt(2 * a->acceleration * 0.3f) + 0.2f);  // braked, did not slam to a halt
  EXPECT_LE(FlatDistance(a->transform().position(), goal), c.stoppingDistance + 0.01f);
  EXPECT_NEAR(a->transform().position().y, 0.0f, 0.01f);  // standing on the floor, not a voxel above it
  // The agent's centre should keep its whole radius of 0.3 away; a margin of 0.1 leaves room for
  // the coarseness of the mesh.
  for (const Vector3& p : trail) ASSERT_FALSE(InsideFootprint(wall, p, 0.1f)) << Format(p);

  // Once stopped, the agent must hold exactly this position: any drift or jitter over half a
  // second fails the equality.
  Vector3 stoppedAt = a->transform().position();
  Frames(30);
  EXPECT_EQ(a->transform().position(), stoppedAt);
  EXPECT_EQ(a->velocity(), Vector3(0));
}

// With a stopping distance of 1 the walker may halt up to a metre before the goal; the other two
// cases must reach it within a centimetre.
INSTANTIATE_TEST_SUITE_P(Navigation, WalkAround,
                         testing::Values(AroundCase{"PlainWall", false, 0.0f},
                                         AroundCase{"WallTurnedAndScaledByItsParent", true, 0.0f},
                                         AroundCase{"StoppingDistance", false, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- unreachable destinations ---------------------------------------------------------------------------

struct UnreachableCase {
  const char* name;
  Vector3 target;
  Vector3 nearestReachable;
};

class Unreachable : public NavFixture, public testing::WithParamInterface<UnreachableCase> {};

TEST_P(Unreachable, SendsTheAgentToTheNearestReachablePoint) {
  const UnreachableCase& c = GetParam();
  // Island A: x in [-10, 0], z in [-3, 3], split by a wall at x in [-5.5, -4]; island B: x in [2, 12].
  // The agent starts on A, east of the wall.
  Floor({-5, 0, 0}, {10, 0, 6});
  Floor({7, 0, 0}, {10, 0, 6});
  // The wall spans the full 6 m depth of island A, so there is no way round it, and the 2 m gap
  // between the floors cuts off island B.
  Obstacle({-4.75f, 1, 0}, {1.5f, 2, 6});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("walker", {-2, 0, 0});

  // The query runs before the agent gets its order, so the planner's answer and the agent's own
  // choice of destination are checked separately against the same point.
  NavMeshPath path = world().CalculatePath(a->transform().position(), c.target);
  EXPECT_EQ(path.status, NavMeshPath::Status::Partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_LT(FlatDistance(path.corners.back(), c.nearestReachable), 0.15f) << Format(path.corners.back());

  ASSERT_TRUE(a->SetDestination(c.target));
  // destination() reports the reachable point that was chosen, not the target that was asked for.
  EXPECT_LT(FlatDistance(a->destination(), c.nearestReachable), 0.15f) << Format(a->destination());
  ASSERT_TRUE(WalkToStop(a, 20));
  EXPECT_LT(FlatDistance(a->transform().position(), c.nearestReachable), 0.15f)
      << Format(a->transform().position());
}

// Expected points lie one agent radius inside an edge: 0 - 0.3 = -0.3 on the island's east side
// and 3 - 0.3 = 2.7 on its north side. In the last case the west side of the wall, at x = -5.8, is
// 0.6 m from the target and the east side, at -3.7, is 1.5 m away, yet the farther one is right
// because the agent can get there.
INSTANTIATE_TEST_SUITE_P(
    Navigation, Unreachable,
    testing::Values(UnreachableCase{"OnAnotherIsland", {7, 0, 0}, {-0.3f, 0, 0}},
                    UnreachableCase{"OffTheMesh", {-2, 0, 30}, {-2, 0, 2.7f}},
                    // The nearest mesh point (west of the wall) cannot be reached; the east side can.
                    UnreachableCase{"InsideAnObstacleNearerItsFarSide", {-5.2f, 0.5f, 0}, {-3.7f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavFixture, AReachableDestinationGivesACompletePath) {
  Floor({0, 0, 0}, {10, 0, 10});
  ASSERT_TRUE(world().Build());
  NavMeshPath path = world().CalculatePath({-3, 0, -3}, {3, 0, 3});
  EXPECT_EQ(path.status, NavMeshPath::Status::Complete);
  ASSERT_EQ(path.corners.size(), 2u);  // open floor: a straight line
  EXPECT_LT(FlatDistance(path.corners.back(), {3, 0, 3}), 1e-3f);
}

// ---- disabling ------------------------------------------------------------------------------------------

struct SwitchCase {
  const char* name;
  bool deactivateObject;  // instead of disabling the component
};

class SwitchOff : public NavFixture, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchOff, ADisabledAgentStaysAndStartsAgainFromWhereItsObjectWasPut) {
  Floor({0, 0, 0}, {20, 0, 20});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("walker", {-6, 0, -5});
  ASSERT_TRUE(a->SetDestination({6, 0, -5}));
  Frames(60);
  // Both ways of switching off run through the same expectations, so a disabled component and an
  // inactive object must behave alike.
  auto setOn = [&](bool on) {
    if (GetParam().deactivateObject)
      a->gameObject()->SetActive(on);
    else
      a->SetEnabled(on);
  };

  setOn(false);
  Vector3 leftAt = a->transform().position();
  Frames(30);
  EXPECT_EQ(a->transform().position(), leftAt);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(a->velocity(), Vector3(0));
  // An agent that is off refuses orders; without this a destination could be stored and followed
  // later.
  EXPECT_FALSE(a->SetDestination({6, 0, -5}));

  // The new place is 10 m from the line of the old walk at z = -5, so a return to the old position
  // would be plain to see.
  a->transform().SetPosition({0, 0.5f, 5});  // a little above the floor
  Frames(10);
  setOn(true);
  // Checked without a frame in between: switching on must itself put the agent on the mesh, pulled
  // down from y = 0.5 to the floor.
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());  // the old walk is forgotten
  EXPECT_LT(FlatDistance(a->transform().position(), {0, 0, 5}), 1e-3f);
  EXPECT_NEAR(a->transform().position().y, 0.0f, 0.01f);
  Frames(30);
  EXPECT_LT(FlatDistance(a->transform().position(), {0, 0, 5}), 1e-3f);

  ASSERT_TRUE(a->SetDestination({4, 0, 5}));
  std::vector<Vector3> trail;
  ASSERT_TRUE(WalkToStop(a, 10, &trail));
  // The new walk runs along z = 5, so a single frame spent at the place the agent was switched off
  // would break this limit.
  for (const Vector3& p : trail) ASSERT_GT(p.z, 4.9f) << "jumped back to " << Format(p);
  EXPECT_LT(FlatDistance(a->transform().position(), {4, 0, 5}), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Navigation, SwitchOff,
                         testing::Values(SwitchCase{"DisabledComponent", false},
                                         SwitchCase{"InactiveObject", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- halting --------------------------------------------------------------------------------------------

TEST_F(NavFixture, IsStoppedBrakesToAHaltAndClearingItWalksOn) {
  Floor({0, 0, 0}, {30, 0, 10});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("walker", {-12, 0, 0});
  ASSERT_TRUE(a->SetDestination({12, 0, 0}));
  Frames(60);
  // Makes sure the agent is near full speed first, as otherwise the braking below would prove
  // little.
  ASSERT_GT(glm::length(a->velocity()), 3.0f);

  a->isStopped = true;
  Frames(60);  // 3.5 m/s at 8 m/s² stops in under half a second
  Vector3 haltedAt = a->transform().position();
  EXPECT_LT(glm::length(a->velocity()), 1e-3f);
  Frames(60);
  EXPECT_LT(glm::distance(a->transform().position(), haltedAt), 1e-4f);
  // Halting keeps the path, and that is why clearing isStopped is enough to walk on without a new
  // SetDestination.
  EXPECT_TRUE(a->hasPath());

  a->isStopped = false;
  ASSERT_TRUE(WalkToStop(a, 15));
  EXPECT_LT(FlatDistance(a->transform().position(), {12, 0, 0}), 0.01f);
}

TEST_F(NavFixture, TimeScaleZeroFreezesAgents) {
  Floor({0, 0, 0}, {30, 0, 10});
  Obstacle({0, 1, 0}, {1, 2, 4});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("walker", {-12, 0, 0});
  ASSERT_TRUE(a->SetDestination({12, 0, 0}));
  Frames(30);
  // The agent is already moving after half a second, so the freeze has to hold position, facing
  // and distance left in mid-walk.
  rt.time.timeScale = 0;
  Vector3 at = a->transform().position();
  Quaternion facing = a->transform().rotation();
  float left = a->remainingDistance();
  Frames(120);
  EXPECT_EQ(a->transform().position(), at);
  EXPECT_EQ(a->transform().rotation(), facing);
  EXPECT_FLOAT_EQ(a->remainingDistance(), left);

  rt.time.timeScale = 1;
  ASSERT_TRUE(WalkToStop(a, 15));
}

TEST_F(NavFixture, DestroyingAnAgentMidWalkLeavesTheOthersWalking) {
  Floor({0, 0, 0}, {30, 0, 10});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* gone = Agent("gone", {-12, 0, -2});
  NavMeshAgent* stripped = Agent("stripped", {-12, 0, 2});
  NavMeshAgent* stays = Agent("stays", {-12, 0, 0});
  for (NavMeshAgent* a : {gone, stripped, stays}) ASSERT_TRUE(a->SetDestination({12, 0, 0}));
  // Handles are taken while both agents live; they turn false once the objects are gone, where the
  // raw pointers could not be asked.
  Handle<NavMeshAgent> goneHandle(gone), strippedHandle(stripped);
  Frames(60);

  rt.Destroy(gone->gameObject());
  rt.Destroy(stripped);  // the component only; its object stays
  // Destruction waits for the frame to finish, so the component can still be read here but not
  // after the next line.
  SceneObject* strippedObject = stripped->gameObject();
  Frames(1);
  EXPECT_FALSE(goneHandle);
  EXPECT_FALSE(strippedHandle);
  Vector3 leftAt = strippedObject->transform().position();
  NavMeshBuildSettings other;
  // A changed radius forces a real rebuild, since a build with the same sources and settings would
  // reuse the mesh. An agent wrongly kept on the world's list would be touched at this point.
  other.agentRadius = 0.35f;
  ASSERT_TRUE(world().Build(other));  // a new mesh re-places every live agent
  ASSERT_TRUE(WalkToStop(stays, 15));
  EXPECT_EQ(strippedObject->transform().position(), leftAt);
}

// ---- without a mesh -------------------------------------------------------------------------------------

TEST_F(NavFixture, AgentsWaitForAMeshWithAWarningAndJoinWhenOneIsBuilt) {
  NavMeshAgent* a = Agent("early", {2, 0, 1});
  Frames(3);
  // One warning after three frames: a waiting agent does not repeat it on each frame.
  EXPECT_EQ(log.Count(LogLevel::Warning, "there is no navigation mesh"), 1);
  EXPECT_FALSE(a->SetDestination({4, 0, 4}));
  EXPECT_EQ(log.Count(LogLevel::Warning, "SetDestination"), 1);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(a->remainingDistance(), 0.0f);

  EXPECT_FALSE(world().Build());  // nothing to build from
  EXPECT_EQ(log.Count(LogLevel::Warning, "no walkable NavMeshSource"), 1);
  Frames(3);

  SceneObject* floor = Floor({0, 0, 0}, {12, 0, 12});
  ASSERT_TRUE(world().Build());
  // No frame runs after Build(), so building the mesh is what takes in the agents that were
  // waiting.
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination({4, 0, 4}));
  ASSERT_TRUE(WalkToStop(a, 10));

  // Losing the mesh takes every agent off it; nothing crashes.
  rt.Destroy(floor);
  // The floor takes part in builds until its destruction is carried out at the end of a frame.
  Frames(1);
  // A build that finds nothing walkable returns false and leaves the world without a mesh instead
  // of keeping the old one.
  EXPECT_FALSE(world().Build());
  EXPECT_FALSE(world().hasNavMesh());
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->SetDestination({0, 0, 0}));
  Frames(3);
}

TEST_F(NavFixture, ASceneWithASurfaceBuildsItsMeshBeforeItsAgentsNeedIt) {
  NavMeshAgent* agent = nullptr;
  rt.RegisterScene(0, "Store", [&](Runtime& r) {
    // The agent comes first, so its OnEnable runs before the surface's Awake.
    SceneObject* walker = r.CreateObject("walker");
    walker->transform().SetPosition({-3, 0, 0});
    agent = walker->AddComponent<NavMeshAgent>();
    Floor({0, 0, 0}, {10, 0, 10});
    r.CreateObject("navigation")->AddComponent<NavMeshSurface>();
  });
  rt.LoadScene(0);
  Frames(1);
  // Nothing here calls Build(): the surface did it while the scene loaded, even though it was
  // created last.
  EXPECT_TRUE(world().hasNavMesh());
  ASSERT_TRUE(agent->isOnNavMesh());
  EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0);
  ASSERT_TRUE(agent->SetDestination({3, 0, 0}));
  EXPECT_TRUE(WalkToStop(agent, 10));
}

// ---- the mesh -------------------------------------------------------------------------------------------

TEST_F(NavFixture, SourcesArePosedByTheirWholeTransform) {
  // Local 10 x 4 turned a quarter about y and halved along its length by the parent: the floor covers
  // x in [-2, 2], z in [-2.5, 2.5]; walkable up to agentRadius (0.3) from its edges.
  SceneObject* holder = rt.CreateObject("holder");
  holder->transform().SetLocalEulerAngles({0, 90, 0});
  holder->transform().SetLocalScale({0.5f, 1, 1});
  Source("floor", NavMeshSourceKind::Walkable, {0, -0.1f, 0}, {10, 0.2f, 4}, &holder->transform());
  ASSERT_TRUE(world().Build());

  struct Probe {
    Vector3 point;
    bool onMesh;
  };
  // The walkable part ends at x = 1.7 and z = 2.2. Points 0.1 m inside must be found and points
  // 0.2 m outside must not, as the search reaches just 0.05 m.
  for (Probe p : {Probe{{0, 0, 2.1f}, true}, Probe{{1.6f, 0, 0}, true}, Probe{{0, 0, 2.4f}, false},
                  Probe{{1.9f, 0, 0}, false}, Probe{{3, 0, 0}, false}}) {
    std::optional<Vector3> hit = world().SamplePosition(p.point, 0.05f);
    EXPECT_EQ(hit.has_value(), p.onMesh) << Format(p.point);
    if (hit) {
      EXPECT_NEAR(hit->y, 0.0f, 0.01f);
    }
  }
  // With a reach of 1 m, a point 0.8 m beyond the edge is drawn back to the edge.
  std::optional<Vector3> edge = world().SamplePosition({0, 0, 3}, 1.0f);
  ASSERT_TRUE(edge);
  EXPECT_NEAR(edge->z, 2.2f, 0.1f);
}

TEST_F(NavFixture, AnIdenticalBuildReusesTheMeshAndAChangedOneReplansTheWalkers) {
  Floor({0, 0, 0}, {20, 0, 20});
  SceneObject* wall = Obstacle({0, 1, 0}, {1, 2, 8});
  ASSERT_TRUE(world().Build());
  EXPECT_FALSE(world().stats().reused);
  EXPECT_GT(world().stats().polygons, 0);
  NavMeshAgent* a = Agent("walker", {-6, 0, 0});
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  Frames(30);

  Vector3 velocity = a->velocity();
  ASSERT_TRUE(world().Build());
  EXPECT_TRUE(world().stats().reused);
  // Compared exactly and without a frame between, so even resetting and restarting the agent would
  // show.
  EXPECT_EQ(a->velocity(), velocity);  // untouched: the same mesh, the same crowd

  NavMeshBuildSettings wider;
  // First the settings alone change, then a source alone; each must be enough to prevent reuse.
  wider.agentRadius = 0.5f;
  ASSERT_TRUE(world().Build(wider));
  EXPECT_FALSE(world().stats().reused);

  // The wall moves across the agent's straight way; it carries on to the same destination.
  wall->transform().SetPosition({3, 1, 0});
  ASSERT_TRUE(world().Build(wider));
  EXPECT_FALSE(world().stats().reused);
  EXPECT_TRUE(a->hasPath());
  std::vector<Vector3> trail;
  ASSERT_TRUE(WalkToStop(a, 20, &trail));
  EXPECT_LT(FlatDistance(a->transform().position(), {6, 0, 0}), 0.01f);
  // The radius is now 0.5, so a margin of 0.2 still leaves slack for the mesh.
  for (const Vector3& p : trail) ASSERT_FALSE(InsideFootprint(wall, p, 0.2f)) << Format(p);
}

TEST_F(NavFixture, BadSourcesAndSettingsAreSkippedWithAWarning) {
  Floor({0, 0, 0}, {10, 0, 10});
  // A zero width and a NaN width are two different failures and each must bring its own warning,
  // while the build goes on with the good floor.
  Source("flat", NavMeshSourceKind::Obstacle, {0, 0, 0}, {0, 1, 1});
  Source("broken", NavMeshSourceKind::Obstacle, {0, 0, 0}, {NAN, 1, 1});
  NavMeshBuildSettings bad;
  bad.cellSize = -1;
  bad.tileSize = 3;
  ASSERT_TRUE(world().Build(bad));
  EXPECT_EQ(log.Count(LogLevel::Warning, "has size"), 2);
  EXPECT_EQ(log.Count(LogLevel::Warning, "cellSize"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "tileSize"), 1);
  // The origin is where both bad obstacles stand, so it would be off the mesh if either had been
  // used.
  EXPECT_TRUE(world().SamplePosition({0, 0, 0}, 0.1f));  // the skipped boxes carve nothing
}

// ---- movement details -----------------------------------------------------------------------------------

TEST_F(NavFixture, TurnsTowardItsVelocityNoFasterThanAngularSpeed) {
  Floor({0, 0, 0}, {30, 0, 10});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("walker", {-12, 0, 0});  // facing +z
  a->angularSpeed = 90;
  ASSERT_TRUE(a->SetDestination({12, 0, 0}));
  Quaternion last = a->transform().rotation();
  // At 90 degrees a second a frame may turn 1.5 degrees. The quarter turn from +z to +x takes one
  // second, so 90 frames are enough to finish it.
  for (int i = 0; i < 90; ++i) {
    rt.Frame(kFrame);
    Quaternion now = a->transform().rotation();
    ASSERT_LE(math::Angle(last, now), 90 * kFrame + 0.01f);
    last = now;
  }
  EXPECT_GT(glm::dot(a->transform().forward(), math::Right), 0.999f);
  EXPECT_NEAR(glm::length(a->transform().up() - math::Up), 0.0f, 1e-3f);

  a->updateRotation = false;
  // The goal is now behind the agent; with updateRotation off it walks back while still facing +x.
  a->SetDestination({-12, 0, 0});
  Frames(60);
  EXPECT_GT(glm::dot(a->transform().forward(), math::Right), 0.999f);
}

TEST_F(NavFixture, MovingTheTransformSlidesAlongTheWalkableAreaAndALongJumpWarps) {
  Floor({0, 0, 0}, {20, 0, 20});
  SceneObject* wall = Obstacle({0, 1, 0}, {1, 2, 8});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("player", {-3, 0, 0});
  // Pushed toward the wall every frame, the way a joystick moves the player's figure.
  for (int i = 0; i < 120; ++i) {
    // Over two seconds this pushes 8 m toward the wall and 2 m along it. The blocked part must be
    // lost and the rest kept, which gives x = -0.5 - 0.3 = -0.8 with z well above 1.5.
    a->transform().Translate(Vector3(4, 0, 1) * kFrame);
    rt.Frame(kFrame);
    ASSERT_FALSE(InsideFootprint(wall, a->transform().position(), 0.1f)) << Format(a->transform().position());
  }
  Vector3 p = a->transform().position();
  EXPECT_NEAR(p.x, -0.8f, 0.15f);  // held at the wall's edge plus the agent radius
  EXPECT_GT(p.z, 1.5f);            // while sliding along it

  // The target is on the far side of the wall. A move this long must place the agent there within
  // one frame instead of sliding it to the wall.
  a->transform().SetPosition({6, 0, 6});
  Frames(1);
  EXPECT_LT(FlatDistance(a->transform().position(), {6, 0, 6}), 1e-3f);
}

TEST_F(NavFixture, WarpPutsTheAgentOnTheMeshAndForgetsItsPath) {
  Floor({0, 0, 0}, {10, 0, 10});
  ASSERT_TRUE(world().Build());
  NavMeshAgent* a = Agent("walker", {-3, 0, 0});
  ASSERT_TRUE(a->SetDestination({3, 0, 0}));
  Frames(10);
  ASSERT_TRUE(a->Warp({2, 1.5f, 4.9f}));  // above the floor, inside its eroded edge
  EXPECT_FALSE(a->hasPath());
  Vector3 p = a->transform().position();
  EXPECT_NEAR(p.x, 2, 1e-3f);
  // The floor ends at z = 5 and its walkable part at 4.7, so the requested 4.9 is pulled back by
  // 0.2.
  EXPECT_NEAR(p.z, 4.7f, 0.1f);
  EXPECT_NEAR(p.y, 0, 0.01f);
  // Far from any floor: Warp refuses with a warning and must leave the agent where it was.
  EXPECT_FALSE(a->Warp({40, 0, 40}));
  EXPECT_EQ(log.Count(LogLevel::Warning, "Warp"), 1);
  EXPECT_EQ(a->transform().position(), p);
}

TEST_F(NavFixture, TheCrowdGrowsWithoutDisturbingTheWalkers) {
  Floor({0, 0, 0}, {30, 0, 30});
  NavMeshBuildSettings small;
  // Room for two, while seven agents are added in the end, so the crowd has to grow during a walk.
  small.maxAgents = 2;
  ASSERT_TRUE(world().Build(small));
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 2; ++i) {
    agents.push_back(Agent("first" + std::to_string(i), {-12, 0, -6.0f + 12 * i}));
    ASSERT_TRUE(agents.back()->SetDestination({12, 0, -6.0f + 12 * i}));
  }
  Frames(30);
  Vector3 before = agents[0]->transform().position();
  for (int i = 0; i < 5; ++i) agents.push_back(Agent("late" + std::to_string(i), {-12.0f + 3 * i, 0, 10}));
  for (NavMeshAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh()) << a->gameObject()->name;
  // No frame has run since the position was read, so a difference could come just from the growth
  // itself.
  EXPECT_EQ(agents[0]->transform().position(), before);
  EXPECT_TRUE(agents[0]->hasPath());
  EXPECT_GT(glm::length(agents[0]->velocity()), 1.0f);
  EXPECT_TRUE(WalkToStop(agents[1], 15));
}

}  // namespace
