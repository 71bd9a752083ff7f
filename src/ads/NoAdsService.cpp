/*
 * Answers each ad request within the call itself, with no later callback. Refused full-screen
 * shows leave only a log line, plus the listener call for rewarded ones, while banner, MREC and
 * native requests are appended to one shared list. The two shown flags follow the last request of
 * their format and mean what was asked for, not that an ad is on screen.
 */
#include "ads/NoAdsService.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Vemko::Ads {

namespace {

std::string Quoted(const std::string& id) { return "\"" + id + "\""; }

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

bool NoAdsService::IsInterAdReady(const std::string&) { return false; }

bool NoAdsService::CheckInterAvailable(const std::string&) { return false; }

bool NoAdsService::ShowInterAd(const std::string& placement, const std::string& adUnitId,
                               std::function<void()>) {
  engine::Log::Info("NoAdsService:ShowInterAd: " + Quoted(adUnitId) + " not ready (" + placement + ")");
  return false;
}

bool NoAdsService::IsRewardedAdReady(const std::string&) { return false; }

bool NoAdsService::ShowRewardedAd(const std::string& placement, const std::string& adUnitId,
                                  std::function<void()>, std::function<void()>) {
  engine::Log::Info("NoAdsService:ShowRewardedAd: " + Quoted(adUnitId) + " not ready (" + placement + ")");
  // The listeners run before the caller gets its false, so what they change is already in place
  // when it continues.
  onRewardedAdNotAvailable.Invoke(adUnitId);
  return false;
}

void NoAdsService::ShowBanner(const std::string& adUnitId, bool isShow, bool isCollapsible) {
  engine::Log::Info(std::string("NoAdsService:ShowBanner: ") + TrueFalse(isShow));
  // Hides and repeats are recorded too: show, show, hide leaves three entries and bannerShown_
  // false.
  requests_.push_back({Format::Banner, adUnitId, isShow, isCollapsible});
  bannerShown_ = isShow;
}

void NoAdsService::ShowMRec(const std::string& adUnitId, bool isShow) {
  engine::Log::Info(std::string("NoAdsService:ShowMRec: ") + TrueFalse(isShow));
  requests_.push_back({Format::MRec, adUnitId, isShow, false});
  mrecShown_ = isShow;
}

void NoAdsService::ShowNativeAd(NativeAdView*, const std::string& nativeAdUnitId, std::function<void()>,
                                std::function<void()> onLoadFailed) {
  engine::Log::Info("NoAdsService:ShowNativeAd: " + Quoted(nativeAdUnitId) + " has no network");
  // Recorded before the callback runs, so a retry made from onLoadFailed lands after this entry.
  // Native requests have no hide form, hence the fixed true.
  requests_.push_back({Format::Native, nativeAdUnitId, true, false});
  // The callback may be empty, and calling an empty std::function throws.
  if (onLoadFailed) onLoadFailed();
}

double NoAdsService::GameClock() const { return runtime_.time.fixedTime; }

}  // namespace Vemko::Ads
