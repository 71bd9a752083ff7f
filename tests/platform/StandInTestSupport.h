// Shared set-up of the stand-in tests: a loop-driven clock and stand-ins as on a fresh install.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Reachability.h"
#include "platform/ServiceClock.h"
#include "platform/firebase/Analytics.h"
#include "platform/firebase/FirebaseApp.h"
#include "platform/firebase/Messaging.h"
#include "platform/firebase/RemoteConfig.h"

namespace standins {

// The clock goes first: its reset drops pending callbacks and waits for a running one, so nothing
// from the previous test reaches a service after that service has been reset.
inline void ResetStandIns(platform::ServiceClock::Mode mode) {
  platform::ServiceClock::Instance().Reset(mode);
  platform::firebase::FirebaseApp::Reset();
  platform::firebase::RemoteConfig::DefaultInstance().Reset();
  platform::firebase::Messaging::Reset();
  platform::firebase::Analytics::Reset();
  platform::Reachability::Instance().Reset();
}

class DrivenClockTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetStandIns(platform::ServiceClock::Mode::Driven); }
  void TearDown() override { ResetStandIns(platform::ServiceClock::Mode::Driven); }

  static platform::ServiceClock& Clock() { return platform::ServiceClock::Instance(); }
  // Taken while the fixture is constructed, which gtest does on the thread that runs the test
  // body.
  const std::thread::id mainThread = std::this_thread::get_id();
};

// Lets a test wait, with a generous bound, for something a worker does.
class Signal {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      // Changed under the lock, so a waiter cannot check the flag, miss the notification and then
      // sleep.
      set_ = true;
    }
    changed_.notify_all();
  }
  bool WaitFor(std::chrono::seconds bound = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    // Returns at once if Set came first, and false if the bound passes without it. The flag is not
    // cleared, so a signal serves for one event.
    return changed_.wait_for(lock, bound, [&] { return set_; });
  }
  bool IsSet() {
    std::lock_guard lock(mutex_);
    return set_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace standins
