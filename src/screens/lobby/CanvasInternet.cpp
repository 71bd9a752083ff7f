/*
 * Decides on each tap, from a fresh connection check, whether the notice may close or the player
 * is sent to the settings.
 */
#include "screens/lobby/CanvasInternet.h"

#include "core/Utility.h"
#include "engagement/InternetCheck.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "screens/framework/ScreenCalls.h"

void CanvasInternet::OnClickClose() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  if (!Utility::CheckInternetReal()) {
    engine::Log::Info("CanvasInternet: still no connection; opening the Wi-Fi settings");
    Utility::OpenWiFiSettings();
    return;
  }
  OnClose();
  // Cleared only once the notice has closed; the offline return above leaves it set.
  if (InternetCheck* check = interCheck.get()) check->popupShowing = false;
}

void CanvasInternet::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(interCheck);
}
