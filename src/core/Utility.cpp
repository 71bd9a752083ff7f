/*
 * Asks the platform's reachability service for the current network state and its settings service
 * for the Wi-Fi page; CheckInternetReal counts every state but the two reachable ones as offline.
 */
#include "core/Utility.h"

#include "platform/Reachability.h"
#include "platform/SystemSettings.h"

bool Utility::CheckInternetReal() {
  using platform::NetworkReachability;
  const NetworkReachability reachability = platform::Reachability::Instance().CurrentReachability();
  return reachability == NetworkReachability::ReachableViaCarrierDataNetwork ||
         reachability == NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Utility::OpenWiFiSettings() {
  platform::SystemSettings::Instance().OpenSettingsPage("android.settings.WIFI_SETTINGS");
}
