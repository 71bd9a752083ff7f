#include "platform/ServiceClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/Log.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Deadlines further away than this are waited for without a timeout: converting them to the
// steady clock's ticks could overflow, and no run lasts that long.
constexpr double kFarFuture = 1e8;

struct Entry {
  uint64_t generation = 0;
  std::function<void()> callback;
};

// Set on the worker thread only: which Reset era the running callback belongs to.
thread_local bool onWorker = false;
thread_local uint64_t runningGeneration = 0;

}  // namespace

struct ServiceClock::Impl {
  mutable std::mutex mutex;
  std::condition_variable workAvailable;
  std::condition_variable workDone;

  Mode mode = Mode::RealTime;
  SteadyClock::time_point start = SteadyClock::now();
  double drivenNow = 0;     // the time callbacks and Schedule see in Driven mode
  double drivenTarget = 0;  // the worker may run everything due by this
  int advancing = 0;        // Advance calls waiting for the worker

  // Keyed by (due, scheduling order), so ties run in the order they were scheduled.
  std::map<std::pair<double, uint64_t>, Entry> queue;
  uint64_t nextSequence = 0;
  uint64_t generation = 0;
  bool running = false;
  uint64_t runningEntryGeneration = 0;
  bool stopping = false;
  std::thread worker;

  double NowLocked() const {
    if (mode == Mode::Driven) return drivenNow;
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  }

  bool DrivenIdleLocked() const {
    return !running && (queue.empty() || queue.begin()->first.first > drivenTarget);
  }

  void WorkerLoop() {
    onWorker = true;
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (queue.empty()) {
        workAvailable.wait(lock);
        continue;
      }
      auto first = queue.begin();
      const double due = first->first.first;
      if (mode == Mode::Driven) {
        // Only inside Advance: work due "now" must not race the loop between frames.
        if (due > drivenTarget || advancing == 0) {
          workAvailable.wait(lock);
          continue;
        }
        drivenNow = std::max(drivenNow, due);
      } else {
        const double left = due - NowLocked();
        if (left > kFarFuture) {
          workAvailable.wait(lock);
          continue;
        }
        if (left > 0) {
          workAvailable.wait_for(lock, std::chrono::duration<double>(left));
          continue;
        }
      }
      Entry entry = std::move(first->second);
      queue.erase(first);
      running = true;
      runningGeneration = entry.generation;
      runningEntryGeneration = entry.generation;
      lock.unlock();
      Run(entry.callback);
      // Captures are released outside the lock: their destructors may schedule or read the clock.
      entry.callback = nullptr;
      lock.lock();
      running = false;
      workDone.notify_all();
    }
  }

  static void Run(const std::function<void()>& callback) {
    try {
      callback();
    } catch (const std::exception& error) {
      engine::Log::Error(std::string("ServiceClock: a callback threw: ") + error.what());
    } catch (...) {
      engine::Log::Error("ServiceClock: a callback threw an unknown exception");
    }
  }
};

ServiceClock& ServiceClock::Instance() {
  static ServiceClock instance;
  return instance;
}

ServiceClock::ServiceClock() : impl_(std::make_unique<Impl>()) {
  impl_->worker = std::thread([impl = impl_.get()] { impl->WorkerLoop(); });
}

ServiceClock::~ServiceClock() {
  decltype(impl_->queue) dropped;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    dropped.swap(impl_->queue);
  }
  impl_->workAvailable.notify_all();
  impl_->workDone.notify_all();
  if (impl_->worker.joinable()) impl_->worker.join();
}

void ServiceClock::Reset(Mode mode) {
  decltype(impl_->queue) dropped;
  {
    std::unique_lock lock(impl_->mutex);
    ++impl_->generation;
    dropped.swap(impl_->queue);
    impl_->mode = mode;
    impl_->start = SteadyClock::now();
    impl_->drivenNow = 0;
    impl_->drivenTarget = 0;
    impl_->advancing = 0;
    impl_->workAvailable.notify_all();
    impl_->workDone.notify_all();
    // A callback of the old era may still be running; let it end so nothing of it leaks into the new
    // one (what it schedules meanwhile is dropped). From the worker itself that would never return.
    if (!onWorker) {
      const uint64_t generation = impl_->generation;
      impl_->workDone.wait(lock, [&] {
        return !impl_->running || impl_->runningEntryGeneration == generation ||
               impl_->generation != generation;
      });
    }
  }
}

ServiceClock::Mode ServiceClock::mode() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->mode;
}

double ServiceClock::Now() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->NowLocked();
}

void ServiceClock::Advance(double seconds) {
  if (onWorker) {
    engine::Log::Error("ServiceClock: Advance called from a service callback; it would wait for itself");
    return;
  }
  std::unique_lock lock(impl_->mutex);
  if (impl_->mode != Mode::Driven || !std::isfinite(seconds)) return;
  impl_->drivenTarget = std::max(impl_->drivenTarget, seconds);
  // Most frames have nothing due: the worker is not woken for them.
  if (impl_->DrivenIdleLocked()) {
    impl_->drivenNow = std::max(impl_->drivenNow, impl_->drivenTarget);
    return;
  }
  ++impl_->advancing;
  impl_->workAvailable.notify_all();
  const uint64_t generation = impl_->generation;
  impl_->workDone.wait(
      lock, [&] { return impl_->generation != generation || impl_->stopping || impl_->DrivenIdleLocked(); });
  // A Reset meanwhile has started a new era with nobody advancing.
  if (impl_->generation != generation) return;
  --impl_->advancing;
  impl_->drivenNow = std::max(impl_->drivenNow, impl_->drivenTarget);
}

void ServiceClock::Schedule(double delaySeconds, std::function<void()> callback) {
  if (!callback) return;
  if (std::isnan(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;
    // A callback that outlived a Reset must not plant work in the new era.
    if (onWorker && runningGeneration != impl_->generation) return;
    const double due = impl_->NowLocked() + delaySeconds;
    impl_->queue.emplace(std::make_pair(due, impl_->nextSequence++),
                         Entry{impl_->generation, std::move(callback)});
  }
  impl_->workAvailable.notify_all();
}

int ServiceClock::PendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(impl_->queue.size());
}

}  // namespace platform
