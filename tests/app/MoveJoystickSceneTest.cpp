// The move joystick in the game scene: where a level's screens leave it reachable, and the desktop
// keys walking the player through it.
#include <gtest/gtest.h>

#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/backend/Backend.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "GameSceneRun.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "screens/framework/UIManager.h"
#include "services/ServiceRuntime.h"
#include "world/CameraController.h"
#include "world/MoveJoystick.h"

namespace {
constexpr float kStep = 1.0f / 60.0f;
}

TEST(MoveJoystickInTheGame, APressOnThePadReachesItOverTheLevelScreensAndHeldKeysWalkThePlayer) {
  GameSceneRun game;
  auto& rt = game.rt;
  ASSERT_TRUE(game.Start());
  CameraController* rig = CameraController::ins();
  PlayerController* player = PlayerController::ins();
  ASSERT_TRUE(rig && rig->moveJoystick && player);
  // One joystick: the one the camera clears is the one the player reads and the screens hide.
  EXPECT_EQ(player->joystick.get(), rig->moveJoystick.get());
  ASSERT_TRUE(UIManager::ins()->moveJoystick);
  EXPECT_EQ(UIManager::ins()->moveJoystick.get(), rig->moveJoystick->gameObject());

  // The screens of a level under way: the lobby's are closed, the gameplay overlay is up.
  UIManager& ui = *UIManager::ins();
  for (CanvasID id : {CanvasID::CanvasLocalSelector, CanvasID::CanvasStart, CanvasID::CanvasLoading,
                      CanvasID::CanvasDailyReward})
    ui.CloseCanvas(id);
  ui.OpenCanvas(CanvasID::CanvasGameplay);
  rig->moveJoystick->gameObject()->SetActive(true);
  for (int i = 0; i < 10; ++i) rt.Frame(kStep);
  auto pad = rig->moveJoystick->background->GetWorldCorners();
  engine::Vector2 centre((pad[0].x + pad[2].x) / 2, (pad[0].y + pad[2].y) / 2);
  auto hit = rt.Extension<engine::ui::EventSystem>().Raycast(centre);
  ASSERT_NE(hit.object, nullptr);
  EXPECT_TRUE(hit.object->transform().IsChildOf(&rig->moveJoystick->transform())) << hit.object->name;

  const engine::Vector3 before = player->transform().position();
  rt.Extension<engine::Keyboard>().Press(engine::keycodes::Up);
  for (int i = 0; i < 60; ++i) rt.Frame(kStep);
  rt.Extension<engine::Keyboard>().Release(engine::keycodes::Up);
  rt.Frame(kStep);
  const engine::Vector3 after = player->transform().position();
  // A second at full deflection, 4 units a second, away from the camera.
  EXPECT_NEAR(glm::length(after - before), PlayerController::kWalkSpeed, 0.3f);
  for (int i = 0; i < 30; ++i) rt.Frame(kStep);
  EXPECT_LT(glm::length(player->transform().position() - after), 0.1f) << "the key let go stops the walk";
}
