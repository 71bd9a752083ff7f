/*
 * Links a component to its scene object and runtime: task calls go to the scheduler, and switching
 * it on or off sends the matching hook. The task calls, SetEnabled and the destructor allow for a
 * null object_, whereas transform(), runtime() and time() need it set.
 */
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/Runtime.h"

namespace engine {

Component::~Component() {
  // Normally stopped when destroyed through the runtime; this covers a runtime torn down mid-frame.
  if (!tasks_.empty() && object_) StopAllTasks();
  // A record still listed here may outlast the component, so its owner is cleared rather than left
  // dangling.
  for (auto* r : tasks_) r->owner = nullptr;
}

Transform& Component::transform() const { return object_->transform(); }
Runtime& Component::runtime() const { return object_->runtime(); }
const Time& Component::time() const { return object_->runtime().time; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyPending_ && object_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so a change made while inactive is kept although no hook goes out.
  if (!object_ || !object_->activeInHierarchy() || !awoken_ || destroyPending_) return;
  if (enabled && !enableSent_)
    runtime().SendEnable(this);
  else if (!enabled && enableSent_)
    runtime().SendDisable(this);
}

TaskHandle Component::StartTask(Task task) {
  if (!object_) return {};
  return runtime().tasks().Start(this, std::move(task));
}

void Component::StopTask(const TaskHandle& handle) {
  if (object_) runtime().tasks().Stop(handle);
}

void Component::StopAllTasks() {
  if (object_) runtime().tasks().StopAllOf(this);
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

}  // namespace engine
