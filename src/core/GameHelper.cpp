/*
 * Turns the run's clock into the whole local seconds that the save record stores, and formats
 * second counts for display. Now feeds ToLocalSeconds, which adds the local UTC offset;
 * CurrentTimeInSecond64 and its narrowed 32-bit form both come from there. The one shared state is
 * the flag that limits the missing-offset warning to one per run.
 */
#include "core/GameHelper.h"

#include <atomic>
#include <ctime>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/WallClock.h"

namespace {

// Atomic, since exchange lets only the first failing caller log even when several threads convert
// times.
std::atomic<bool> offsetWarningLogged{false};

std::string WithLeadingZero(bool pad, int value) {
  return pad ? "0" + std::to_string(value) : std::to_string(value);
}

}  // namespace

std::chrono::system_clock::time_point GameHelper::Now() { return engine::WallClock::Now(); }

std::int64_t GameHelper::ToLocalSeconds(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto sinceEpoch = moment.time_since_epoch();
  // The offset is that of the whole UTC second containing the moment, so floor, not truncate.
  const auto utcSecond = static_cast<std::time_t>(floor<seconds>(sinceEpoch).count());
  // Re-read TZ so that a time zone change while the game runs shows in the next reading.
  tzset();
  std::tm local{};
  long offset = 0;
  if (localtime_r(&utcSecond, &local)) {
    offset = local.tm_gmtoff;
  } else if (!offsetWarningLogged.exchange(true)) {
    engine::Log::Warning("GameHelper:CurrentTimeInSecond: no local time for " + std::to_string(utcSecond) +
                         ", using UTC");
  }
  // Adds the offset at the clock's full resolution and truncates once: 1000.7 s at an offset of
  // 3600 gives 4600.
  return duration_cast<seconds>(sinceEpoch + seconds(offset)).count();
}

std::int64_t GameHelper::CurrentTimeInSecond64() { return ToLocalSeconds(Now()); }

int GameHelper::CurrentTimeInSecond() { return static_cast<std::int32_t>(CurrentTimeInSecond64()); }

std::string GameHelper::FormatTimeMMSS(int second) {
  const int seconds = second % 60;
  return WithLeadingZero(second < 600, second / 60) + ":" + WithLeadingZero(seconds < 10, seconds);
}

std::string GameHelper::FormatTimeHHMMSS(int second) {
  // What is left after whole hours, in minutes: 3725 % 3600 = 125, and 125 / 60 = 2.
  const int minutes = second % 3600 / 60;
  const int seconds = second % 60;
  return WithLeadingZero(second < 36000, second / 3600) + ":" + WithLeadingZero(minutes < 10, minutes) + ":" +
         WithLeadingZero(seconds < 10, seconds);
}

void GameHelper::RemoveAllChild(engine::Transform& parent) { engine::DestroyChildren(parent); }
