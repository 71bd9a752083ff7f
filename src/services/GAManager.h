// The game's only door to analytics. Every call does nothing unless FirebaseManager is initialized:
// nothing is logged, queued or raised before the app services are up or after their check failed.
// Calls may come from any thread: one made off the main thread goes through the MainThreadDispatcher
// and is checked and sent there in the next frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/firebase/Analytics.h"
#include "services/SingletonComponent.h"

namespace Vemko::Firebase::Analytics {

class GAManager : public Utilities::SingletonComponent<GAManager> {
 public:
  static void LogEvent(const std::string& eventName);
  static void LogEvent(const std::string& eventName, const std::string& parameterName, const std::string& value);
  static void LogEvent(const std::string& eventName, const std::string& parameterName, const char* value) {
    LogEvent(eventName, parameterName, std::string(value));
  }
  static void LogEvent(const std::string& eventName, const std::string& parameterName, int value);
  static void LogEvent(const std::string& eventName, const std::string& parameterName, int64_t value);
  static void LogEvent(const std::string& eventName, const std::string& parameterName, double value);
  static void LogEvent(const std::string& eventName, const std::vector<platform::firebase::Parameter>& parameters);

  // "checkpoint_" + path and checkpoint, each at least two digits: (1, 2) -> "checkpoint_01_02".
  static void Checkpoint(int checkpoint) { Checkpoint(0, checkpoint); }
  static void Checkpoint(int path, int checkpoint);
  static std::string CheckpointName(int path, int checkpoint);

  static void SetUserProperty(const std::string& name, const std::string& value);
  static void SetUserProperty(const std::string& name, const char* value) { SetUserProperty(name, std::string(value)); }
  static void SetUserProperty(const std::string& name, int value);
  static void SetUserProperty(const std::string& name, int64_t value);
  static void SetUserProperty(const std::string& name, bool value);

  static void VirtualCurrencyEarn(const std::string& currency, double value, const std::string& source);
  static void VirtualCurrencySpent(const std::string& currency, double value, const std::string& itemName);

  // Main thread only (false elsewhere): whether a call made now is sent.
  static bool CanLog();
};

}  // namespace Vemko::Firebase::Analytics
