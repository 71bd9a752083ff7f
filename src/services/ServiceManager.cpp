/*
 * Moves a service through its states and tells its listeners. Begin opens a start; Succeed or Fail
 * closes it through the shared Finish.
 */
#include "services/ServiceManager.h"

#include <stdexcept>

namespace Vemko::Utilities {

void RunListeners(const Listeners& listeners) {
  // A listener added while these run is first called on the next run.
  Listeners snapshot = listeners;
  for (auto& l : snapshot)
    if (l) l();
}

void ServiceLifecycle::Begin(const std::string& objectName, const char* repeatError) {
  engine::Log::Info(objectName + " is starting...");
  // A failed start leaves isInitialized false, so the service may be started again.
  if (isInitialized) throw std::runtime_error(repeatError);
  status = ManagerStatus::Starting;
  isInitialized = false;
}

void ServiceLifecycle::Succeed(const std::string& objectName) {
  engine::Log::Info(objectName + " init succeed");
  // Set before the listeners run, so they see IsInitialized() true while the status is still
  // Starting.
  isInitialized = true;
  RunListeners(onInitSucceed);
  Finish(objectName);
}

void ServiceLifecycle::Fail(const std::string& objectName) {
  engine::Log::Info(objectName + " init failed");
  RunListeners(onInitFailed);
  Finish(objectName);
}

void ServiceLifecycle::Finish(const std::string& objectName) {
  engine::Log::Info(objectName + " was finished");
  status = ManagerStatus::Finished;
  RunListeners(onInitFinished);
}

engine::Task ServiceManager::StartRoutine() {
  life_.Begin(gameObject()->name, "Cant start manager multiple times");
  co_return;
}

}  // namespace Vemko::Utilities
