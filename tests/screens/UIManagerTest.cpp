/*
 * Checks how the screen manager opens, closes and finds screens by id, and what the back key does
 * in different situations. A test builds its own Game, registers counting screens with AddScreen,
 * then opens and closes them through the manager or sends Escape through the event system. The
 * results are read from the screens' counters, their open state, a shared journal, the log or the
 * runtime's quit request. The back key goes to the topmost open screen first; what it does there
 * depends on that screen's button, and without one it may open the settings or the quit question.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "ScreenTestSupport.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "screens/framework/MessagePopup.h"
#include "screens/framework/ScreenSwitch.h"

using namespace screens_test;
using engine::LogLevel;

namespace {

enum class Op { Open, Close };

// One row of the table below: the calls to make, then how often the screen's opening and closing
// work must have run. The counts are of real changes, not of calls.
struct Sequence {
  const char* name;
  std::vector<Op> ops;
  int opened, closed;
  bool openAtEnd;
};

class OpenCloseSequence : public testing::TestWithParam<Sequence> {};

TEST_P(OpenCloseSequence, RunsEachScreensWorkOncePerChange) {
  Game g;
  CountingScreen* start = AddScreen(g.rt, *g.ui, CanvasID::CanvasStart, 0, false);
  for (Op op : GetParam().ops) {
    if (op == Op::Open)
      g.ui->OpenCanvas(CanvasID::CanvasStart);
    else
      g.ui->CloseCanvas(CanvasID::CanvasStart);
    // A frame runs between the calls, so each one meets the state the previous one has settled
    // into.
    g.rt.Frame(kFrame);
  }
  EXPECT_EQ(start->opened, GetParam().opened);
  EXPECT_EQ(start->closed, GetParam().closed);
  EXPECT_EQ(start->isOpen(), GetParam().openAtEnd);
  // Being open and being active must agree: a closed screen's object is switched off as well.
  EXPECT_EQ(start->gameObject()->activeSelf(), GetParam().openAtEnd);
}

// Repeated calls add nothing: Open, Open counts one opening, while Open, Close, Open counts two
// openings and one closing. Closing a screen that was never opened counts nothing and does not
// spoil a later opening. The names become part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, OpenCloseSequence,
    testing::Values(Sequence{"OpenOnce", {Op::Open}, 1, 0, true},
                    Sequence{"OpenTwice", {Op::Open, Op::Open}, 1, 0, true},
                    Sequence{"CloseTwice", {Op::Open, Op::Close, Op::Close}, 1, 1, false},
                    Sequence{"CloseUnopened", {Op::Close}, 0, 0, false},
                    Sequence{"OpenCloseOpen", {Op::Open, Op::Close, Op::Open}, 2, 1, true},
                    Sequence{"CloseUnopenedThenOpenTwice", {Op::Close, Op::Open, Op::Open}, 1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UIManager, NoneAndMissingScreensChangeNothingAndWarnOncePerId) {
  // Declared before the game, so it is listening while the game is built and until after it is
  // destroyed.
  engine::TestLogSink log;
  Game g;
  CountingScreen* start = AddScreen(g.rt, *g.ui, CanvasID::CanvasStart, 0, false);
  g.ui->OpenCanvas(CanvasID::None);
  g.ui->CloseCanvas(CanvasID::None);
  // Six calls on one missing id, opening and closing alike, may leave one warning between them.
  for (int i = 0; i < 3; ++i) {
    g.ui->OpenCanvas(CanvasID::CanvasInventory);
    g.ui->CloseCanvas(CanvasID::CanvasInventory);
  }
  g.ui->OpenCanvas(CanvasID::CanvasEvent);
  // A value without a name in the enum must still be handled; the warning then shows its number.
  g.ui->OpenCanvas(static_cast<CanvasID>(19));
  EXPECT_EQ(start->opened + start->closed, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "CanvasInventory"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "UIManager:OpenCanvas: there is no screen CanvasEvent yet"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "there is no screen 19 yet"), 1);
  // One each for CanvasInventory, CanvasEvent and 19, which also proves that None logged nothing.
  EXPECT_EQ(log.Count(LogLevel::Warning, "UIManager:"), 3);
}

TEST(UIManager, EveryIdHasItsOwnReference) {
  Game g;
  std::set<UICanvas*> seen;
  for (const auto& entry : EnumEntries<CanvasID>()) {
    // None stands for no screen, so it gets none here, and the expected number below is one less
    // than the enum's count.
    if (entry.value == CanvasID::None) continue;
    auto* screen = AddScreen(g.rt, *g.ui, entry.value, 0, false);
    EXPECT_EQ(g.ui->Screen<CountingScreen>(entry.value), screen) << entry.name;
    seen.insert(screen);
  }
  EXPECT_EQ(seen.size(), EnumCount<CanvasID>() - 1);
  // The named fields and the lookup by id must lead to the same screen, also where the field's
  // name is shorter than the id's.
  EXPECT_EQ(g.ui->canvasDailyRw.get(), g.ui->Screen<UICanvas>(CanvasID::CanvasDailyReward));
  EXPECT_EQ(g.ui->canvasOnlineRw.get(), g.ui->Screen<UICanvas>(CanvasID::CanvasOnlineReward));
  EXPECT_EQ(g.ui->canvasLocalSelector.get(), g.ui->Screen<UICanvas>(CanvasID::CanvasLocalSelector));
}

// ---- The back key ----------------------------------------------------------------------------------

void Back(Game& g) {
  // Sends one Escape and runs a frame, so the caller can check the outcome straight away.
  g.rt.Extension<engine::ui::EventSystem>().SendKey(engine::ui::keys::Escape);
  g.rt.Frame(kFrame);
}

TEST(BackKey, PressesTheBackButtonOfTheTopmostOpenScreen) {
  Game g;
  std::vector<std::string> journal;
  // The numbers 0, 5, 10 and 7 decide which screen is on top, not the order of opening: the cabin
  // is opened last, yet the settings at 10 must close first. The offer at 7 is never opened, so
  // the key must pass it over.
  auto* gameplay = AddScreen(g.rt, *g.ui, CanvasID::CanvasGameplay, 0, false);
  auto* cabin = AddScreen(g.rt, *g.ui, CanvasID::CanvasCabin, 5, true);
  auto* setting = AddScreen(g.rt, *g.ui, CanvasID::CanvasSetting, 10, true);
  auto* offer = AddScreen(g.rt, *g.ui, CanvasID::CanvasOfferGold, 7, true);
  for (auto* s : {gameplay, cabin, setting, offer}) s->journal = &journal;
  for (CanvasID id : {CanvasID::CanvasGameplay, CanvasID::CanvasSetting, CanvasID::CanvasCabin})
    g.ui->OpenCanvas(id);
  g.rt.Frame(kFrame);
  // Drops the entries made by opening, so that only what the back key causes is compared.
  journal.clear();

  Back(g);  // the settings are drawn over the cabin, opened later or not
  Back(g);
  EXPECT_THAT(journal, testing::ElementsAre("close CanvasSetting", "close CanvasCabin"));
  EXPECT_EQ(offer->opened, 0);
  EXPECT_TRUE(gameplay->isOpen());
}

TEST(BackKey, AHiddenOrDisabledCloseButtonMeansNothingHappens) {
  Game g;
  auto* inventory = AddScreen(g.rt, *g.ui, CanvasID::CanvasInventory, 0, true);
  auto* offer = AddScreen(g.rt, *g.ui, CanvasID::CanvasOfferGold, 5, true);
  g.ui->OpenCanvas(CanvasID::CanvasInventory);
  g.ui->OpenCanvas(CanvasID::CanvasOfferGold);
  // The topmost screen keeps the key even when its button cannot be pressed. Passing it on would
  // close the inventory underneath.
  offer->backButton->gameObject()->SetActive(false);  // shown a moment later
  Back(g);
  // The button is shown again before it is disabled, so the second press tests the disabled state
  // alone.
  offer->backButton->gameObject()->SetActive(true);
  offer->backButton->interactable = false;
  Back(g);
  EXPECT_TRUE(offer->isOpen());
  EXPECT_TRUE(inventory->isOpen()) << "the screen under it is not closed instead";
  offer->backButton->interactable = true;
  Back(g);
  EXPECT_FALSE(offer->isOpen());
  EXPECT_TRUE(inventory->isOpen());
}

TEST(BackKey, DuringALevelOpensTheSettings) {
  Game g;
  AddScreen(g.rt, *g.ui, CanvasID::CanvasGameplay, 0, false);
  auto* setting = AddScreen(g.rt, *g.ui, CanvasID::CanvasSetting, 10, true);
  g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  // The gameplay screen was added without a close button, so the key opens the settings instead of
  // closing the level.
  Back(g);
  EXPECT_TRUE(setting->isOpen());
  Back(g);  // and closes them again through their close button
  EXPECT_FALSE(setting->isOpen());
  EXPECT_EQ(setting->closed, 1);
}

TEST(BackKey, OnTheStartScreenAsksBeforeQuitting) {
  Game g;
  AddScreen(g.rt, *g.ui, CanvasID::CanvasStart, 0, false);
  g.ui->OpenCanvas(CanvasID::CanvasStart);
  Back(g);
  // Stops here if no question came up, since the second press would then prove nothing.
  ASSERT_TRUE(g.ui->askPopup->isAsking());
  Back(g);  // a second back answers No
  EXPECT_FALSE(g.ui->askPopup->isAsking());
  EXPECT_FALSE(g.ui->askPopup->gameObject()->activeSelf());
  EXPECT_FALSE(g.rt.application.quitRequested());

  // Asks again after a No, which shows that the question can be used more than once before Yes is
  // tried.
  Back(g);
  ASSERT_TRUE(g.ui->askPopup->isAsking());
  auto& events = g.rt.Extension<engine::ui::EventSystem>();
  EXPECT_EQ(events.ClickButton("YesButton"), engine::ui::PressResult::Clicked);
  EXPECT_TRUE(g.rt.application.quitRequested());
}

TEST(BackKey, QuestionBlocksTheScreenUnderIt) {
  Game g;
  auto* start = AddScreen(g.rt, *g.ui, CanvasID::CanvasStart, 0, true);
  // Only the reference is emptied; the button itself stays on the screen. The back key therefore
  // leads to the quit question, and there is still a button underneath to try to click.
  start->backButton = engine::Handle<engine::ui::Button>();
  g.ui->OpenCanvas(CanvasID::CanvasStart);
  Back(g);
  g.rt.Frame(kFrame);
  EXPECT_EQ(g.rt.Extension<engine::ui::EventSystem>().ClickButton("CloseButton"),
            engine::ui::PressResult::Covered);
  EXPECT_TRUE(start->isOpen());
}

TEST(BackKey, DoesNothingWhileTheFadeCoverRunsOrNoScreenTakesIt) {
  Game g;
  auto* setting = AddScreen(g.rt, *g.ui, CanvasID::CanvasSetting, 10, true);
  g.ui->OpenCanvas(CanvasID::CanvasSetting);
  // While the cover is up the key is swallowed, even though the settings are open and have a close
  // button.
  ScreenSwitch::ins()->ShowOn(nullptr);
  Back(g);
  EXPECT_TRUE(setting->isOpen());
  // Long enough for the cover to be gone; the same key press then closes the settings.
  Seconds(g.rt, 3.2f);
  Back(g);
  EXPECT_FALSE(setting->isOpen());
  Back(g);  // nothing open that takes it: no question, no quitting
  EXPECT_FALSE(g.ui->askPopup->isAsking());
  EXPECT_FALSE(g.rt.application.quitRequested());
}

}  // namespace
