/*
 * Runs the gameplay overlay through simulated levels and checks the countdown, the showcase popup,
 * the cabin button and the item offers. Each test builds a fresh Level, opens the overlay through
 * the UI manager and then steps frames, so the time played is the sum of the frames run while it
 * is open. Results are read from the overlay's fields, the map's zones, the call log and the
 * screens that count their openings. The play number and the delays set in Level decide which
 * events are due when.
 */
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/Localization.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/MessagePopup.h"
#include "screens/level/CanvasGameplay.h"
#include "screens/level/LevelScreens.h"
#include "services/GameSettings.h"
#include "world/MapManager.h"

using namespace screens_test;

namespace {

// The gameplay overlay over a store with its zones, in level `playTime`, with a 60 s countdown.
struct Level : Game {
  DataManager* data = nullptr;
  MapManager* map = nullptr;
  CanvasGameplay* screen = nullptr;
  CountingScreen* offer = nullptr;
  CountingScreen* hairSalon = nullptr;

  explicit Level(int playTime = 2) {
    // The settings are a single instance shared between tests, so they are reset before the delays
    // are set and again in the destructor. Without both, one test's 60 s countdown or offer delays
    // would carry over into the next.
    Vemko::GameSettings::ResetInstance();
    Vemko::GameSettings* settings = Vemko::GameSettings::Instance();
    settings->gameplay_countdown = 60;
    settings->offer_item_first_delay = 10;
    settings->offer_item_second_delay = 5;
    data = rt.CreateObject("Data")->AddComponent<DataManager>();
    data->playerData.playTime = playTime;
    data->playerData.coin = 240;
    engine::SceneObject* mapObject = rt.CreateObject("MapManager");
    map = mapObject->AddComponent<MapManager>();
    map->shopZone = rt.CreateObject("ShopZone", &mapObject->transform());
    map->stageZone = rt.CreateObject("StageZone", &mapObject->transform());
    map->ceremonyZone = rt.CreateObject("CeremonyZone", &mapObject->transform());
    screens::BuildLevelScreens(rt, *ui, data, nullptr);
    screen = ui->Screen<CanvasGameplay>(CanvasID::CanvasGameplay);
    offer = AddScreen(rt, *ui, CanvasID::CanvasOfferItem, 20, true);
    hairSalon = AddScreen(rt, *ui, CanvasID::CanvasHairSalon, 20, true);
    rt.Frame(kFrame);
  }
  ~Level() { Vemko::GameSettings::ResetInstance(); }

  std::string Timer() const { return screen->timerText->GetText(); }
};

TEST(CanvasGameplay, CountsDownInWholeSecondsAndEndsTheShoppingAtZero) {
  Level g;
  ASSERT_NE(g.screen, nullptr);
  g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  EXPECT_EQ(g.screen->goldTxt->GetText(), "240");
  g.rt.Frame(kFrame);
  // One frame takes a little off 60 and the timer drops the fraction, so it reads 59 at once. In
  // the same way it reads 0 during the last half second, while the shop must still be open.
  EXPECT_EQ(g.Timer(), "59");
  while (g.screen->currentTime > 0.5f) g.rt.Frame(kFrame);
  EXPECT_EQ(g.Timer(), "0");
  EXPECT_TRUE(g.map->shopZone->activeSelf());

  while (g.screen->currentTime != 0) g.rt.Frame(kFrame);
  EXPECT_TRUE(g.ui->msg->gameObject()->activeSelf());
  EXPECT_EQ(g.ui->msg->popupTxt->GetText(), g.rt.Extension<engine::Localization>().GetString("msg_time_up"));
  // The map switches to the stage a second later and closes the overlay; the level is over.
  Seconds(g.rt, 1.1f);
  EXPECT_FALSE(g.map->shopZone->activeSelf());
  EXPECT_TRUE(g.map->stageZone->activeSelf());
  EXPECT_FALSE(g.screen->isOpen());
  // The end of a level clears isSetup, while hiding the overlay in mid-level keeps it. That
  // difference decides whether the next opening starts afresh or resumes.
  EXPECT_FALSE(g.screen->isSetup);
}

TEST(CanvasGameplay, ShowcaseYesEndsWithinAFrameOrTwoAndNoOnlyHidesThePopup) {
  struct Case {
    bool yes;
    float timePlayed;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{true, 17.5f, {"click", "mrec on", "click", "mrec off"}},
                        Case{false, 60.f, {"click", "mrec on", "click", "mrec off"}}}) {
    SCOPED_TRACE(c.yes ? "yes" : "no");
    Level g;
    g.ui->OpenCanvas(CanvasID::CanvasGameplay);
    while (g.screen->currentTime > 42.5f) g.rt.Frame(kFrame);
    // The loop stops at or slightly below 42.5, so the exact value is put back: 60 - 42.5 = 17.5 s
    // is what "yes" must record. After "no", timePlayed is expected to be the full 60.
    g.screen->currentTime = 42.5f;
    // Opening the overlay may log calls of its own; clearing here leaves just those made by the
    // two clicks.
    g.calls.clear();
    g.screen->OnClickShowcase();
    EXPECT_TRUE(g.screen->showcasePopup->activeSelf());
    g.screen->OnClickYesNo(c.yes);
    EXPECT_FALSE(g.screen->showcasePopup->activeSelf());
    EXPECT_EQ(g.calls, c.calls);
    EXPECT_FLOAT_EQ(g.screen->timePlayed, c.timePlayed);
    Seconds(g.rt, 0.12f);  // the tenth of a second "yes" leaves
    EXPECT_EQ(g.screen->currentTime == 0, c.yes);
    EXPECT_EQ(g.ui->msg->gameObject()->activeSelf(), c.yes);
  }
}

