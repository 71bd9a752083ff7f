/*
 * Checks the small helpers that gameplay code leans on: an in-place shuffle, removal of children,
 * cached wait objects, delayed calls tied to a host component, and a pool that reuses instances
 * per template. Tests that need scene objects build their own Runtime and move time by calling
 * Frame, so destruction and delayed calls show after a frame has run, while activation and pool
 * counts are checked at once. The shuffle tests need no Runtime and watch the generator's draw
 * count instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "core/GameHelper.h"
#include "core/SimplePool.h"
#include "core/Timer.h"
#include "core/Yielders.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace engine;
using testing::ElementsAre;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
struct Host : Component {};

void Frames(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Frame(kFrame);
}
}  // namespace

TEST(Shuffle, FollowsTheGivenSwapOrderOnTheSharedGenerator) {
  // Replaying the draws by hand must give the same order: k in [0, n-1] for n = count down to 2.
  Random a(7), b(7);
  std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7};
  GameHelper::Shuffle(list, a);
  std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7};
  for (int n = 8; n >= 2; --n) std::swap(expected[n - 1], expected[b.Range(0, n)]);
  EXPECT_EQ(list, expected);
  // n runs from 8 down to 2, which makes seven draws. An extra draw would shift the results of
  // whatever uses the same generator next.
  EXPECT_EQ(a.drawCount(), 7u);
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  std::array<std::string, 3> arr{"a", "b", "c"};
  GameHelper::Shuffle(std::span<std::string>(arr), a);
  // Three elements take two more draws, for n = 3 and n = 2, so 7 becomes 9.
  EXPECT_EQ(a.drawCount(), 9u);
}

TEST(Shuffle, FewerThanTwoElementsDrawNothing) {
  Random r(1);
  std::vector<int> one{42}, none;
  GameHelper::Shuffle(one, r);
  GameHelper::Shuffle(none, r);
  EXPECT_THAT(one, ElementsAre(42));
  EXPECT_EQ(r.drawCount(), 0u);
}

TEST(RemoveAllChild, DestroysEveryChildAtTheEndOfTheFrame) {
  Runtime rt;
  SceneObject* parent = rt.CreateObject("parent");
  for (int i = 0; i < 3; ++i) rt.CreateObject("c" + std::to_string(i), &parent->transform());
  GameHelper::RemoveAllChild(parent->transform());
  // Removal is deferred: the three children still count until the frame ends, so callers can't
  // expect an empty parent right away.
  EXPECT_EQ(parent->transform().childCount(), 3);
  rt.Frame(kFrame);
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_EQ(rt.ObjectCount(), 1);
  rt.CreateObject("again", &parent->transform());
  GameHelper::RemoveChildren(parent->transform());
  rt.Frame(kFrame);
  EXPECT_EQ(parent->transform().childCount(), 0);
}

TEST(Yielders, OneWaitPerDistinctValue) {
  const WaitForSeconds& a = Yielders::Get(0.25f);
  const WaitForSeconds& b = Yielders::Get(0.25f);
  const WaitForSeconds& c = Yielders::Get(0.5f);
  // Compares addresses, not values: equal durations must share one object.
  EXPECT_EQ(&a, &b);
  EXPECT_NE(&a, &c);
  EXPECT_FLOAT_EQ(c.seconds, 0.5f);
}

TEST(TimerSchedule, CallsAfterTheDelayOnAnActiveHost) {
  Runtime rt;
  Host* host = rt.CreateObject("host")->AddComponent<Host>();
  int calls = 0;
  TaskHandle h = Timer::Schedule(host, 0.5f, [&] { ++calls; });
  EXPECT_TRUE(h);
  // 29 frames are 0.483 s and 31 are 0.517 s. The 30th is stepped over because a float sum may
  // land on either side of 0.5.
  Frames(rt, 29);
  EXPECT_EQ(calls, 0);
  Frames(rt, 2);
  EXPECT_EQ(calls, 1);
  Frames(rt, 60);
  EXPECT_EQ(calls, 1);
}

TEST(TimerSchedule, NeverRunsOnAMissingOrInactiveHostOrOneDeactivatedMeanwhile) {
  Runtime rt;
  TestLogSink log;
  SceneObject* parent = rt.CreateObject("parent");
  SceneObject* o = rt.CreateObject("host", &parent->transform());
  Host* host = o->AddComponent<Host>();
  int calls = 0;
  auto count = [&] { ++calls; };

  EXPECT_FALSE(Timer::Schedule(nullptr, 0.1f, count));
  parent->SetActive(false);  // inactive through its parent
  EXPECT_FALSE(Timer::Schedule(host, 0.1f, count));
  parent->SetActive(true);

  Timer::Schedule(host, 0.5f, count);
  // Ten frames are 0.17 s, well before the call is due. The host is active again when the delay
  // runs out, yet the brief deactivation must have cancelled the call for good.
  Frames(rt, 10);
  parent->SetActive(false);
  parent->SetActive(true);
  Frames(rt, 60);

  Timer::Schedule(host, 0.5f, count);
  rt.Destroy(o);
  Frames(rt, 60);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);  // refusing is not an error
}

TEST(SimplePoolTest, ADespawnedObjectComesBackReused) {
  Runtime rt;
  SceneObject* coin = rt.CreateTemplate("Coin");
  SceneObject* a = SimplePool::Spawn(*coin, {1, 2, 3}, math::Identity());
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_FLOAT_EQ(a->transform().position().y, 2.0f);
  SceneObject* b = SimplePool::Spawn(*coin, {0, 0, 0}, math::Identity());
  // a is still in use, so the pool has to supply a second instance.
  EXPECT_NE(a, b);

  SimplePool::Despawn(a);
  EXPECT_FALSE(a->activeSelf());  // at once
  EXPECT_EQ(SimplePool::FreeCount(*coin), 1);
  SimplePool::Despawn(a);  // twice is once
  EXPECT_EQ(SimplePool::FreeCount(*coin), 1);

  SceneObject* again = SimplePool::Spawn(*coin, {4, 5, 6}, math::Euler(0, 90, 0));
  EXPECT_EQ(again, a);
  EXPECT_TRUE(again->activeInHierarchy());
  EXPECT_FLOAT_EQ(again->transform().position().x, 4.0f);
  EXPECT_EQ(SimplePool::FreeCount(*coin), 0);
}

TEST(SimplePoolTest, SkipsDestroyedInstancesAndKeepsTemplatesApart) {
  Runtime rt;
  TestLogSink log;
  SceneObject* coin = rt.CreateTemplate("Coin");
  SceneObject* star = rt.CreateTemplate("Star");
  SceneObject* c = SimplePool::Spawn(*coin, {}, math::Identity());
  SimplePool::Despawn(c);
  // Destroyed while it lies in the pool, so the next Spawn has to pass over a dead instance.
  rt.Destroy(c);
  rt.Frame(kFrame);
  SceneObject* fresh = SimplePool::Spawn(*coin, {}, math::Identity());
  EXPECT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->activeInHierarchy());

  SceneObject* s = SimplePool::Spawn(*star, {}, math::Identity());
  SimplePool::Despawn(s);
  EXPECT_EQ(SimplePool::FreeCount(*coin), 0);
  EXPECT_EQ(SimplePool::FreeCount(*star), 1);

  // An object that was never spawned is destroyed, with a warning.
  SceneObject* stray = rt.CreateObject("stray");
  // The handle turns false when its object is destroyed; the raw pointer would dangle after the
  // frame.
  Handle<SceneObject> h(stray);
  SimplePool::Despawn(stray);
  rt.Frame(kFrame);
  EXPECT_FALSE(h);
  EXPECT_EQ(log.Count(LogLevel::Warning, "not spawned by a pool"), 1);
}
