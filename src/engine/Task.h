// Frame tasks: C++20 coroutines owned by a component and driven by the frame loop.
//
//   engine::Task ie_Blink(engine::Handle<Light> light) {  // a handle: the light may go first
//     while (light) { light->on = !light->on; co_await engine::WaitForSeconds(0.5f); }
//   }
//   auto h = StartTask(ie_Blink(light));  // from the owning component
//
// StartTask runs the task at once up to its first suspension. Awaitables:
//   NextFrame()                 resumes in the next frame's task phase (after Update)
//   EndOfFrame()                resumes after rendering of this frame
//   WaitForSeconds(s)           scaled time; time scale 0 holds it
//   WaitForSecondsRealtime(s)   unscaled time
//   WaitUntil(predicate)        checked once per frame from the next frame on
//   a TaskHandle                waits until that other task has ended
//   a Task (not yet started)    runs it inline as a sub-task; its exception reaches the caller
// A task ends when its body returns, when it is stopped (StopTask, StopAllTasks, its object being
// deactivated or destroyed), or when it throws: the exception is logged and the loop goes on.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Component;
class TaskScheduler;

namespace detail {
struct TaskRecord;
// The record being resumed on this thread; awaitables park their coroutine on it.
TaskRecord* CurrentRecord();
}  // namespace detail

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };

  Task() = default;
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a task inside another runs it inline.
  struct InlineAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
      child.promise().continuation = parent;
      return child;
    }
    void await_resume() const {
      if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
    }
  };
  InlineAwaiter operator co_await() & { return {h_}; }
  InlineAwaiter operator co_await() && { return {h_}; }

 private:
  explicit Task(Handle h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Shared between a running task and everyone holding its handle.
struct TaskState {
  bool done = false;
  bool stopRequested = false;
  detail::TaskRecord* record = nullptr;  // null once done
};

class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
  explicit operator bool() const { return static_cast<bool>(state_); }
  bool IsRunning() const { return state_ && !state_->done; }
  bool IsDone() const { return !state_ || state_->done; }
  const std::shared_ptr<TaskState>& state() const { return state_; }
  friend bool operator==(const TaskHandle&, const TaskHandle&) = default;

  // Awaiting a handle waits until that task has ended (or at once if it has).
  struct Awaiter {
    std::shared_ptr<TaskState> target;
    bool await_ready() const noexcept { return !target || target->done; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return {state_}; }

 private:
  std::shared_ptr<TaskState> state_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// A wait object can be reused: each co_await measures from the moment it suspends.
struct WaitForSeconds {
  float seconds = 0;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds = 0;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
