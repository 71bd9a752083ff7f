// Connectivity helpers over the platform's reachability and settings services.
#pragma once

struct Utility {
  // True when the network is reachable through the carrier's data network or a local area network.
  static bool CheckInternetReal();
  // Opens the system's Wi-Fi settings page, so the player can connect.
  static void OpenWiFiSettings();
};
