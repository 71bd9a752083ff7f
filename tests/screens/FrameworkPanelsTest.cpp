/*
 * Checks the shared parts of the UI: the fade cover, the message and question popups, the curtain,
 * the delayed rate popup and the look of the panels. The timing tests step a Game through
 * simulated seconds and look just before and just after each expected moment, so their waits add
 * up and changing one shifts those that follow. Sounds, ads and popups are read from the call log
 * in the order they happened. The look tests measure laid-out rectangles and texts through the
 * helpers RectOf, Child, Within and Fits, and so need the animations to have settled.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimationPlayer.h"
#include "screens/framework/CanvasCurtain.h"
#include "screens/framework/MessagePopup.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/StringLocalKey.h"
#include "screens/framework/Style.h"

using namespace screens_test;
using engine::LogLevel;

namespace {

// ---- Fade cover -------------------------------------------------------------------------------------

struct Fade {
  // Declared before the cover because members are initialized in order, and ScreenSwitch::ins() is
  // to find the instance that belongs to this Game.
  Game g;
  ScreenSwitch* cover = ScreenSwitch::ins();
  engine::ui::CanvasGroup& group() { return *cover->group; }
};

TEST(ScreenSwitch, CoversForTheActionAndBlocksInputForThreeSeconds) {
  Fade f;
  int ran = 0;
  f.cover->ShowOn([&] { ++ran; });
  EXPECT_TRUE(f.cover->doBlock);
  EXPECT_TRUE(f.group().blocksRaycasts);
  Seconds(f.g.rt, 0.25f);
  // Halfway through the half-second fade-in. The tolerance allows for the time being cut into
  // whole frames.
  EXPECT_NEAR(f.group().alpha, 0.5f, 0.05f);
  EXPECT_EQ(ran, 0);
  Seconds(f.g.rt, 0.3f);
  EXPECT_EQ(ran, 1);
  EXPECT_FLOAT_EQ(f.group().alpha, 1);
  Seconds(f.g.rt, 1.9f);  // held opaque until 2.5 s
  EXPECT_FLOAT_EQ(f.group().alpha, 1);
  EXPECT_TRUE(f.cover->doBlock);
  Seconds(f.g.rt, 0.45f);
  // At 2.9 s the cover is nearly clear but still blocks input; the block ends only with the fade
  // itself.
  EXPECT_TRUE(f.cover->doBlock);
  EXPECT_GT(f.group().alpha, 0);
  Seconds(f.g.rt, 0.15f);
  EXPECT_FLOAT_EQ(f.group().alpha, 0);
  EXPECT_FALSE(f.cover->doBlock);
  EXPECT_FALSE(f.group().blocksRaycasts);
  EXPECT_EQ(ran, 1);
}

TEST(ScreenSwitch, ACallDuringAFadeRunsItsActionUnderAFadeOfItsOwnAfterwards) {
  Fade f;
  std::vector<std::string> order;
  f.cover->ShowOn([&] { order.push_back("first"); });
  Seconds(f.g.rt, 1.0f);
  f.cover->ShowOn([&] { order.push_back("second"); });
  f.cover->ShowOn([&] { order.push_back("third"); });
  // The running fade is not counted, only the two calls that wait behind it.
  EXPECT_EQ(f.cover->queuedCount(), 2);
  // The clock is now at 3.1 s, so the second fade is about 0.1 s old and its action is due near
  // 3.5 s. Input stays blocked across the change from one fade to the next.
  Seconds(f.g.rt, 2.1f);  // the first fade has ended; the second is fading in
  EXPECT_THAT(order, testing::ElementsAre("first"));
  EXPECT_TRUE(f.cover->doBlock);
  Seconds(f.g.rt, 0.5f);
  EXPECT_THAT(order, testing::ElementsAre("first", "second"));
  EXPECT_FLOAT_EQ(f.group().alpha, 1);
  // From 3.6 s to 9.7 s: three fades of 3 s each end shortly after 9 s, with some frames to spare
  // for the changeovers.
  Seconds(f.g.rt, 6.1f);
  EXPECT_THAT(order, testing::ElementsAre("first", "second", "third"));
  EXPECT_FALSE(f.cover->doBlock);
  EXPECT_EQ(f.cover->queuedCount(), 0);
}

TEST(ScreenSwitch, RunsOnRealTimeAndLiftsEvenWhenTheActionFails) {
  engine::TestLogSink log;
  Fade f;
  // A stopped game clock must not leave the cover up, since it would block input for as long as
  // the game is paused.
  f.g.rt.time.timeScale = 0;
  // The exception is caught and logged inside the cover. If it escaped, the rest of the fade would
  // not run and the screen would stay covered.
  f.cover->ShowOn([] { throw std::runtime_error("reload broke"); });
  Seconds(f.g.rt, 3.1f);
  EXPECT_FALSE(f.cover->doBlock);
  EXPECT_FALSE(f.group().blocksRaycasts);
  EXPECT_EQ(log.Count(LogLevel::Error, "ScreenSwitch:ShowOn: the action failed: reload broke"), 1);
}

// ---- Message popup ----------------------------------------------------------------------------------

TEST(MessagePopup, ShowsTheLocalizedTextAndTheExtraForItsFullTime) {
  Game g;
  ASSERT_TRUE(g.WaitForLocales());
  auto& loc = g.rt.Extension<engine::Localization>();
  MessagePopup& popup = *g.ui->msg;
  g.ui->ShowMsg(StringLocalKey::keyMessageTimetUp, "");
  EXPECT_TRUE(popup.gameObject()->activeSelf());
  EXPECT_EQ(popup.popupTxt->GetText(), loc.GetString("msg_time_up"));
  Seconds(g.rt, 1.0f);
  g.ui->ShowMsg(StringLocalKey::keyMessageNextUp, " Anna");
  EXPECT_EQ(popup.popupTxt->GetText(), loc.GetString("msg_next_up") + " Anna");
  // A message stays for 1.8 s. The second came at 1.0 s, so it is due to go at 2.8 s: it is still
  // up at 2.7 s and gone at 2.9 s. The first message's timer has to be cancelled, or it would hide
  // the second one early.
  Seconds(g.rt, 1.7f);  // the first message's hide would have come at 1.8 s
  EXPECT_TRUE(popup.gameObject()->activeSelf());
  Seconds(g.rt, 0.2f);
  EXPECT_FALSE(popup.gameObject()->activeSelf());
  EXPECT_FALSE(popup.isAsking());
}

TEST(MessagePopup, KeepsTheExtraWhenTheLanguageComesInOrChanges) {
  Game g;
  MessagePopup& popup = *g.ui->msg;
  g.ui->ShowMsg(StringLocalKey::keyMessageNextUp, " Anna");  // before the tables are in
  // Until the tables are loaded the key itself serves as the text. The popup has to remember the
  // extra, because each later language update writes the whole text again.
  EXPECT_EQ(popup.popupTxt->GetText(), "msg_next_up Anna");
  ASSERT_TRUE(g.WaitForLocales());
  auto& loc = g.rt.Extension<engine::Localization>();
  EXPECT_EQ(popup.popupTxt->GetText(), loc.GetString("msg_next_up") + " Anna");
  loc.SetSelectedLocale("vi");
  EXPECT_EQ(popup.popupTxt->GetText(), loc.GetString("msg_next_up") + " Anna");
  // An empty extra replaces the old one; otherwise " Anna" would stay attached to the next
  // message.
  g.ui->ShowMsg(StringLocalKey::keyMessageTimetUp, "");
  EXPECT_EQ(popup.popupTxt->GetText(), loc.GetString("msg_time_up"));
}

TEST(MessagePopup, RestartsItsAppearAnimationOnEveryMessage) {
  Game g;
  MessagePopup& popup = *g.ui->msg;
  g.ui->ShowMsg("msg_reward", "");
  Seconds(g.rt, 1.0f);
  ASSERT_TRUE(popup.anim->GetCurrent(0));
  EXPECT_GT(popup.anim->GetCurrent(0)->trackTime, 0.5f);
  // Sending the same key again must restart the animation too. No frame runs before the check, so
  // the track is expected at exactly 0.
  g.ui->ShowMsg("msg_reward", "");
  EXPECT_EQ(popup.anim->GetCurrent(0)->animation, "appear");
  EXPECT_FLOAT_EQ(popup.anim->GetCurrent(0)->trackTime, 0);
}

TEST(MessagePopup, WithoutALocalizedTextWarnsAndStillAppends) {
  engine::TestLogSink log;
  Game g;
  MessagePopup& popup = *g.ui->msg;
  // Without this component there is no key to look up, so the extra is added to whatever the text
  // holds, here "Hello". The warning is expected once.
  g.rt.Destroy(popup.popupTxt->gameObject()->GetComponent<engine::LocalizedText>());
  g.rt.Frame(kFrame);
  popup.popupTxt->SetText("Hello");
  g.ui->ShowMsg("msg_reward", " again");
  EXPECT_EQ(popup.popupTxt->GetText(), "Hello again");
  EXPECT_EQ(log.Count(LogLevel::Warning, "StringTableEntryReference IS NULL"), 1);
}

// ---- Curtain ---------------------------------------------------------------------------------------

TEST(CanvasCurtain, OpensTheLeaderboardAtOneAndAHalfSecondsAndClosesItselfAtFive) {
  Game g;
  auto* board = AddScreen(g.rt, *g.ui, CanvasID::CanvasLeaderBoard, 0, false);
  auto* curtain = g.ui->Screen<CanvasCurtain>(CanvasID::CanvasCurtain);
  ASSERT_TRUE(curtain);
  g.ui->OpenCanvas(CanvasID::CanvasCurtain);
  EXPECT_THAT(g.calls, testing::ElementsAre("drum", "judge"));
  EXPECT_EQ(curtain->sklAnim->GetCurrent(0)->animation, "animation2");
  EXPECT_FALSE(curtain->waitTxt->activeSelf());
  Seconds(g.rt, 0.95f);
  EXPECT_EQ(g.calls.size(), 2u);
  Seconds(g.rt, 0.1f);
  EXPECT_THAT(g.calls, testing::ElementsAre("drum", "judge", "mrec on"));
  EXPECT_TRUE(curtain->waitTxt->activeSelf());
  EXPECT_FALSE(board->isOpen());
  Seconds(g.rt, 0.5f);
  EXPECT_TRUE(board->isOpen());
  // The leaderboard opens behind the closed curtain, so both screens are open until the drapes
  // have parted and the curtain ends.
  EXPECT_TRUE(curtain->isOpen());
  Seconds(g.rt, 1.5f);
  EXPECT_EQ(curtain->sklAnim->GetCurrent(0)->animation, "animation3");
  EXPECT_FALSE(curtain->waitTxt->activeSelf());
  EXPECT_THAT(g.calls, testing::ElementsAre("drum", "judge", "mrec on", "mrec off"));
  Seconds(g.rt, 1.9f);
  EXPECT_TRUE(curtain->isOpen());
  Seconds(g.rt, 0.15f);
  EXPECT_FALSE(curtain->isOpen());
  // Counts openings as well, since a second opening would not show in isOpen().
  EXPECT_EQ(board->opened, 1);
}

TEST(CanvasCurtain, DrapesCoverTheScreenWhenClosedAndLeaveItWhenOpen) {
  auto set = screens::CurtainAnimations();
  for (const char* name : {"animation2", "animation3"}) {
    const engine::ui::UiAnimation* a = set->Find(name);
    ASSERT_TRUE(a) << name;
    EXPECT_GT(a->duration(), 0.5f);
    EXPECT_LT(a->duration(), 1.5f);  // done well inside the curtain's two-second steps
  }
  Game g;
  auto* curtain = g.ui->Screen<CanvasCurtain>(CanvasID::CanvasCurtain);
  g.ui->OpenCanvas(CanvasID::CanvasCurtain);
  // The closing animation starts with the curtain and the opening one at 3.0 s. The two checks, at
  // 1.2 s and 4.2 s, thus both come 1.2 s into an animation, when the drape must have reached its
  // end position.
  Seconds(g.rt, 1.2f);
  auto* left = curtain->gameObject()
                   ->transform()
                   .Find("Left")
                   ->gameObject()
                   ->GetComponent<engine::ui::RectTransform>();
  EXPECT_FLOAT_EQ(left->anchoredPosition().x, 0);
  Seconds(g.rt, 3.0f);
  EXPECT_FLOAT_EQ(left->anchoredPosition().x, -620);
}

}  // namespace

namespace {

TEST(CanvasCurtain, ClosedEarlyItDropsItsPendingSteps) {
  Game g;
  auto* board = AddScreen(g.rt, *g.ui, CanvasID::CanvasLeaderBoard, 0, false);
  g.ui->OpenCanvas(CanvasID::CanvasCurtain);
  // Before the first delayed step at 1.0 s. The 5 s that follow would cover all of them, so an
  // unchanged log and a closed leaderboard show that none ran.
  Seconds(g.rt, 0.5f);
  g.ui->CloseCanvas(CanvasID::CanvasCurtain);
  Seconds(g.rt, 5.0f);
  EXPECT_FALSE(board->isOpen());
  EXPECT_THAT(g.calls, testing::ElementsAre("drum", "judge"));
}

TEST(UIManager, TheRatePopupWaitsOneAndAHalfSecondsOfRealTime) {
  Game g;
  // The wait has to run on real time, or a paused game would never show the popup.
  g.rt.time.timeScale = 0;  // the settings screen may be open
  g.ui->ShowRatePopup();
  Seconds(g.rt, 1.4f);
  EXPECT_TRUE(g.calls.empty());
  Seconds(g.rt, 0.15f);
  EXPECT_THAT(g.calls, testing::ElementsAre("mrec off", "rate"));
}

TEST(MessagePopup, AnswersPlayTheClickAndOnlyYesRunsTheAction) {
  Game g;
  int yes = 0;
  auto& events = g.rt.Extension<engine::ui::EventSystem>();
  // The same counter is used for both questions, so the final count of 1 shows that "no" ran
  // nothing and that its action was not kept for the next question.
  g.ui->askPopup->Ask(StringLocalKey::keyMessageQuit, [&] { ++yes; });
  g.rt.Frame(kFrame);
  EXPECT_EQ(events.ClickButton("NoButton"), engine::ui::PressResult::Clicked);
  g.ui->askPopup->Ask(StringLocalKey::keyMessageQuit, [&] { ++yes; });
  // Gives the reopened question a frame before the event system looks for its button by name.
  g.rt.Frame(kFrame);
  EXPECT_EQ(events.ClickButton("YesButton"), engine::ui::PressResult::Clicked);
  EXPECT_EQ(yes, 1);
  EXPECT_THAT(g.calls, testing::ElementsAre("click", "click"));
  EXPECT_FALSE(g.ui->askPopup->gameObject()->activeSelf());
}

}  // namespace

// ---- Look ------------------------------------------------------------------------------------------

namespace {

namespace ui = engine::ui;

ui::RectTransform* RectOf(engine::Component* c) { return c->gameObject()->GetComponent<ui::RectTransform>(); }

// Returns null for a path that does not exist, so a test can report a renamed object instead of
// crashing on it.
ui::RectTransform* Child(engine::Component* c, const char* path) {
  engine::Transform* t = c->gameObject()->transform().Find(path);
  return t ? t->gameObject()->GetComponent<ui::RectTransform>() : nullptr;
}

// Whether `inner` lies within `outer` on the canvas, with `margin` units to spare on every side.
testing::AssertionResult Within(const ui::RectTransform& inner, const ui::RectTransform& outer,
                                float margin = 0) {
  // The bottom-left and top-right corners are enough to compare two upright rectangles.
  auto a = inner.GetWorldCorners(), b = outer.GetWorldCorners();
  // Corners run bottom-left, top-left, top-right, bottom-right; world units scale with the canvas.
  const float scale = (b[2].x - b[0].x) / outer.rect().width;
  // The margin is given in canvas units and the corners in world units. If an outer box 1080 units
  // wide spans 540 in the world, the scale is 0.5 and a margin of 40 becomes 20. The 0.01 absorbs
  // rounding, so boxes that touch exactly still pass.
  const float m = margin * scale - 0.01f;
  if (a[0].x - b[0].x >= m && a[0].y - b[0].y >= m && b[2].x - a[2].x >= m && b[2].y - a[2].y >= m)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << inner.gameObject()->name << " (" << a[0].x << "," << a[0].y << ")-("
                                     << a[2].x << "," << a[2].y << ") leaves " << outer.gameObject()->name
                                     << " (" << b[0].x << "," << b[0].y << ")-(" << b[2].x << "," << b[2].y
                                     << ") with a margin of " << margin;
}

// Compares heights only: a translation that needs more lines asks for more height than its box
// has. The small allowance is for rounding.
testing::AssertionResult Fits(const ui::Text& text) {
  const ui::Rect r = text.rectTransform()->rect();
  if (text.preferredHeight() <= r.height + 0.01f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text.GetText() << "\" needs " << text.preferredHeight()
                                     << " units of height, its box has " << r.height;
}

TEST(FrameworkPanels, AnswersAreTheStylesPrimaryAndSecondaryButtons) {
  Game g;
  MessagePopup& ask = *g.ui->askPopup;
  struct Case {
    ui::Button* button;
    style::Skin face, pressed;
  };
  for (const Case& c : {Case{ask.yesButton.get(), style::Skin::Primary, style::Skin::PrimaryPressed},
                        Case{ask.noButton.get(), style::Skin::Secondary, style::Skin::SecondaryPressed}}) {
    ASSERT_TRUE(c.button);
    SCOPED_TRACE(c.button->gameObject()->name);
    EXPECT_EQ(c.button->transition, ui::Selectable::Transition::SpriteSwap);
    // Compares the sprite objects themselves, not their pictures, so SkinSprite has to return the
    // same sprite each time it is asked for a skin. The cast requires the button's target graphic
    // to be an Image.
    EXPECT_EQ(static_cast<ui::Image*>(c.button->targetGraphic.get())->sprite.get(),
              style::SkinSprite(c.face).get());
    EXPECT_EQ(c.button->spriteState.pressedSprite.get(), style::SkinSprite(c.pressed).get());
    EXPECT_EQ(c.button->spriteState.disabledSprite.get(), style::SkinSprite(style::Skin::Disabled).get());
  }
  // The panel is found as the parent of the popup's text, so moving the text deeper into the
  // layout would break this check.
  EXPECT_EQ(static_cast<ui::Image*>(
                RectOf(ask.popupTxt.get())->parentRect()->gameObject()->GetComponent<ui::Image>())
                ->sprite.get(),
            style::SkinSprite(style::Skin::Panel).get());
}

// Both popups, their texts and the answers keep the safe margins and the panel's padding.
TEST(FrameworkPanels, PanelsKeepTheSafeMarginsAndTheirContentThePadding) {
  Game g;
  g.ui->ShowMsg(StringLocalKey::keyMessageReward, "");
  g.ui->askPopup->Ask(StringLocalKey::keyMessageQuit, [] {});
  // Also short enough for the message, which hides itself after 1.8 s.
  Seconds(g.rt, 1.0f);  // past the panels' spring
  for (MessagePopup* popup : {g.ui->msg.get(), g.ui->askPopup.get()}) {
    SCOPED_TRACE(popup->gameObject()->name);
    ui::RectTransform* canvas = RectOf(popup);
    ui::RectTransform* panel = Child(popup, "SafeArea/Panel");
    // Checked first because the measurements below dereference the panel.
    ASSERT_TRUE(panel);
    EXPECT_TRUE(Within(*panel, *canvas, style::kSafeMargin));
    EXPECT_TRUE(Within(*RectOf(popup->popupTxt.get()), *panel, style::kGap));
    for (ui::Button* b : {popup->yesButton.get(), popup->noButton.get()}) {
      if (!b) continue;  // the message has no answers
      EXPECT_TRUE(Within(*RectOf(b), *panel, style::kPanelPadding));
    }
  }
  auto* curtain = g.ui->Screen<CanvasCurtain>(CanvasID::CanvasCurtain);
  EXPECT_TRUE(
      Within(*curtain->waitTxt->GetComponent<ui::RectTransform>(), *RectOf(curtain), style::kSafeMargin));
}

// The longest language decides the boxes: every message, the question, its answers and the judging
// line fit without losing a line.
TEST(FrameworkPanels, EveryTextFitsItsBoxInEveryLanguage) {
  Game g;
  ASSERT_TRUE(g.WaitForLocales());
  auto& loc = g.rt.Extension<engine::Localization>();
  auto* curtain = g.ui->Screen<CanvasCurtain>(CanvasID::CanvasCurtain);
  g.ui->OpenCanvas(CanvasID::CanvasCurtain);
  g.ui->askPopup->Ask(StringLocalKey::keyMessageQuit, [] {});
  // The line is shown from 1.0 s to 3.0 s after the curtain opens. The question stays open as
  // well, so its text and answers follow each change of language.
  Seconds(g.rt, 1.1f);  // the judging line is up
  auto* wait = curtain->waitTxt->GetComponent<ui::Text>();
  for (const char* locale : {"en", "vi", "fil", "id", "pt-BR"}) {
    SCOPED_TRACE(locale);
    loc.SetSelectedLocale(locale);
    for (const char* key : {StringLocalKey::keyMessageReward, StringLocalKey::keyMessageNoIntermet,
                            StringLocalKey::keyMessageTimetUp, StringLocalKey::keyMessageCamera,
                            StringLocalKey::keyMessageHairSalon}) {
      g.ui->ShowMsg(key, "");
      // A frame passes between setting a text and measuring it, so the layout can catch up with
      // the new string.
      g.rt.Frame(kFrame);
      EXPECT_TRUE(Fits(*g.ui->msg->popupTxt));
    }
    // This message carries a name at its end, so it is measured with a long one rather than with
    // an empty extra like the others.
    g.ui->ShowMsg(StringLocalKey::keyMessageNextUp, " Anastasia-Marie");
    g.rt.Frame(kFrame);
    EXPECT_TRUE(Fits(*g.ui->msg->popupTxt));
    EXPECT_TRUE(Fits(*g.ui->askPopup->popupTxt));
    for (ui::Button* b : {g.ui->askPopup->yesButton.get(), g.ui->askPopup->noButton.get()})
      EXPECT_TRUE(Fits(*Child(b, "Label")->gameObject()->GetComponent<ui::Text>()));
    EXPECT_TRUE(Fits(*wait));
  }
}

}  // namespace