TEST(CanvasGameplay, AHiddenOverlayPausesTheCountdownAndResumesWhereItWas) {
  Level g;
  g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  while (g.screen->currentTime > 30.f) g.rt.Frame(kFrame);
  const float left = g.screen->currentTime;
  g.screen->OnHide();
  EXPECT_FALSE(g.screen->isOpen());
  // These 20 s are fewer than the 30 or so left, so a countdown that kept running would show up as
  // roughly 10 s left.
  Seconds(g.rt, 20.f);
  g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  EXPECT_TRUE(g.screen->isSetup);
  EXPECT_FLOAT_EQ(g.screen->currentTime, left);
}

TEST(CanvasGameplay, TheFirstLevelShowsTheCabinAfterThirtySecondsAndOffersNothing) {
  Level g(1);
  g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  EXPECT_FALSE(g.screen->cabinBtn->activeSelf());
  EXPECT_FALSE(g.screen->showcaseBtn->activeSelf());
  Seconds(g.rt, 29.f);
  EXPECT_FALSE(g.screen->cabinBtn->activeSelf());
  Seconds(g.rt, 1.5f);
  EXPECT_TRUE(g.screen->cabinBtn->activeSelf());
  // This makes 50.5 s in all: past both offer delays (10 s, then 5 s) but short of the 60 s
  // countdown, so the level is still running.
  Seconds(g.rt, 20.f);
  EXPECT_EQ(g.offer->opened, 0);
}

TEST(CanvasGameplay, LaterLevelsOfferTwiceButNotOverASalon) {
  struct Case {
    bool salonOpen;
    int offers;
  };
  for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
    SCOPED_TRACE(c.salonOpen ? "over a salon" : "in the store");
    Level g(3);
    g.ui->OpenCanvas(CanvasID::CanvasGameplay);
    if (c.salonOpen) g.ui->OpenCanvas(CanvasID::CanvasHairSalon);
    Seconds(g.rt, 10.2f);
    // The second offer can only be counted if the first has been closed. The waits add up to 15.4
    // s, just beyond 10 + 5.
    g.ui->CloseCanvas(CanvasID::CanvasOfferItem);
    Seconds(g.rt, 5.2f);
    EXPECT_EQ(g.offer->opened, c.offers);
    // Rules out a third offer, and over a salon also one that was merely postponed.
    Seconds(g.rt, 20.f);
    EXPECT_EQ(g.offer->opened, c.offers);
  }
}

// Leaving through the settings' home button closes the overlay: nothing it started may fire in the
// next level.
TEST(CanvasGameplay, ClosingStopsTheLevelsShowcaseCabinAndOfferTasks) {
  Level g(1);
  g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  Seconds(g.rt, 5.f);
  g.ui->CloseCanvas(CanvasID::CanvasGameplay);
  // A leftover task would now find a level in which offers are allowed, so it could not stay
  // hidden behind the first level's rule. The 70 s outlast the countdown, the cabin's 30 s and
  // both offer delays.
  g.data->playerData.playTime = 2;
  Seconds(g.rt, 70.f);
  EXPECT_FALSE(g.screen->cabinBtn->activeSelf());
  EXPECT_FALSE(g.screen->showcaseBtn->activeSelf());
  EXPECT_EQ(g.offer->opened, 0);
}

}  // namespace
