// The one hand-over point from other threads to the main thread. Any thread queues work; the
// dispatcher's Update runs it on the main thread in its next frame, in queue order across all
// producers. Work queued while the queue is being drained runs in the same drain. Each item is started
// as a frame task on the dispatcher, so an item that throws ends only itself (the error is logged) and
// the drain goes on.
//
// The queue is shared by all dispatchers and outlives any one of them: work queued before a dispatcher
// exists waits for one. The drain takes the queued items out under the lock and runs them without it,
// so a producer never waits behind a long drain.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/Runtime.h"
#include "services/ServiceRuntime.h"

namespace Vemko::Utilities {

// The outcome of RunOnMainThreadAsync. A frame task awaits it (co_await *result); another thread may
// block on Get(). Either way an exception of the action is rethrown to the waiter.
class MainThreadResult {
 public:
  bool IsDone() const;
  // Blocks until the action ran; never call it on the main thread, which is the one that runs it.
  bool Get();

  struct Awaiter {
    MainThreadResult* result;
    bool await_ready() const { return result->IsDone(); }
    void await_suspend(std::coroutine_handle<> h);
    bool await_resume() { return result->Get(); }
  };
  Awaiter operator co_await() { return {this}; }

 private:
  friend class MainThreadDispatcher;
  void Complete(std::exception_ptr error);
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::exception_ptr error_;
};

class MainThreadDispatcher : public engine::Component {
 public:
  // Main thread: the registered dispatcher, or a new one on a scene object named
  // "Main Thread Dispatcher". Other threads: the registered one, possibly null.
  static MainThreadDispatcher* Instance();

  // Any thread.
  static void RunOnMainThread(engine::Task task);
  static void RunOnMainThread(std::function<void()> action);
  static std::shared_ptr<MainThreadResult> RunOnMainThreadAsync(std::function<void()> action);
  static int QueuedCount();
  // Drops everything queued (tests start clean).
  static void ClearQueue();
  ~MainThreadDispatcher() override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  static engine::Task ActionWrapper(std::function<void()> action);
};

}  // namespace Vemko::Utilities
