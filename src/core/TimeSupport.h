// The time helpers under the name the reward and event code uses.
#pragma once

#include "core/GameHelper.h"

struct TimeSupport {
  static constexpr int kSecondsPerDay = 86400;

  static int CurrentTimeInSecond() { return GameHelper::CurrentTimeInSecond(); }
  // Number of the current local day since 1970-01-01.
  static int GetDayCurrent() { return CurrentTimeInSecond() / kSecondsPerDay; }
};
