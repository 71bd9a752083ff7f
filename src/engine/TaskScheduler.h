// Drives the frame tasks of one runtime. Internal to the runtime: game code uses Component::StartTask.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {

class Runtime;

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledTime, RealTime, Until, OtherTask };

struct TaskRecord {
  TaskScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  Task::Handle root;
  std::coroutine_handle<> leaf;  // innermost suspended coroutine of the chain
  std::shared_ptr<TaskState> state;
  WaitKind wait = WaitKind::None;
  int waitFrame = 0;
  double until = 0;
  std::function<bool()> predicate;
  std::shared_ptr<TaskState> awaited;
  bool running = false;
  size_t ownerSlot = 0;  // index in the owner's task list, for constant-time removal
};

}  // namespace detail

class TaskScheduler {
 public:
  explicit TaskScheduler(Runtime& runtime) : runtime_(runtime) {}
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  TaskHandle Start(Component* owner, Task task);
  void Stop(const TaskHandle& handle);
  void StopAllOf(Component* owner);

  // Frame phases.
  void RunFramePhase();       // next-frame, time, condition and other-task waits
  void RunEndOfFramePhase();  // end-of-frame waits

  int RunningCount() const { return static_cast<int>(records_.size()) - finishedPending_; }
  Runtime& runtime() { return runtime_; }

 private:
  friend struct detail::TaskRecord;
  void Resume(detail::TaskRecord* r);
  void Finish(detail::TaskRecord* r);
  void Compact();
  bool Ready(const detail::TaskRecord& r, bool endOfFrame) const;

  Runtime& runtime_;
  std::vector<std::unique_ptr<detail::TaskRecord>> records_;
  int finishedPending_ = 0;
  int phaseDepth_ = 0;
};

}  // namespace engine
