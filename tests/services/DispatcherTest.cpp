/*
 * Pins down how MainThreadDispatcher carries work from any thread to the main one, and how
 * NotificationCenter delivers through it. Work waits in a shared queue until Runtime::Frame runs
 * it, in order, on the thread that calls Frame. Tests therefore queue first, check that nothing
 * has happened yet, and then run a frame. Errors end up in the async result or in the log, and do
 * not stop the work behind them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "services/MainThreadDispatcher.h"
#include "services/NotificationCenter.h"

using namespace engine;
using namespace Vemko::Utilities;
using testing::ElementsAre;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct DispatcherFixture : testing::Test {
  Runtime rt{1};
  ServiceRuntime::Scope scope{rt};
  MainThreadDispatcher* dispatcher = nullptr;
  void SetUp() override {
    // The queue is static, so work left by an earlier test would otherwise run in this test's
    // first frame.
    MainThreadDispatcher::ClearQueue();
    dispatcher = MainThreadDispatcher::Instance();
  }
  // The test body's locals are gone by now and queued lambdas may refer to them, so leftovers are
  // dropped, not run.
  void TearDown() override { MainThreadDispatcher::ClearQueue(); }
};
}  // namespace

TEST_F(DispatcherFixture, WorkFromOtherThreadsRunsOnTheMainThreadInQueueOrder) {
  // Neither vector needs a lock: the workers only queue the lambdas, and the main thread runs
  // them.
  std::vector<std::string> ran;
  std::vector<std::thread::id> where;
  std::thread a([&] {
    MainThreadDispatcher::RunOnMainThread([&] {
      ran.push_back("a");
      where.push_back(std::this_thread::get_id());
    });
  });
  // Joining a before b starts fixes the queue order; with both running at once, "b" could come
  // first.
  a.join();
  std::thread b([&] {
    MainThreadDispatcher::RunOnMainThread([&] {
      ran.push_back("b");
      where.push_back(std::this_thread::get_id());
    });
  });
  b.join();
  EXPECT_TRUE(ran.empty());  // nothing runs on the producer
  rt.Frame(kFrame);
  EXPECT_THAT(ran, ElementsAre("a", "b"));
  for (auto id : where) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(DispatcherFixture, WorkQueuedDuringTheDrainRunsInTheSameFrame) {
  std::vector<int> ran;
  MainThreadDispatcher::RunOnMainThread([&] {
    ran.push_back(1);
    // Queued while the first action is still running, so the drain has to look at the queue again
    // after each action and not just take what was there at the start.
    MainThreadDispatcher::RunOnMainThread([&] { ran.push_back(2); });
  });
  rt.Frame(kFrame);
  EXPECT_THAT(ran, ElementsAre(1, 2));
  EXPECT_EQ(MainThreadDispatcher::QueuedCount(), 0);
}

TEST_F(DispatcherFixture, AFailingActionEndsOnlyItselfAndAsyncResultsCarryTheError) {
  TestLogSink log;
  // The exception is kept in the result and thrown again by Get, so it reaches whoever asks for
  // the outcome.
  auto bad = MainThreadDispatcher::RunOnMainThreadAsync([] { throw std::runtime_error("no fill"); });
  int later = 0;
  MainThreadDispatcher::RunOnMainThread([&] { ++later; });
  auto good = MainThreadDispatcher::RunOnMainThreadAsync([] {});
  rt.Frame(kFrame);
  EXPECT_EQ(later, 1);
  // Asserted before Get, which waits for the action: on this thread no frame could run in the
  // meantime.
  ASSERT_TRUE(bad->IsDone());
  EXPECT_THROW(bad->Get(), std::runtime_error);
  EXPECT_TRUE(good->Get());
  // An action queued with RunOnMainThread that throws is logged by the frame loop.
  MainThreadDispatcher::RunOnMainThread([] { throw std::runtime_error("oops"); });
  rt.Frame(kFrame);
  EXPECT_EQ(log.Count(LogLevel::Error, "oops"), 1);
}

TEST_F(DispatcherFixture, AWorkerCanWaitForItsResultAndAFrameTaskCanAwaitIt) {
  // Atomic because the worker writes it while the main loop reads it.
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    auto r = MainThreadDispatcher::RunOnMainThreadAsync([] {});
    workerDone = r->Get();
  });
  // Frames until the worker has its answer; the bound (tens of seconds) only stops a broken test, and
  // the worker blocks in Get until a frame has run its action.
  for (int i = 0; i < 100000 && !workerDone; ++i) {
    rt.Frame(kFrame);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  worker.join();
  EXPECT_TRUE(workerDone);

  // An empty component, needed only to own the task.
  struct Waiter : Component {};
  auto* w = rt.CreateObject("w")->AddComponent<Waiter>();
  bool resumed = false;
  // The coroutine reaches resumed through the lambda's captures, which live in the lambda object
  // and not in the coroutine. The lambda is therefore named, so that it outlives the task.
  auto task = [&]() -> Task {
    auto r = MainThreadDispatcher::RunOnMainThreadAsync([] {});
    bool ok = co_await *r;
    resumed = ok;
  };
  w->StartTask(task());
  // Two frames, so the action and the resumption may fall in different ones.
  rt.Frame(kFrame);
  rt.Frame(kFrame);
  EXPECT_TRUE(resumed);
}

TEST_F(DispatcherFixture, ASecondDispatcherRemovesItselfAndTheFirstKeepsWorking) {
  SceneObject* other = rt.CreateObject("other");
  other->AddComponent<MainThreadDispatcher>();
  rt.Frame(kFrame);
  EXPECT_NE(rt.Find("other"), nullptr);  // only the component goes
  EXPECT_EQ(other->GetComponent<MainThreadDispatcher>(), nullptr);
  int n = 0;
  MainThreadDispatcher::RunOnMainThread([&] { ++n; });
  rt.Frame(kFrame);
  // Exactly 1: the action is neither lost with the second dispatcher nor run twice.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(MainThreadDispatcher::Instance(), dispatcher);
}

TEST_F(DispatcherFixture, ManyProducersLoseNothingAndKeepEachProducersOrder) {
  constexpr int kThreads = 4, kEach = 500;
  // One list per producer, filled only by the actions on the main thread, so no lock is needed
  // even while 4 x 500 = 2000 actions are being queued.
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> producers;
  // Holds the producers back until all have been created, so that they compete for the queue.
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      // t and i are copied because both have changed or gone by the time the action runs.
      for (int i = 0; i < kEach; ++i) MainThreadDispatcher::RunOnMainThread([&, t, i] { seen[t].push_back(i); });
    });
  go = true;
  for (int i = 0; i < 200; ++i) rt.Frame(kFrame);  // drains while they produce
  for (auto& p : producers) p.join();
  // Nothing can be added after the joins, so one more frame empties the queue.
  rt.Frame(kFrame);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
    // Only the order within one producer is promised; how the producers interleave is left open.
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

namespace {
class Listener : public Component, public NotificationReceiver {
 public:
  std::vector<std::string>* log = nullptr;
  Listener() {
    // Registered under the short name, the part after the last full stop, while n.name still
    // carries the full one.
    RegisterNotificationMethod("OnGoldChanged", [this](const Notification& n) { log->push_back(n.name); });
  }
  Listener(const Listener& o) : Component(o), NotificationReceiver(o), log(o.log) {}
};
}  // namespace

TEST_F(DispatcherFixture, NotificationsCallTheMethodAfterTheLastFullStopAndDropDeadObservers) {
  NotificationCenter* center = NotificationCenter::DefaultCenter();
  ASSERT_EQ(center->gameObject()->name, "Default Notification Center");
  std::vector<std::string> got;
  auto* a = rt.CreateObject("a")->AddComponent<Listener>();
  a->log = &got;
  SceneObject* bObj = rt.CreateObject("b");
  auto* b = bObj->AddComponent<Listener>();
  b->log = &got;
  center->AddObserver(a, "Shop.Wallet.OnGoldChanged");
  center->AddObserver(a, "Shop.Wallet.OnGoldChanged");  // once
  center->AddObserver(b, "Shop.Wallet.OnGoldChanged");
  // Two observers, not three: the repeated AddObserver for a did not count.
  EXPECT_EQ(center->ObserverCount("Shop.Wallet.OnGoldChanged"), 2);

  rt.Destroy(bObj);
  // Lets the destruction take effect, so the post below meets an observer that is already gone.
  rt.Frame(kFrame);
  center->PostNotification(nullptr, "Shop.Wallet.OnGoldChanged");
  EXPECT_TRUE(got.empty());  // delivered through the dispatcher
  rt.Frame(kFrame);
  // A single entry: a was called once in spite of being added twice, and b not at all.
  EXPECT_THAT(got, ElementsAre("Shop.Wallet.OnGoldChanged"));
  EXPECT_EQ(center->ObserverCount("Shop.Wallet.OnGoldChanged"), 1);

  // Created only here, so it holds just the messages of the refused calls below, which are
  // reported in the log and not thrown.
  TestLogSink log;
  center->PostNotification(nullptr, "");
  center->PostNotification(nullptr, "Nobody.Listens");
  center->AddObserver(a, "");
  EXPECT_TRUE(log.Contains("Null name sent to PostNotification."));
  EXPECT_TRUE(log.Contains("Notify list not found in PostNotification."));
  EXPECT_TRUE(log.Contains("Null name specified for notification in AddObserver."));
  center->RemoveObserver(a, "Shop.Wallet.OnGoldChanged");
  EXPECT_EQ(center->ObserverCount("Shop.Wallet.OnGoldChanged"), 0);
}
