/*
 * Checks how the wall clock reads ISO dates, how its modes keep time, and how its time ends up in
 * log lines. The clock and the TZ variable are shared by the whole process, so the fixture saves
 * and restores both around each test. Tests that depend on local time set a zone first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/WallClock.h"

namespace engine {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;
using testing::HasSubstr;

long long EpochSeconds(system_clock::time_point t) {
  return std::chrono::duration_cast<seconds>(t.time_since_epoch()).count();
}

// Sets TZ for the test and puts the old one back, with the clock.
class WallClockTest : public testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The
    // optional keeps an unset TZ apart from one that is set but empty.
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
  }
  void TearDown() override {
    if (savedTz_)
      setenv("TZ", savedTz_->c_str(), 1);
    else
      unsetenv("TZ");
    // Makes the C library read the restored zone again, or later tests could still convert with
    // the old one.
    tzset();
  }
  static void SetZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  // Members are destroyed after TearDown, so a test may drive or set the clock without undoing it.
  WallClock::Scope clock_;
  std::optional<std::string> savedTz_;
};

TEST_F(WallClockTest, ReadsDatesAndTimesAsLocalUnlessAnOffsetIsGiven) {
  struct Case {
    const char* tz;
    const char* text;
    long long utc;
  };
  // 2026-12-24T10:00:00Z is 1798106400.
  const Case cases[] = {
      {"UTC0", "2026-12-24T10:00:00", 1'798'106'400},
      {"UTC0", "2026-12-24T10:00", 1'798'106'400},
      {"JST-9", "2026-12-24T10:00:00", 1'798'106'400 - 9 * 3600},
      {"JST-9", "2026-12-24T10:00:00Z", 1'798'106'400},
      {"UTC0", "2026-12-24T10:00:00+05:30", 1'798'106'400 - 5 * 3600 - 1800},
      {"UTC0", "2026-12-24T10:00:00-03:00", 1'798'106'400 + 3 * 3600},
      // US Eastern in summer is four hours behind UTC.
      {"EST5EDT,M3.2.0,M11.1.0", "2024-07-15T08:00:00", 1'721'044'800},
      {"UTC0", "2028-02-29T23:59:59", 1'835'481'599},
      {"UTC0", "1970-01-01T00:00:00Z", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.text);
    SetZone(c.tz);
    std::string error;
    auto t = WallClock::ParseIso(c.text, &error);
    // A failed parse ends the test here, before the result is dereferenced.
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(EpochSeconds(*t), c.utc);
  }
}

TEST_F(WallClockTest, RefusesWhatIsNotADateAndTimeWithAShortReason) {
  struct Case {
    std::string text;
    const char* why;
  };
  // Fields are checked against the calendar as well as the format: 29 February is refused in 2026,
  // and 31 April in any year. Dates before 1970 are refused too.
  const Case cases[] = {
      {"", "YYYY-MM-DDTHH:MM"},
      {"tomorrow", "YYYY-MM-DDTHH:MM"},
      {"2026-12-24", "YYYY-MM-DDTHH:MM"},
      {"2026-12-24 10:00:00", "YYYY-MM-DDTHH:MM"},
      {"2026-13-01T10:00:00", "no month 13"},
      {"2026-02-29T10:00:00", "no day 29"},
      {"2026-04-31T10:00:00", "no day 31"},
      {"2026-12-24T24:00:00", "no such time"},
      {"2026-12-24T10:60:00", "no such time"},
      {"2026-12-24T10:00:6", "seconds are two digits"},
      {"1969-12-31T23:59:59", "1970"},
      {"2026-12-24T10:00:00+5", "+HH:MM"},
      {"2026-12-24T10:00:00Zulu", "after the time"},
      {"2026-12-24T10:00:00" + std::string(5000, 'x'), "after the time"},
  };
  for (const Case& c : cases) {
    // Trims the trace as well, since the last case is over 5000 characters long.
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string error;
    EXPECT_FALSE(WallClock::ParseIso(c.text, &error));
    EXPECT_THAT(error, HasSubstr(c.why));
    EXPECT_LT(error.size(), 200u) << "only an excerpt of the value";
  }
}

TEST_F(WallClockTest, ADrivenClockMovesOnlyForwardAndOnlyByAdvance) {
  const auto start = system_clock::time_point(seconds(1'798'106'400));
  WallClock::Drive(start);
  EXPECT_EQ(WallClock::mode(), WallClock::Mode::Driven);
  EXPECT_EQ(WallClock::Now(), start);
  WallClock::Advance(1.5);
  EXPECT_EQ(WallClock::Now(), start + std::chrono::milliseconds(1500));
  // Advance takes the time since the start, not a step: 1.0 after 1.5 would go back, so the clock
  // stays at 1.5 s instead of reaching 2.5. NaN is ignored too.
  WallClock::Advance(1.0);
  WallClock::Advance(std::nan(""));
  EXPECT_EQ(WallClock::Now(), start + std::chrono::milliseconds(1500));
  WallClock::Drive(start);  // a new start forgets the old advance
  EXPECT_EQ(WallClock::Now(), start);
}

TEST_F(WallClockTest, ASetClockStartsWhereItIsSetAndAScopePutsTheOldOneBack) {
  const auto start = system_clock::time_point(seconds(1'798'106'400));
  {
    WallClock::Scope inner;
    WallClock::StartAt(start);
    EXPECT_EQ(WallClock::mode(), WallClock::Mode::RealTime);
    // The set clock keeps running in real time, so the readings are checked against bounds, not
    // for equality.
    EXPECT_GE(WallClock::Now(), start);
    WallClock::Advance(1e6);  // only a driven clock advances
    EXPECT_LT(WallClock::Now(), start + seconds(1000));
  }
  EXPECT_EQ(WallClock::mode(), WallClock::Mode::System);
  WallClock::UseSystem();
  const auto before = system_clock::now();
  const auto reading = WallClock::Now();
  // The system clock is read before and after, so the reading between must fall within the two.
  EXPECT_GE(reading, before);
  EXPECT_LE(reading, system_clock::now());
}

TEST_F(WallClockTest, LogLinesCarryTheRunsClock) {
  SetZone("UTC0");
  WallClock::Drive(system_clock::time_point(seconds(1'798'106'400)));
  WallClock::Advance(61.25);
  // The process id keeps test processes running side by side from sharing a file.
  const std::string path = testing::TempDir() + "wallclock-" + std::to_string(::getpid()) + ".log";
  std::remove(path.c_str());
  ASSERT_TRUE(Log::OpenFile(path));
  {
    TestLogSink quiet;
    Log::Info("stamped");
  }
  // Closed before reading, so the line is in the file by then. The start is 10:00:00, and 61.25 s
  // more gives 10:01:01.250.
  Log::CloseFile();
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::remove(path.c_str());
  EXPECT_EQ(line, "10:01:01.250 INFO stamped");
}

}  // namespace
}  // namespace engine
