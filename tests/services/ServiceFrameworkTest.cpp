/*
 * Drives the singleton, service life-cycle, scene-persistence and dictionary helpers, most of them
 * through a real Runtime stepped by hand. A fixture test creates its objects, runs a frame so that
 * deferred work such as destruction or a service's automatic start takes place, then checks state,
 * listener order and captured log lines. No service finishes by itself here: the status stays
 * Starting until the test calls Finish or Succeed. The dictionary test needs no runtime and works
 * on the key and value lists and the log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "services/KeepAcrossScenes.h"
#include "services/SerializableDictionary.h"
#include "services/ServiceManager.h"

using namespace engine;
using namespace Vemko::Utilities;
using testing::ElementsAre;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

class Widgets : public SingletonComponent<Widgets> {};

// A service whose outcome the test decides.
class Probe : public SingletonServiceManager<Probe> {
 public:
  bool succeed = false;
  // Reads the flag at the moment of the call, so a test can flip it between two starts of one
  // object.
  void Finish() { succeed ? OnInitSucceedHandler() : OnInitFailedHandler(); }
  void Restart() { StartTask(StartRoutine()); }
};

class Adapter : public ServiceManager {
 public:
  void Succeed() { OnInitSucceedHandler(); }
  void Restart() { StartTask(StartRoutine()); }
};

struct ServiceFixture : testing::Test {
  Runtime rt{1};
  // Refers to rt, so it must be declared after it: members are destroyed in reverse order and the
  // scope has to go first.
  ServiceRuntime::Scope scope{rt};
  TestLogSink log;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
};
}  // namespace

TEST_F(ServiceFixture, ASecondSingletonDestroysItsWholeObjectAndTheFirstStays) {
  SceneObject* first = rt.CreateObject("first");
  auto* a = first->AddComponent<Widgets>();
  SceneObject* second = rt.CreateObject("second");
  rt.CreateObject("child", &second->transform());
  second->AddComponent<Widgets>();
  // A raw pointer could not be tested once the object is gone; the handle turns false instead.
  Handle<SceneObject> hs(second);
  Frames(1);
  EXPECT_FALSE(hs);
  EXPECT_EQ(Widgets::Instance(), a);
  EXPECT_TRUE(Widgets::Exists());
  rt.Destroy(first);
  Frames(1);
  EXPECT_FALSE(Widgets::Exists());
}

TEST_F(ServiceFixture, InstanceFindsAnInactiveOneOrCreatesAnObjectNamedAfterTheType) {
  SceneObject* hidden = rt.CreateObject("hidden");
  hidden->SetActive(false);
  auto* w = hidden->AddComponent<Widgets>();
  EXPECT_EQ(Widgets::Instance(), w);
  rt.Destroy(hidden);
  Frames(1);

  Widgets* made = Widgets::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name, "Widgets");
  EXPECT_EQ(Widgets::Instance(), made);
}

TEST_F(ServiceFixture, InstanceOnAnotherThreadNeverCreatesAnything) {
  // A non-null start value, so the nullptr expected below can come from nowhere but the worker's
  // call.
  Widgets* fromWorker = reinterpret_cast<Widgets*>(1);
  std::thread([&] { fromWorker = Widgets::Instance(); }).join();
  EXPECT_EQ(fromWorker, nullptr);
  EXPECT_EQ(rt.ObjectCount(), 0);
  Widgets* made = Widgets::Instance();
  std::thread([&] { fromWorker = Widgets::Instance(); }).join();
  EXPECT_EQ(fromWorker, made);
}

TEST_F(ServiceFixture, KeepAcrossScenesSurvivesASceneLoad) {
  rt.RegisterScene(0, "a", [](Runtime& r) {
    r.CreateObject("kept")->AddComponent<KeepAcrossScenes>();
    auto* w = r.CreateObject("widgets")->AddComponent<Widgets>();
    w->keepAcrossScenes = true;
    r.CreateObject("dropped");
  });
  // An empty scene: whatever is still found after the second load must have come over from scene
  // 0.
  rt.RegisterScene(1, "b", [](Runtime&) {});
  rt.LoadScene(0);
  rt.LoadScene(1);
  EXPECT_NE(rt.Find("kept"), nullptr);
  EXPECT_NE(rt.Find("widgets"), nullptr);
  EXPECT_EQ(rt.Find("dropped"), nullptr);
}

TEST_F(ServiceFixture, AFailedStartRunsFailureThenFinishedOnceAndAllowsANewStart) {
  auto* p = rt.CreateObject("Probe")->AddComponent<Probe>();
  std::vector<std::string> calls;
  // Added before the first frame, while the service is still Idle, so even the start event is
  // heard.
  p->AddOnInitStartListener([&] { calls.push_back("start"); });
  p->AddOnInitSucceedListener([&] { calls.push_back("succeed"); });
  p->AddOnInitFailedListener([&] { calls.push_back("failed"); });
  p->AddOnInitFinishedListener([&] { calls.push_back("finished"); });
  EXPECT_EQ(p->GetManagerStatus(), ManagerStatus::Idle);
  Frames(1);
  EXPECT_EQ(p->GetManagerStatus(), ManagerStatus::Starting);
  p->Finish();
  EXPECT_THAT(calls, ElementsAre("start", "failed", "finished"));
  EXPECT_EQ(p->GetManagerStatus(), ManagerStatus::Finished);
  // Finished says just that the attempt ended; IsInitialized tells success from failure.
  EXPECT_FALSE(p->IsInitialized());
  EXPECT_TRUE(log.Contains("Probe is starting..."));
  EXPECT_TRUE(log.Contains("Probe init failed"));
  EXPECT_TRUE(log.Contains("Probe was finished"));

  calls.clear();
  p->succeed = true;
  // No frame runs before Finish, yet "start" is expected: the routine begins inside the Restart
  // call.
  p->Restart();
  p->Finish();
  EXPECT_THAT(calls, ElementsAre("start", "succeed", "finished"));
  EXPECT_TRUE(p->IsInitialized());

  // After a success a new start is refused and changes nothing.
  calls.clear();
  p->Restart();
  EXPECT_THAT(calls, ElementsAre());
  EXPECT_EQ(p->GetManagerStatus(), ManagerStatus::Finished);
  // The log covers the whole test, so a count of 1 also proves that the restart after the failure
  // was accepted.
  EXPECT_EQ(log.Count(LogLevel::Error, "Cant start manager multiple times"), 1);
}

TEST_F(ServiceFixture, PlainServiceManagerSharesTheLifeCycle) {
  auto* a = rt.CreateObject("AdmobAdapter")->AddComponent<Adapter>();
  int finished = 0;
  a->AddOnInitFinishedListener([&] { ++finished; });
  Frames(1);
  EXPECT_EQ(a->GetManagerStatus(), ManagerStatus::Starting);
  a->Succeed();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(a->IsInitialized());
  a->Restart();
  EXPECT_EQ(log.Count(LogLevel::Error, "Cant start manager multiple times"), 1);
}

TEST(SerializableDictionaryTest, RoundTripsAndKeepsWhatItCanFromUnevenLists) {
  TestLogSink log;
  SerializableDictionary<std::string, std::string> d({{"banner", "ca-1"}, {"inter", "ca-2"}});
  EXPECT_THAT(d.keys, ElementsAre("banner", "inter"));
  d["reward"] = "ca-3";
  d.OnBeforeSerialize();
  EXPECT_THAT(d.values, ElementsAre("ca-1", "ca-2", "ca-3"));

  // Three keys against two values: a-1 and b-2 are kept, c is dropped, and the entries from before
  // are replaced, which leaves a size of 2.
  d.keys = {"a", "b", "c"};
  d.values = {"1", "2"};
  d.OnAfterDeserialize();
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d["b"], "2");
  EXPECT_EQ(log.Count(LogLevel::Error, "the amount of keys (3) does not match the number of values (2)"), 1);
}
