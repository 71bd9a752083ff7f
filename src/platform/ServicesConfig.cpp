#include "platform/ServicesConfig.h"

#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Json.h"
#include "engine/Log.h"

namespace platform {
namespace {

using nlohmann::json;

// Carries a failed check out through the nested handlers to Parse, the one place that catches it.
// Other exception types pass through Parse, so a handler should report bad input with this one.
struct BadConfig : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The key is the full dotted path, so a bad value deep in the file can be found from the message
// alone, as in "network.drops[2].at must be a number of seconds >= 0, got ...".
[[noreturn]] void Fail(const std::string& key, const std::string& expected, const json& got) {
  throw BadConfig(key + " must be " + expected + ", got " + engine::JsonExcerpt(got));
}

// Top-level keys have an empty section and keep their bare name: "seed" stays "seed", while
// "drops" in "network" becomes "network.drops".
std::string Join(const std::string& section, const std::string& key) {
  return section.empty() ? key : section + "." + key;
}

// Returns the same reference it was given, so the check can wrap an argument in a call to Fields
// without copying the object.
const json& RequireObject(const json& value, const std::string& key) {
  if (!value.is_object()) Fail(key, "an object", value);
  return value;
}

double Seconds(const json& value, const std::string& key) {
  // The type test must come first: get<double>() on a value that is not a number throws the JSON
  // library's own exception, which Parse does not catch. Zero is accepted.
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
    Fail(key, "a number of seconds >= 0", value);
  }
  return value.get<double>();
}

double Jitter(const json& value, const std::string& key) {
  // Both ends are allowed. The range is tested as a negated "inside", so a value that compares
  // false with everything, such as NaN, is refused too.
  if (!value.is_number() || !(value.get<double>() >= 0 && value.get<double>() <= 1)) {
    Fail(key, "a fraction from 0 to 1", value);
  }
  return value.get<double>();
}

std::string Text(const json& value, const std::string& key) {
  if (!value.is_string()) Fail(key, "a string", value);
  return value.get<std::string>();
}

// Walks one object: each known key goes to its handler (in the order of `handlers`, so a section's
// default can precede its overrides); the rest are warned about.
void Fields(const json& object, const std::string& section,
            const std::vector<std::pair<const char*, std::function<void(const json&, const std::string&)>>>&
                handlers) {
  // A key missing from the object is skipped without an error, so its setting keeps the default it
  // had. Handlers for required keys must record that they ran, as Drop does.
  for (const auto& [name, handle] : handlers) {
    if (auto found = object.find(name); found != object.end()) handle(*found, Join(section, name));
  }
  // A second pass over the object itself finds the keys no handler claimed. A misspelled key
  // therefore leaves its setting at the default and shows up only as this warning.
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const auto& handler : handlers) known = known || key == handler.first;
    if (!known)
      engine::Log::Warning("ServicesConfig: unknown key " + engine::TextExcerpt(Join(section, key)) +
                           " ignored");
  }
}

// Message data is held as text, so other JSON types are written out compactly: the number 42
// becomes "42" and a nested object becomes its JSON on one line. Strings are taken as they are,
// since dumping them would add quotes. Invalid UTF-8 is replaced during the dump rather than
// throwing.
std::string DataText(const json& value) {
  return value.is_string() ? value.get<std::string>()
                           : value.dump(-1, ' ', false, json::error_handler_t::replace);
}

firebase::ScheduledMessage Message(const json& value, const std::string& key) {
  // Checked before Fields, whose lookups simply find nothing in an array or a number: such a value
  // would otherwise pass with warnings and yield a message made of defaults.
  RequireObject(value, key);
  firebase::ScheduledMessage scheduled;
  Fields(value, key,
         {
             {"at", [&](const json& v, const std::string& k) { scheduled.at = Seconds(v, k); }},
             {"from", [&](const json& v, const std::string& k) { scheduled.message.from = Text(v, k); }},
             {"message_id",
              [&](const json& v, const std::string& k) { scheduled.message.messageId = Text(v, k); }},
             {"data",
              [&](const json& v, const std::string& k) {
                RequireObject(v, k);
                // The keys under "data" are free-form, so they are copied directly instead of
                // going through Fields, which would warn about each of them.
                for (const auto& [dataKey, dataValue] : v.items()) {
                  scheduled.message.data[dataKey] = DataText(dataValue);
                }
              }},
         });
  return scheduled;
}

