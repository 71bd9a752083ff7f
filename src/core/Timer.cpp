/*
 * Runs a callback after a delay as a task on the host; the host is checked once at scheduling, and
 * an empty callback is waited for but not called.
 */
#include "core/Timer.h"

#include "core/Yielders.h"
#include "engine/Runtime.h"

namespace {
engine::Task ie_Delay(float delay, std::function<void()> task) {
  co_await Yielders::Get(delay);
  if (task) task();
}
}  // namespace

engine::TaskHandle Timer::Schedule(engine::Component* host, float delay, std::function<void()> task) {
  if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy() ||
      host->gameObject()->IsDestroyPending())
    return {};
  return host->StartTask(ie_Delay(delay, std::move(task)));
}
