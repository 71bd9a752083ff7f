/*
 * Checks the countdown texts and the local-time helpers. The formatting test is a plain table; the
 * rest use a fixture that drives the engine's wall clock and sets the TZ variable, so the expected
 * seconds and days can be written down exactly. The last test goes back to the system clock and
 * compares with it. Zone and clock belong to the whole process, which is why the fixture restores
 * both.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/GameHelper.h"
#include "core/TimeSupport.h"
#include "engine/WallClock.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

// Neither form wraps its largest unit. 3725 s is 62 minutes and 5 seconds, so the short form gives
// 62:05 and the long one 01:02:05; 360000 s gives 100 hours.
TEST(GameHelperFormat, FollowsTheCountdownRules) {
  struct Case {
    int second;
    const char* mmss;
    const char* hhmmss;
  };
  const Case cases[] = {
      {0, "00:00", "00:00:00"},       {9, "00:09", "00:00:09"},         {10, "00:10", "00:00:10"},
      {59, "00:59", "00:00:59"},      {60, "01:00", "00:01:00"},        {125, "02:05", "00:02:05"},
      {599, "09:59", "00:09:59"},     {600, "10:00", "00:10:00"},       {725, "12:05", "00:12:05"},
      {3599, "59:59", "00:59:59"},    {3600, "60:00", "01:00:00"},      {3725, "62:05", "01:02:05"},
      {6000, "100:00", "01:40:00"},   {35999, "599:59", "09:59:59"},    {36000, "600:00", "10:00:00"},
      {86399, "1439:59", "23:59:59"}, {360000, "6000:00", "100:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameHelper::FormatTimeMMSS(c.second), c.mmss) << c.second;
    EXPECT_EQ(GameHelper::FormatTimeHHMMSS(c.second), c.hhmmss) << c.second;
  }
}

// Puts the time helpers on a wall clock the test drives, under a time zone the test sets; both are put
// back.
class GameHelperTime : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copies the text, because the pointer from getenv may not survive the later setenv calls.
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
  }
  void TearDown() override {
    // A variable that was not set is removed again and not left empty, since the two can mean
    // different zones.
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Makes the C library read the restored TZ; without it the test's zone could stay in force.
    tzset();
  }

  static void SetZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  static void SetUtcMilliseconds(long long ms) {
    engine::WallClock::Drive(system_clock::time_point(milliseconds(ms)));
  }

 private:
  // Lives as long as the fixture object. GoogleTest makes a new one for each test, so a driven
  // clock does not carry over to the next.
  engine::WallClock::Scope clock_;
  std::optional<std::string> savedTz_;
};

// POSIX zone strings, so the cases need no time zone database on the machine.
TEST_F(GameHelperTime, AddsTheLocalOffsetOfThatMomentAndTruncatesTowardZero) {
  struct Case {
    const char* tz;
    long long utcMs;
    long long local;
  };
  // POSIX offsets count from local time to UTC, so JST-9 lies nine hours ahead. The two cases at
  // -500 ms show that the offset is added before the fraction is dropped: in UTC -0.5 becomes 0,
  // while in JST 32400 - 0.5 = 32399.5 becomes 32399.
  const Case cases[] = {
      {"UTC0", 1'700'000'000'000, 1'700'000'000},
      {"JST-9", 1'700'000'000'000, 1'700'000'000 + 9 * 3600},
      {"IST-5:30", 1'700'000'000'000, 1'700'000'000 + 5 * 3600 + 1800},
      {"<-0330>3:30", 1'700'000'000'000, 1'700'000'000 - 3 * 3600 - 1800},
      // US Eastern: winter and summer offsets, and the second the clocks jump forward.
      {"EST5EDT,M3.2.0,M11.1.0", 1'705'320'000'000, 1'705'320'000 - 5 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", 1'721'044'800'000, 1'721'044'800 - 4 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", 1'710'053'999'000, 1'710'053'999 - 5 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", 1'710'054'000'000, 1'710'054'000 - 4 * 3600},
      // Fractions of a second are dropped toward zero, also just before 1970.
      {"UTC0", 1'700'000'000'999, 1'700'000'000},
      {"UTC0", -500, 0},
      {"JST-9", -500, 9 * 3600 - 1},
  };
  for (const Case& c : cases) {
    SetZone(c.tz);
    SetUtcMilliseconds(c.utcMs);
    EXPECT_EQ(GameHelper::CurrentTimeInSecond64(), c.local) << c.tz << " at " << c.utcMs << " ms";
    EXPECT_EQ(GameHelper::CurrentTimeInSecond(), c.local) << c.tz << " at " << c.utcMs << " ms";
  }
}

TEST_F(GameHelperTime, DaysCountLocalMidnights) {
  const long long day = TimeSupport::kSecondsPerDay;
  // 23:00 UTC on day 1 is already 08:00 on day 2 in Tokyo.
  SetUtcMilliseconds((2 * day - 3600) * 1000);
  SetZone("UTC0");
  // 169200 s divided by 86400 is 1.96, so day 1; with nine hours added it is 201600 s, or 2.33, so
  // day 2.
  EXPECT_EQ(TimeSupport::GetDayCurrent(), 1);
  SetZone("JST-9");
  EXPECT_EQ(TimeSupport::GetDayCurrent(), 2);
  EXPECT_EQ(TimeSupport::CurrentTimeInSecond(), GameHelper::CurrentTimeInSecond());
}

TEST_F(GameHelperTime, SettingTheClockBackMakesTheTimeGoBack) {
  SetZone("JST-9");
  SetUtcMilliseconds(1'700'000'000'000);
  const int before = GameHelper::CurrentTimeInSecond();
  const int dayBefore = TimeSupport::GetDayCurrent();
  SetUtcMilliseconds(1'700'000'000'000 - 2LL * 86400 * 1000);
  // The helpers keep no highest time seen: a clock set back by two days shows at once in the
  // seconds and in the day.
  EXPECT_EQ(GameHelper::CurrentTimeInSecond(), before - 2 * 86400);
  EXPECT_EQ(TimeSupport::GetDayCurrent(), dayBefore - 2);
}

TEST_F(GameHelperTime, FollowsADrivenClockAsTheRunAdvancesIt) {
  SetZone("JST-9");
  SetUtcMilliseconds(1'700'000'000'000);
  // The argument is the time since the clock was driven, not a step to add. 90.75 s therefore
  // reads as 90 whole seconds, and the smaller 10 below changes nothing.
  engine::WallClock::Advance(90.75);
  EXPECT_EQ(GameHelper::CurrentTimeInSecond64(), 1'700'000'090 + 9 * 3600);
  engine::WallClock::Advance(10);  // never back
  EXPECT_EQ(GameHelper::CurrentTimeInSecond64(), 1'700'000'090 + 9 * 3600);
  engine::WallClock::Advance(86400 + 90);
  // Integer division counts the whole local days since 1970, as GetDayCurrent does.
  EXPECT_EQ(TimeSupport::GetDayCurrent(), (1'700'000'000 + 9 * 3600 + 86400 + 90) / 86400);
}

TEST_F(GameHelperTime, WithoutASetClockReadsTheSystemClock) {
  // The fixture's scope is in place here too, so the wall clock is sent to the system clock
  // explicitly.
  engine::WallClock::UseSystem();
  SetZone("UTC0");
  // One reading before and one after bracket the helper's, so the test holds even when a second
  // ticks over in between. UTC0 makes the local offset zero, which lets the values be compared
  // directly.
  const auto before = std::chrono::duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  const auto reading = GameHelper::CurrentTimeInSecond64();
  const auto after = std::chrono::duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(reading, before);
  EXPECT_LE(reading, after);
}

}  // namespace
