/*
 * Keeps one process-wide clock setting behind a mutex and computes the current time from it. The
 * setters choose between the system clock, a start moment plus elapsed steady time, and a start
 * moment plus seconds supplied by the caller; Now reads whichever is in force. Scope saves the
 * whole setting and puts it back. ParseIso stands apart from that state: it turns text into a time
 * point that can serve as a start.
 */
#include "engine/WallClock.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The mutex guards all the other fields. steadyStart matters only in RealTime mode and driven only
// in Driven mode.
struct State {
  std::mutex mutex;
  WallClock::Mode mode = WallClock::Mode::System;
  WallClock::TimePoint start;
  SteadyClock::time_point steadyStart;
  double driven = 0;  // seconds since start, Driven mode
};

State& GetState() {
  // Never destroyed: log lines written while statics are torn down still read it.
  static State* state = new State();
  return *state;
}

// Reads exactly `digits` decimal digits, with no sign or spaces. `at` and `out` change only on
// success.
bool ReadNumber(std::string_view text, size_t& at, size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  int value = 0;
  for (size_t i = 0; i < digits; ++i) {
    char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  at += digits;
  out = value;
  return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, since it indexes the table; ParseIso checks it first.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Makes input fit for a one-line error message: control characters become '?' and anything past 40
// bytes is replaced by an ellipsis.
std::string Excerpt(std::string_view text) {
  constexpr size_t kShown = 40;
  std::string out;
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  }
  if (text.size() > kShown) out += "...";
  return out;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  switch (s.mode) {
    case Mode::System: break;
    case Mode::RealTime:
      return s.start + std::chrono::duration_cast<std::chrono::system_clock::duration>(SteadyClock::now() -
                                                                                       s.steadyStart);
    // The fractional seconds are cut to the system clock's tick: a start of 10:00:00 with driven
    // at 90.5 gives 10:01:30.5.
    case Mode::Driven:
      return s.start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                           std::chrono::duration<double>(s.driven));
  }
  return std::chrono::system_clock::now();
}

WallClock::Mode WallClock::mode() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return s.mode;
}

void WallClock::UseSystem() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.mode = Mode::System;
}

// The start and the steady reading are stored under one lock, so Now cannot pair a new start with
// an old reading.
void WallClock::StartAt(TimePoint start) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.mode = Mode::RealTime;
  s.start = start;
  s.steadyStart = SteadyClock::now();
}

void WallClock::Drive(TimePoint start) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.mode = Mode::Driven;
  s.start = start;
  // Without this reset, Advance would hold the new clock at the total reached by an earlier drive.
  s.driven = 0;
}

// Takes the total since the start, not a step: calls with 2, 5 and 3 leave the clock at 5. NaN and
// infinity are ignored.
void WallClock::Advance(double seconds) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  if (s.mode != Mode::Driven || !std::isfinite(seconds)) return;
  s.driven = std::max(s.driven, seconds);
}

// Reads the text from left to right through `at`, checks the ranges, then converts. `error` may be
// null and is written only on failure.
std::optional<WallClock::TimePoint> WallClock::ParseIso(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<TimePoint> {
    if (error)
      *error = "'" + Excerpt(text) + "' is not a date and time such as 2026-12-24T10:00:00 (" + why + ")";
    return std::nullopt;
  };
  size_t at = 0;
  int year, month, day, hour, minute, second = 0;
  if (!ReadNumber(text, at, 4, year) || !Expect(text, at, '-') || !ReadNumber(text, at, 2, month) ||
      !Expect(text, at, '-') || !ReadNumber(text, at, 2, day) || !Expect(text, at, 'T') ||
      !ReadNumber(text, at, 2, hour) || !Expect(text, at, ':') || !ReadNumber(text, at, 2, minute))
    return fail("written YYYY-MM-DDTHH:MM[:SS]");
  // The comma expression steps past the colon before reading. Without a colon the seconds stay 0
  // and the rest is taken as an offset.
  if (at < text.size() && text[at] == ':' && (++at, !ReadNumber(text, at, 2, second)))
    return fail("seconds are two digits");
  if (year < 1970) return fail("years start at 1970");
  if (month < 1 || month > 12) return fail("no month " + std::to_string(month));
  if (day < 1 || day > DaysIn(year, month)) return fail("no day " + std::to_string(day) + " in that month");
  if (hour > 23 || minute > 59 || second > 59) return fail("no such time of day");

  // Left empty when the text has no suffix, which selects the local time zone below.
  std::optional<int> offsetMinutes;  // east of UTC
  if (at < text.size()) {
    if (text[at] == 'Z') {
      ++at;
      offsetMinutes = 0;
    } else if (text[at] == '+' || text[at] == '-') {
      int sign = text[at] == '-' ? -1 : 1;
      ++at;
      int oh, om;
      if (!ReadNumber(text, at, 2, oh) || !Expect(text, at, ':') || !ReadNumber(text, at, 2, om) || oh > 23 ||
          om > 59)
        return fail("an offset is written +HH:MM or -HH:MM");
      // The sign covers hours and minutes alike: -05:30 gives -330.
      offsetMinutes = sign * (oh * 60 + om);
    }
  }
  if (at != text.size()) return fail("unexpected text after the time");

  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  std::time_t t;
  if (offsetMinutes) {
    // Local time east of UTC is ahead of it, so the offset is subtracted: 10:00+02:00 is 08:00
    // UTC.
    t = timegm(&tm) - static_cast<std::time_t>(*offsetMinutes) * 60;
  } else {
    tzset();
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return fail("not a local time here");
  }
  return std::chrono::system_clock::from_time_t(t);
}

WallClock::Scope::Scope() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  mode_ = s.mode;
  start_ = s.start;
  steadyStart_ = s.steadyStart;
  driven_ = s.driven;
}

// Restores all four values together, so a real-time clock resumes as if it had run on throughout
// and a driven one returns to its saved total.
WallClock::Scope::~Scope() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.mode = mode_;
  s.start = start_;
  s.steadyStart = steadyStart_;
  s.driven = driven_;
}

}  // namespace engine
