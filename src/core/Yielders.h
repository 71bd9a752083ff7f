// Cached waits: one wait object per distinct number of seconds, made on first use and reused.
#pragma once

#include "engine/Task.h"

struct Yielders {
  // Main thread only. The reference stays valid for the whole run.
  static const engine::WaitForSeconds& Get(float seconds);
  static int CachedCount();
};
