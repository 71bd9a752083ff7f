// The connectivity watch of the game scene. Every `countdown` seconds, the first time 1 s after it is
// enabled, it asks the device whether the network is reachable (Utility::CheckInternetReal):
//
//   connected       close the no-connection notice (also when it is not open); popupShowing = false
//   not connected   log "InternetConnectionCheck: no internet connection"; when the screen manager
//                   exists, the notice is not already up by this check and the settings require a
//                   connection (GameSettings::is_require_internet, read at every check so a remote
//                   change counts from the next one): open the notice, hide the MREC,
//                   popupShowing = true
//
// So a loss shorter than the gap between two checks shows nothing, and a notice stays up without
// being opened again for as long as the loss lasts. The notice's own close button clears
// popupShowing when it finds the network back; while it is still gone it leads to the Wi-Fi settings.
//
// The checks run on unscaled time: popups that hold the time scale at 0 (settings, language) do
// not stop them. They are this component's one frame task, started by OnEnable and stopped by
// OnDisable, so disabling the component or deactivating its object stops them, and enabling it again
// starts over with the first check 1 s later.
#pragma once

#include <functional>

#include "core/Enums.h"
#include "engine/Component.h"
#include "engine/Task.h"

class InternetCheck : public engine::Component {
 public:
  static constexpr float kDefaultCountdown = 5;
  static constexpr float kFirstCheckDelay = 1;

  float countdown = kDefaultCountdown;  // seconds between two checks; not above 0: the default
  bool popupShowing = false;            // the notice was opened by this check and is still up

  // How the check reaches the screens and the ads. The scene points them at the screen manager's
  // OpenCanvas/CloseCanvas and the ad placement controller's ShowMRECAd; an empty one is skipped.
  std::function<void(CanvasID)> openCanvas;
  std::function<void(CanvasID)> closeCanvas;
  std::function<void(bool)> showMRECAd;

  // One check, as the schedule runs it.
  void Check();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task ie_CheckLoop();
  float Interval();
  bool warnedCountdown_ = false;
};
