/*
 * Keeps one queue of tasks that any thread fills under a mutex and the registered dispatcher's
 * Update empties. A plain action is wrapped in a task first; RunOnMainThreadAsync also shares a
 * result object with it, completed when the action returns or throws. The registered dispatcher is
 * held twice, as a handle for the main thread and as an atomic pointer that other threads can
 * read.
 */
#include "services/MainThreadDispatcher.h"

#include <atomic>
#include <deque>
#include <stdexcept>

#include "engine/Log.h"
#include "services/ServiceRuntime.h"

namespace Vemko::Utilities {
namespace {

struct QueuedItem {
  std::shared_ptr<engine::Task> task;  // shared: std::function needs a copyable payload
};

struct Queue {
  std::mutex mutex;
  std::deque<QueuedItem> items;
};

Queue& TheQueue() {
  static Queue q;
  return q;
}

engine::Handle<MainThreadDispatcher> gInstance;
std::atomic<MainThreadDispatcher*> gRaw{nullptr};

void Enqueue(engine::Task task) {
  // Built before the lock is taken, so producers do not allocate the task while holding it.
  auto item = QueuedItem{std::make_shared<engine::Task>(std::move(task))};
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.items.push_back(std::move(item));
}

}  // namespace

bool MainThreadResult::IsDone() const {
  std::lock_guard lock(mutex_);
  return done_;
}

bool MainThreadResult::Get() {
  std::unique_lock lock(mutex_);
  // The thread test sits inside this branch so that await_resume can call Get on the main thread
  // once the action has run.
  if (!done_) {
    if (ServiceRuntime::OnMainThread())
      throw std::logic_error("MainThreadResult::Get on the main thread would wait forever; co_await it instead");
    cv_.wait(lock, [&] { return done_; });
  }
  if (error_) std::rethrow_exception(error_);
  return true;
}

void MainThreadResult::Awaiter::await_suspend(std::coroutine_handle<> h) {
  // A frame task must not block on the condition variable, so it polls IsDone instead. The lambda
  // holds a raw pointer: the awaiting task has to keep its shared_ptr until it resumes.
  engine::WaitUntil([r = result] { return r->IsDone(); }).await_suspend(h);
}

void MainThreadResult::Complete(std::exception_ptr error) {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    error_ = error;
  }
  cv_.notify_all();
}

MainThreadDispatcher* MainThreadDispatcher::Instance() {
  if (!ServiceRuntime::OnMainThread()) return gRaw.load();
  if (MainThreadDispatcher* d = gInstance.get()) return d;
  engine::Runtime* rt = ServiceRuntime::Get();
  auto* d = rt->CreateObject("Main Thread Dispatcher")->AddComponent<MainThreadDispatcher>();
  if (!gInstance) {  // activation held (scene building): register now, Awake will agree
    gInstance = d;
    gRaw = d;
  }
  return d;
}

void MainThreadDispatcher::Awake() {
  MainThreadDispatcher* current = gInstance.get();
  if (current && current != this) {
    runtime().Destroy(this);  // only the component, not its object
    return;
  }
  gInstance = this;
  gRaw = this;
  runtime().DontDestroyOnLoad(gameObject());
}

MainThreadDispatcher::~MainThreadDispatcher() {
  MainThreadDispatcher* self = this;
  // Clears the pointer only if it still names this object, so destroying a spare dispatcher leaves
  // the registered one reachable.
  gRaw.compare_exchange_strong(self, nullptr);
}

void MainThreadDispatcher::OnDestroy() {
  if (gInstance.get() == this) {
    gInstance.Reset();
    gRaw = nullptr;
  }
}

void MainThreadDispatcher::RunOnMainThread(engine::Task task) { Enqueue(std::move(task)); }

void MainThreadDispatcher::RunOnMainThread(std::function<void()> action) { Enqueue(ActionWrapper(std::move(action))); }

std::shared_ptr<MainThreadResult> MainThreadDispatcher::RunOnMainThreadAsync(std::function<void()> action) {
  auto result = std::make_shared<MainThreadResult>();
  Enqueue(ActionWrapper([result, action = std::move(action)] {
    // Caught here, the exception goes to the waiter through the result and does not end the frame
    // task.
    try {
      action();
    } catch (...) {
      result->Complete(std::current_exception());
      return;
    }
    result->Complete(nullptr);
  }));
  return result;
}

int MainThreadDispatcher::QueuedCount() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  return static_cast<int>(q.items.size());
}

void MainThreadDispatcher::ClearQueue() {
  // Destroyed only after the lock is released: dropping a task runs the destructors of what it
  // captured, and one that queued work would need the same mutex.
  std::deque<QueuedItem> dropped;
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    dropped.swap(q.items);
  }
}

// `action` is taken by value because a coroutine keeps its parameters in its frame; a reference
// could dangle by the time the task starts.
engine::Task MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
  action();
  co_await engine::NextFrame();
}

void MainThreadDispatcher::Update() {
  if (gInstance.get() != this) return;
  Queue& q = TheQueue();
  std::deque<QueuedItem> batch;
  for (;;) {
    {
      std::lock_guard lock(q.mutex);
      if (q.items.empty()) break;
      // `batch` is empty here, so the swap empties the queue. If A and B are queued and A queues
      // C, the first round runs A and B and the second runs C, all in one frame. Work meant for a
      // later frame must therefore wait inside its task, not queue itself again.
      batch.swap(q.items);
    }
    while (!batch.empty()) {
      QueuedItem item = std::move(batch.front());
      batch.pop_front();
      StartTask(std::move(*item.task));
    }
  }
}

}  // namespace Vemko::Utilities
