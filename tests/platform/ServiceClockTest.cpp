/*
 * Pins down how the service clock runs delayed callbacks, first with the test moving time by hand
 * and then in real time. The driven tests schedule callbacks that append to a recorder, call
 * Advance with an absolute time, and then compare names, times and threads. Advance returns once
 * the due callbacks have run on the worker, so the checks can follow it directly. The real-time
 * test has no such point and waits on a signal instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "platform/ServiceClock.h"
#include "platform/StandInTestSupport.h"

namespace {

using platform::ServiceClock;

// What ran, when (service clock time seen inside the callback) and on which thread.
class Recorder {
 public:
  // The returned callback holds a raw pointer to this recorder and its own copy of the label, so
  // the recorder must outlive whatever the clock may still run.
  std::function<void()> Note(std::string what) {
    return [this, what] { Add(what); };
  }
  // Time and thread are read here, on the thread that runs the callback, which is what lets the
  // tests check both. The lock is needed because the test thread reads the entries while the
  // worker may add to them.
  void Add(const std::string& what) {
    std::lock_guard lock(mutex_);
    entries_.push_back({what, ServiceClock::Instance().Now(), std::this_thread::get_id()});
  }
  std::vector<std::string> Names() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry.what);
    return names;
  }
  std::vector<double> Times() {
    std::lock_guard lock(mutex_);
    std::vector<double> times;
    for (const auto& entry : entries_) times.push_back(entry.time);
    return times;
  }
  std::set<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    std::set<std::thread::id> threads;
    for (const auto& entry : entries_) threads.insert(entry.thread);
    return threads;
  }

 private:
  struct Entry {
    std::string what;
    double time;
    std::thread::id thread;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

using Names = std::vector<std::string>;

class ServiceClockDriven : public standins::DrivenClockTest {
 protected:
  // Destroyed after TearDown, which resets the clock first, so no pending callback is left to
  // write into it.
  Recorder recorder;
};

TEST_F(ServiceClockDriven, RunsOnlyWhenAdvancedInDueOrderWithTiesInSchedulingOrder) {
  Clock().Schedule(0.5, recorder.Note("a@0.5"));
  Clock().Schedule(0.2, recorder.Note("b@0.2"));
  Clock().Schedule(0.5, recorder.Note("c@0.5"));
  Clock().Schedule(0.2, recorder.Note("d@0.2"));
  // A negative delay counts as zero. This one is due at once and runs before f only because it was
  // scheduled first.
  Clock().Schedule(-1, recorder.Note("e@now"));
  Clock().Schedule(0, recorder.Note("f@now"));
  EXPECT_EQ(Clock().PendingCount(), 6);
  EXPECT_TRUE(recorder.Names().empty());

  Clock().Advance(0);
  EXPECT_EQ(recorder.Names(), (Names{"e@now", "f@now"}));
  // Advance takes a point in time, not a step: 0.19 is short of 0.2, so nothing new runs.
  Clock().Advance(0.19);
  EXPECT_EQ(recorder.Names().size(), 2u);
  Clock().Advance(0.2);
  EXPECT_EQ(recorder.Names(), (Names{"e@now", "f@now", "b@0.2", "d@0.2"}));
  Clock().Advance(10);
  EXPECT_EQ(recorder.Names(), (Names{"e@now", "f@now", "b@0.2", "d@0.2", "a@0.5", "c@0.5"}));
  // Each callback sees its own due time, whatever step the loop advanced by.
  EXPECT_EQ(recorder.Times(), (std::vector<double>{0, 0, 0.2, 0.2, 0.5, 0.5}));
  EXPECT_EQ(Clock().Now(), 10);
  EXPECT_EQ(Clock().PendingCount(), 0);
}

TEST_F(ServiceClockDriven, TimeMovesOnlyForwardAndOnlyByAdvance) {
  EXPECT_EQ(Clock().mode(), ServiceClock::Mode::Driven);
  EXPECT_EQ(Clock().Now(), 0);
  Clock().Advance(2.5);
  EXPECT_EQ(Clock().Now(), 2.5);
  // An earlier time than the current 2.5 is ignored and does not turn the clock back.
  Clock().Advance(1);
  EXPECT_EQ(Clock().Now(), 2.5);
  // A delay counts from the clock's time, not from the call's order.
  Clock().Schedule(1, recorder.Note("late"));
  // Scheduled at 2.5 with a delay of 1, the callback is due at 3.5, so 3.4 has to leave it
  // pending.
  Clock().Advance(3.4);
  EXPECT_TRUE(recorder.Names().empty());
  Clock().Advance(3.5);
  EXPECT_EQ(recorder.Names(), (Names{"late"}));
}

TEST_F(ServiceClockDriven, CallbacksScheduleMoreAndAdvanceRunsWhatBecomesDue) {
  Clock().Schedule(1, [&] {
    recorder.Add("first");
    Clock().Schedule(0.5, recorder.Note("first+0.5"));
    Clock().Schedule(0, [&] {
      recorder.Add("first+0");
      Clock().Schedule(0.1, recorder.Note("first+0+0.1"));
    });
  });
  Clock().Schedule(1.05, recorder.Note("other@1.05"));

  // A delay set inside a callback counts from that callback's due time, not from 1.2. That gives
  // first at 1, its zero-delay child at 1, other at 1.05 and the grandchild at 1 + 0 + 0.1 = 1.1.
  // The child due at 1.5 is the one entry left pending.
  Clock().Advance(1.2);
  EXPECT_EQ(recorder.Names(), (Names{"first", "first+0", "other@1.05", "first+0+0.1"}));
  EXPECT_EQ(Clock().PendingCount(), 1);
  Clock().Advance(2);
  EXPECT_EQ(recorder.Names().back(), "first+0.5");
  EXPECT_DOUBLE_EQ(recorder.Times().back(), 1.5);
}

TEST_F(ServiceClockDriven, ALongChainOfImmediateCallbacksFinishesWithinOneAdvance) {
  std::atomic<int> left{500};
  // Each run schedules the next until the 500th takes left to 0. The lambda refers to left and to
  // itself by reference, so both must live until the chain has ended.
  std::function<void()> step = [&] {
    if (--left > 0) Clock().Schedule(0, step);
  };
  Clock().Schedule(0.1, step);
  Clock().Advance(0.1);
  EXPECT_EQ(left.load(), 0);
  EXPECT_EQ(Clock().PendingCount(), 0);
}

TEST_F(ServiceClockDriven, CallbacksRunOnOneWorkerThreadAndAdvanceWaitsForThem) {
  std::atomic<bool> slowDone{false};
  Clock().Schedule(0.1, [&] {
    // The sleep gives an Advance that returned too early time to be caught with slowDone still
    // false.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    recorder.Add("slow");
    slowDone = true;
  });
  Clock().Schedule(0.2, recorder.Note("next"));
  Clock().Advance(0.2);
  EXPECT_TRUE(slowDone.load());
  EXPECT_EQ(recorder.Names(), (Names{"slow", "next"}));
  const auto threads = recorder.Threads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), mainThread);
}

TEST_F(ServiceClockDriven, SchedulingFromOtherThreadsIsSafe) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) Clock().Schedule(0.01 * i, recorder.Note(std::to_string(t)));
    });
  }
  // Joined before Advance, because a Schedule arriving later would count from 1 and not run. The
  // delays go from 0 to 0.49, so Advance(1) covers all 4 x 50 = 200 callbacks.
  for (auto& thread : threads) thread.join();
  Clock().Advance(1);
  EXPECT_EQ(recorder.Names().size(), 200u);
}

TEST_F(ServiceClockDriven, ResetDropsPendingWorkAndWhatARunningCallbackSchedulesMeanwhile) {
  Clock().Schedule(5, recorder.Note("dropped"));
  standins::Signal entered;
  Clock().Schedule(1, [&] {
    entered.Set();
    // Schedules only once the Reset below has begun (it puts the clock back to 0, then waits for this
    // callback), whichever thread runs first. The bound only stops a broken test.
    for (int i = 0; i < 20000 && Clock().Now() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Clock().Schedule(0, recorder.Note("straddler"));
  });
  // Advance waits for the callback and the callback waits for the Reset, so Advance needs a thread
  // of its own or the test would block itself.
  std::thread loop([&] { Clock().Advance(1); });
  // Reset has to meet a callback that is already running; otherwise it would merely drop it and
  // the straddler would never be scheduled.
  EXPECT_TRUE(entered.WaitFor());
  Clock().Reset(ServiceClock::Mode::Driven);
  loop.join();

  EXPECT_EQ(Clock().PendingCount(), 0);
  EXPECT_EQ(Clock().Now(), 0);
  Clock().Advance(10);
  EXPECT_TRUE(recorder.Names().empty());
}

TEST_F(ServiceClockDriven, AThrowingCallbackIsLoggedAndTheRestStillRun) {
  engine::TestLogSink log;
  Clock().Schedule(0.1, [] { throw std::runtime_error("boom"); });
  // Due at the same 0.1 but scheduled second, so it shows that the worker goes on after the
  // exception.
  Clock().Schedule(0.1, recorder.Note("after"));
  Clock().Advance(1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "ServiceClock: a callback threw: boom"), 1);
  EXPECT_EQ(recorder.Names(), (Names{"after"}));
}

TEST_F(ServiceClockDriven, AdvanceFromACallbackIsRefusedInsteadOfHanging) {
  engine::TestLogSink log;
  Clock().Schedule(0.1, [&] {
    // Advance waits for callbacks to finish, so called from one it would wait for itself. The
    // refused call leaves time alone: the callback due at 3 stays pending although 5 was asked
    // for.
    Clock().Advance(5);
    recorder.Add("went on");
  });
  Clock().Schedule(3, recorder.Note("not yet"));
  Clock().Advance(1);
  EXPECT_EQ(recorder.Names(), (Names{"went on"}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "ServiceClock: Advance called from a service callback"), 1);
}

TEST(ServiceClockRealTime, CallbacksFireOnTheWorkerWithoutAdvance) {
  // There is no fixture here, so the test sets the mode itself and goes back to the driven one at
  // its end.
  standins::ResetStandIns(ServiceClock::Mode::RealTime);
  ServiceClock& clock = ServiceClock::Instance();
  EXPECT_EQ(clock.mode(), ServiceClock::Mode::RealTime);
  const std::thread::id mainThread = std::this_thread::get_id();
  standins::Signal fired;
  std::atomic<bool> onWorker{false};
  clock.Schedule(0.02, [&] {
    onWorker = std::this_thread::get_id() != mainThread;
    // Work scheduled from a callback fires too.
    clock.Schedule(0.01, [&] { fired.Set(); });
  });
  clock.Advance(100);  // no effect in real time
  // The nested callback sets the signal, and it is scheduled after onWorker was written, so the
  // flag is final once this wait succeeds.
  ASSERT_TRUE(fired.WaitFor());
  EXPECT_TRUE(onWorker.load());
  standins::ResetStandIns(ServiceClock::Mode::Driven);
}

}  // namespace
