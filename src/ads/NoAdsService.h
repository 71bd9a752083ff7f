// The ads manager of a build without ad networks: nothing is ever ready. Interstitials are refused,
// a rewarded request tells the unavailable-rewarded listeners and answers false (its success action
// never runs), a native load fails at once, and every banner and MREC request is recorded, so the
// screens' ad calls can be seen in tests and in the log. One per runtime (Runtime::Extension).
#pragma once

#include <string>
#include <vector>

#include "ads/AdsService.h"

namespace Vemko::Ads {

class NoAdsService final : public AdsService {
 public:
  enum class Format { Banner, MRec, Native };
  struct Request {
    Format format;
    std::string adUnitId;
    bool isShow = false;
    bool isCollapsible = false;
    friend bool operator==(const Request&, const Request&) = default;
  };

  explicit NoAdsService(engine::Runtime& runtime) : runtime_(runtime) {}

  bool IsInterAdReady(const std::string& adUnitId) override;
  bool CheckInterAvailable(const std::string& adUnitId) override;
  bool ShowInterAd(const std::string& placement, const std::string& adUnitId,
                   std::function<void()> preShowAction) override;
  bool IsRewardedAdReady(const std::string& adUnitId) override;
  bool ShowRewardedAd(const std::string& placement, const std::string& adUnitId,
                      std::function<void()> successAction, std::function<void()> preShowAction) override;
  void ShowBanner(const std::string& adUnitId, bool isShow, bool isCollapsible) override;
  void ShowMRec(const std::string& adUnitId, bool isShow) override;
  void ShowNativeAd(NativeAdView* adView, const std::string& nativeAdUnitId, std::function<void()> onLoaded,
                    std::function<void()> onLoadFailed) override;
  double GameClock() const override;

  // Banner, MREC and native requests in the order they came.
  const std::vector<Request>& requests() const { return requests_; }
  // The banner and the MREC as the last requests left them.
  bool bannerShown() const { return bannerShown_; }
  bool mrecShown() const { return mrecShown_; }

 private:
  engine::Runtime& runtime_;
  std::vector<Request> requests_;
  bool bannerShown_ = false;
  bool mrecShown_ = false;
};

}  // namespace Vemko::Ads
