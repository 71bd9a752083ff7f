// Delayed calls that belong to a component: the call is a frame task on the host, so deactivating
// or destroying the host before the delay ends drops it.
#pragma once

#include <functional>

#include "engine/Task.h"

namespace engine {
class Component;
}

struct Timer {
  // Waits `delay` scaled seconds on `host`, then calls `task`. A missing, destroyed or inactive
  // host schedules nothing and the task is never called; the handle is then empty.
  static engine::TaskHandle Schedule(engine::Component* host, float delay, std::function<void()> task);
};
