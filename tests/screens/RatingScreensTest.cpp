/*
 * These tests play the rating show and the end-of-level payment on a small runway with three
 * opponents, a player and both screens joined as in the game. Rating tests set how many opponents
 * have walked, vote or skip, and read the stars, the scores, the sounds and the flashes.
 * End-screen tests tap the two buttons in various orders and check that the reward is paid once,
 * saved and followed by one reload. The ads layer records each request and keeps the reward
 * callbacks, so a test decides when, and how often, an ad answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "ads/AdsService.h"
#include "ads/LongAdController.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "engine/Audio.h"
#include "engine/Navigation.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/Scenes.h"
#include "save/DataManager.h"
#include "screens/framework/MessagePopup.h"
#include "screens/level/CanvasEnd.h"
#include "screens/level/CanvasRatePerformance.h"
#include "screens/level/RatingScreens.h"
#include "services/GameSettings.h"
#include "services/ServiceRuntime.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

using namespace screens_test;
using engine::Handle;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Every ad is ready; interstitials and rewarded requests are written down, the test pays the reward
// when it likes, and an interstitial may fail the way a broken ad layer does.
class RecordingAds final : public Vemko::Ads::AdsService {
 public:
  std::vector<std::string> inter, rewarded;
  std::vector<std::function<void()>> rewards;
  bool rewardedReady = true;
  bool interThrows = false;
  std::function<void()> onInter;  // sees the game as it is when the interstitial is asked for

  bool IsInterAdReady(const std::string&) override { return true; }
  bool CheckInterAvailable(const std::string&) override { return true; }
  // The order matters: the request is recorded and the game's state is captured before the throw,
  // so the failing case can be checked like the working one.
  bool ShowInterAd(const std::string& placement, const std::string&, std::function<void()>) override {
    inter.push_back(placement);
    if (onInter) onInter();
    if (interThrows) throw std::runtime_error("ad network gone");
    return true;
  }
  bool IsRewardedAdReady(const std::string&) override { return rewardedReady; }
  // Returning true says that the ad was accepted, but nothing is paid until a test calls the
  // stored callback. The failure callback is dropped, so an ad left alone stays pending.
  bool ShowRewardedAd(const std::string& placement, const std::string&, std::function<void()> success,
                      std::function<void()>) override {
    rewarded.push_back(placement);
    rewards.push_back(std::move(success));
    return true;
  }
  void ShowBanner(const std::string&, bool, bool) override {}
  void ShowMRec(const std::string&, bool) override {}
  void ShowNativeAd(Vemko::Ads::NativeAdView*, const std::string&, std::function<void()>,
                    std::function<void()>) override {}
  // The ads layer's time stands still, so nothing measured by it runs out during a test.
  double GameClock() const override { return 1000; }
};

// The walk runs straight along z: start at -4, pose in the middle at 0, end at 4.
const Vector3 kStart{0, 0, -4}, kPoint{0, 0, 0}, kEnd{0, 0, 4};

// The runway with its managers, three opponents of empty holders, the player, the sounds, and both
// screens as the game builds them, over a recording ads layer.
struct Runway : Game {
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  RecordingAds ads;
  DataManager* data = nullptr;
  MapManager* map = nullptr;
  EnemyManager* enemies = nullptr;
  FeelingManager* feel = nullptr;
  PlayerController* player = nullptr;
  CanvasRatePerformance* rate = nullptr;
  CanvasEnd* end = nullptr;
  std::vector<std::string> journal;

  explicit Runway(int playTime = 3) {
    Vemko::GameSettings::ResetInstance();
    // Registered before the controller is first asked for, so its requests end up in the recorder.
    Vemko::Ads::RegisterAdsService(rt, &ads);
    LongAdController::Instance();
    SceneObject* floor = rt.CreateObject("runway");
    floor->transform().SetLocalPosition({0, -0.1f, 0});
    floor->AddComponent<engine::NavMeshSource>()->size = {6, 0.2f, 10};
    // The floor is built into the navigation world before the first agent is placed on it.
    rt.Extension<engine::NavigationWorld>().Build();

    data = rt.CreateObject("Data")->AddComponent<DataManager>();
    data->playerData.playTime = playTime;
    // The starting gold behind the end-screen sums: 500 plus the reward of 100 set below gives
    // 600.
    data->playerData.coin = 500;
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    map->startCatwalkPos = kStart;
    map->performPos = kPoint;
    map->endCatwalkPos = kEnd;
    map->currentTheme.theme = ThemePool::Beach;
    enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();
    feel = rt.CreateObject("FeelingManager")->AddComponent<FeelingManager>();
    // The order of this list is the order of the walks, and the expected score vectors follow it.
    for (const char* name : {"Ann", "Bea", "Cy"}) AddOpponent(name);
    SceneObject* p = Walker("Player");
    player = p->AddComponent<PlayerController>();
    player->agent = Handle<engine::NavMeshAgent>(p->GetComponent<engine::NavMeshAgent>());
    player->trans = Handle<SceneObject>(p);
    player->advancedDress = Handle<SceneObject>(rt.CreateObject("dress", &p->transform()));
    player->reward = 100;

    game::BuildRatingScreens(rt, *ui, *data, nullptr);  // as the game scene joins them
    rate = ui->Screen<CanvasRatePerformance>(CanvasID::CanvasRatePerformance);
    end = ui->Screen<CanvasEnd>(CanvasID::CanvasEnd);
    // The reload is replaced by a note of the gold at that moment, so one journal entry proves
    // both that it happened once and that payment came first.
    end->reloadLevel = [this] { journal.push_back("reload at " + std::to_string(data->playerData.coin)); };
    rt.Frame(kFrame);
  }
  ~Runway() {
    // The recorder is a member and is destroyed before the runtime in the base class, so the
    // runtime must let go of its pointer first.
    Vemko::Ads::RegisterAdsService(rt, nullptr);
    Vemko::GameSettings::ResetInstance();
  }
  SceneObject* Walker(const std::string& name) {
    SceneObject* o = rt.CreateObject(name);
    // The position is set before the agent is added, so the agent begins at the start of the
    // runway.
    o->transform().SetPosition(kStart);
    o->AddComponent<engine::NavMeshAgent>()->speed = 4;
    return o;
  }
  Enemy* AddOpponent(const std::string& name) {
    SceneObject* o = Walker(name);
    auto* e = o->AddComponent<Enemy>();
    e->agent = Handle<engine::NavMeshAgent>(o->GetComponent<engine::NavMeshAgent>());
    e->candidateName = name;
    e->advancedDress = Handle<SceneObject>(rt.CreateObject("dress", &o->transform()));
    enemies->enemyList.emplace_back(e);
    return e;
  }
  int Lit() const {
    int n = 0;
    for (auto& star : rate->starOns) n += star->activeSelf() ? 1 : 0;
    return n;
  }
  std::vector<int> Rated() const {
    std::vector<int> out;
    for (auto& e : enemies->enemyList) out.push_back(e->playerRated);
    return out;
  }
  // The sprites of the emoji out of the pool now.
  std::vector<std::shared_ptr<engine::Sprite>> Emoji() const {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (int i = 0; i < feel->efxHolder->transform().childCount(); ++i) {
      // Pooled emoji stay children of the holder while inactive, so only the active ones count as
      // shown.
      SceneObject* o = feel->efxHolder->transform().GetChild(i)->gameObject();
      if (o->activeSelf())
        if (auto* image = o->GetComponent<engine::ui::Image>()) out.push_back(image->sprite);
    }
    return out;
  }
  bool Interactable(const Handle<engine::ui::Button>& b) const { return b && b->interactable; }
  // The end screen with its panel up, as when the ceremony camera has arrived.
  void OpenEnd() {
    ui->OpenCanvas(CanvasID::CanvasEnd);
    // Called directly in place of the camera's arrival. The wait then passes the delay of the
    // no-thanks button, so both buttons can be used.
    end->SetupUI();
    Seconds(rt, CanvasEnd::kNoThanksDelay + 0.1f);
  }
};

}  // namespace

TEST(RatingScreen, AVoteLightsItsStarsScoresTheWalkingOpponentAndSoundsByItsSize) {
  struct Case {
    const char* what;
    int walked;  // curCandidate: opponents that have started their walk
    int temp;
    std::vector<int> rated;
    bool happy;
  };
  // A vote counts from zero, so temp 2 lights three stars. It goes to the opponent at walked - 1:
  // with two walked, index 1 gets the 3. Three stars or more are happy, and with nobody walking
  // the feedback still plays but no score changes.
  const Case cases[] = {
      {"one star to the first", 1, 0, {1, 0, 0}, false},
      {"two stars are still sad", 1, 1, {2, 0, 0}, false},
      {"three stars are happy", 2, 2, {0, 3, 0}, true},
      {"five stars to the last", 3, 4, {0, 0, 5}, true},
      {"nobody walks yet: feedback but no score", 0, 4, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runway g;
    g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
    g.enemies->curCandidate = c.walked;
    g.rate->OnBtnClickStar(c.temp);
    EXPECT_EQ(g.Lit(), c.temp + 1);
    EXPECT_EQ(g.Rated(), c.rated);
    EXPECT_EQ(g.feel->SoundOne->clip, c.happy ? g.feel->rate45Sound.clip : g.feel->rate13Sound.clip);
    // The emoji come out of the pool over time, so half a second is allowed before looking.
    Seconds(g.rt, 0.5f);
    auto emoji = g.Emoji();
    ASSERT_FALSE(emoji.empty());
    for (auto& sprite : emoji) {
      // A happy vote may show only these three sprites and a sad one none of them, so every emoji
      // found is checked.
      const bool fun = sprite == g.feel->fun1 || sprite == g.feel->fun2 || sprite == g.feel->fun3;
      EXPECT_EQ(fun, c.happy);
    }
  }
}

TEST(RatingScreen, OneVotePerOpponentUntilTheNextWalkResetsIt) {
  Runway g;
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  g.enemies->curCandidate = 1;
  g.rate->OnBtnClickStar(3);
  g.rate->OnBtnClickStar(0);  // a second tap on the same opponent
  // The second tap would have turned the 4 into a 1 and left one star lit; both stay as the first
  // tap set them.
  EXPECT_EQ(g.Rated(), (std::vector<int>{4, 0, 0}));
  EXPECT_EQ(g.Lit(), 4);
  g.enemies->curCandidate = 2;
  // The call clears the stars and allows a new vote. Raising curCandidate alone does not do that,
  // which is why the walk has to make it.
  g.rt.Extension<LevelCalls>().RateSetup();  // what the game scene joins; the next walk calls it
  EXPECT_EQ(g.Lit(), 0);
  g.rate->OnBtnClickStar(1);
  // The new vote goes to index 1, and the score already given to index 0 is kept.
  EXPECT_EQ(g.Rated(), (std::vector<int>{4, 2, 0}));
}

TEST(RatingScreen, SetupShowsGoldAndThePlainThemeName) {
  Runway g;
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  EXPECT_EQ(g.rate->goldTxt->GetText(), "500");
  EXPECT_EQ(g.rate->themeTxt->GetText(), "Beach");
}

TEST(RatingScreen, SkipIsOfferedFromTheSecondLevelButTheShowStartsItselfInBoth) {
  for (int playTime : {1, 2}) {
    SCOPED_TRACE(playTime);
    Runway g(playTime);
    g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
    EXPECT_EQ(g.rate->skipBtn->gameObject()->activeSelf(), playTime > 1);
    // The camera's arrival starts the walks while the button is interactable, shown or not.
    EXPECT_TRUE(g.rate->SkipClickable());
  }
}

TEST(RatingScreen, SkipMidShowPutsEveryoneAtTheEndStartsThePlayerAndAsksForTheAd) {
  Runway g;
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  // This starts the show, so the skip below interrupts a walk that is really running.
  g.enemies->PerformSignal();
  Seconds(g.rt, 2.2f);  // the first opponent's flashes and star panel are on
  ASSERT_TRUE(g.rate->rateTable->activeSelf());
  ASSERT_TRUE(g.rate->photoCou.IsRunning());
  g.rate->OnClickSkip();
  EXPECT_FALSE(g.rate->SkipClickable());
  // All three count as walked although only the first had begun, so no further opponent starts
  // after the skip.
  EXPECT_EQ(g.enemies->curCandidate, 3);
  EXPECT_FALSE(g.rate->rateTable->activeSelf());
  EXPECT_FALSE(g.rate->whitePanel->activeSelf());
  EXPECT_FALSE(g.rate->photoCou.IsRunning());
  EXPECT_FLOAT_EQ(g.player->transform().localScale().x, 1.5f);  // the player's walk began
  EXPECT_EQ(g.ads.inter, (std::vector<std::string>{"click_skip"}));
}

TEST(RatingScreen, SkipAfterTheLastOpponentWalkedDoesNothing) {
  Runway g;
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  // Three walked out of three leaves nobody to skip. The tap must not use up the button or ask for
  // an ad.
  g.enemies->curCandidate = 3;
  g.rate->OnClickSkip();
  EXPECT_TRUE(g.rate->SkipClickable());
  EXPECT_TRUE(g.ads.inter.empty());
}

TEST(RatingScreen, ThePoseIsTheLastPickBeforeTheChoicesLock) {
  Runway g;
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  auto& list = g.rate->listAnim;
  // The choices and the pose names run in parallel, so one index serves both.
  ASSERT_EQ(list.size(), std::size(screens::kPoseNames));
  // Returns the index of each lit choice, so a comparison with a single index also proves that the
  // earlier pick was switched off.
  auto highlighted = [&] {
    std::vector<int> on;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->bg->activeSelf()) on.push_back(static_cast<int>(i));
    return on;
  };
  LevelCalls& calls = g.rt.Extension<LevelCalls>();
  EXPECT_EQ(calls.ChosenAnim(), "");
  g.rate->OnClickAnimTab();
  list[1]->gameObject()->GetComponent<engine::ui::Button>()->Press();
  list[3]->gameObject()->GetComponent<engine::ui::Button>()->Press();
  EXPECT_EQ(calls.ChosenAnim(), screens::kPoseNames[3]);
  EXPECT_EQ(highlighted(), (std::vector<int>{3}));
  calls.LockAnimChoices();  // the player reached the performance point
  // Called directly, without the button, so the lock has to hold inside the choice itself.
  list[0]->OnClickAnim(screens::kPoseNames[0]);
  EXPECT_EQ(calls.ChosenAnim(), screens::kPoseNames[3]);
  EXPECT_EQ(highlighted(), (std::vector<int>{3}));
  // The next level's screen starts with no pick.
  g.ui->CloseCanvas(CanvasID::CanvasRatePerformance);
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  EXPECT_EQ(calls.ChosenAnim(), "");
  EXPECT_TRUE(highlighted().empty());
}

TEST(RatingScreen, FlashesLightOneStepAtATimeOnTheWalkerAndStopWithIt) {
  Runway g;
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  Enemy* walker = g.enemies->enemyList[0].get();
  g.rt.Extension<LevelCalls>().StartPhotoFlash(*walker);
  int on = 0, longest = 0, run = 0;
  for (int i = 0; i < 200; ++i) {  // 5 s in steps of half a flash step
    g.rt.Frame(CanvasRatePerformance::kPhotoStep / 2);
    // run counts the frames in a row with the panel lit. It equals 1 on the first frame of a
    // flash, so on counts flashes and longest keeps the longest one in frames.
    run = g.rate->whitePanel->activeSelf() ? run + 1 : 0;
    on += run == 1 ? 1 : 0;
    longest = std::max(longest, run);
  }
  // Even at the slowest pace, 6 steps or 0.3 s, 5 s would hold about 16 flashes, so 10 leaves room
  // for chance.
  EXPECT_GE(on, 10);      // a flash every 3 to 6 steps of 0.05 s
  // A step is two of these frames; the third allows for where the step falls between them.
  EXPECT_LE(longest, 3);  // each lasts one step
  walker->gameObject()->SetActive(false);  // skipping deactivates the walkers
  // The walker may have been switched off in the middle of a flash, so the panel is hidden
  // explicitly. The second that follows shows that nothing lights it again.
  g.rt.Extension<LevelCalls>().HideWhitePanel();
  Seconds(g.rt, 1);
  EXPECT_FALSE(g.rate->whitePanel->activeSelf());
  EXPECT_FALSE(g.rate->photoCou.IsRunning());
}

TEST(EndScreen, TheArrowsPlaceSetsTheMultiplierAndThePaymentIsItsCeiling) {
  struct Case {
    float x;
    int reward;
    int paid;
  };
  // The multiplier depends on the distance from the middle, so 50 and -50 both give 3. At 64 and
  // 192, a fifth and three fifths of the range of 320, the lower multiplier already applies.
  // Fractions round up: 75 at 1.5 is 112.5 and pays 113.
  const Case cases[] = {{50, 100, 300}, {-50, 100, 300}, {100, 100, 200}, {300, 100, 150},
                        {-319, 100, 150}, {300, 75, 113}, {64, 100, 200}, {192, 100, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(CanvasEnd::BonusOf(c.reward, CanvasEnd::MultiplierAt(c.x, 320)), c.paid);
  }
}

TEST(EndScreen, TheArrowSwingsWithinItsRangeAndTheBonusTextFollowsIt) {
  Runway g;
  g.OpenEnd();
  std::set<std::string> shown;
  for (int i = 0; i < 200; ++i) {
    g.rt.Frame(kFrame);
    EXPECT_LE(std::fabs(g.end->arrow->anchoredPosition().x), g.end->range + 0.01f);
    shown.insert(g.end->bonusRwTxt->GetText());
  }
  // The set must match exactly: 100 times 1.5, 2 and 3, with no other text in between and each
  // zone reached during the swing.
  EXPECT_EQ(shown, (std::set<std::string>{"150", "200", "300"}));
}

TEST(EndScreen, TheRewardIsPaidExactlyOnceWhateverIsTapped) {
  struct Case {
    const char* what;
    std::function<void(Runway&)> taps;
    int gold;
  };
  // Calls every stored callback without removing it, so using it twice stands for an ad that
  // reports its reward twice.
  auto rewardAll = [](Runway& g) {
    for (auto& r : g.ads.rewards) r();
  };
  const Case cases[] = {
      {"no thanks", [](Runway& g) { g.end->OnClickNoTks(); }, 600},
      {"no thanks twice", [](Runway& g) { g.end->OnClickNoTks(); g.end->OnClickNoTks(); }, 600},
      {"no thanks while the bonus ad is pending, then its reward",
       [&](Runway& g) {
         // The button press and the direct call both come while the ad is pending. The total of
         // 600 means that the plain reward won, since even the smallest bonus would have made 650.
         g.end->OnClickBonus();
         g.end->noTksBtn->Press();
         g.end->OnClickNoTks();
         rewardAll(g);
       },
       600},
      {"the pending ad given up on, then no thanks and a late reward",
       [&](Runway& g) {
         g.end->OnClickBonus();
         // Once the pending time is over, the no-thanks button works again. The ad's late reward
         // then finds the level already paid.
         Seconds(g.rt, CanvasEnd::kAdPendingSeconds + 0.1f);
         g.end->noTksBtn->Press();
         rewardAll(g);
       },
       600},
      {"two bonus taps and both rewards",
       [&](Runway& g) {
         // The arrow is stopped and the multiplier set by hand, so the expected sum does not
         // depend on the swing: 500 + 2 x 100 = 700.
         g.end->isStop = true;
         g.end->multiTime = 2;
         g.end->OnClickBonus();
         g.end->OnClickBonus();
         rewardAll(g);
         rewardAll(g);
       },
       700},
      {"the bonus reward, then no thanks", [&](Runway& g) {
         g.end->isStop = true;
         g.end->multiTime = 3;
         g.end->OnClickBonus();
         rewardAll(g);
         g.end->OnClickNoTks();
       },
       800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runway g;
    g.OpenEnd();
    c.taps(g);
    // At most one ad may be requested, even after two bonus taps.
    EXPECT_LE(g.ads.rewarded.size(), 1u);
    EXPECT_EQ(g.data->playerData.coin, c.gold);
    Seconds(g.rt, 2.0f);  // the count-up
    EXPECT_EQ(g.end->goldTxt->GetText(), std::to_string(c.gold));
    // Once the level is paid, both buttons stay off, so nothing can be tapped during the wait for
    // the reload.
    EXPECT_FALSE(g.Interactable(g.end->noTksBtn));
    EXPECT_FALSE(g.Interactable(g.end->bonusBtn));
    Seconds(g.rt, CanvasEnd::kReloadDelay + 1);
    // One entry, made after the payment: a second reload or an early one would change the list.
    EXPECT_EQ(g.journal, (std::vector<std::string>{"reload at " + std::to_string(c.gold)}));
  }
}

TEST(EndScreen, TheFirstBonusTapDisablesBothButtonsUntilTheAdAnswers) {
  Runway g;
  g.OpenEnd();
  g.end->OnClickBonus();
  EXPECT_EQ(g.ads.rewarded, (std::vector<std::string>{"bonus_coin"}));
  EXPECT_FALSE(g.Interactable(g.end->noTksBtn));
  EXPECT_FALSE(g.Interactable(g.end->bonusBtn));
  // Asking for the ad pays nothing; the gold changes only when the reward callback runs.
  EXPECT_EQ(g.data->playerData.coin, 500);
}

TEST(EndScreen, WithNoRewardedAdNothingIsPaidAndBothButtonsStayUsable) {
  Runway g;
  g.ads.rewardedReady = false;
  g.OpenEnd();
  g.end->OnClickBonus();
  EXPECT_TRUE(g.ads.rewarded.empty());
  EXPECT_TRUE(g.Interactable(g.end->noTksBtn));
  EXPECT_TRUE(g.Interactable(g.end->bonusBtn));
  // Waiting past the reload delay shows that the failed request did not quietly schedule a reload
  // either.
  Seconds(g.rt, CanvasEnd::kReloadDelay + 1);
  EXPECT_EQ(g.data->playerData.coin, 500);
  EXPECT_TRUE(g.journal.empty());
}

TEST(EndScreen, NoThanksPaysSavesAndReloadsBeforeAskingForTheAdEvenWhenTheAdFails) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Runway g;
    g.ads.interThrows = fails;
    std::string savedWhenAsked;
    int goldWhenAsked = 0;
    // The capture runs inside the ad request, so it shows what was already paid and written at
    // that point and not what a later step repaired.
    g.ads.onInter = [&] {
      goldWhenAsked = g.data->playerData.coin;
      savedWhenAsked = g.rt.prefs().GetString("PLAYER_DATA");
    };
    g.OpenEnd();
    g.end->OnClickNoTks();
    EXPECT_EQ(g.ads.inter, (std::vector<std::string>{"click_notks"}));
    EXPECT_EQ(goldWhenAsked, 600);
    EXPECT_NE(savedWhenAsked.find("\"coin\":600"), std::string::npos) << savedWhenAsked.substr(0, 200);
    // The reload must come in both cases, so an exception from the ad layer may not undo or cancel
    // it.
    Seconds(g.rt, CanvasEnd::kReloadDelay + 1);
    EXPECT_EQ(g.journal, (std::vector<std::string>{"reload at 600"}));
  }
}

TEST(EndScreen, ASmallRewardCountsUpInStepsOfNothingThenShowsTheTotal) {
  Runway g;
  // With only 30 to add, the steps of the count-up add nothing: the text still reads 500 after 1.1
  // s and shows the full 530 once the count has ended.
  g.player->reward = 30;
  g.OpenEnd();
  g.end->OnClickNoTks();
  Seconds(g.rt, 1.1f);
  EXPECT_EQ(g.end->goldTxt->GetText(), "500");
  Seconds(g.rt, 1.0f);
  EXPECT_EQ(g.end->goldTxt->GetText(), "530");
}

TEST(EndScreen, ClosingPutsEveryDressHolderBack) {
  Runway g;
  g.OpenEnd();
  // Small offsets on the player and on one opponent stand for the shifts made while dressing;
  // closing the screen must return both holders to zero.
  g.player->advancedDress->transform().SetLocalPosition({0, 0, 0.001f});
  g.enemies->enemyList[1]->advancedDress->transform().SetLocalPosition({0, 0, 0.001f});
  g.ui->CloseCanvas(CanvasID::CanvasEnd);
  EXPECT_EQ(g.player->advancedDress->transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(g.enemies->enemyList[1]->advancedDress->transform().localPosition(), Vector3(0, 0, 0));
}

TEST(EndScreen, AMissingRewardedAdShowsTheNoInternetMessageOnlyWhileTheScreenIsUp) {
  Runway g;
  g.player->gameObject()->SetActive(false);  // the player's shelf ads listen for the same news
  MessagePopup& popup = *g.ui->msg;
  // The tables have to be in before the message is looked up, so that the comparison uses the real
  // text.
  ASSERT_TRUE(g.WaitForLocales());
  const std::string message = g.rt.Extension<engine::Localization>().GetString("msg_no_internet");
  g.ads.onRewardedAdNotAvailable.Invoke("unit");  // the screen is not up: not its business
  // The popup must not hold the message yet, or the check after opening would prove nothing.
  EXPECT_NE(popup.popupTxt->GetText(), message);
  g.OpenEnd();
  g.ads.onRewardedAdNotAvailable.Invoke("unit");
  EXPECT_EQ(popup.popupTxt->GetText(), message);
  // The news only informs the player. No ad is pending and nothing has been paid, so both buttons
  // have to stay usable.
  EXPECT_TRUE(g.Interactable(g.end->noTksBtn));
  EXPECT_TRUE(g.Interactable(g.end->bonusBtn));
}
