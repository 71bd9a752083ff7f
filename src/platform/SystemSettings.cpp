/*
 * Logs each requested settings action and appends it to a mutex-guarded list, which callers read
 * back as a copy, so a list already returned does not change when later requests arrive.
 */
#include "platform/SystemSettings.h"

#include "engine/Log.h"

namespace platform {

SystemSettings& SystemSettings::Instance() {
  static SystemSettings instance;
  return instance;
}

void SystemSettings::OpenSettingsPage(std::string action) {
  engine::Log::Info("SystemSettings:OpenSettingsPage: " + action);
  std::lock_guard lock(mutex_);
  requested_.push_back(std::move(action));
}

std::vector<std::string> SystemSettings::RequestedActions() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

void SystemSettings::ClearRequests() {
  std::lock_guard lock(mutex_);
  requested_.clear();
}

}  // namespace platform
