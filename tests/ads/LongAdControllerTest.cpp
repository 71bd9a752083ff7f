/*
 * Exercises the ad controller against two services: the fallback a runtime has when none is
 * registered, which records requests, and a fake whose loading and clock the test sets. The
 * fixture gives each test its own runtime, settings and data folder, and collects the canvases the
 * controller asks to open. Tests that register the fake must register null again before they end
 * or turn to the fallback, because the fake is a local that dies before the runtime.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ads/AdPlacement.h"
#include "ads/AdsService.h"
#include "ads/LongAdController.h"
#include "ads/NoAdsService.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "services/GameSettings.h"
#include "services/ServiceRuntime.h"

using namespace engine;
using testing::ElementsAre;
using Vemko::Ads::AdsFor;
using Vemko::Ads::NoAdsService;
namespace fs = std::filesystem;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Has no behaviour of its own; it serves as the owner that a subscription is tied to.
struct Listener : Component {};

// An ads manager whose readiness the test decides; it records the shows handed to it.
class ReadyAds final : public Vemko::Ads::AdsService {
 public:
  bool interLoaded = true;
  bool rewardedLoaded = true;
  double clock = 0;
  std::vector<std::string> shows;

  // Readiness includes the waiting window, while CheckInterAvailable looks at the load flag alone,
  // so the two answers differ while an ad is loaded but the window is still closed.
  bool IsInterAdReady(const std::string&) override { return interLoaded && CheckInterPassedCappingTime(); }
  bool CheckInterAvailable(const std::string&) override { return interLoaded; }
  // The last callback is ignored. Placement and unit are joined into one line, so a test compares
  // both at once and also sees that a refused request left no line.
  bool ShowInterAd(const std::string& placement, const std::string& unit, std::function<void()>) override {
    shows.push_back("inter " + placement + " " + unit);
    return true;
  }
  bool IsRewardedAdReady(const std::string&) override { return rewardedLoaded; }
  bool ShowRewardedAd(const std::string& placement, const std::string& unit, std::function<void()> success,
                      std::function<void()>) override {
    shows.push_back("rewarded " + placement + " " + unit);
    // The success action is kept, not run, so a test can play the network's part by calling
    // reward(). It is empty until a rewarded show has been accepted, and calling it then would
    // throw.
    reward = std::move(success);
    return true;
  }
  void ShowBanner(const std::string&, bool, bool) override {}
  void ShowMRec(const std::string&, bool) override {}
  void ShowNativeAd(Vemko::Ads::NativeAdView*, const std::string&, std::function<void()>,
                    std::function<void()>) override {}
  // Replaces the game clock with a value set by hand, so both sides of a window's edge can be
  // tested without running frames.
  double GameClock() const override { return clock; }
  std::function<void()> reward;
};

struct Ads : testing::Test {
  // The process id and the test name keep the folders of tests running in parallel apart.
  fs::path dir = fs::temp_directory_path() / ("runway-ads-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
  // The runtime is declared before the scope built on it, so it is created first and destroyed
  // last.
  Runtime rt{3};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  TestLogSink log;
  LongAdController* ads = nullptr;
  Vemko::GameSettings* settings = nullptr;
  std::vector<CanvasID> opened;

  void SetUp() override {
    fs::create_directories(dir);
    rt.application.persistentDataPath = dir.string();
    // Drops an instance an earlier test may have left, so the switches one test changes do not
    // carry over into the next. The data path is already set when the new instance is made.
    Vemko::GameSettings::ResetInstance();
    settings = Vemko::GameSettings::Instance();
    ASSERT_NE(settings, nullptr);
    ads = LongAdController::Instance();
    ads->openCanvas = [this](CanvasID id) { opened.push_back(id); };
  }
  void TearDown() override {
    Vemko::GameSettings::ResetInstance();
    fs::remove_all(dir);
  }
  // The cast is unchecked, so this may be called only while no other service is registered for the
  // runtime.
  NoAdsService& none() { return static_cast<NoAdsService&>(AdsFor(rt)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
};
}  // namespace

TEST_F(Ads, WithNoAdReadyARewardedRequestAnswersFalseOpensTheNoVideoNoticeAndNeverRewards) {
  int rewarded = 0, preShown = 0;
  EXPECT_FALSE(ads->ShowRewardedAd(
      AdPlacement::kBonusCoin, [&] { ++rewarded; }, [&] { ++preShown; }));
  EXPECT_THAT(opened, ElementsAre(CanvasID::CanvasNoVideo));
  // Two seconds of frames give a callback that was merely postponed the time to show up.
  Frames(120);
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(preShown, 0);

  // Every rewarded placement takes the same path.
  for (const char* p : {AdPlacement::kUnlockItem, AdPlacement::kGetRewardedItem, AdPlacement::kSwitchTheme})
    EXPECT_FALSE(ads->ShowRewardedAd(p, [&] { ++rewarded; }));
  // One notice from the first request and three from the loop.
  EXPECT_EQ(opened.size(), 4u);
  Frames(10);
  EXPECT_EQ(rewarded, 0);

  // Before the screen manager is joined, the notice is only logged.
  ads->openCanvas = nullptr;
  EXPECT_FALSE(ads->ShowRewardedAd(AdPlacement::kDailyReward, [&] { ++rewarded; }));
  EXPECT_EQ(log.Count(LogLevel::Warning, "no screen manager to open CanvasNoVideo (dailyRW_ad_click)"), 1);
  EXPECT_EQ(rewarded, 0);
}

TEST_F(Ads, WithNoAdsManagerInterstitialsAreRefusedAndBannerAndMrecRequestsAreRecorded) {
  EXPECT_FALSE(ads->ShowInterAd(AdPlacement::kCloseSetting));
  EXPECT_FALSE(ads->ShowAdmobInterAd(AdPlacement::kSelectLocalization));
  EXPECT_FALSE(ads->CanShowInterAd());
  EXPECT_TRUE(opened.empty());  // only rewarded requests tell the player

  using R = NoAdsService::Request;
  using F = NoAdsService::Format;
  ads->ShowBannerAd(true);
  ads->ShowMRECAd(true);
  ads->ShowMRECAd(false);
  ads->ShowBannerAd(false, true);
  // The fields are format, unit id, show and collapsible. The last call asks for collapsible while
  // hiding, yet the flag is recorded as false.
  EXPECT_THAT(none().requests(), ElementsAre(R{F::Banner, ads->AdmobBannerAdUnitId, true, false},
                                             R{F::MRec, ads->DefaultMRecAdUnitId, true, false},
                                             R{F::MRec, ads->DefaultMRecAdUnitId, false, false},
                                             R{F::Banner, ads->AdmobBannerAdUnitId, false, false}));

  int loaded = 0, failed = 0;
  ads->LoadNativeAd(
      nullptr, [&] { ++loaded; }, [&] { ++failed; });
  // No frame runs after the call, so the failure action must have been called inside it.
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(failed, 1);
  // The native request is recorded even though it failed.
  EXPECT_EQ(none().requests().back(), (R{F::Native, ads->DefaultNativeAdUnitId, true, false}));
}

TEST_F(Ads, BannerAndMrecFollowTheirSwitches) {
  struct Case {
    const char* name;
    bool bannerOn, collapOn, mrecOn;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*call)(LongAdController&);
    std::vector<NoAdsService::Request> expected;  // unit ids filled below
  };
  using F = NoAdsService::Format;
  const Case cases[] = {
      {"collapsible asked, collapsible off: a normal banner",
       true,
       false,
       true,
       [](LongAdController& a) { a.ShowBannerAd(true, true); },
       {{F::Banner, "", true, false}}},
      {"collapsible asked and on",
       true,
       true,
       true,
       [](LongAdController& a) { a.ShowBannerAd(true, true); },
       {{F::Banner, "", true, true}}},
      {"banners off: a show request hides",
       false,
       true,
       true,
       [](LongAdController& a) { a.ShowBannerAd(true, false); },
       {{F::Banner, "", false, false}}},
      {"mrec off: a hide request is dropped too",
       true,
       true,
       false,
       [](LongAdController& a) {
         a.ShowMRECAd(true);
         a.ShowMRECAd(false);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three switches are set for each case, so no case depends on the one before it.
    settings->enable_banner_ad = c.bannerOn;
    settings->enable_collap_banner = c.collapOn;
    settings->enable_mrec_ad = c.mrecOn;
    // The service keeps the requests of the earlier cases too, so only those added after this
    // count are compared.
    size_t before = none().requests().size();
    c.call(*ads);
    std::vector<NoAdsService::Request> got(none().requests().begin() + before, none().requests().end());
    std::vector<NoAdsService::Request> expected = c.expected;
    // The unit id is known only at run time. The banner's id fits every expected request, since
    // the MREC case expects none.
    for (auto& r : expected) r.adUnitId = ads->AdmobBannerAdUnitId;
    EXPECT_EQ(got, expected);
  }

  // A visible MREC stays up when MRECs are switched off afterwards.
  settings->enable_mrec_ad = true;
  // The MREC must go up while its switch is on. The later hide is then dropped, as in the last
  // case above, and the MREC stays.
  ads->ShowMRECAd(true);
  settings->enable_mrec_ad = false;
  ads->ShowMRECAd(false);
  EXPECT_TRUE(none().mrecShown());
}

TEST_F(Ads, InterstitialsNeedTheSwitchThePassedWindowAndALoadedAd) {
  ReadyAds ready;
  Vemko::Ads::RegisterAdsService(rt, &ready);
  struct Case {
    const char* name;
    bool enabled;
    double clock;  // the window unlocks at 120
    bool loaded;
    bool shown;
  };
  const Case cases[] = {
      {"all clear", true, 121, true, true},          {"switched off", false, 121, true, false},
      {"inside the window", true, 119, true, false}, {"exactly at the unlock second", true, 120, true, false},
      {"no ad loaded", true, 121, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ready.shows.clear();
    settings->enable_inter_ad = c.enabled;
    ready.interLoaded = c.loaded;
    ready.clock = 100;
    // Counted from clock 100, a wait of 20 seconds unlocks at 120. The clock then jumps to the
    // case's time: 121 is past the window, while 119 and exactly 120 are refused, because the
    // comparison is strict.
    ads->SetCustomTimeInterAd(20);
    ready.clock = c.clock;
    EXPECT_EQ(ads->ShowInterAd(AdPlacement::kCloseInventory), c.shown);
    EXPECT_THAT(ready.shows,
                c.shown ? std::vector<std::string>{"inter click_close_inventory " + ads->DefaultInterAdUnitId}
                        : std::vector<std::string>{});
  }

  // The AdMob unit skips the switch and the window.
  settings->enable_inter_ad = false;
  ready.interLoaded = true;
  // Clock 0 lies well before the unlock at 120 left by the loop, and the switch is off, so the
  // ordinary interstitial path would refuse here.
  ready.clock = 0;
  ready.shows.clear();
  EXPECT_TRUE(ads->ShowAdmobInterAd(AdPlacement::kSelectLocalization));
  EXPECT_THAT(ready.shows, ElementsAre("inter select_localization " + ads->IN_Image));
  // The runtime outlives the local service, so it must not keep a pointer to it.
  Vemko::Ads::RegisterAdsService(rt, nullptr);
}

TEST_F(Ads, WaitingWindowsStartFromTheGameClock) {
  ReadyAds ready;
  Vemko::Ads::RegisterAdsService(rt, &ready);
  ready.clock = 50;
  settings->inter_ad_countdown = 30;
  // The window runs from the current clock for the configured countdown: 50 + 30 = 80.
  ads->SetTimeInterAd();
  EXPECT_DOUBLE_EQ(ready.GetTimeToUnlockInterAd(), 80);
  // A wait of zero still unlocks at the current second, 50, and the strict comparison refuses
  // until the clock has moved on, here to 50.02.
  ads->SetCustomTimeInterAd(0);
  EXPECT_DOUBLE_EQ(ready.GetTimeToUnlockInterAd(), 50);
  EXPECT_FALSE(ads->CanShowInterAd());  // not past the unlock second yet
  ready.clock = 50.02;
  EXPECT_TRUE(ads->CanShowInterAd());
  Vemko::Ads::RegisterAdsService(rt, nullptr);

  // Without an ads manager the clock is the fixed-step time, which stands still at time scale 0.
  Frames(30);
  double clock = none().GameClock();
  // Thirty frames are half a second. The lower bound leaves room for a fixed-step clock that
  // trails the frames by part of a step.
  EXPECT_GT(clock, 0.4);
  ads->SetTimeInterAd();
  // The countdown of 30 set above still applies, now counted from the fallback's own clock.
  EXPECT_DOUBLE_EQ(none().GetTimeToUnlockInterAd(), clock + 30);
  rt.time.timeScale = 0;
  Frames(30);
  EXPECT_DOUBLE_EQ(none().GameClock(), clock);
}

TEST_F(Ads, AReadyRewardedAdIsHandedOverWithItsSuccessActionAndNoNotice) {
  ReadyAds ready;
  Vemko::Ads::RegisterAdsService(rt, &ready);
  int rewarded = 0;
  EXPECT_TRUE(ads->ShowRewardedAd(AdPlacement::kOfferGold, [&] { ++rewarded; }));
  EXPECT_THAT(ready.shows, ElementsAre("rewarded offer_gold_rw_click " + ads->DefaultRewardedAdUnitId));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(rewarded, 0);  // only the network's reward runs it
  // Stands in for the network reporting a watched ad.
  ready.reward();
  EXPECT_EQ(rewarded, 1);

  ready.rewardedLoaded = false;
  EXPECT_FALSE(ads->ShowRewardedAd(AdPlacement::kOfferGold, [&] { ++rewarded; }));
  EXPECT_THAT(opened, ElementsAre(CanvasID::CanvasNoVideo));
  // Still the single show from the first request: the refused one never reached the service's show
  // call.
  EXPECT_EQ(ready.shows.size(), 1u);
  Vemko::Ads::RegisterAdsService(rt, nullptr);
}

TEST_F(Ads, UnavailableRewardedListenersHaveOwnersAndCanBeRemoved) {
  // Each listener sits on its own object, so one can be destroyed without touching the others.
  Listener* keeps = rt.CreateObject("player")->AddComponent<Listener>();
  Listener* goes = rt.CreateObject("endScreen")->AddComponent<Listener>();
  Listener* leaves = rt.CreateObject("shop")->AddComponent<Listener>();
  std::vector<std::string> heard;
  auto& list = none().onRewardedAdNotAvailable;
  list.AddListener(*keeps, [&](Listener&, const std::string& unit) { heard.push_back("player " + unit); });
  list.AddListener(*goes, [&](Listener&, const std::string& unit) { heard.push_back("end " + unit); });
  int id =
      list.AddListener(*leaves, [&](Listener&, const std::string& unit) { heard.push_back("shop " + unit); });
  EXPECT_EQ(list.listenerCount(), 3);

  // The success action fails the test if it ever runs. The empty last argument also shows that the
  // other callback may be left out.
  EXPECT_FALSE(none().ShowRewardedAd(AdPlacement::kBonusCoin, "unit-a", [] { FAIL(); }, {}));
  EXPECT_THAT(heard, ElementsAre("player unit-a", "end unit-a", "shop unit-a"));

  heard.clear();
  // Covers both ways out of the list: removal by the id AddListener returned, and destruction of
  // the owner. The frame lets the destruction take effect before the count, which goes from three
  // to one.
  list.RemoveListener(id);
  rt.Destroy(goes->gameObject());
  Frames(1);
  EXPECT_EQ(list.listenerCount(), 1);
  EXPECT_FALSE(none().ShowRewardedAd(AdPlacement::kBonusCoin, "unit-b", [] { FAIL(); }, {}));
  EXPECT_THAT(heard, ElementsAre("player unit-b"));
  // A reward that came late would still hit the FAIL in these frames.
  Frames(5);
}
