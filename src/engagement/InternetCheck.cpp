/*
 * Polls reachability in a frame task and opens or closes the no-connection notice to match.
 * OnEnable starts the loop and OnDisable stops it; each round runs Check, then waits for Interval.
 * popupShowing carries the state from one check to the next, so a lasting loss opens the notice
 * once.
 */
#include "engagement/InternetCheck.h"

#include <cmath>

#include "core/Utility.h"
#include "engine/Log.h"
#include "screens/framework/UIManager.h"
#include "services/GameSettings.h"

namespace {

bool ConnectionRequired() {
  if (const Vemko::GameSettings* settings = Vemko::GameSettings::Instance()) return settings->is_require_internet;
  // Without a settings record the packaged default holds.
  static const bool fallback = Vemko::GameSettings{}.is_require_internet;
  return fallback;
}

}  // namespace

void InternetCheck::OnEnable() { StartTask(ie_CheckLoop()); }

// A disabled component keeps its tasks; without this, disabling and enabling would run two loops.
void InternetCheck::OnDisable() { StopAllTasks(); }

// Read before each wait, so a changed countdown counts from the next one; NaN, infinity, zero and
// negative values fall back to the default, with one warning per component.
float InternetCheck::Interval() {
  if (std::isfinite(countdown) && countdown > 0) return countdown;
  if (!warnedCountdown_) {
    warnedCountdown_ = true;
    engine::Log::Warning("InternetConnectionCheck: countdown " + std::to_string(countdown) +
                         " is not a positive number of seconds; checking every " +
                         std::to_string(static_cast<int>(kDefaultCountdown)) + " s");
  }
  return kDefaultCountdown;
}

engine::Task InternetCheck::ie_CheckLoop() {
  co_await engine::WaitForSecondsRealtime(kFirstCheckDelay);
  while (true) {
    Check();
    co_await engine::WaitForSecondsRealtime(Interval());
  }
}

void InternetCheck::Check() {
  if (Utility::CheckInternetReal()) {
    // popupShowing still has its old value here, so the return of the connection is logged once
    // and not at every good check.
    if (popupShowing) engine::Log::Info("InternetConnectionCheck: connection is back");
    if (closeCanvas) closeCanvas(CanvasID::CanvasInternet);
    popupShowing = false;
    return;
  }
  engine::Log::Info("InternetConnectionCheck: no internet connection");
  if (!UIManager::Exists() || popupShowing || !ConnectionRequired()) return;
  engine::Log::Info("InternetConnectionCheck: showing the no-connection notice");
  if (openCanvas) openCanvas(CanvasID::CanvasInternet);
  if (showMRECAd) showMRECAd(false);
  popupShowing = true;
}
