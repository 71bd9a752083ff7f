#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimationPlayer.h"
#include "screens/framework/CanvasCurtain.h"
#include "screens/framework/MessagePopup.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/StringLocalKey.h"

using namespace screens_test;
using engine::LogLevel;

namespace {

// ---- Fade cover -------------------------------------------------------------------------------------

struct Fade {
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
  EXPECT_NEAR(f.group().alpha, 0.5f, 0.05f);
  EXPECT_EQ(ran, 0);
  Seconds(f.g.rt, 0.3f);
  EXPECT_EQ(ran, 1);
  EXPECT_FLOAT_EQ(f.group().alpha, 1);
  Seconds(f.g.rt, 1.9f);  // held opaque until 2.5 s
  EXPECT_FLOAT_EQ(f.group().alpha, 1);
  EXPECT_TRUE(f.cover->doBlock);
  Seconds(f.g.rt, 0.45f);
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
  EXPECT_EQ(f.cover->queuedCount(), 2);
  Seconds(f.g.rt, 2.1f);  // the first fade has ended; the second is fading in
  EXPECT_THAT(order, testing::ElementsAre("first"));
  EXPECT_TRUE(f.cover->doBlock);
  Seconds(f.g.rt, 0.5f);
  EXPECT_THAT(order, testing::ElementsAre("first", "second"));
  EXPECT_FLOAT_EQ(f.group().alpha, 1);
  Seconds(f.g.rt, 6.1f);
  EXPECT_THAT(order, testing::ElementsAre("first", "second", "third"));
  EXPECT_FALSE(f.cover->doBlock);
  EXPECT_EQ(f.cover->queuedCount(), 0);
}

TEST(ScreenSwitch, RunsOnRealTimeAndLiftsEvenWhenTheActionFails) {
  engine::TestLogSink log;
  Fade f;
  f.g.rt.time.timeScale = 0;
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
  EXPECT_EQ(popup.popupTxt->GetText(), "msg_next_up Anna");
  ASSERT_TRUE(g.WaitForLocales());
  auto& loc = g.rt.Extension<engine::Localization>();
  EXPECT_EQ(popup.popupTxt->GetText(), loc.GetString("msg_next_up") + " Anna");
  loc.SetSelectedLocale("vi");
  EXPECT_EQ(popup.popupTxt->GetText(), loc.GetString("msg_next_up") + " Anna");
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
  g.ui->ShowMsg("msg_reward", "");
  EXPECT_EQ(popup.anim->GetCurrent(0)->animation, "appear");
  EXPECT_FLOAT_EQ(popup.anim->GetCurrent(0)->trackTime, 0);
}

TEST(MessagePopup, WithoutALocalizedTextWarnsAndStillAppends) {
  engine::TestLogSink log;
  Game g;
  MessagePopup& popup = *g.ui->msg;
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
  EXPECT_TRUE(curtain->isOpen());
  Seconds(g.rt, 1.5f);
  EXPECT_EQ(curtain->sklAnim->GetCurrent(0)->animation, "animation3");
  EXPECT_FALSE(curtain->waitTxt->activeSelf());
  EXPECT_THAT(g.calls, testing::ElementsAre("drum", "judge", "mrec on", "mrec off"));
  Seconds(g.rt, 1.9f);
  EXPECT_TRUE(curtain->isOpen());
  Seconds(g.rt, 0.15f);
  EXPECT_FALSE(curtain->isOpen());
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
  Seconds(g.rt, 0.5f);
  g.ui->CloseCanvas(CanvasID::CanvasCurtain);
  Seconds(g.rt, 5.0f);
  EXPECT_FALSE(board->isOpen());
  EXPECT_THAT(g.calls, testing::ElementsAre("drum", "judge"));
}

TEST(UIManager, TheRatePopupWaitsOneAndAHalfSecondsOfRealTime) {
  Game g;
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
  g.ui->askPopup->Ask(StringLocalKey::keyMessageQuit, [&] { ++yes; });
  g.rt.Frame(kFrame);
  EXPECT_EQ(events.ClickButton("NoButton"), engine::ui::PressResult::Clicked);
  g.ui->askPopup->Ask(StringLocalKey::keyMessageQuit, [&] { ++yes; });
  g.rt.Frame(kFrame);
  EXPECT_EQ(events.ClickButton("YesButton"), engine::ui::PressResult::Clicked);
  EXPECT_EQ(yes, 1);
  EXPECT_THAT(g.calls, testing::ElementsAre("click", "click"));
  EXPECT_FALSE(g.ui->askPopup->gameObject()->activeSelf());
}

}  // namespace
