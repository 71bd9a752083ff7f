// Stand-in for the remote configuration SDK. The "server" is a JSON object from remote key to value,
// given by `--remote-config FILE` (or set by tests). Completions arrive on the service clock's worker.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::firebase {

enum class ValueSource { StaticValue, RemoteValue, DefaultValue };
const char* ToString(ValueSource source);

// A value with the SDK's conversions. Numbers and booleans are parsed from the text the way the real
// SDK does; `ok` reports whether the text was of that kind, so callers can refuse a bad value.
// Surrounding blanks are ignored; numbers take an optional sign and must be finite; booleans are
// "1", "true", "t", "yes", "y", "on" or "0", "false", "f", "no", "n", "off" in any case. Empty text
// converts to 0 / false, and is of the right kind only for a static value (the SDK's "no value").
// A value of the wrong kind converts to 0 / false.
struct ConfigValue {
  std::string text;
  ValueSource source = ValueSource::StaticValue;
  std::string StringValue() const { return text; }
  double DoubleValue(bool* ok = nullptr) const;
  int64_t LongValue(bool* ok = nullptr) const;
  bool BooleanValue(bool* ok = nullptr) const;
  std::vector<uint8_t> ByteArrayValue() const { return {text.begin(), text.end()}; }
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
enum class TaskOutcome { Completed, Faulted, Cancelled };

// What the stand-in's "server" does with a fetch (set from `--services FILE`), by task outcome and
// last fetch status:
//   Success    Completed, Success (fetch time set; activation then makes the values current)
//   Error      Faulted, Failure with reason Error
//   Throttled  Faulted, Failure with reason Throttled; throttled until now + throttledFor
//   Pending    Completed, status still Pending
//   Cancelled  Cancelled, Failure with reason Invalid
// Whatever the outcome, a fetch fails as throttled while an earlier throttling lasts, and with an
// error while the game is forced offline (`--offline`). The status reads Pending while a fetch is
// under way. A fetch whose cache expiration is above 0 answers at once from a young enough fetch.
enum class FetchOutcome { Success, Error, Throttled, Pending, Cancelled };
// "success", "error", "throttled", "pending", "cancelled".
const char* ToString(FetchOutcome outcome);
std::optional<FetchOutcome> FetchOutcomeFromString(std::string_view name);

struct RemoteConfigSettings {
  double defaultsDelay = 0.05;  // service clock seconds
  double fetchLatency = 0.5;
  double activateDelay = 0.05;
  FetchOutcome outcome = FetchOutcome::Success;
  double throttledFor = 3600;  // length of a throttling that a fetch runs into
  double jitter = 0;           // fraction of each delay, drawn from the seeded stream "remote_config"
  uint64_t seed = 0;
};

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  double throttledEndTime = 0;  // service clock seconds
  double fetchTime = 0;         // service clock seconds of the last successful fetch
};

class RemoteConfig {
 public:
  static RemoteConfig& DefaultInstance();

  void SetDefaultsAsync(const std::map<std::string, std::string>& defaults, std::function<void()> onDone);
  void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> onDone);
  void ActivateAsync(std::function<void(bool activated)> onDone);
  ConfigInfo Info() const;
  ConfigValue GetValue(const std::string& key) const;

  // The server's values from a JSON object of remote key to value: strings as they are, numbers and
  // booleans as their JSON text, nested objects and arrays as their JSON text; a null leaves its key
  // out (with a warning). Empty with the reason when the text is not such an object.
  static std::optional<std::map<std::string, std::string>> ParseServerValues(std::string_view json,
                                                                             std::string* error = nullptr);
  // `--remote-config FILE`: replaces the server's values. On failure returns false with the reason
  // (naming the file) and keeps the values it had.
  bool LoadServerFile(const std::string& path, std::string* error = nullptr);
  // Replaces the server's values; a fetch that ends later sees them.
  void SetServerValues(std::map<std::string, std::string> values);

  // Replaces the settings and reseeds the jitter; requests already made keep what they drew.
  void Configure(const RemoteConfigSettings& settings);
  RemoteConfigSettings Settings() const;

  // Back to a fresh install with default settings and an empty server (tests). Requests still on the
  // clock end without a completion.
  void Reset();

 private:
  RemoteConfig();
  ~RemoteConfig();
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::firebase
