/*
 * Checks the asynchronous dependency check on a driven clock: no answer before the delay has
 * passed, then the configured status on a thread other than the test's. A separate test takes the
 * status names to text and back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/StandInTestSupport.h"
#include "platform/firebase/FirebaseApp.h"

namespace {

using platform::firebase::DependencyStatus;
using platform::firebase::FirebaseApp;

class FirebaseAppCheck : public standins::DrivenClockTest {
 protected:
  // The answer (if any) and whether it came on a worker.
  struct Answer {
    std::mutex mutex;
    std::optional<DependencyStatus> status;
    bool onWorker = false;
  };
  void Ask(Answer& answer) {
    // The callback holds a reference to the answer, so the answer must outlive the delivery; the
    // main thread's id is copied.
    FirebaseApp::CheckAndFixDependenciesAsync([&answer, main = mainThread](DependencyStatus status) {
      std::lock_guard lock(answer.mutex);
      answer.status = status;
      answer.onWorker = std::this_thread::get_id() != main;
    });
  }
};

TEST_F(FirebaseAppCheck, AnswersAvailableAfterTheDefaultDelayOnAWorker) {
  Answer answer;
  Ask(answer);
  Clock().Advance(0.29);
  EXPECT_FALSE(answer.status.has_value());
  Clock().Advance(0.3);
  ASSERT_EQ(answer.status, DependencyStatus::Available);
  EXPECT_TRUE(answer.onWorker);
}

TEST_F(FirebaseAppCheck, AnswersTheConfiguredStatusAfterTheConfiguredDelay) {
  FirebaseApp::Configure({.dependencyDelay = 2, .dependencyStatus = DependencyStatus::UnavailableUpdating});
  Answer answer;
  Ask(answer);
  Clock().Advance(1.9);
  EXPECT_FALSE(answer.status.has_value());
  Clock().Advance(2);
  EXPECT_EQ(answer.status, DependencyStatus::UnavailableUpdating);
}

TEST(FirebaseAppStatusNames, EveryStatusNameReadsBackAndOthersDoNot) {
  // Relies on the values running from 0 without gaps and on UnavailableOther being the last; a
  // status added after it would go untested.
  for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
    const auto status = static_cast<DependencyStatus>(i);
    EXPECT_EQ(platform::firebase::DependencyStatusFromString(ToString(status)), status) << ToString(status);
  }
  // Near misses: wrong case, a mere prefix and a name with an extra letter, so matching must be
  // exact.
  for (const char* bad : {"", "available", "Unavailable", "AvailableX"}) {
    EXPECT_FALSE(platform::firebase::DependencyStatusFromString(bad).has_value()) << bad;
  }
}

}  // namespace
