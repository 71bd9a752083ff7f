/*
 * Presses the sound and music switches of the settings screen in the running game and checks that
 * the feeling manager follows them.
 */
#include <gtest/gtest.h>

#include "characters/FeelingManager.h"
#include "engine/Audio.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "GameSceneRun.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "screens/framework/UIManager.h"
#include "screens/lobby/CanvasLocaleSelector.h"
#include "screens/lobby/CanvasSetting.h"
#include "services/ServiceRuntime.h"

namespace {


// The game scene registers both screens and lets the sound switch gate the game's one-shot sounds.
TEST(SettingsInTheGame, TheSoundSwitchGatesTheFeelingManagersSounds) {
  GameSceneRun game;
  ASSERT_TRUE(game.Start());
  UIManager* ui = UIManager::ins();
  ASSERT_NE(ui, nullptr);
  CanvasSetting* setting = ui->Screen<CanvasSetting>(CanvasID::CanvasSetting);
  ASSERT_NE(setting, nullptr);
  EXPECT_NE(ui->Screen<CanvasLocaleSelector>(CanvasID::CanvasLocalSelector), nullptr);
  FeelingManager* feeling = FeelingManager::ins();
  ASSERT_NE(feeling, nullptr);
  // isSoundOn is a callable, so this checks that one has been set; calling it again after each
  // click then reads the switch as it stands.
  ASSERT_TRUE(feeling->isSoundOn);
  EXPECT_TRUE(feeling->isSoundOn());
  setting->OnClickSound();
  EXPECT_FALSE(feeling->isSoundOn());
  setting->OnClickSound();
  EXPECT_TRUE(feeling->isSoundOn());
}

// The level starts the music; a reload restarts it only while the music switch is on.
TEST(SettingsInTheGame, AReloadRestartsTheMusicOnlyWhileTheMusicSwitchIsOn) {
  GameSceneRun game;
  ASSERT_TRUE(game.Start());
  GameManager* gm = GameManager::ins();
  FeelingManager* feeling = FeelingManager::ins();
  CanvasSetting* setting = UIManager::ins()->Screen<CanvasSetting>(CanvasID::CanvasSetting);
  // OnClickMusic flips the switch, so the steps below hold only when the music starts out on.
  ASSERT_TRUE(feeling && setting && setting->isMusic);
  EXPECT_TRUE(feeling->BackgroundSound->isPlaying());

  setting->OnClickMusic();
  ASSERT_FALSE(setting->isMusic);
  EXPECT_FALSE(feeling->BackgroundSound->isPlaying());
  // The music is already silent here, so playing afterwards could only mean that the reload
  // ignored the switch.
  gm->ReloadLevel();
  EXPECT_FALSE(feeling->BackgroundSound->isPlaying());

  setting->OnClickMusic();
  // Stopped by hand with the switch back on, so that the music heard after the reload comes from
  // the reload and not from the click.
  feeling->StopBgMusic();
  gm->ReloadLevel();
  EXPECT_TRUE(feeling->BackgroundSound->isPlaying());
}

}  // namespace
