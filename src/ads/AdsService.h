// What the game's ad placement controller asks of the ads manager: readiness and shows of the
// full-screen formats, the banner, the MREC and native ads, the unlock times of the full-screen
// formats, and the list of listeners told when a rewarded show finds no ad. The ads manager
// implements it; until one registers for a runtime, NoAdsService (below) answers for it.
//
//   Vemko::Ads::AdsFor(runtime()).onRewardedAdNotAvailable.AddListener(*this, [](Screen& s, const
//   std::string&) {
//     s.ShowNoInternet();
//   });
//
// Unlock times and the game clock are seconds of the frame loop's fixed-step time: they follow the
// time scale and stand still while it is 0. Everything here is main-thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/UiCommon.h"

namespace engine {
class Runtime;
}

namespace Vemko::Ads {

class NativeAdView;

class AdsService {
 public:
  virtual ~AdsService() = default;

  virtual bool IsInterAdReady(const std::string& adUnitId) = 0;
  // The unit's network has an interstitial loaded; the unlock time is not looked at.
  virtual bool CheckInterAvailable(const std::string& adUnitId) = 0;
  // True when the show was handed to the network; the ad itself appears later.
  virtual bool ShowInterAd(const std::string& placement, const std::string& adUnitId,
                           std::function<void()> preShowAction) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
  // `successAction` runs later, on the main thread, only once the network reports the reward; a
  // request that finds no ad runs onRewardedAdNotAvailable and answers false.
  virtual bool ShowRewardedAd(const std::string& placement, const std::string& adUnitId,
                              std::function<void()> successAction, std::function<void()> preShowAction) = 0;
  virtual void ShowBanner(const std::string& adUnitId, bool isShow, bool isCollapsible) = 0;
  virtual void ShowMRec(const std::string& adUnitId, bool isShow) = 0;
  virtual void ShowNativeAd(NativeAdView* adView, const std::string& nativeAdUnitId,
                            std::function<void()> onLoaded, std::function<void()> onLoadFailed) = 0;
  virtual double GameClock() const = 0;

  void SetTimeToUnlockInterAd(double time) { timeToUnlockInterAd_ = time; }
  double GetTimeToUnlockInterAd() const { return timeToUnlockInterAd_; }
  void SetTimeToUnlockAppOpenAd(double time) { timeToUnlockAppOpenAd_ = time; }
  double GetTimeToUnlockAppOpenAd() const { return timeToUnlockAppOpenAd_; }
  void SetTimeToUnlockRewardedAd(double time) { timeToUnlockRewardedAd_ = time; }
  double GetTimeToUnlockRewardedAd() const { return timeToUnlockRewardedAd_; }
  // Past the interstitial's waiting window; at the unlock second itself it is not yet.
  bool CheckInterPassedCappingTime() const { return GameClock() > timeToUnlockInterAd_; }

  // Given the ad unit id. Listeners have owners (a destroyed owner's listener is dropped uncalled);
  // AddListener returns the id RemoveListener takes.
  engine::ui::Event<const std::string&> onRewardedAdNotAvailable;

 private:
  double timeToUnlockInterAd_ = 0;
  double timeToUnlockAppOpenAd_ = 0;
  double timeToUnlockRewardedAd_ = 0;
};

// The ads manager of the runtime: the one registered, else the runtime's NoAdsService.
AdsService& AdsFor(engine::Runtime& runtime);
// The ads manager registers itself when it starts and passes null when it goes; the service must
// outlive its registration.
void RegisterAdsService(engine::Runtime& runtime, AdsService* service);

}  // namespace Vemko::Ads
