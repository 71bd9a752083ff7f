// Small helpers used all over the game, as static operations of one struct so that callers read
// GameHelper::X. Each group of helpers has its own section; add new groups below the last one.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Random.h"

namespace engine {
class Transform;
}

struct GameHelper {
  // ---- Time -------------------------------------------------------------------------------------
  // Stored times are whole seconds from 1970-01-01 00:00 to the device's local date and time: UTC
  // epoch seconds plus the local UTC offset of that moment, truncated toward zero. Setting the device
  // clock back makes them go back; nothing guards against that.

  static std::int64_t CurrentTimeInSecond64();
  // The 32-bit form the save record stores. Past 2038 it wraps, as the stored values do; code that
  // needs to compute across that point uses CurrentTimeInSecond64.
  static int CurrentTimeInSecond();
  // Local seconds of any moment, under the process's current time zone (TZ).
  static std::int64_t ToLocalSeconds(std::chrono::system_clock::time_point moment);

  // The run's wall clock (engine::WallClock): the system clock unless the run set one.
  static std::chrono::system_clock::time_point Now();

  // "MM:SS": minutes (second / 60, a leading 0 below 600 s) and seconds (a leading 0 below 10), so
  // 125 -> "02:05" and 6000 -> "100:00". Negative input is formatted by the same rule; callers that
  // can count past zero clamp first.
  static std::string FormatTimeMMSS(int second);
  // "HH:MM:SS": hours (a leading 0 below 36000 s), minutes and seconds (a leading 0 below 10), so
  // 3725 -> "01:02:05".
  static std::string FormatTimeHHMMSS(int second);

  // ---- Lists and scene objects ------------------------------------------------------------------
  // Shuffles in place on the run's one generator: for n from the count down to 2, pick k in
  // [0, n - 1] and swap the elements at n - 1 and k. Fewer than two elements draw nothing.
  template <class T>
  static void Shuffle(std::span<T> items, engine::Random& random) {
    for (size_t n = items.size(); n >= 2; --n) {
      size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(n)));
      std::swap(items[n - 1], items[k]);
    }
  }
  template <class T>
  static void Shuffle(std::vector<T>& list, engine::Random& random) {
    Shuffle(std::span<T>(list), random);
  }

  // Destroys every child of `parent`; the objects go at the end of the frame.
  static void RemoveAllChild(engine::Transform& parent);
  static void RemoveChildren(engine::Transform& parent) { RemoveAllChild(parent); }
};
