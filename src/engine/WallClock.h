// The date and time a run sees. Whatever reads the wall clock reads it here: the game's time
// helpers, the log's time stamps, the outside-service stand-ins. It is the system clock unless a run
// sets it (`--clock`); a set clock starts at the given moment and then runs on with real time, or,
// driven, only as far as Advance takes it, which a headless run does with the loop's unscaled time so
// that two runs with the same start see the same times.
//
//   engine::WallClock::Drive(*engine::WallClock::ParseIso("2026-12-24T10:00:00", &error));
//   ... each frame: engine::WallClock::Advance(runtime.time.unscaledTime);
//   auto now = engine::WallClock::Now();   // any thread
//
// Tests hold a WallClock::Scope, which puts back the clock it found.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  enum class Mode { System, RealTime, Driven };

  // Thread-safe.
  static TimePoint Now();
  static Mode mode();

  static void UseSystem();
  // `start` now, then on with real time (a steady clock, so changes to the system clock do not show).
  static void StartAt(TimePoint start);
  // `start` until the first Advance, then `start` plus the seconds given.
  static void Drive(TimePoint start);
  // Seconds since Drive's start. Never moves the clock back; ignored unless driven.
  static void Advance(double seconds);

  // "YYYY-MM-DDTHH:MM[:SS]" as a local date and time under the process's time zone (TZ), or with "Z"
  // or "+HH:MM" / "-HH:MM" after it as a moment in UTC or at that offset. Years 1970 to 9999. On a
  // bad value returns nothing and says why in `error`.
  static std::optional<TimePoint> ParseIso(std::string_view text, std::string* error);

  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Mode mode_;
    TimePoint start_;
    std::chrono::steady_clock::time_point steadyStart_;
    double driven_;
  };
};

}  // namespace engine
