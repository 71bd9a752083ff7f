/*
 * Parks suspended coroutines on a record per task and resumes them from two phases of the frame.
 * Start takes over the coroutine, links its record into the scheduler's list and the owner's, and
 * runs it at once. Resume publishes the record in a thread-local, so that an awaitable reached by
 * the body, however deep in sub-tasks, can write its wait condition there. The phases poll Ready
 * and resume the records whose condition holds. Finish destroys the coroutine but leaves its
 * record in the list; Compact erases such records once no phase is walking it.
 */
#include "engine/TaskScheduler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {
thread_local detail::TaskRecord* tlCurrent = nullptr;

detail::TaskRecord& Current() {
  if (!tlCurrent)
    throw std::logic_error(
        "a frame task was resumed outside the frame loop: start it with Component::StartTask");
  return *tlCurrent;
}

// Stores the innermost coroutine, so a sub-task continues where it suspended and not at the root.
// The frame number lets Ready tell a wait begun in this frame from an older one.
void Park(std::coroutine_handle<> h, detail::WaitKind kind) {
  detail::TaskRecord& r = Current();
  r.leaf = h;
  r.wait = kind;
  r.waitFrame = r.scheduler->runtime().time.frameCount;
}
}  // namespace

namespace detail {
TaskRecord* CurrentRecord() { return tlCurrent; }
}  // namespace detail

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A finished sub-task transfers straight to the parent awaiting it. A root has no continuation,
  // so the no-op coroutine hands control back to Resume.
  if (auto c = h.promise().continuation) return c;
  return std::noop_coroutine();
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const { Park(h, detail::WaitKind::NextFrame); }
void EndOfFrame::await_suspend(std::coroutine_handle<> h) const { Park(h, detail::WaitKind::EndOfFrame); }

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
  Park(h, detail::WaitKind::ScaledTime);
  // Park throws when no task is current, so tlCurrent is set here. At scaled time 10, a wait of
  // 0.5 gives 10.5.
  tlCurrent->until = tlCurrent->scheduler->runtime().time.time + seconds;
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  Park(h, detail::WaitKind::RealTime);
  tlCurrent->until = tlCurrent->scheduler->runtime().time.unscaledTime + seconds;
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
  Park(h, detail::WaitKind::Until);
  tlCurrent->predicate = predicate;
}

void TaskHandle::Awaiter::await_suspend(std::coroutine_handle<> h) {
  Park(h, detail::WaitKind::OtherTask);
  tlCurrent->awaited = target;
}

TaskScheduler::~TaskScheduler() {
  for (auto& r : records_)
    if (r->root) Finish(r.get());
}

TaskHandle TaskScheduler::Start(Component* owner, Task task) {
  if (!task.valid()) return {};
  SceneObject* o = owner ? owner->gameObject() : nullptr;
  if (!o || !o->activeInHierarchy() || owner->destroyPending_) {
    Log::Error("StartTask: '" + (o ? o->name : std::string("?")) +
               "' is inactive or destroyed, so the task does not run");
    return {};
  }
  auto rec = std::make_unique<detail::TaskRecord>();
  detail::TaskRecord* r = rec.get();
  r->scheduler = this;
  r->owner = owner;
  r->root = task.release();
  r->leaf = r->root;
  r->state = std::make_shared<TaskState>();
  r->state->record = r;
  r->ownerSlot = owner->tasks_.size();
  owner->tasks_.push_back(r);
  records_.push_back(std::move(rec));
  TaskHandle handle(r->state);
  // A body that never suspends is finished before this returns, so the caller can receive a handle
  // that is already done.
  Resume(r);
  return handle;
}

void TaskScheduler::Stop(const TaskHandle& handle) {
  if (!handle.state() || handle.state()->done) return;
  detail::TaskRecord* r = handle.state()->record;
  if (!r) return;
  // A coroutine's frame must not be destroyed while it executes, so a task stopping itself only
  // sets the flag, which Resume checks once the body gives control back.
  if (r->running)
    r->state->stopRequested = true;  // ends at its next suspension
  else
    Finish(r);
}

void TaskScheduler::StopAllOf(Component* owner) {
  auto list = owner->tasks_;  // Finish edits the owner's list
  for (detail::TaskRecord* r : list) Stop(TaskHandle(r->state));
}

