// Updates GameSettings from remote configuration, field by field, then saves "GameSettings.json".
// Its scene object starts inactive; OnFirebaseAvailable activates it, which lets the start routine
// run: defaults from the current settings, one fetch with cache expiration 0, activation, ParseData.
// Remote keys are the field names, prefixed with devPrefixKey ("dev_") in development builds. Only
// values whose source is remote change a field; a remote value that does not fit its field (wrong
// kind, outside the 32-bit range, too long) is logged and leaves the field as it was.
#pragma once

#include <functional>
#include <string>

#include "services/GameSettings.h"
#include "services/ServiceManager.h"

namespace Vemko::Firebase::RemoteConfig {

class IRemoteConfigEventObserver {
 public:
  virtual ~IRemoteConfigEventObserver() = default;
  virtual void OnRemoteConfigUnavailable() {}
  virtual void OnRemoteConfigStartToFetching() {}
  virtual void OnRemoteConfigUpdated() {}
};

class RemoteConfigManager : public Utilities::SingletonServiceManager<RemoteConfigManager> {
 public:
  std::string devPrefixKey = "dev_";

  void OnRemoteConfigUnavailable(std::function<void()> action) { AddOnInitFailedListener(std::move(action)); }
  void OnRemoteConfigUpdated(std::function<void()> action) { AddOnInitSucceedListener(std::move(action)); }
  void OnFirebaseAvailable();
  void OnFirebaseUnavailable();

  // The update step, public for tests: every field from its remote key, then save.
  void ParseData();

 protected:
  void OnEnable() override;
  engine::Task StartRoutine() override;

 private:
  void Fetch();
  void FetchComplete(int outcome);
  GameSettings* _gameSettings = nullptr;
};

}  // namespace Vemko::Firebase::RemoteConfig