// An empty result has two meanings, told apart by `known`: "interfaces" is a valid name that asks
// for no forced answer, while an unrecognised name gives the same nullopt with `known` false.
// Callers must test `known`, not the result.
std::optional<NetworkReachability> ReachabilityFromName(const std::string& name, bool* known) {
  *known = true;
  if (name == "interfaces") return std::nullopt;
  for (NetworkReachability value : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                                    NetworkReachability::ReachableViaLocalAreaNetwork}) {
    if (name == ToString(value)) return value;
  }
  *known = false;
  return std::nullopt;
}

NetworkDrop Drop(const json& value, const std::string& key) {
  RequireObject(value, key);
  NetworkDrop drop;
  // Zero is a valid value for both times and also their default, so the flags are the only way to
  // tell a key that was given from one left out.
  bool hasAt = false, hasFor = false;
  Fields(value, key,
         {
             {"at",
              [&](const json& v, const std::string& k) {
                drop.at = Seconds(v, k);
                hasAt = true;
              }},
             {"for",
              [&](const json& v, const std::string& k) {
                drop.duration = Seconds(v, k);
                hasFor = true;
              }},
         });
  // Both keys are required, unlike most settings here: a missing "for" would otherwise leave a
  // drop of duration 0, which never takes effect.
  if (!hasAt || !hasFor) Fail(key, "an object with \"at\" and \"for\"", value);
  return drop;
}

ServicesConfig FromJson(const json& root) {
  RequireObject(root, "the services file");
  ServicesConfig config;
  // Sets the shared default in the three sections that have a jitter; the network section has
  // none.
  auto setJitter = [&](double jitter) {
    config.firebase.jitter = jitter;
    config.remoteConfig.jitter = jitter;
    config.messaging.jitter = jitter;
  };
  Fields(
      root, "",
      {
          {"seed",
           [&](const json& v, const std::string& k) {
             // Negative numbers and fractions fail here, and so does 1.0, because the JSON library
             // stores it as a floating-point value.
             if (!v.is_number_unsigned()) Fail(k, "a whole number >= 0", v);
             config.seed = v.get<uint64_t>();
           }},
          {"jitter", [&](const json& v, const std::string& k) { setJitter(Jitter(v, k)); }},
          {"firebase",
           [&](const json& v, const std::string& k) {
             auto& settings = config.firebase;
             Fields(
                 RequireObject(v, k), k,
                 {
                     {"dependency_delay",
                      [&](const json& f, const std::string& fk) {
                        settings.dependencyDelay = Seconds(f, fk);
                      }},
                     {"dependency_status",
                      [&](const json& f, const std::string& fk) {
                        auto status = firebase::DependencyStatusFromString(f.is_string() ? Text(f, fk) : "");
                        // An unrecognised status ends the parse instead of falling back to a
                        // default; the message lists the accepted spellings and must be kept in
                        // step with the lookup.
                        if (!status) {
                          Fail(fk,
                               "one of \"Available\", \"UnavailableDisabled\", \"UnavailableInvalid\", "
                               "\"UnavailableMissing\", \"UnavailablePermission\", \"UnavailableUpdating\", "
                               "\"UnavailableUpdaterequired\", \"UnavailableOther\"",
                               f);
                        }
                        settings.dependencyStatus = *status;
                      }},
                     {"jitter",
                      [&](const json& f, const std::string& fk) { settings.jitter = Jitter(f, fk); }},
                 });
           }},
          {"remote_config",
           [&](const json& v, const std::string& k) {
             auto& settings = config.remoteConfig;
             Fields(
                 RequireObject(v, k), k,
                 {
                     {"defaults_delay",
                      [&](const json& f, const std::string& fk) { settings.defaultsDelay = Seconds(f, fk); }},
                     {"fetch_latency",
                      [&](const json& f, const std::string& fk) { settings.fetchLatency = Seconds(f, fk); }},
                     {"activate_delay",
                      [&](const json& f, const std::string& fk) { settings.activateDelay = Seconds(f, fk); }},
                     {"outcome",
                      [&](const json& f, const std::string& fk) {
                        auto outcome = firebase::FetchOutcomeFromString(f.is_string() ? Text(f, fk) : "");
                        if (!outcome) {
                          Fail(fk, "one of \"success\", \"error\", \"throttled\", \"pending\", \"cancelled\"",
                               f);
                        }
                        settings.outcome = *outcome;
                      }},
                     {"throttled_for",
                      [&](const json& f, const std::string& fk) { settings.throttledFor = Seconds(f, fk); }},
                     {"jitter",
                      [&](const json& f, const std::string& fk) { settings.jitter = Jitter(f, fk); }},
                 });
           }},
          {"messaging",
           [&](const json& v, const std::string& k) {
             auto& settings = config.messaging;
             Fields(RequireObject(v, k), k,
                    {
                        {"token_delay",
                         [&](const json& f, const std::string& fk) { settings.tokenDelay = Seconds(f, fk); }},
                        {"token",
                         [&](const json& f, const std::string& fk) {
                           settings.token = Text(f, fk);
                           // Leaving the key out keeps the default token, but giving an empty one
                           // is an error.
                           if (settings.token.empty()) Fail(fk, "a string that is not empty", f);
                         }},
                        {"messages",
                         [&](const json& f, const std::string& fk) {
                           if (!f.is_array()) Fail(fk, "an array", f);
                           for (size_t i = 0; i < f.size(); ++i) {
                             // The index becomes part of the key, so an error in the second
                             // message reads "messaging.messages[1].at".
                             settings.messages.push_back(Message(f[i], fk + "[" + std::to_string(i) + "]"));
                           }
                         }},
                        {"jitter",
                         [&](const json& f, const std::string& fk) { settings.jitter = Jitter(f, fk); }},
                    });
           }},
          {"network",
           [&](const json& v, const std::string& k) {
             auto& settings = config.network;
             Fields(RequireObject(v, k), k,
                    {
                        {"reachability",
                         [&](const json& f, const std::string& fk) {
                           bool known = false;
                           settings.reachability = ReachabilityFromName(f.is_string() ? Text(f, fk) : "", &known);
                           // The setting has already been assigned by now, which does no harm: the
                           // exception discards the whole config.
                           if (!known) {
                             Fail(fk,
                                  "one of \"interfaces\", \"ReachableViaLocalAreaNetwork\", "
                                  "\"ReachableViaCarrierDataNetwork\", \"NotReachable\"",
                                  f);
                           }
                         }},
                        {"drops",
                         [&](const json& f, const std::string& fk) {
                           if (!f.is_array()) Fail(fk, "an array", f);
                           // The size is checked before any drop is parsed. It throws directly
                           // because Fail would quote the array, while the useful detail is its
                           // length; exactly kMaxNetworkDrops entries still pass.
                           if (f.size() > ServicesConfig::kMaxNetworkDrops) {
                             throw BadConfig(fk + " must hold at most " +
                                             std::to_string(ServicesConfig::kMaxNetworkDrops) + " drops, got " +
                                             std::to_string(f.size()));
                           }
                           for (size_t i = 0; i < f.size(); ++i) {
                             settings.drops.push_back(Drop(f[i], fk + "[" + std::to_string(i) + "]"));
                           }
                         }},
                    });
           }},
      });
  return config;
}

}  // namespace

