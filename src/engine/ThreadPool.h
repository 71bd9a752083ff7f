// A small fixed set of worker threads for background work (content decoding).
//
//   engine::ThreadPool pool(2);
//   pool.Submit([] { ... runs on a worker ... });
//
// Jobs start in submission order; with more than one worker they may finish in any order. A job that
// throws is logged and the worker goes on with the next one.
//
// Shutdown (explicit or by the destructor) DROPS jobs that have not started yet and waits for the ones
// that are running. Dropped jobs are destroyed without being called, so whatever they capture is
// released. After shutdown Submit refuses new work and returns false; nothing runs after the
// destructor returns.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ThreadPool {
 public:
  // A count below 1 is raised to 1 (and logged).
  explicit ThreadPool(int workerCount = 2);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Thread-safe; may be called from a job. Returns false once shutdown has begun.
  bool Submit(std::function<void()> job);

  // Idempotent. Must not be called from one of this pool's own jobs (a worker cannot join itself):
  // that throws std::logic_error.
  void Shutdown();

  int WorkerCount() const { return workerCount_; }
  // Jobs waiting for a worker (not counting running ones).
  std::size_t QueuedCount() const;

 private:
  void WorkerLoop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  int workerCount_ = 0;

  std::vector<std::thread::id> workerIds_;  // fixed at construction, so readable without a lock
  std::mutex joinMutex_;
  std::vector<std::thread> workers_;
};

}  // namespace engine