void TaskScheduler::Resume(detail::TaskRecord* r) {
  // Saved and put back because a body may start another task, which nests a second Resume inside
  // this one.
  detail::TaskRecord* previous = tlCurrent;
  tlCurrent = r;
  r->running = true;
  // Cleared before resuming, so None afterwards means the body suspended on an awaitable that
  // never called Park.
  r->wait = detail::WaitKind::None;
  r->predicate = nullptr;
  r->awaited.reset();
  r->leaf.resume();
  r->running = false;
  tlCurrent = previous;

  if (r->root.done()) {
    if (auto e = r->root.promise().exception) {
      std::string what = "unknown exception";
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        what = ex.what();
      } catch (...) {
      }
      // The owner may be gone: a scene load outside a frame destroys it while its task runs.
      if (r->owner && r->owner->gameObject())
        Log::Error("Task of " + r->owner->TypeName() + " on '" + r->owner->gameObject()->name +
                   "' threw: " + what);
      else
        Log::Error("Task of a destroyed component threw: " + what);
    }
    Finish(r);
  } else if (r->state->stopRequested) {
    Finish(r);
  } else if (r->wait == detail::WaitKind::None) {
    Log::Error("A frame task suspended on something the frame loop cannot resume; it is stopped");
    Finish(r);
  }
}

// An empty root marks a record as finished; the phases and Compact test the same mark, and a
// second call returns at once.
void TaskScheduler::Finish(detail::TaskRecord* r) {
  if (!r->root) return;
  r->state->done = true;
  r->state->record = nullptr;
  if (r->owner) {
    auto& list = r->owner->tasks_;
    if (r->ownerSlot < list.size() && list[r->ownerSlot] == r) {
      // Removal by swapping with the last entry: in [a, b, c], finishing a moves c to slot 0, sets
      // its ownerSlot to 0 and drops the tail.
      list[r->ownerSlot] = list.back();
      list[r->ownerSlot]->ownerSlot = r->ownerSlot;
      list.pop_back();
    }
  }
  // Emptied before the destroy below, since destructors of the body's locals may call back into
  // the scheduler and must find this task already ended.
  auto root = std::exchange(r->root, {});
  r->predicate = nullptr;
  r->awaited.reset();
  ++finishedPending_;
  root.destroy();  // destroys the sub-tasks it was awaiting as well
}

bool TaskScheduler::Ready(const detail::TaskRecord& r, bool endOfFrame) const {
  const Time& t = runtime_.time;
  using detail::WaitKind;
  if (endOfFrame) return r.wait == WaitKind::EndOfFrame;
  // Strictly later: a wait parked in frame 7 is first considered in frame 8, even one of zero
  // seconds.
  bool later = t.frameCount > r.waitFrame;
  switch (r.wait) {
    case WaitKind::NextFrame: return later;
    case WaitKind::ScaledTime: return later && t.time >= r.until;
    case WaitKind::RealTime: return later && t.unscaledTime >= r.until;
    case WaitKind::Until: return later && r.predicate && r.predicate();
    // No frame check here: a waiter placed after the awaited task in the list resumes in the same
    // pass, one placed before it in the next.
    case WaitKind::OtherTask: return !r.awaited || r.awaited->done;
    default: return false;
  }
}

void TaskScheduler::RunFramePhase() {
  ++phaseDepth_;
  // The count is taken up front, so tasks started during the pass wait for the next one. Those
  // starts may reallocate the vector, hence the index instead of an iterator; the records
  // themselves do not move.
  size_t n = records_.size();
  for (size_t i = 0; i < n; ++i) {
    detail::TaskRecord* r = records_[i].get();
    if (r->root && !r->running && Ready(*r, false)) Resume(r);
  }
  --phaseDepth_;
  Compact();
}

void TaskScheduler::RunEndOfFramePhase() {
  ++phaseDepth_;
  size_t n = records_.size();
  for (size_t i = 0; i < n; ++i) {
    detail::TaskRecord* r = records_[i].get();
    if (r->root && !r->running && Ready(*r, true)) Resume(r);
  }
  --phaseDepth_;
  Compact();
}

void TaskScheduler::Compact() {
  // Erasing during a pass would shift its indexes and free records still in use, so a nested phase
  // leaves the work to the outermost one.
  if (phaseDepth_ > 0 || finishedPending_ == 0) return;
  records_.erase(std::remove_if(records_.begin(), records_.end(), [](auto& r) { return !r->root; }),
                 records_.end());
  finishedPending_ = 0;
}

}  // namespace engine
