/*
 * Answers a dependency check from settings, without checking anything itself. A request takes its
 * jittered delay and its status under the mutex, then leaves the caller's function with the
 * service clock, which runs it with no lock of this code held. The status names convert in both
 * directions through one switch, with a table of the statuses for the way back from text.
 */
#include "platform/firebase/FirebaseApp.h"

#include <mutex>
#include <utility>

#include "platform/JitterSource.h"
#include "platform/ServiceClock.h"

namespace platform::firebase {
namespace {

// DependencyStatusFromString walks this table, so a status added to the enum must be listed here
// too, or its name is not recognised.
constexpr DependencyStatus kAllStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableUpdaterequired,
    DependencyStatus::UnavailableOther,
};

struct State {
  std::mutex mutex;
  FirebaseAppSettings settings;
  JitterSource jitter{"firebase"};
};

State& GetState() {
  static State state;
  return state;
}

}  // namespace

const char* ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "UnavailableOther";
}

std::optional<DependencyStatus> DependencyStatusFromString(std::string_view name) {
  for (DependencyStatus status : kAllStatuses) {
    if (name == ToString(status)) return status;
  }
  return std::nullopt;
}

void FirebaseApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) {
  State& state = GetState();
  double delay;
  DependencyStatus status;
  {
    // The lock covers the draw as well as the settings, because concurrent checks share one jitter
    // source.
    std::lock_guard lock(state.mutex);
    delay = state.jitter.Draw(state.settings.dependencyDelay, state.settings.jitter);
    status = state.settings.dependencyStatus;
  }
  ServiceClock::Instance().Schedule(delay, [onDone = std::move(onDone), status] {
    if (onDone) onDone(status);
  });
}

void FirebaseApp::Configure(const FirebaseAppSettings& settings) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.settings = settings;
  state.jitter.Seed(settings.seed);
}

FirebaseAppSettings FirebaseApp::Settings() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.settings;
}

// Going through Configure also reseeds the jitter, with the default seed 0, so draws after a reset
// start over.
void FirebaseApp::Reset() { Configure(FirebaseAppSettings{}); }

}  // namespace platform::firebase
