// Stand-in for the system settings pages. On a phone OpenSettingsPage starts the page of an Android
// intent action ("android.settings.WIFI_SETTINGS"); here it logs the request and keeps it, so tests
// and the headless bot can see what the game asked for.
//
// One process-wide instance; safe to use from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SystemSettings {
 public:
  static SystemSettings& Instance();

  void OpenSettingsPage(std::string action);

  // Every action requested since the start or the last ClearRequests, oldest first.
  std::vector<std::string> RequestedActions() const;
  void ClearRequests();

 private:
  SystemSettings() = default;

  mutable std::mutex mutex_;
  std::vector<std::string> requested_;
};

}  // namespace platform
