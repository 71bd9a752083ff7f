/*
 * Tests the thread pool's promises about running, dropping and refusing jobs. Jobs report back
 * through countdowns, atomics and a gate that holds a worker in place, so the tests wait for
 * events and not for fixed times. Objects that jobs capture by reference are declared before the
 * pool, so they outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/ContentTestSupport.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"

namespace engine {
namespace {

using test::Countdown;
using test::Gate;
using test::WaitUntil;

TEST(ThreadPoolTest, RunsEveryJobOnItsWorkers) {
  constexpr int kJobs = 100;
  Countdown finished(kJobs);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    ThreadPool pool;
    EXPECT_EQ(pool.WorkerCount(), 2);
    for (int i = 0; i < kJobs; ++i) {
      ASSERT_TRUE(pool.Submit([&] {
        {
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        // Counting down after the insert means the set is complete once Wait returns.
        finished.CountDown();
      }));
    }
    ASSERT_TRUE(finished.Wait());
  }
  // One worker may happen to take every job, so two is an upper bound and not an exact count.
  EXPECT_LE(threads.size(), 2u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(ThreadPoolTest, ShutdownDropsQueuedJobsAndWaitsForTheRunningOne) {
  Gate gate;
  std::atomic<bool> started{false};
  std::atomic<bool> firstFinished{false};
  std::atomic<int> laterRuns{0};
  ThreadPool pool(1);
  pool.Submit([&] {
    started = true;
    gate.Wait();
    firstFinished = true;
  });
  // Until the job has started it is still in the queue, where it would be counted below and could
  // be dropped by the shutdown.
  ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
  auto token = std::make_shared<int>(7);
  for (int i = 0; i < 10; ++i) pool.Submit([&, token] { ++laterRuns; });
  EXPECT_EQ(pool.QueuedCount(), 10u);

  // Shutdown blocks until the running job ends, and that job waits for the gate, so it needs a
  // thread of its own while this one opens the gate.
  std::thread stopper([&] { pool.Shutdown(); });
  EXPECT_TRUE(WaitUntil([&] { return pool.QueuedCount() == 0; }));
  EXPECT_FALSE(pool.Submit([&] { ++laterRuns; }));
  gate.Open();
  stopper.join();

  EXPECT_TRUE(firstFinished);
  EXPECT_EQ(laterRuns, 0);
  // Each of the ten queued jobs held a copy of token. A count of 1 means only the local one is
  // left.
  EXPECT_EQ(token.use_count(), 1) << "dropped jobs are destroyed, with what they capture";
  pool.Shutdown();  // a second shutdown is harmless
  EXPECT_FALSE(pool.Submit([&] { ++laterRuns; }));
  EXPECT_EQ(laterRuns, 0);
}

TEST(ThreadPoolTest, AThrowingJobIsLoggedAndTheWorkerGoesOn) {
  TestLogSink log;
  Countdown finished(1);
  {
    ThreadPool pool(1);
    pool.Submit([] { throw std::runtime_error("job broke"); });
    // With a single worker, this job can run only if that worker survived the exception before it.
    pool.Submit([&] { finished.CountDown(); });
    ASSERT_TRUE(finished.Wait());
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "job broke"), 1);
}

TEST(ThreadPoolTest, JobsMaySubmitJobs) {
  Countdown finished(1);
  ThreadPool pool;
  pool.Submit([&] { pool.Submit([&] { finished.CountDown(); }); });
  ASSERT_TRUE(finished.Wait());
}

TEST(ThreadPoolTest, ShutdownFromItsOwnJobIsRefused) {
  Countdown finished(1);
  std::atomic<bool> refused{false};
  ThreadPool pool(1);
  pool.Submit([&] {
    try {
      // A worker that waited for its own job to end would wait forever, so the call throws
      // std::logic_error instead.
      pool.Shutdown();
    } catch (const std::logic_error&) {
      refused = true;
    }
    finished.CountDown();
  });
  ASSERT_TRUE(finished.Wait());
  EXPECT_TRUE(refused);
}

TEST(ThreadPoolTest, AWorkerCountBelowOneBecomesOne) {
  for (int count : {0, -3}) {
    SCOPED_TRACE(count);
    TestLogSink log;
    Countdown finished(1);
    ThreadPool pool(count);
    EXPECT_EQ(pool.WorkerCount(), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "raised to 1"), 1);
    pool.Submit([&] { finished.CountDown(); });
    ASSERT_TRUE(finished.Wait());
  }
}

}  // namespace
}  // namespace engine
