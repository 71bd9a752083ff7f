#include <gtest/gtest.h>

#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Joystick.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "screens/framework/UIManager.h"
#include "services/ServiceRuntime.h"
#include "world/CameraController.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// In the game scene the player walks by the store's move joystick, which the screens hide and show.
TEST(PlayerInTheGame, WalksByTheStoresMoveJoystick) {
  platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
  engine::TestLogSink log;
  engine::Runtime rt{1};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  rt.application.contentPath = RUNWAY_CONTENT_DIR;
  rt.content().SetWaitForWorkers(true);
  game::RegisterScenes(rt);
  rt.LoadScene(game::kFirstLoadingScene);
  for (int i = 0; i < 60 * 8 && !(GameManager::ins() && GameManager::ins()->started()); ++i) rt.Frame(kStep);
  ASSERT_TRUE(GameManager::ins() && GameManager::ins()->started());

  PlayerController* player = PlayerController::ins();
  CameraController* rig = CameraController::ins();
  ASSERT_TRUE(player && rig && rig->moveJoystick && rig->camHolder);
  EXPECT_EQ(player->joystick.get(), rig->moveJoystick.get());
  ASSERT_TRUE(UIManager::ins());
  EXPECT_EQ(UIManager::ins()->moveJoystick.get(), rig->moveJoystick->gameObject());

  engine::Vector3 away = rig->camHolder->transform().forward();
  away.y = 0;
  away = glm::normalize(away);
  const engine::Vector3 start = player->transform().position();
  rig->moveJoystick->input = {0, 1};
  for (int i = 0; i < 15; ++i) rt.Frame(kStep);
  rig->moveJoystick->input = {0, 0};
  const engine::Vector3 moved = player->transform().position() - start;
  EXPECT_NEAR(glm::dot(moved, away), 1.f, 0.1f)
      << "a quarter second at 4 units a second, away from the camera";
}

}  // namespace