// `error` may be null and is written only on failure, so its earlier content survives a successful
// parse.
std::optional<ServicesConfig> ServicesConfig::Parse(std::string_view text, std::string* error) {
  std::string parseError;
  std::optional<json> root = engine::ParseJson(text, &parseError);
  if (!root) {
    if (error) *error = parseError;
    return std::nullopt;
  }
  try {
    return FromJson(*root);
  } catch (const BadConfig& bad) {
    if (error) *error = bad.what();
    return std::nullopt;
  }
}

std::optional<ServicesConfig> ServicesConfig::Load(const std::string& path, std::string* error) {
  std::string readError;
  std::optional<std::string> text = engine::ReadFile(path, &readError);
  if (!text) {
    if (error) *error = readError;
    return std::nullopt;
  }
  std::string parseError;
  std::optional<ServicesConfig> config = Parse(*text, &parseError);
  // Parse knows nothing of the path, so it is put in front here; a read error is passed on as
  // ReadFile worded it.
  if (!config && error) *error = path + ": " + parseError;
  return config;
}

void ServicesConfig::Apply(uint64_t fallbackSeed) const {
  // A seed in the file wins over the caller's, even when it is 0, because the optional tests for
  // presence and not for value.
  const uint64_t runSeed = seed.value_or(fallbackSeed);
  // The settings are copied because this method is const: the run's seed goes into the copy, and
  // the config can be applied again with another fallback.
  firebase::FirebaseAppSettings firebaseSettings = firebase;
  firebaseSettings.seed = runSeed;
  firebase::FirebaseApp::Configure(firebaseSettings);
  firebase::RemoteConfigSettings remoteSettings = remoteConfig;
  remoteSettings.seed = runSeed;
  firebase::RemoteConfig::DefaultInstance().Configure(remoteSettings);
  firebase::MessagingSettings messagingSettings = messaging;
  messagingSettings.seed = runSeed;
  firebase::Messaging::Configure(messagingSettings);
  // Takes no seed, as the drops are fixed times. This replaces the earlier forced answer and
  // schedule but leaves a forced offline state in place.
  Reachability::Instance().Configure(network);
}

}  // namespace platform
