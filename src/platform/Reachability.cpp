/*
 * Answers how the network is reached by trying overrides first and the machine's interfaces last.
 * CurrentReachability checks the forced offline state, then the scheduled drops, then the forced
 * answer, and only then lists the interfaces and classifies them. The overrides share one mutex,
 * which is released before the system is queried. IsCutOff uses just the first two checks, at a
 * time its caller supplies.
 */
#include "platform/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "engine/Log.h"
#include "platform/ServiceClock.h"

namespace platform {
namespace {

bool IsCellularName(std::string_view name) {
  for (std::string_view prefix : {"rmnet", "ccmni", "wwan", "pdp_ip"}) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

std::atomic<bool> listingFailed{false};

}  // namespace

// ServicesConfig matches the file's text against these names, so changing one changes which files
// parse.
const char* ToString(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

NetworkReachability ReachabilityFromInterfaces(const std::vector<NetworkInterface>& interfaces) {
  bool cellular = false;
  for (const auto& candidate : interfaces) {
    if (!candidate.up || !candidate.running || candidate.loopback || !candidate.hasIpAddress) continue;
    // One usable non-cellular entry settles the answer, while a cellular one is only remembered:
    // rmnet0 followed by wlan0 still gives the local area network.
    if (!IsCellularName(candidate.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    cellular = true;
  }
  return cellular ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

std::vector<NetworkInterface> ListNetworkInterfaces() {
  ifaddrs* first = nullptr;
  if (getifaddrs(&first) != 0) {
    // Copied at once, because building and logging the message may overwrite errno.
    const int error = errno;
    // exchange returns the earlier value, so only the first failure of a streak logs; a later
    // success clears the flag.
    if (!listingFailed.exchange(true)) {
      engine::Log::Warning(std::string("Reachability: cannot list network interfaces (") +
                           std::strerror(error) + "), reporting not reachable");
    }
    return {};
  }
  listingFailed.store(false);
  std::vector<NetworkInterface> interfaces;
  for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
    // getifaddrs may give an entry without an address, so the pointer is tested before the family
    // is read.
    const int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
    interfaces.push_back({
        .name = entry->ifa_name ? entry->ifa_name : "",
        .up = (entry->ifa_flags & IFF_UP) != 0,
        .running = (entry->ifa_flags & IFF_RUNNING) != 0,
        .loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0,
        .hasIpAddress = family == AF_INET || family == AF_INET6,
    });
  }
  freeifaddrs(first);
  return interfaces;
}

Reachability& Reachability::Instance() {
  static Reachability instance;
  return instance;
}

bool Reachability::InDropLocked(double serviceTime) const {
  for (const NetworkDrop& drop : drops_) {
    // The end is exclusive: a drop at 10 lasting 5 covers 10 up to but not including 15, and one
    // of duration 0 covers nothing.
    if (serviceTime >= drop.at && serviceTime < drop.at + drop.duration) return true;
  }
  return false;
}

NetworkReachability Reachability::CurrentReachability() const {
  {
    std::lock_guard lock(mutex_);
    if (forcedOffline_) return NetworkReachability::NotReachable;
    // The clock's lock is never held while this one is taken, so the order is safe.
    if (!drops_.empty() && InDropLocked(ServiceClock::Instance().Now())) return NetworkReachability::NotReachable;
    if (forced_) return *forced_;
  }
  return ReachabilityFromInterfaces(ListNetworkInterfaces());
}

bool Reachability::IsCutOff(double serviceTime) const {
  std::lock_guard lock(mutex_);
  // forced_ is left out on purpose of the result: a forced NotReachable answer alone does not cut
  // the servers off.
  return forcedOffline_ || InDropLocked(serviceTime);
}

void Reachability::Configure(const NetworkSettings& settings) {
  // Both fields change under one lock, so a reader cannot pair the new answer with the old
  // schedule.
  std::lock_guard lock(mutex_);
  forced_ = settings.reachability;
  drops_ = settings.drops;
}

void Reachability::Reset() {
  std::lock_guard lock(mutex_);
  forcedOffline_ = false;
  forced_.reset();
  drops_.clear();
}

void Reachability::SetForcedOffline(bool offline) {
  std::lock_guard lock(mutex_);
  forcedOffline_ = offline;
}

bool Reachability::IsForcedOffline() const {
  std::lock_guard lock(mutex_);
  return forcedOffline_;
}

void Reachability::SetForcedReachability(std::optional<NetworkReachability> reachability) {
  std::lock_guard lock(mutex_);
  forced_ = reachability;
}

}  // namespace platform
