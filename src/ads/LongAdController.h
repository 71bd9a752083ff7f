// The game's one ad placement controller. Screens and the world ask it, never the ads manager, for
// an interstitial when a screen closes, a rewarded ad when the player wants a reward, the banner on
// lobby and result screens and the MREC while some popups are open. It applies the game's switches
// and waiting windows from GameSettings and opens the no-video notice when no rewarded ad is ready.
//
//   LongAdController::Instance()->ShowInterAd(AdPlacement::kCloseSetting);   // the screen closes anyway
//   LongAdController::Instance()->ShowRewardedAd(AdPlacement::kBonusCoin, [] { GiveBonus(); });
//
// Behind it is the runtime's ads manager (ads/AdsService.h); without one nothing is ever ready.
// Callers that must know a rewarded ad was missing listen on AdsFor(runtime).onRewardedAdNotAvailable.
// Main thread only; it lives for the whole run.
#pragma once

#include <functional>
#include <string>

#include "core/Enums.h"
#include "services/SingletonComponent.h"

namespace Vemko::Ads {
class AdsService;
class NativeAdView;
}  // namespace Vemko::Ads

class LongAdController : public Vemko::Utilities::SingletonComponent<LongAdController> {
 public:
  LongAdController() { keepAcrossScenes = true; }

  // Unit ids in use.
  std::string DefaultAppOpenAdUnitId = "runway-android-appopen";
  std::string DefaultBannerAdUnitId = "runway-android-banner";
  std::string DefaultInterAdUnitId = "runway-android-inter";
  std::string DefaultMRecAdUnitId = "runway-android-mrec";
  std::string DefaultNativeAdUnitId = "runway-android-native";
  std::string DefaultRewardedAdUnitId = "runway-android-rewarded";
  std::string IN_Image = "runway-admob-inter";  // the AdMob interstitial
  std::string AdmobBannerAdUnitId = "runway-admob-banner";

  // Opens a screen by id: the screen manager's OpenCanvas, joined by the game scene. Unset, the
  // no-video notice is only logged.
  std::function<void(CanvasID)> openCanvas;

  // True when an interstitial is shown. Refused while switched off, inside the waiting window or with
  // no ad ready; callers close their screen either way.
  bool ShowInterAd(const std::string& placement, std::function<void()> preShowAction = {});
  // The AdMob unit, past the switch and the window (the ads manager's readiness still applies).
  bool ShowAdmobInterAd(const std::string& placement);
  bool CanShowInterAd();
  // `successAction` runs later, on the main thread, only once the reward is earned. With no ad ready
  // it never runs: the no-video notice opens and the answer is false.
  bool ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                      std::function<void()> preShowAction = {});
  void ShowBannerAd(bool bu, bool isCollapsible = false);
  // With MRECs switched off, hide requests are dropped too.
  void ShowMRECAd(bool bun);
  void LoadNativeAd(Vemko::Ads::NativeAdView* adView, std::function<void()> onLoaded,
                    std::function<void()> onLoadFailed);
  // The next interstitial may show inter_ad_countdown seconds from now.
  void SetTimeInterAd();
  // The next interstitial may show `value` seconds from now.
  void SetCustomTimeInterAd(float value);

  std::string TypeName() const override { return "LongAdController"; }

 private:
  Vemko::Ads::AdsService& Ads();
};
