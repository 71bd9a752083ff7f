// Stand-in for the app-services SDK's dependency check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::firebase {

// The answers the real check can give; "Available" is the good one.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther
};

const char* ToString(DependencyStatus status);
// The status whose ToString is `name`, exactly; empty for any other text.
std::optional<DependencyStatus> DependencyStatusFromString(std::string_view name);

// How the stand-in answers (set from `--services FILE`).
struct FirebaseAppSettings {
  double dependencyDelay = 0.3;  // service clock seconds
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  double jitter = 0;  // fraction of the delay, drawn from the seeded stream "firebase"
  uint64_t seed = 0;
};

class FirebaseApp {
 public:
  // Answers after the configured delay on the service clock's worker thread.
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone);

  // Replaces the settings and reseeds the jitter; checks already asked keep what they drew.
  static void Configure(const FirebaseAppSettings& settings);
  static FirebaseAppSettings Settings();
  // Back to the default settings (tests).
  static void Reset();
};

}  // namespace platform::firebase
