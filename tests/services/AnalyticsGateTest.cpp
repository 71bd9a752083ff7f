/*
 * Checks that analytics calls reach the Firebase layer only once FirebaseManager is up, and that a
 * call is judged when it is sent, not when it is made. Frames are run by hand and move the service
 * clock with them, so start-up takes simulated time. Main-thread calls show in LoggedLines at
 * once, while a worker's calls wait for the next frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/ServiceClock.h"
#include "platform/firebase/Analytics.h"
#include "platform/firebase/FirebaseApp.h"
#include "services/FirebaseManager.h"
#include "services/GAManager.h"
#include "services/MainThreadDispatcher.h"

using namespace Vemko;
using Firebase::Analytics::GAManager;
using testing::HasSubstr;

namespace {
struct GateFixture : testing::Test {
  engine::Runtime rt{1};
  // Declared after rt because it refers to it: members are destroyed in reverse, so the scope ends
  // first.
  Utilities::ServiceRuntime::Scope scope{rt};
  engine::TestLogSink log;
  void SetUp() override {
    // The clock, app, analytics log and queue are reached through statics, so an earlier test's
    // state would carry over without these resets.
    platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
    platform::firebase::FirebaseApp::Reset();
    platform::firebase::Analytics::Reset();
    Utilities::MainThreadDispatcher::ClearQueue();
    Utilities::MainThreadDispatcher::Instance();
    // Advance gets the runtime's absolute time, not the length of the frame.
    rt.AddHook(engine::HookSlot::Clocks, [this] { platform::ServiceClock::Instance().Advance(rt.time.unscaledTime); });
  }
  void TearDown() override {
    platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
    platform::firebase::FirebaseApp::Reset();
    platform::firebase::Analytics::Reset();
  }
  // s is a point on the runtime's clock, not a duration: from zero, 1.0 takes about 60 frames, and
  // a second RunSeconds(1.0) would run none.
  void RunSeconds(double s) {
    while (rt.time.unscaledTime < s) rt.Frame(1 / 60.f);
  }
};
}  // namespace

TEST(CheckpointNames, PadToTwoDigitsAndWriteLongerNumbersInFull) {
  // Two digits is a minimum width: 3 becomes 03, while 105 below keeps its three digits.
  EXPECT_EQ(GAManager::CheckpointName(0, 3), "checkpoint_00_03");
  EXPECT_EQ(GAManager::CheckpointName(1, 2), "checkpoint_01_02");
  EXPECT_EQ(GAManager::CheckpointName(12, 105), "checkpoint_12_105");
}

TEST_F(GateFixture, NothingIsSentBeforeTheAppServicesAreUpAndEverythingAfter) {
  auto* fm = rt.CreateObject("FirebaseManager")->AddComponent<Firebase::FirebaseManager>();
  GAManager::LogEvent("too_early");
  GAManager::Checkpoint(1, 1);
  GAManager::SetUserProperty("early", true);
  rt.Frame(1 / 60.f);
  EXPECT_FALSE(fm->IsInitialized());
  RunSeconds(1.0);
  ASSERT_TRUE(fm->IsInitialized());
  // Still empty after start-up, so the early calls were dropped, not held back for later.
  EXPECT_TRUE(platform::firebase::Analytics::LoggedLines().empty());

  // With one argument the first number is 0, hence checkpoint_00_03 below.
  GAManager::Checkpoint(3);
  GAManager::SetUserProperty("vip", true);
  GAManager::VirtualCurrencyEarn("gold", 150, "level_reward");
  GAManager::LogEvent("level_start", "theme", "Beach");
  auto lines = platform::firebase::Analytics::LoggedLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], HasSubstr("\"checkpoint_00_03\""));
  EXPECT_THAT(lines[1], HasSubstr("\"True\""));
  EXPECT_THAT(lines[2], HasSubstr("earn_virtual_currency"));
  EXPECT_THAT(lines[2], HasSubstr("\"source\""));
  EXPECT_THAT(lines[3], HasSubstr("\"Beach\""));
}

TEST_F(GateFixture, AFailedDependencyCheckKeepsAnalyticsSilent) {
  platform::firebase::FirebaseAppSettings s;
  s.dependencyStatus = platform::firebase::DependencyStatus::UnavailableMissing;
  // Has to come before the manager's first frames, which read the dependency status.
  platform::firebase::FirebaseApp::Configure(s);
  auto* fm = rt.CreateObject("FirebaseManager")->AddComponent<Firebase::FirebaseManager>();
  RunSeconds(1.0);
  // Finished means only that the check is over; it is reached on failure too.
  EXPECT_EQ(fm->GetManagerStatus(), Utilities::ManagerStatus::Finished);
  EXPECT_EQ(log.Count(engine::LogLevel::Error,
                      "FirebaseManager: Could not resolve all Firebase dependencies: UnavailableMissing"),
            1);
  GAManager::LogEvent("x");
  EXPECT_TRUE(platform::firebase::Analytics::LoggedLines().empty());
}

TEST_F(GateFixture, CallsFromOtherThreadsAreCheckedAndSentOnTheMainThreadInTheirOrder) {
  auto* fm = rt.CreateObject("FirebaseManager")->AddComponent<Firebase::FirebaseManager>();
  std::thread([] { GAManager::LogEvent("too_early_from_a_worker"); }).join();
  RunSeconds(1.0);
  ASSERT_TRUE(fm->IsInitialized());
  EXPECT_TRUE(platform::firebase::Analytics::LoggedLines().empty())
      << "gated where it is sent, as on the main thread";

  // One thread makes all four calls, so their order is defined and can be compared.
  std::thread([] {
    GAManager::LogEvent("from_a_worker");
    GAManager::SetUserProperty("worker", 7);
    GAManager::Checkpoint(2, 5);
    GAManager::VirtualCurrencySpent("gold", 20, "hat");
  }).join();
  EXPECT_TRUE(platform::firebase::Analytics::LoggedLines().empty()) << "never sent from the worker itself";
  rt.Frame(1 / 60.f);
  auto lines = platform::firebase::Analytics::LoggedLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], HasSubstr("\"from_a_worker\""));
  // The number is sent as text, like the bool above.
  EXPECT_THAT(lines[1], HasSubstr("\"7\""));
  EXPECT_THAT(lines[2], HasSubstr("\"checkpoint_02_05\""));
  EXPECT_THAT(lines[3], HasSubstr("spend_virtual_currency"));
}
