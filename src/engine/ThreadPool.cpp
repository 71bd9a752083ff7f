/*
 * Runs queued jobs on a fixed set of threads. Submit appends under mutex_ and wakes one worker;
 * WorkerLoop takes the front job and runs it with the lock released, so a job can submit more.
 * Shutdown sets stopping_ under the same lock, which refuses new jobs and ends the loops, then
 * joins the threads.
 */
#include "engine/ThreadPool.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "engine/Log.h"

namespace engine {

ThreadPool::ThreadPool(int workerCount) {
  if (workerCount < 1) {
    Log::Warning("ThreadPool: worker count " + std::to_string(workerCount) + " raised to 1");
    workerCount = 1;
  }
  workerCount_ = workerCount;
  workers_.reserve(static_cast<std::size_t>(workerCount));
  for (int i = 0; i < workerCount; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  for (const auto& worker : workers_) workerIds_.push_back(worker.get_id());
}

ThreadPool::~ThreadPool() { Shutdown(); }

bool ThreadPool::Submit(std::function<void()> job) {
  if (!job) return false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void ThreadPool::Shutdown() {
  for (const auto& id : workerIds_) {
    if (id == std::this_thread::get_id())
      throw std::logic_error(
          "ThreadPool::Shutdown called from one of its own jobs; shut the pool down from "
          "the thread that owns it");
  }
  // Concurrent shutdowns queue up here: the second caller waits for the joins, then finds workers_
  // empty, so no thread is joined twice.
  std::lock_guard joinLock(joinMutex_);
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  // Destroyed outside the lock: a job's captures may themselves submit or log.
  dropped.clear();
  for (auto& worker : workers_) worker.join();
  workers_.clear();
}

std::size_t ThreadPool::QueuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void ThreadPool::WorkerLoop() {
  for (;;) {
    // Declared inside the loop so that a job's captures are released before the worker waits for
    // the next one.
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("ThreadPool: a job threw: ") + e.what());
    } catch (...) {
      Log::Error("ThreadPool: a job threw an unknown exception");
    }
  }
}

}  // namespace engine
