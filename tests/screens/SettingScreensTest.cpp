/*
 * Exercises the settings screen, the language screen and the helpers that put localised strings
 * into texts. The shared fixture builds both screens on the base game and answers the settings
 * screen's questions about level, time and consent from its own fields. Some taps go through the
 * event system by button name, others call the handlers directly. A chosen language travels from
 * the ticked row through the continue button to the selected locale and the stored "LocalKey",
 * which the next opening reads back to tick its row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "ScreenTestSupport.h"
#include "engine/ContentJson.h"
#include "engine/ContentTestSupport.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/PrefsTestSupport.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/framework/ETX_String.h"
#include "screens/framework/LocaleService.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/StringTableEntryReference.h"
#include "screens/lobby/CanvasLocaleSelector.h"
#include "screens/lobby/CanvasSetting.h"
#include "screens/lobby/SettingsScreens.h"

using namespace screens_test;
using engine::LogLevel;

namespace {

// The defaults describe a later level with 30 s left and no privacy duty. The hooks read these
// fields when called, so a change in mid-test counts from the next question on.
struct SettingsGame : Game {
  CanvasSetting* setting = nullptr;
  CanvasLocaleSelector* locale = nullptr;
  CountingScreen* gameplay = nullptr;
  bool privacyRequired = false;
  int playTime = 5;
  float shoppingLeft = 30;
  int reloads = 0;

  SettingsGame() {
    screens::BuildSettingsScreens(rt, *ui);
    setting = ui->Screen<CanvasSetting>(CanvasID::CanvasSetting);
    locale = ui->Screen<CanvasLocaleSelector>(CanvasID::CanvasLocalSelector);
    gameplay = AddScreen(rt, *ui, CanvasID::CanvasGameplay, 0, false);
    setting->privacyOptionsRequired = [this] { return privacyRequired; };
    setting->playTime = [this] { return playTime; };
    setting->shoppingTimeLeft = [this] { return shoppingLeft; };
    setting->reloadLevel = [this] { ++reloads; };
  }
  engine::SceneObject* Object(const std::string& path) {
    engine::Transform* t = setting->gameObject()->transform().Find(path);
    return t ? t->gameObject() : nullptr;
  }
};

// ---- button layout ---------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  bool privacyRequired;
  bool levelRunning;
  int playTime;
  bool homeShown;
  // Positions are expected even for a hidden button. `homeX` is -235 whenever privacy is required
  // and `privacyX` is 71 whenever home shows; otherwise each is 0.
  float homeX;
  float privacyX;
};

class SettingButtons : public testing::TestWithParam<LayoutCase> {};

TEST_P(SettingButtons, SitOnTheirLineByLevelAndConsent) {
  const LayoutCase& c = GetParam();
  SettingsGame g;
  g.privacyRequired = c.privacyRequired;
  g.playTime = c.playTime;
  if (c.levelRunning) g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  g.ui->OpenCanvas(CanvasID::CanvasSetting);
  Frames(g.rt, 1);
  engine::ui::RectTransform* home = g.setting->bacHomeBtn.get();
  engine::ui::RectTransform* privacy = g.setting->privacyBtn.get();
  EXPECT_EQ(home->gameObject()->activeSelf(), c.homeShown);
  EXPECT_EQ(home->anchoredPosition(), engine::Vector2(c.homeX, -228));
  EXPECT_EQ(privacy->anchoredPosition(), engine::Vector2(c.privacyX, -228));
  EXPECT_EQ(privacy->gameObject()->activeSelf(), c.privacyRequired);
  // The panel carries the button line only while a button shows on it; its top never moves.
  engine::ui::RectTransform* panel = g.setting->panel.get();
  // The edges come from the centre and half the height, so a panel that grows by 100 has to move
  // down by 50 to keep its top at 508.
  const float top = panel->anchoredPosition().y + panel->sizeDelta().y / 2;
  const float bottom = panel->anchoredPosition().y - panel->sizeDelta().y / 2;
  EXPECT_FLOAT_EQ(top, 508);
  // With a button showing, the bottom has to lie below -228 - 68 = -296; with none, it has to stay
  // above the button line at -228.
  if (c.homeShown || c.privacyRequired)
    EXPECT_LT(bottom, -228 - 136 / 2.f);
  else
    EXPECT_GT(bottom, -228.f) << "no empty band where the buttons would be";
}

// Home needs both a running level and a `playTime` above 1: the lobby with 5 hides it, a first
// level with 1 hides it, a level with 2 shows it. Privacy depends on consent alone, so it shows in
// the lobby too.
INSTANTIATE_TEST_SUITE_P(Layout, SettingButtons,
                         testing::Values(LayoutCase{"Lobby", false, false, 5, false, 0, 0},
                                         LayoutCase{"LobbyWithPrivacy", true, false, 5, false, -235, 0},
                                         LayoutCase{"FirstLevel", false, true, 1, false, 0, 0},
                                         LayoutCase{"FirstLevelWithPrivacy", true, true, 1, false, -235, 0},
                                         LayoutCase{"BeforeAnyLevel", true, true, 0, false, -235, 0},
                                         LayoutCase{"LaterLevel", false, true, 2, true, 0, 71},
                                         LayoutCase{"LaterLevelWithPrivacy", true, true, 2, true, -235, 71}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- opening and closing ---------------------------------------------------------------------------

TEST(CanvasSetting, PausesWhileOpenAndAsksForTheCloseInterstitialAfterClosing) {
  SettingsGame g;
  engine::SceneObject* joystick = g.rt.CreateObject("Joystick");
  g.ui->moveJoystick = joystick;
  g.ui->OpenCanvas(CanvasID::CanvasSetting);
  EXPECT_EQ(g.rt.time.timeScale, 0);
  EXPECT_FALSE(joystick->activeSelf());
  Frames(g.rt, 1);
  g.calls.clear();
  ASSERT_EQ(g.rt.Extension<engine::ui::EventSystem>().ClickButton("btnClose"),
            engine::ui::PressResult::Clicked);
  EXPECT_FALSE(g.ui->IsOpen(CanvasID::CanvasSetting));
  EXPECT_EQ(g.rt.time.timeScale, 1);
  EXPECT_TRUE(joystick->activeSelf());
  EXPECT_THAT(g.calls, testing::ElementsAre("click", "mrec off"));
}

TEST(CanvasSetting, KeepsTheJoystickHiddenOverTheRatingScreen) {
  SettingsGame g;
  engine::SceneObject* joystick = g.rt.CreateObject("Joystick");
  g.ui->moveJoystick = joystick;
  AddScreen(g.rt, *g.ui, CanvasID::CanvasRatePerformance, 1, false);
  g.ui->OpenCanvas(CanvasID::CanvasRatePerformance);
  joystick->SetActive(false);
  g.ui->OpenCanvas(CanvasID::CanvasSetting);
  g.setting->OnClickClose();
  EXPECT_FALSE(joystick->activeSelf());
}

// ---- switches --------------------------------------------------------------------------------------

TEST(CanvasSetting, EverySwitchStartsFromTheSceneAndFlipsItsLookOnATap) {
  // Built on a bare runtime without a UI manager, so the test calls `OnOpen` itself. The mixed
  // start values show that the look follows the flags passed in and not one fixed default.
  engine::Runtime rt;
  CanvasSetting* s =
      screens::BuildCanvasSetting(rt, {.haptic = true, .music = false, .sound = true, .light = false});
  EXPECT_TRUE(s->isHaptic);
  EXPECT_FALSE(s->isMusic);
  EXPECT_TRUE(s->musicOffBg->activeSelf());
  EXPECT_EQ(s->musicCircle->anchoredPosition().x, -45);
  EXPECT_EQ(s->hapticCircle->anchoredPosition().x, 45);

  struct Switch {
    const char* row;
    bool CanvasSetting::*state;
    engine::Handle<engine::SceneObject> CanvasSetting::*offBg;
    engine::Handle<engine::ui::RectTransform> CanvasSetting::*circle;
  };
  const Switch switches[] = {
      {"Haptic", &CanvasSetting::isHaptic, &CanvasSetting::hapticOffBg, &CanvasSetting::hapticCircle},
      {"Music", &CanvasSetting::isMusic, &CanvasSetting::musicOffBg, &CanvasSetting::musicCircle},
      {"Sound", &CanvasSetting::isSound, &CanvasSetting::soundOffBg, &CanvasSetting::soundCircle},
      {"Light", &CanvasSetting::isLight, &CanvasSetting::lightOffBg, &CanvasSetting::lightCircle},
  };
  s->OnOpen();
  Frames(rt, 1);
  auto& events = rt.Extension<engine::ui::EventSystem>();
  for (const Switch& sw : switches) {
    SCOPED_TRACE(sw.row);
    // Two taps cover both directions and bring the switch back to its start. Haptic begins on: the
    // first tap gives false, the off background shown and x -45; the second gives true, the
    // background hidden and x 45.
    for (int tap = 0; tap < 2; ++tap) {
      const bool before = s->*sw.state;
      // The row name is part of the path because the button in each row is called "Switch".
      ASSERT_EQ(events.ClickButton(std::string(sw.row) + "/Switch"), engine::ui::PressResult::Clicked);
      Frames(rt, 1);
      EXPECT_EQ(s->*sw.state, !before);
      EXPECT_EQ((s->*sw.offBg)->activeSelf(), before);
      EXPECT_EQ((s->*sw.circle)->anchoredPosition().x, before ? -45 : 45);
    }
  }
}

// ---- home ------------------------------------------------------------------------------------------

struct HomeCase {
  const char* name;
  float left;
  bool reloads;
};

class HomeButton : public testing::TestWithParam<HomeCase> {};

TEST_P(HomeButton, AbandonsTheLevelUnderTheCoverOnlyWithTwoSecondsLeft) {
  SettingsGame g;
  g.shoppingLeft = GetParam().left;
  g.ui->OpenCanvas(CanvasID::CanvasGameplay);
  g.ui->OpenCanvas(CanvasID::CanvasSetting);
  g.setting->OnClickBackHome();
  EXPECT_FALSE(g.ui->IsOpen(CanvasID::CanvasSetting));
  // No frame has run since the click, so an abandoned level has to close its gameplay screen
  // within the click itself.
  EXPECT_EQ(g.ui->IsOpen(CanvasID::CanvasGameplay), !GetParam().reloads);
  Seconds(g.rt, 2);
  EXPECT_EQ(g.reloads, GetParam().reloads ? 1 : 0);
}

// The limit is inclusive: 2 still reloads, while 1.9 just returns to the level.
INSTANTIATE_TEST_SUITE_P(Home, HomeButton,
                         testing::Values(HomeCase{"PlentyLeft", 30, true}, HomeCase{"TwoLeft", 2, true},
                                         HomeCase{"AlmostOver", 1.9f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- privacy options -------------------------------------------------------------------------------

TEST(CanvasSetting, ThePrivacyButtonIsClickableAfterTheFormOnlyWhileStillRequired) {
  SettingsGame g;
  g.privacyRequired = true;
  std::function<void()> dismiss;
  g.setting->showPrivacyOptionsForm = [&](std::function<void()> onDismissed) {
    dismiss = std::move(onDismissed);
  };
  g.setting->ShowPrivacyOptionsForm();
  ASSERT_TRUE(dismiss);
  // The requirement ends while the form is up, so the callback has to ask again; a value
  // remembered from before would leave the button clickable.
  g.privacyRequired = false;
  dismiss();
  EXPECT_FALSE(g.setting->_privacyButton->interactable);
}

// ---- language screen -------------------------------------------------------------------------------

std::vector<int> Ticked(const CanvasLocaleSelector& s) {
  // Collects the index of each row that shows the `onCheck` sprite. Returning a list lets a test
  // prove that exactly one row is ticked, not merely that the right one is.
  std::vector<int> ticked;
  for (size_t i = 0; i < s.checkImages.size(); ++i)
    if (s.checkImages[i]->sprite == s.onCheck) ticked.push_back(static_cast<int>(i));
  return ticked;
}

TEST(CanvasLocaleSelector, VietnameseIsStoredAsFourAndTickedOnTheNextStart) {
  // The directory outlives both games: the first saves its prefs there, and the inner scope ends
  // that game before the second loads them.
  prefstest::TempDir dir;
  {
    SettingsGame g;
    g.rt.prefs().Load(dir.Path());
    ASSERT_TRUE(g.WaitForLocales());
    g.ui->OpenCanvas(CanvasID::CanvasLocalSelector);
    EXPECT_EQ(g.rt.time.timeScale, 0);
    EXPECT_THAT(Ticked(*g.locale), testing::ElementsAre(0));
    Frames(g.rt, 1);
    auto& events = g.rt.Extension<engine::ui::EventSystem>();
    ASSERT_EQ(events.ClickButton("Locale4"), engine::ui::PressResult::Clicked);
    EXPECT_THAT(Ticked(*g.locale), testing::ElementsAre(4));
    ASSERT_EQ(events.ClickButton("btnContinue"), engine::ui::PressResult::Clicked);
    Frames(g.rt, 2);
    EXPECT_FALSE(g.ui->IsOpen(CanvasID::CanvasLocalSelector));
    EXPECT_EQ(g.rt.time.timeScale, 1);
    EXPECT_EQ(g.rt.Extension<engine::Localization>().SelectedLocale().code, "vi");
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(g.rt.prefs().GetInt("LocalKey", -1), 4);
    ASSERT_TRUE(g.rt.prefs().Save());
  }
  // This game does not wait for the tables, so the tick has to come from the stored index alone.
  SettingsGame next;
  next.rt.prefs().Load(dir.Path());
  next.ui->OpenCanvas(CanvasID::CanvasLocalSelector);
  EXPECT_EQ(next.locale->localeID, 4);
  EXPECT_THAT(Ticked(*next.locale), testing::ElementsAre(4));
}

struct TickCase {
  const char* name;
  std::optional<int> stored;
  int ticked;
};

class LocaleTick : public testing::TestWithParam<TickCase> {};

TEST_P(LocaleTick, TheStoredLanguageIsTickedOnOpening) {
  SettingsGame g;
  if (GetParam().stored) g.rt.prefs().SetInt("LocalKey", *GetParam().stored);
  g.ui->OpenCanvas(CanvasID::CanvasLocalSelector);
  EXPECT_EQ(g.locale->localeID, GetParam().ticked);
  EXPECT_THAT(Ticked(*g.locale), testing::ElementsAre(GetParam().ticked));
}

// The rows run from 0 to 4, so 3 is kept, while 5 and -1 fall outside and go back to 0.
INSTANTIATE_TEST_SUITE_P(Stored, LocaleTick,
                         testing::Values(TickCase{"Nothing", std::nullopt, 0}, TickCase{"Brazilian", 3, 3},
                                         TickCase{"PastTheList", 5, 0}, TickCase{"Negative", -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasLocaleSelector, ASecondContinueDuringAChangeIsDropped) {
  SettingsGame g;
  g.ui->OpenCanvas(CanvasID::CanvasLocalSelector);
  // The tables are not loaded yet, so this change stays pending with `active` set. The call with 3
  // arrives in that window and has to leave no trace: both the selected index and the stored key
  // end at 2.
  g.locale->ChangeLocale(2);
  EXPECT_TRUE(g.locale->active);
  g.locale->ChangeLocale(3);
  ASSERT_TRUE(g.WaitForLocales());
  Frames(g.rt, 2);
  EXPECT_FALSE(g.locale->active);
  EXPECT_EQ(g.rt.Extension<engine::Localization>().SelectedLocaleIndex(), 2);
  EXPECT_EQ(g.rt.prefs().GetInt("LocalKey", -1), 2);
}

// The tables never arrive: after 5 s of real time the screen shows English, closes and unpauses.
TEST(CanvasLocaleSelector, GivesUpWaitingForTheTablesAfterFiveSeconds) {
  engine::test::Gate gate;
  engine::TestLogSink log;
  struct Opener {
    engine::test::Gate& gate;
    ~Opener() { gate.Open(); }
  } opener{gate};
  engine::Runtime rt(1);
  // The decoder blocks on the gate, so the JSON tables stay unloaded throughout the frames below.
  rt.content().RegisterType<engine::JsonAsset>(
      {.decode = [&gate](const std::string&, std::string) -> std::shared_ptr<engine::Asset> {
         gate.Wait();
         return nullptr;
       },
       .extensions = {".json"}});
  // The localisation's own timeout is pushed out of reach, so the screen's 5 s limit is the one
  // being tested.
  rt.Extension<engine::Localization>().initTimeoutSeconds = 1e6f;
  CanvasLocaleSelector* s = screens::BuildCanvasLocaleSelector(rt);
  s->OnOpen();
  s->OnSellecLocal(4);
  s->OnClickContinue();
  // 294 frames make 4.9 s, and 12 more bring it to 5.1 s. The time scale is 0 all the while, so
  // the wait has to use unscaled time; a scaled clock would stand still and the screen would never
  // give up.
  Seconds(rt, 4.9f);
  EXPECT_TRUE(s->isOpen());
  EXPECT_EQ(rt.time.timeScale, 0);
  Seconds(rt, 0.2f);
  EXPECT_FALSE(s->isOpen());
  EXPECT_EQ(rt.time.timeScale, 1);
  EXPECT_EQ(
      log.Count(LogLevel::Warning,
                "CanvasLocaleSelector:SetLocale: the localisation is not ready after 5 s; showing English"),
      1);
}

// ---- localised texts -------------------------------------------------------------------------------

TEST(ETX_String, SetsTheKeyThroughTheTextsReferenceOrLeavesTheTextAlone) {
  SettingsGame g;
  ASSERT_TRUE(g.WaitForLocales());
  engine::ui::RectTransform* root = engine::ui::CanvasRect(*engine::ui::CreateCanvas(g.rt, "Texts"));
  engine::ui::Text* with = engine::ui::CreateText("With", *root, "old");
  with->gameObject()->AddComponent<StringTableEntryReference>();
  engine::ui::Text* without = engine::ui::CreateText("Without", *root, "old");
  engine::TestLogSink log;
  ETX_String::ChangeReferenStringText(with, "ui_music");
  ETX_String::ChangeReferenStringText(without, "ui_music");
  EXPECT_EQ(with->GetText(), "Music");
  EXPECT_EQ(without->GetText(), "old");
  EXPECT_EQ(log.Count(LogLevel::Warning, "StringTableEntryReference IS NULL"), 1);
  // No further call is made for the text: the reference has to follow the locale change and
  // rewrite it by itself.
  g.rt.Extension<engine::Localization>().SetSelectedLocale("vi");
  EXPECT_EQ(with->GetText(), "Âm nhạc");
}

TEST(StringTableEntryReference, PutsItsIndexInAsTheFirstArgumentAndTakesTheManagersFont) {
  SettingsGame g;
  g.ui->linotteBoldSDF = "LinotteBold";
  ASSERT_TRUE(g.WaitForLocales());
  engine::ui::RectTransform* root = engine::ui::CanvasRect(*engine::ui::CreateCanvas(g.rt, "Texts"));
  engine::ui::Text* goal = engine::ui::CreateText("Goal", *root, "");
  // The object stays inactive while the index and the key are set, so both are in place when it is
  // activated and the text comes out with 3.
  goal->gameObject()->SetActive(false);
  auto* ref = goal->gameObject()->AddComponent<StringTableEntryReference>();
  ref->index = 3;
  ref->ChangeReferenString("ui_achievement_goal");
  goal->gameObject()->SetActive(true);
  Frames(g.rt, 1);
  EXPECT_EQ(goal->GetText(), "Win 3 shows in this theme to earn its outfit!");
  EXPECT_EQ(goal->font, "LinotteBold");
  // No frame runs before the check, so the new argument has to reach the text within the call.
  ref->SetStringArguments("7");
  EXPECT_EQ(goal->GetText(), "Win 7 shows in this theme to earn its outfit!");
}

}  // namespace
