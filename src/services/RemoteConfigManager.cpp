/*
 * Runs remote configuration as a chain of callbacks: StartRoutine hands the current settings to
 * the SDK as defaults, and Fetch, FetchComplete and ParseData follow, each started when the step
 * before it completes. SDK completions go through MainThreadDispatcher before they touch the
 * component. They hold a Handle instead of this, so the chain stops quietly if the manager was
 * destroyed meanwhile. Settings cross in both directions through GameSettings::VisitFields:
 * DefaultsWriter copies the fields out as text, and RemoteReader overwrites them in place.
 */
#include "services/RemoteConfigManager.h"

#include <limits>

#include "engine/Json.h"
#include "platform/firebase/RemoteConfig.h"
#include "services/MainThreadDispatcher.h"

namespace Vemko::Firebase::RemoteConfig {
namespace fb = platform::firebase;
using Utilities::MainThreadDispatcher;

namespace {

// Defaults map: field name -> value as the SDK's text.
class DefaultsWriter final : public Utilities::FieldVisitor {
 public:
  // Keyed by the bare field name, without the prefix RemoteReader may add. Defaults never reach a
  // field through RemoteReader, which applies remote values only.
  std::map<std::string, std::string> out;
  void Field(const char* n, int& v) override { out[n] = std::to_string(v); }
  void Field(const char* n, bool& v) override { out[n] = v ? "true" : "false"; }
  void Field(const char* n, std::string& v) override { out[n] = v; }
};

// Each overload looks the value up, converts it, checks it and assigns last, so any early return
// leaves the field untouched.
class RemoteReader final : public Utilities::FieldVisitor {
 public:
  explicit RemoteReader(std::string prefix) : prefix_(std::move(prefix)) {}
  void Field(const char* n, int& v) override {
    fb::ConfigValue value;
    if (!Fetch(n, "Int32", value)) return;
    bool ok = false;
    int64_t x = value.LongValue(&ok);
    // The range is checked in 64 bits, before narrowing: 3000000000 converts to a long but exceeds
    // 2147483647, so it is refused and not wrapped to a negative number.
    if (!ok || x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
      return Refuse(n, value, "a 32-bit whole number");
    v = static_cast<int>(x);
  }
  void Field(const char* n, bool& v) override {
    fb::ConfigValue value;
    if (!Fetch(n, "Boolean", value)) return;
    bool ok = false;
    bool b = value.BooleanValue(&ok);
    if (!ok) return Refuse(n, value, "true or false");
    v = b;
  }
  void Field(const char* n, std::string& v) override {
    fb::ConfigValue value;
    if (!Fetch(n, "String", value)) return;
    // A text exactly at the limit still passes.
    if (value.text.size() > Utilities::kMaxSettingText) return Refuse(n, value, "a text of at most 4096 characters");
    v = value.StringValue();
  }

 private:
  // UpdateFieldValue's look-up and log line; true when the value is remote and should be applied.
  bool Fetch(const char* field, const char* type, fb::ConfigValue& value) {
    // With prefix "dev_" a field named "coins" is looked up as "dev_coins"; with an empty prefix
    // the key is "coins".
    std::string key = prefix_ + field;
    value = fb::RemoteConfig::DefaultInstance().GetValue(key);
    engine::Log::Info("RemoteConfigManager:UpdateFieldValue: " + key + " \n " + type + " " + field + " - " +
                      fb::ToString(value.source));
    return value.source == fb::ValueSource::RemoteValue;
  }
  void Refuse(const char* field, const fb::ConfigValue& value, const char* wanted) {
    engine::Log::Warning(std::string("RemoteConfigManager:UpdateFieldValue: ") + field + " needs " + wanted +
                         ", not " + engine::TextExcerpt(value.text) + "; it keeps its value");
  }
  std::string prefix_;
};

}  // namespace

// The pointer is null when no packaged settings could be loaded, so StartRoutine and ParseData
// both test it.
void RemoteConfigManager::OnEnable() { _gameSettings = GameSettings::Instance(); }

void RemoteConfigManager::OnFirebaseAvailable() { gameObject()->SetActive(true); }

// The object is still inactive here and Begin has not run, so the status goes from Idle straight
// to Finished; the failure and finished listeners run all the same.
void RemoteConfigManager::OnFirebaseUnavailable() { OnInitFailedHandler(); }

engine::Task RemoteConfigManager::StartRoutine() {
  // Must come first: the base routine sets the status to Starting and throws on a start after a
  // success, before the SDK is touched.
  co_await SingletonServiceManager::StartRoutine();
  engine::Log::Info("RemoteConfigManager: InitializeRemoteConfig");
  if (!_gameSettings) {
    engine::Log::Error("RemoteConfigManager: there are no game settings to update");
    OnInitFailedHandler();
    co_return;
  }
  DefaultsWriter defaults;
  _gameSettings->VisitFields(defaults);
  engine::Handle<RemoteConfigManager> self(this);
  fb::RemoteConfig::DefaultInstance().SetDefaultsAsync(defaults.out, [self] {
    MainThreadDispatcher::RunOnMainThread([self] {
      if (RemoteConfigManager* m = self.get()) {
        engine::Log::Info("RemoteConfigManager: RemoteConfig configured and ready!");
        m->Fetch();
      }
    });
  });
}

void RemoteConfigManager::Fetch() {
  engine::Log::Info("RemoteConfigManager: Fetching data...");
  engine::Handle<RemoteConfigManager> self(this);
  // With expiration 0 no cached result counts as fresh, so the SDK asks the server.
  fb::RemoteConfig::DefaultInstance().FetchAsync(0, [self](fb::TaskOutcome outcome) {
    MainThreadDispatcher::RunOnMainThread([self, outcome] {
      if (RemoteConfigManager* m = self.get()) m->FetchComplete(static_cast<int>(outcome));
    });
  });
}

// The outcome only chooses the log line. What happens next depends on lastFetchStatus, so a
// cancelled or faulted task goes through the switch as well.
void RemoteConfigManager::FetchComplete(int outcomeValue) {
  auto outcome = static_cast<fb::TaskOutcome>(outcomeValue);
  if (outcome == fb::TaskOutcome::Cancelled)
    engine::Log::Info("RemoteConfigManager:FetchComplete: Fetch canceled.");
  else if (outcome == fb::TaskOutcome::Faulted)
    engine::Log::Info("RemoteConfigManager:FetchComplete: Fetch encountered an error.");
  else
    engine::Log::Info("RemoteConfigManager:FetchComplete: Fetch completed successfully!");

  fb::ConfigInfo info = fb::RemoteConfig::DefaultInstance().Info();
  switch (info.lastFetchStatus) {
    case fb::LastFetchStatus::Success: {
      engine::Handle<RemoteConfigManager> self(this);
      // The bool is ignored: ParseData runs whether or not the activation changed anything. info
      // is captured by value because this function has returned by then.
      fb::RemoteConfig::DefaultInstance().ActivateAsync([self, info](bool) {
        MainThreadDispatcher::RunOnMainThread([self, info] {
          RemoteConfigManager* m = self.get();
          if (!m) return;
          engine::Log::Info("RemoteConfigManager:FetchComplete: Remote data loaded and ready (last fetch time " +
                            std::to_string(info.fetchTime) + ").");
          // Must precede OnInitSucceedHandler, so that success listeners already see the updated
          // settings.
          m->ParseData();
          engine::Log::Info("RemoteConfigManager:FetchComplete: Update GameSettings values successfully");
          m->OnInitSucceedHandler();
        });
      });
      break;
    }
    case fb::LastFetchStatus::Failure:
      OnInitFailedHandler();
      if (info.lastFetchFailureReason == fb::FetchFailureReason::Throttled)
        engine::Log::Info("RemoteConfigManager: Fetch throttled until " + std::to_string(info.throttledEndTime));
      else if (info.lastFetchFailureReason == fb::FetchFailureReason::Error)
        engine::Log::Info("RemoteConfigManager: Fetch failed for unknown reason");
      break;
    // A pending fetch counts as a failure here, so the finished listeners still run; nothing waits
    // for it or tries again.
    case fb::LastFetchStatus::Pending:
      engine::Log::Info("RemoteConfigManager: Latest Fetch call still pending.");
      OnInitFailedHandler();
      break;
  }
}

void RemoteConfigManager::ParseData() {
  engine::Log::Info("RemoteConfigManager:ParseData");
  if (!_gameSettings) return;
  BuildSettings* build = BuildSettings::Instance();
  // Missing build settings count as development, so the prefixed keys are read unless production
  // is stated outright.
  bool production = build && build->runtimeEnvironment == BuildSettings::RuntimeEnvironment::Production;
  RemoteReader reader(production ? "" : devPrefixKey);
  _gameSettings->VisitFields(reader);
  _gameSettings->SaveToPersistentData();
}

}  // namespace Vemko::Firebase::RemoteConfig
