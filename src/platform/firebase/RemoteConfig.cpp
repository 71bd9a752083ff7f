/*
 * Plays a remote configuration service whose requests end on the service clock. Values pass
 * through separate maps: a successful fetch copies the server map to the fetched map, and an
 * activation copies that to the active map, which GetValue reads ahead of the defaults. A fetch
 * alone therefore changes nothing that GetValue returns. Each request notes the generation and
 * picks its delay under the mutex; its completion locks again, drops itself if the generation has
 * moved on, updates the state and calls the caller's function after unlocking.
 */
#include "platform/firebase/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Json.h"
#include "engine/Log.h"
#include "platform/JitterSource.h"
#include "platform/Reachability.h"
#include "platform/ServiceClock.h"

namespace platform::firebase {
namespace {

std::string_view Trim(std::string_view text) {
  // std::isspace is undefined for negative values other than EOF, which a plain char may hold in
  // non-ASCII text, hence the cast.
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// from_chars takes no leading '+', the SDK's parsers do.
std::string_view DropPlus(std::string_view text) {
  // A second sign keeps the plus in place so that the parse fails: "+5" becomes "5", but "+-5"
  // stays whole and is rejected instead of being read as -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

void Report(bool* ok, bool value) {
  if (ok) *ok = value;
}

}  // namespace

const char* ToString(ValueSource source) {
  switch (source) {
    case ValueSource::StaticValue: return "StaticValue";
    case ValueSource::RemoteValue: return "RemoteValue";
    case ValueSource::DefaultValue: return "DefaultValue";
  }
  return "StaticValue";
}

const char* ToString(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Success: return "success";
    case FetchOutcome::Error: return "error";
    case FetchOutcome::Throttled: return "throttled";
    case FetchOutcome::Pending: return "pending";
    case FetchOutcome::Cancelled: return "cancelled";
  }
  return "success";
}

// The match is exact and case-sensitive, so "Success" gives an empty result.
std::optional<FetchOutcome> FetchOutcomeFromString(std::string_view name) {
  for (FetchOutcome outcome : {FetchOutcome::Success, FetchOutcome::Error, FetchOutcome::Throttled,
                               FetchOutcome::Pending, FetchOutcome::Cancelled}) {
    if (name == ToString(outcome)) return outcome;
  }
  return std::nullopt;
}

double ConfigValue::DoubleValue(bool* ok) const {
  const std::string_view trimmed = DropPlus(Trim(text));
  if (trimmed.empty()) {
    // Empty text is a valid zero only for a StaticValue, which is what GetValue returns for a key
    // it does not find. A remote or default value that is blank reports failure.
    Report(ok, source == ValueSource::StaticValue);
    return 0;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // The whole text must be one finite number: " 5 " gives 5, while "5x" stops short of the end and
  // "inf" parses but is not finite, so both report failure and give 0.
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite(value)) {
    Report(ok, false);
    return 0;
  }
  Report(ok, true);
  return value;
}

int64_t ConfigValue::LongValue(bool* ok) const {
  const std::string_view trimmed = DropPlus(Trim(text));
  if (trimmed.empty()) {
    Report(ok, source == ValueSource::StaticValue);
    return 0;
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // Only a whole decimal integer passes: "3.0" stops at the point, and a number beyond the int64_t
  // range comes back as an error instead of wrapping.
  if (error != std::errc() || end != trimmed.data() + trimmed.size()) {
    Report(ok, false);
    return 0;
  }
  Report(ok, true);
  return value;
}

bool ConfigValue::BooleanValue(bool* ok) const {
  // Trimming and lowering let " Yes " and "TRUE" match the words below. Text in neither list, such
  // as "2", gives false with failure reported.
  std::string lower(Trim(text));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.empty()) {
    Report(ok, source == ValueSource::StaticValue);
    return false;
  }
  for (const char* word : {"1", "true", "t", "yes", "y", "on"}) {
    if (lower == word) {
      Report(ok, true);
      return true;
    }
  }
  for (const char* word : {"0", "false", "f", "no", "n", "off"}) {
    if (lower == word) {
      Report(ok, true);
      return false;
    }
  }
  Report(ok, false);
  return false;
}

// The mutex guards the other fields. Callers' functions run only after it is released, so they may
// call RemoteConfig again without deadlock.
struct RemoteConfig::Impl {
  mutable std::mutex mutex;
  RemoteConfigSettings settings;
  JitterSource jitter{"remote_config"};
  // Bumped by Reset: completions of older requests are dropped.
  uint64_t generation = 0;

  std::map<std::string, std::string> server;
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> fetched;
  // True from a successful fetch until the activation that takes it, so two activations after one
  // fetch report true, then false.
  bool fetchedUnactivated = false;
  // Stays true through later failed fetches; only Reset clears it.
  bool everFetched = false;
  std::map<std::string, std::string> active;
  ConfigInfo info;

