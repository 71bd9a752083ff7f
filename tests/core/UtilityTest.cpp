/*
 * Checks the connection test, the request for the Wi-Fi settings page and the list of names. The
 * first two go through process-wide instances, so a fixture puts these back before and after its
 * tests; the name check touches none of them and uses no fixture.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "core/NameUtility.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "platform/Reachability.h"
#include "platform/SystemSettings.h"

namespace {

using platform::NetworkReachability;
using platform::Reachability;

class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The instances outlive a test, so a forced value left behind would decide the result of the
  // next one. An empty optional lifts the forced reachability.
  static void Reset() {
    Reachability::Instance().SetForcedOffline(false);
    Reachability::Instance().SetForcedReachability(std::nullopt);
    platform::SystemSettings::Instance().ClearRequests();
  }
};

TEST_F(UtilityTest, InternetCountsThroughCarrierOrLocalNetworkUnlessOffline) {
  struct Case {
    bool offline;
    NetworkReachability reported;
    bool online;
  };
  const Case cases[] = {
      {false, NetworkReachability::ReachableViaLocalAreaNetwork, true},
      {false, NetworkReachability::ReachableViaCarrierDataNetwork, true},
      {false, NetworkReachability::NotReachable, false},
      {true, NetworkReachability::ReachableViaLocalAreaNetwork, false},
      {true, NetworkReachability::ReachableViaCarrierDataNetwork, false},
  };
  for (const Case& c : cases) {
    // Both values are set for each case, so nothing carries over; forced offline has to win even
    // over a reported local network.
    Reachability::Instance().SetForcedOffline(c.offline);
    Reachability::Instance().SetForcedReachability(c.reported);
    EXPECT_EQ(Utility::CheckInternetReal(), c.online)
        << platform::ToString(c.reported) << " offline=" << c.offline;
  }
}

TEST_F(UtilityTest, OpenWiFiSettingsAsksForTheWiFiPage) {
  engine::TestLogSink log;
  Utility::OpenWiFiSettings();
  Utility::OpenWiFiSettings();
  // Two calls must leave two requests: repeats are not merged.
  EXPECT_EQ(platform::SystemSettings::Instance().RequestedActions(),
            (std::vector<std::string>{"android.settings.WIFI_SETTINGS", "android.settings.WIFI_SETTINGS"}));
  EXPECT_EQ(
      log.Count(engine::LogLevel::Info, "SystemSettings:OpenSettingsPage: android.settings.WIFI_SETTINGS"),
      2);
}

TEST(NameUtility, NamesAreDistinctAndNeverThePlayers) {
  std::set<std::string> seen;
  for (const char* name : NameUtility::NAME_LIST) {
    const std::string text = name;
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "You");
    // insert reports false in second when the name is already in the set.
    EXPECT_TRUE(seen.insert(text).second) << "duplicate " << text;
  }
}

}  // namespace
