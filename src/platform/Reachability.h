// Stand-in for the device's network reachability service. On a phone the system reports how the
// network is reached; here the answer comes from the machine's network interfaces: an interface that
// is up, running, not the loopback and has an IPv4 or IPv6 address makes the network reachable, by
// the carrier's data network when it is a cellular interface (rmnet..., ccmni..., wwan...,
// pdp_ip...) and by the local area network otherwise (Wi-Fi or Ethernet win over cellular, as on a
// phone). `--offline` forces "not reachable"; tests can force any answer.
//
// A run can also be given a schedule (`--services`, "network"): stretches of run time, on the
// outside-service clock, in which the network is gone whatever the interfaces say, and an answer
// that replaces the interfaces' one, so a run does not depend on the machine it runs on. The answer
// is read at the moment of asking, as a phone's is: a drop that begins and ends between two
// questions goes unseen.
//
// One process-wide instance; safe to use from any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

const char* ToString(NetworkReachability reachability);

// One address of one interface, as far as reachability cares.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasIpAddress = false;  // IPv4 or IPv6; link-layer entries have none
};

// What the interfaces say, without any forcing.
NetworkReachability ReachabilityFromInterfaces(const std::vector<NetworkInterface>& interfaces);
// The machine's interfaces now. Empty, with one logged warning per failure streak, when the system
// cannot list them.
std::vector<NetworkInterface> ListNetworkInterfaces();

// The network is gone from `at` seconds on the outside-service clock until `at + duration`.
struct NetworkDrop {
  double at = 0;
  double duration = 0;
};

struct NetworkSettings {
  std::optional<NetworkReachability> reachability = std::nullopt;  // nullopt: the interfaces answer
  std::vector<NetworkDrop> drops = {};  // may overlap; a time in any of them is offline
};

class Reachability {
 public:
  static Reachability& Instance();

  NetworkReachability CurrentReachability() const;
  // Forced offline, or inside a scheduled drop at `serviceTime` (seconds on the outside-service
  // clock). The interfaces are not asked: the other stand-ins' servers need no real network.
  bool IsCutOff(double serviceTime) const;

  // The run's schedule and answer; replaces the earlier ones (not the forced offline state).
  void Configure(const NetworkSettings& settings);
  // Back to the interfaces, online, no schedule.
  void Reset();

  // Wins over everything else while set.
  void SetForcedOffline(bool offline);
  bool IsForcedOffline() const;
  // Replaces the interfaces' answer (not the forced offline state); nullopt goes back to them.
  void SetForcedReachability(std::optional<NetworkReachability> reachability);

 private:
  Reachability() = default;
  bool InDropLocked(double serviceTime) const;

  mutable std::mutex mutex_;
  bool forcedOffline_ = false;
  std::optional<NetworkReachability> forced_;
  std::vector<NetworkDrop> drops_;
};

}  // namespace platform