  // Runs under the lock; returns how the fetch task ends.
  TaskOutcome CompleteFetchLocked(double now) {
    // The order matters: a cut-off network fails the fetch before the throttle is looked at, and a
    // throttle window left by an earlier fetch wins over the configured outcome, even Success.
    if (Reachability::Instance().IsCutOff(now)) return Fail(FetchFailureReason::Error);
    if (now < info.throttledEndTime) return Fail(FetchFailureReason::Throttled);
    switch (settings.outcome) {
      case FetchOutcome::Success:
        fetched = server;
        fetchedUnactivated = true;
        everFetched = true;
        info.lastFetchStatus = LastFetchStatus::Success;
        // Overwrites the reason that an earlier failed fetch may have left.
        info.lastFetchFailureReason = FetchFailureReason::Invalid;
        info.fetchTime = now;
        return TaskOutcome::Completed;
      case FetchOutcome::Error: return Fail(FetchFailureReason::Error);
      case FetchOutcome::Throttled:
        // With now at 100 and throttledFor at 3600 the window ends at 3700. A fetch ending at 3699
        // is refused by the check above without moving the end; one ending at 3700 reaches this
        // switch again.
        info.throttledEndTime = now + settings.throttledFor;
        return Fail(FetchFailureReason::Throttled);
      case FetchOutcome::Pending:
        // The server has not answered by the time the task gives up waiting.
        info.lastFetchStatus = LastFetchStatus::Pending;
        // The task completes although nothing was fetched, so a caller has to read the status from
        // Info() and not go by the outcome alone.
        return TaskOutcome::Completed;
      case FetchOutcome::Cancelled:
        info.lastFetchStatus = LastFetchStatus::Failure;
        info.lastFetchFailureReason = FetchFailureReason::Invalid;
        return TaskOutcome::Cancelled;
    }
    return Fail(FetchFailureReason::Error);
  }

  // Leaves the fetched map, its flag and fetchTime untouched, so a copy fetched earlier can still
  // be activated after a failure.
  TaskOutcome Fail(FetchFailureReason reason) {
    info.lastFetchStatus = LastFetchStatus::Failure;
    info.lastFetchFailureReason = reason;
    return TaskOutcome::Faulted;
  }
};

RemoteConfig& RemoteConfig::DefaultInstance() {
  // Never destroyed: the clock's worker may still complete a request while statics are torn down.
  static RemoteConfig* instance = new RemoteConfig();
  return *instance;
}

RemoteConfig::RemoteConfig() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
RemoteConfig::~RemoteConfig() = default;

void RemoteConfig::SetDefaultsAsync(const std::map<std::string, std::string>& defaults,
                                    std::function<void()> onDone) {
  double delay;
  uint64_t generation;
  {
    std::lock_guard lock(impl_->mutex);
    delay = impl_->jitter.Draw(impl_->settings.defaultsDelay, impl_->settings.jitter);
    generation = impl_->generation;
  }
  // The completion holds a raw pointer to the state, so the instance must outlive it;
  // DefaultInstance ensures this by never destroying its object.
  ServiceClock::Instance().Schedule(delay,
                                    [impl = impl_.get(), generation, defaults, onDone = std::move(onDone)] {
                                      {
                                        std::lock_guard lock(impl->mutex);
                                        if (generation != impl->generation) return;
                                        // Replaces the whole map, so a default missing from the
                                        // new set is gone, not merged.
                                        impl->defaults = defaults;
                                      }
                                      if (onDone) onDone();
                                    });
}

void RemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> onDone) {
  double delay;
  uint64_t generation;
  bool fromCache = false;
  {
    std::lock_guard lock(impl_->mutex);
    generation = impl_->generation;
    const double now = ServiceClock::Instance().Now();
    // A young enough fetched copy answers at once, without asking the server.
    fromCache = cacheExpirationSeconds > 0 && impl_->everFetched &&
                impl_->info.lastFetchStatus == LastFetchStatus::Success &&
                now - impl_->info.fetchTime < cacheExpirationSeconds;
    // For example, a copy fetched at 100 with an expiration of 60 is used at 159 but not at 160,
    // and an expiration of 0 asks the server. A cached answer takes no jitter draw.
    delay = fromCache ? 0 : impl_->jitter.Draw(impl_->settings.fetchLatency, impl_->settings.jitter);
    // Lets Info() show the fetch under way. It also rules out the cache for another fetch asked
    // before this one ends, since the cache needs a Success status.
    if (!fromCache) impl_->info.lastFetchStatus = LastFetchStatus::Pending;
  }
  ServiceClock::Instance().Schedule(delay,
                                    [impl = impl_.get(), generation, fromCache, onDone = std::move(onDone)] {
                                      TaskOutcome outcome = TaskOutcome::Completed;
                                      {
                                        std::lock_guard lock(impl->mutex);
                                        if (generation != impl->generation) return;
                                        // A cached answer skips this, so it ends as Completed and
                                        // leaves the info as it was. Otherwise the clock is read
                                        // again, because the network and throttle checks go by
                                        // when the fetch ends, not when it was asked.
                                        if (!fromCache)
                                          outcome = impl->CompleteFetchLocked(ServiceClock::Instance().Now());
                                      }
                                      if (onDone) onDone(outcome);
                                    });
}

void RemoteConfig::ActivateAsync(std::function<void(bool activated)> onDone) {
  double delay;
  uint64_t generation;
  {
    std::lock_guard lock(impl_->mutex);
    delay = impl_->jitter.Draw(impl_->settings.activateDelay, impl_->settings.jitter);
    generation = impl_->generation;
  }
  ServiceClock::Instance().Schedule(delay, [impl = impl_.get(), generation, onDone = std::move(onDone)] {
    bool activated = false;
    {
      std::lock_guard lock(impl->mutex);
      if (generation != impl->generation) return;
      // What counts is whether a fetched copy is waiting when this runs, not when ActivateAsync
      // was called. With none waiting, the active map stays and the caller gets false.
      if (impl->fetchedUnactivated) {
        impl->active = impl->fetched;
        impl->fetchedUnactivated = false;
        activated = true;
      }
    }
    if (onDone) onDone(activated);
  });
}

ConfigInfo RemoteConfig::Info() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->info;
}

