// How the outside-service stand-ins behave, from `--services FILE`. Every key is optional; a missing
// key keeps the default shown. Delays are seconds on the outside-service clock.
//
//   {
//     "seed": 1,                      // jitter draws; default: the program's --seed, else 0
//     "jitter": 0,                    // default jitter of every section below
//     "firebase": {
//       "dependency_delay": 0.3,      // until the dependency check answers
//       "dependency_status": "Available",
//                                     // or "UnavailableDisabled", "UnavailableInvalid",
//                                     // "UnavailableMissing", "UnavailablePermission",
//                                     // "UnavailableUpdating", "UnavailableUpdaterequired",
//                                     // "UnavailableOther"
//       "jitter": 0
//     },
//     "remote_config": {
//       "defaults_delay": 0.05,       // until the defaults are set
//       "fetch_latency": 0.5,         // until a fetch ends
//       "activate_delay": 0.05,       // until an activation ends
//       "outcome": "success",         // what a fetch does: "success", "error", "throttled" (the
//                                     // service then refuses fetches for "throttled_for" seconds),
//                                     // "pending" (ends with the fetch still pending), "cancelled"
//       "throttled_for": 3600,
//       "jitter": 0
//     },
//     "messaging": {
//       "token_delay": 1.0,           // from the first subscription until the registration token
//       "token": "stand-in-registration-token",
//       "messages": [                 // pushed messages, "at" seconds after the first subscription
//         {"at": 5.0, "from": "stand-in-sender", "message_id": "stand-in-message-1",
//          "data": {"key": "value"}}  // "from" and "message_id" may be left out; data values that
//       ],                            // are not strings arrive as their JSON text
//       "jitter": 0                   // jitter of the token delay (message times are exact)
//     },
//     "network": {
//       "reachability": "interfaces", // or "ReachableViaLocalAreaNetwork",
//                                     // "ReachableViaCarrierDataNetwork", "NotReachable": the
//                                     // answer instead of the machine's interfaces
//       "drops": [                    // the network is gone from "at" for "for" seconds of the
//         {"at": 5, "for": 10}        // outside-service clock (run time); at most 1000 drops
//       ]
//     }
//   }
//
// "jitter" is a fraction: each delay is scaled by a factor drawn evenly from [1 - jitter, 1 + jitter)
// from a generator seeded by "seed", so a seeded run repeats exactly. The server values of remote
// configuration come from `--remote-config FILE`, not from here.
//
// Unknown keys are logged as warnings and ignored. A value of the wrong type, a negative or
// non-finite delay, a jitter outside [0, 1], an unknown status, outcome or reachability, a drop
// without "at" or "for", or more drops than allowed is an error: the
// program prints the message and exits with status 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Reachability.h"
#include "platform/firebase/FirebaseApp.h"
#include "platform/firebase/Messaging.h"
#include "platform/firebase/RemoteConfig.h"

namespace platform {

struct ServicesConfig {
  std::optional<uint64_t> seed;
  firebase::FirebaseAppSettings firebase;
  firebase::RemoteConfigSettings remoteConfig;
  firebase::MessagingSettings messaging;
  NetworkSettings network;

  static constexpr size_t kMaxNetworkDrops = 1000;

  // Empty with the reason (naming the offending key) when the text is not a valid services file.
  static std::optional<ServicesConfig> Parse(std::string_view json, std::string* error = nullptr);
  // Parse of the file; the reason then starts with the path.
  static std::optional<ServicesConfig> Load(const std::string& path, std::string* error = nullptr);

  // Hands the settings to the stand-ins, seeding them with `seed`, else `fallbackSeed`.
  void Apply(uint64_t fallbackSeed = 0) const;
};

}  // namespace platform
