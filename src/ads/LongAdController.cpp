/*
 * Turns the game's ad requests into calls on the runtime's ads manager, adding unit ids and the
 * GameSettings switches. Settings and manager are looked up again for each request, so a manager
 * registered later is used from the next call. The interstitial window is shared state held by the
 * manager: the two time setters move it and ShowInterAd tests it.
 */
#include "ads/LongAdController.h"

#include "ads/AdsService.h"
#include "engine/Log.h"
#include "services/GameSettings.h"

namespace {

// The packaged record, or its defaults in a build that ships none.
const Vemko::GameSettings& Settings() {
  // Static, so the returned reference stays valid after the call.
  static const Vemko::GameSettings defaults;
  const Vemko::GameSettings* s = Vemko::GameSettings::Instance();
  return s ? *s : defaults;
}

}  // namespace

Vemko::Ads::AdsService& LongAdController::Ads() { return Vemko::Ads::AdsFor(runtime()); }

bool LongAdController::ShowInterAd(const std::string& placement, std::function<void()> preShowAction) {
  Vemko::Ads::AdsService& ads = Ads();
  // A refusal here or below drops preShowAction uncalled. Nothing in this method restarts the
  // window after a show; that takes a call to one of the time setters.
  if (!Settings().enable_inter_ad || !ads.CheckInterPassedCappingTime()) return false;
  if (!ads.CheckInterAvailable(DefaultInterAdUnitId)) return false;
  return ads.ShowInterAd(placement, DefaultInterAdUnitId, std::move(preShowAction));
}

bool LongAdController::ShowAdmobInterAd(const std::string& placement) {
  return Ads().ShowInterAd(placement, IN_Image, {});
}

bool LongAdController::CanShowInterAd() { return Ads().IsInterAdReady(DefaultInterAdUnitId); }

bool LongAdController::ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                                      std::function<void()> preShowAction) {
  Vemko::Ads::AdsService& ads = Ads();
  // If the show fails after this check, the manager's false is passed on and the notice stays
  // closed.
  if (ads.IsRewardedAdReady(DefaultRewardedAdUnitId))
    return ads.ShowRewardedAd(placement, DefaultRewardedAdUnitId, std::move(successAction),
                              std::move(preShowAction));
  if (openCanvas) {
    openCanvas(CanvasID::CanvasNoVideo);
  } else {
    engine::Log::Warning("LongAdController:ShowRewardedAd: no screen manager to open CanvasNoVideo (" +
                         placement + ")");
  }
  return false;
}

void LongAdController::ShowBannerAd(bool bu, bool isCollapsible) {
  const Vemko::GameSettings& s = Settings();
  if (s.enable_banner_ad && bu) {
    Ads().ShowBanner(AdmobBannerAdUnitId, true, isCollapsible && s.enable_collap_banner);
  } else {
    // The hide request goes out even with banners switched off, so a banner already up can still
    // be taken down.
    Ads().ShowBanner(AdmobBannerAdUnitId, false, false);
  }
}

void LongAdController::ShowMRECAd(bool bun) {
  if (Settings().enable_mrec_ad) Ads().ShowMRec(DefaultMRecAdUnitId, bun);
}

void LongAdController::LoadNativeAd(Vemko::Ads::NativeAdView* adView, std::function<void()> onLoaded,
                                    std::function<void()> onLoadFailed) {
  Ads().ShowNativeAd(adView, DefaultNativeAdUnitId, std::move(onLoaded), std::move(onLoadFailed));
}

void LongAdController::SetTimeInterAd() {
  Vemko::Ads::AdsService& ads = Ads();
  // With the clock at 100 and a countdown of 30 the unlock time is 130: refused at 130, allowed
  // just after.
  ads.SetTimeToUnlockInterAd(ads.GameClock() + Settings().inter_ad_countdown);
}

void LongAdController::SetCustomTimeInterAd(float value) {
  Vemko::Ads::AdsService& ads = Ads();
  // Replaces the unlock time rather than adding to it, so a small value can also shorten a running
  // wait.
  ads.SetTimeToUnlockInterAd(ads.GameClock() + value);
}