ConfigValue RemoteConfig::GetValue(const std::string& key) const {
  std::lock_guard lock(impl_->mutex);
  // Presence decides, not content: an active key with empty text still hides its default.
  if (auto found = impl_->active.find(key); found != impl_->active.end()) {
    return {.text = found->second, .source = ValueSource::RemoteValue};
  }
  if (auto found = impl_->defaults.find(key); found != impl_->defaults.end()) {
    return {.text = found->second, .source = ValueSource::DefaultValue};
  }
  return {.text = "", .source = ValueSource::StaticValue};
}

std::optional<std::map<std::string, std::string>> RemoteConfig::ParseServerValues(std::string_view json,
                                                                                  std::string* error) {
  std::string parseError;
  std::optional<nlohmann::json> document = engine::ParseJson(json, &parseError);
  if (!document) {
    if (error) *error = parseError;
    return std::nullopt;
  }
  if (!document->is_object()) {
    if (error)
      *error = std::string("expected one JSON object from remote key to value, got ") + document->type_name();
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  // Values that are not strings are kept as their JSON text: {"a": 3, "b": true, "c": null} gives
  // "3" for a, "true" for b and no c. An empty object is valid and gives an empty map.
  for (const auto& [key, value] : document->items()) {
    if (value.is_null()) {
      engine::Log::Warning("RemoteConfig: server value " + engine::TextExcerpt(key) +
                           " is null; leaving the key out");
    } else if (value.is_string()) {
      values[key] = value.get<std::string>();
    } else {
      values[key] = value.dump();
    }
  }
  return values;
}

bool RemoteConfig::LoadServerFile(const std::string& path, std::string* error) {
  std::string readError;
  std::optional<std::string> text = engine::ReadFile(path, &readError);
  if (!text) {
    if (error) *error = readError;
    return false;
  }
  std::string parseError;
  auto values = ParseServerValues(*text, &parseError);
  if (!values) {
    if (error) *error = path + ": " + parseError;
    return false;
  }
  engine::Log::Info("RemoteConfig: " + std::to_string(values->size()) + " server values from " + path);
  // Reached only once the file has been read and parsed in full, so a failure above leaves the
  // previous server values in place.
  SetServerValues(std::move(*values));
  return true;
}

// Replaces the whole server map. GetValue shows the new values only after a successful fetch and
// then an activation.
void RemoteConfig::SetServerValues(std::map<std::string, std::string> values) {
  std::lock_guard lock(impl_->mutex);
  impl_->server = std::move(values);
}

void RemoteConfig::Configure(const RemoteConfigSettings& settings) {
  std::lock_guard lock(impl_->mutex);
  // A fetch already under way keeps its drawn delay but reads the outcome when it ends, so
  // settings given here can still decide how it ends.
  impl_->settings = settings;
  impl_->jitter.Seed(settings.seed);
}

RemoteConfigSettings RemoteConfig::Settings() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->settings;
}

void RemoteConfig::Reset() {
  std::lock_guard lock(impl_->mutex);
  // The generation only moves forward. Setting it back to 0 with the other fields would let a
  // completion from before an earlier reset match again and write into the fresh state.
  const uint64_t generation = impl_->generation + 1;
  impl_->settings = {};
  impl_->jitter.Seed(0);
  impl_->server.clear();
  impl_->defaults.clear();
  impl_->fetched.clear();
  impl_->fetchedUnactivated = false;
  impl_->everFetched = false;
  impl_->active.clear();
  impl_->info = {};
  impl_->generation = generation;
}

}  // namespace platform::firebase
