/*
 * Checks how the network answer is chosen and how requests for settings pages are recorded. The
 * answer is worked out in layers: forced offline comes first, then a scheduled drop, then a forced
 * answer, then the configured one, and with none of these the machine's own interfaces.
 * Reachability and SystemSettings are process-wide instances, so the tests clear what they set or
 * use a fixture that resets it. The schedule tests move a driven clock and ask again at each time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "platform/Reachability.h"
#include "platform/StandInTestSupport.h"
#include "platform/SystemSettings.h"

namespace {

using platform::NetworkInterface;
using platform::NetworkReachability;
using platform::Reachability;

// Builds an interface that meets all the conditions, so a test can spoil one flag at a time and
// know which one made the difference.
NetworkInterface Usable(std::string name) {
  return {.name = std::move(name), .up = true, .running = true, .loopback = false, .hasIpAddress = true};
}

TEST(ReachabilityInterfaces, OnlyAUsableAddressedInterfaceCounts) {
  NetworkInterface loopback = Usable("lo");
  loopback.loopback = true;
  NetworkInterface down = Usable("eth0");
  down.up = false;
  NetworkInterface noCarrier = Usable("eth1");
  noCarrier.running = false;
  NetworkInterface linkLayerOnly = Usable("wlan0");
  linkLayerOnly.hasIpAddress = false;

  struct Case {
    const char* what;
    std::vector<NetworkInterface> interfaces;
    NetworkReachability expected;
  };
  // The kind of network follows from the interface name: eth and wlan count as local, rmnet, ccmni
  // and wwan as carrier. In the case where wifi wins, the cellular interface is listed first, so
  // the result cannot come from list order. An unusable wlan0 must not hide a working wwan0.
  const Case cases[] = {
      {"no interfaces", {}, NetworkReachability::NotReachable},
      {"loopback only", {loopback}, NetworkReachability::NotReachable},
      {"down, not running, no address", {down, noCarrier, linkLayerOnly}, NetworkReachability::NotReachable},
      {"ethernet", {loopback, Usable("eth0")}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {"wifi", {Usable("wlan0")}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {"cellular", {loopback, Usable("rmnet_data0")}, NetworkReachability::ReachableViaCarrierDataNetwork},
      {"cellular, other vendor", {Usable("ccmni1")}, NetworkReachability::ReachableViaCarrierDataNetwork},
      {"wifi wins over cellular",
       {Usable("rmnet0"), Usable("wlan0")},
       NetworkReachability::ReachableViaLocalAreaNetwork},
      {"unusable wifi beside cellular",
       {linkLayerOnly, Usable("wwan0")},
       NetworkReachability::ReachableViaCarrierDataNetwork},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ReachabilityFromInterfaces(c.interfaces), c.expected) << c.what;
  }
}

// Resets the process-wide instance around each test.
class ReachabilityTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps state left by earlier tests out and this test's state from
  // leaking into later ones.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() { Reachability::Instance().Reset(); }
};

TEST_F(ReachabilityTest, ForcedOfflineWinsOverEveryOtherAnswer) {
  Reachability& reachability = Reachability::Instance();
  reachability.SetForcedOffline(true);
  EXPECT_TRUE(reachability.IsForcedOffline());
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::NotReachable);
  // The forced answer is stored while offline hides it, and it takes effect when offline is lifted
  // below, without being set again.
  reachability.SetForcedReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::NotReachable);

  reachability.SetForcedOffline(false);
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  reachability.SetForcedReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

// Whether this machine is online is not known, only that the answer comes from its interfaces.
TEST_F(ReachabilityTest, UnforcedAnswerComesFromTheMachinesInterfaces) {
  const std::vector<NetworkInterface> interfaces = platform::ListNetworkInterfaces();
  for (const NetworkInterface& candidate : interfaces) {
    // A machine need not have an interface of this name, so the check applies just when there is
    // one.
    if (candidate.name == "lo") {
      EXPECT_TRUE(candidate.loopback);
    }
  }
  EXPECT_EQ(Reachability::Instance().CurrentReachability(), platform::ReachabilityFromInterfaces(interfaces));
}

// The schedule of a run: answers along the outside-service clock, as a check polling it sees them.
class ReachabilitySchedule : public standins::DrivenClockTest {};

TEST_F(ReachabilitySchedule, DropsCutTheNetworkForTheirStretchOfRunTime) {
  Reachability& reachability = Reachability::Instance();
  // A drop covers its start but not its end. The first two cover 5 to 15 and 12 to 17, which
  // together cut the network from 5 up to 17; the third starts and ends at 30 and so covers
  // nothing.
  reachability.Configure({.reachability = NetworkReachability::ReachableViaLocalAreaNetwork,
                          .drops = {{.at = 5, .duration = 10}, {.at = 12, .duration = 5}, {.at = 30, .duration = 0}}});
  constexpr auto kLan = NetworkReachability::ReachableViaLocalAreaNetwork;
  constexpr auto kNone = NetworkReachability::NotReachable;
  struct Case {
    double time;
    NetworkReachability expected;
  };
  const Case cases[] = {
      {0, kLan},   {4.99, kLan},  {5, kNone},  {11, kNone}, {14.99, kNone},
      {15, kNone},  // the second drop overlaps the first and holds on
      {16.99, kNone}, {17, kLan}, {29.99, kLan}, {30, kLan},  // a drop of no length cuts nothing
      {1000, kLan},
  };
  // The cases are in rising time order because one clock is carried through the whole table.
  for (const Case& c : cases) {
    Clock().Advance(c.time);
    EXPECT_EQ(reachability.CurrentReachability(), c.expected) << "at " << c.time;
    // IsCutOff is given the time, while CurrentReachability reads the clock; both must agree at
    // each point.
    EXPECT_EQ(reachability.IsCutOff(c.time), c.expected == kNone) << "at " << c.time;
  }
}

TEST_F(ReachabilitySchedule, ADropWinsOverAForcedAnswerAndOfflineOverBoth) {
  Reachability& reachability = Reachability::Instance();
  reachability.Configure({.reachability = NetworkReachability::ReachableViaCarrierDataNetwork,
                          .drops = {{.at = 2, .duration = 2}}});
  reachability.SetForcedReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  // The drop runs from 2 up to 4, so it hides the forced answer at 3, and that answer is back at
  // exactly 4.
  Clock().Advance(3);
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::NotReachable);
  Clock().Advance(4);
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  reachability.SetForcedOffline(true);
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::NotReachable);
  // The drop is over at 4, so this is true because of forced offline, which IsCutOff counts as
  // well.
  EXPECT_TRUE(reachability.IsCutOff(4));

  // A new schedule replaces the old one; Reset leaves none and nothing forced.
  reachability.SetForcedOffline(false);
  // The forced answer has to go first, or it would hide the new schedule's own answer.
  reachability.SetForcedReachability(std::nullopt);
  reachability.Configure({.reachability = NetworkReachability::NotReachable, .drops = {}});
  EXPECT_EQ(reachability.CurrentReachability(), NetworkReachability::NotReachable);
  EXPECT_FALSE(reachability.IsCutOff(3)) << "the old drop went with the old schedule";
  // Gives Reset something to clear. The schedule still says not reachable here, so an answer from
  // the interfaces shows that it was dropped too.
  reachability.SetForcedOffline(true);
  reachability.Reset();
  EXPECT_FALSE(reachability.IsForcedOffline());
  EXPECT_EQ(reachability.CurrentReachability(), platform::ReachabilityFromInterfaces(platform::ListNetworkInterfaces()));
}

TEST(SystemSettings, KeepsEveryRequestInOrderAndLogsEach) {
  auto& settings = platform::SystemSettings::Instance();
  // The instance is shared by the whole process, so requests from earlier tests would spoil the
  // exact list compared below.
  settings.ClearRequests();
  engine::TestLogSink log;
  settings.OpenSettingsPage("android.settings.WIFI_SETTINGS");
  settings.OpenSettingsPage("android.settings.APPLICATION_DETAILS_SETTINGS");
  EXPECT_EQ(settings.RequestedActions(),
            (std::vector<std::string>{"android.settings.WIFI_SETTINGS",
                                      "android.settings.APPLICATION_DETAILS_SETTINGS"}));
  // Exactly two lines means that each request logs once and clearing logs nothing.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1].text,
            "SystemSettings:OpenSettingsPage: android.settings.APPLICATION_DETAILS_SETTINGS");
  settings.ClearRequests();
  EXPECT_TRUE(settings.RequestedActions().empty());
}

// The stand-ins are reached from service callbacks on worker threads.
TEST(SystemSettings, RequestsFromSeveralThreadsAreAllKept) {
  auto& settings = platform::SystemSettings::Instance();
  settings.ClearRequests();
  engine::TestLogSink log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&settings] {
      // Mixes calls to both shared instances from four threads. The count of 200 (4 times 50)
      // shows that no request was lost.
      for (int i = 0; i < 50; ++i) {
        settings.OpenSettingsPage("android.settings.WIFI_SETTINGS");
        Reachability::Instance().SetForcedReachability(NetworkReachability::NotReachable);
        (void)Reachability::Instance().CurrentReachability();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(settings.RequestedActions().size(), 200u);
  // This test has no fixture to reset the instance, so the forced answer must be lifted here or
  // later tests would see the network as down.
  Reachability::Instance().SetForcedReachability(std::nullopt);
  settings.ClearRequests();
}

}  // namespace
