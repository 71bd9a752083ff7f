/*
 * Starts the game through the shared scene run and inspects the cast as it stands once the lobby
 * has opened. The player, camera, enemy manager and map are reached through their singletons, and
 * each is checked for null before use.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "game/GameManager.h"
#include "GameSceneRun.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "services/ServiceRuntime.h"
#include "world/CameraController.h"
#include "world/MapManager.h"

namespace {

// The game scene's cast: one player and five opponents by the store's entrance, the opponents in the
// manager's list, the player steered by the store's move joystick.
TEST(CastInTheGame, SixContestantsStandByTheEntranceAndThePlayerHasTheJoystick) {
  GameSceneRun game;
  auto& log = game.log;
  ASSERT_TRUE(game.Start());

  PlayerController* player = PlayerController::ins();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(CameraController::ins() && CameraController::ins()->moveJoystick);
  // Both sides must be the same joystick object, not merely two that look alike.
  EXPECT_EQ(player->joystick.get(), CameraController::ins()->moveJoystick.get());

  EnemyManager* enemies = EnemyManager::ins();
  ASSERT_NE(enemies, nullptr);
  ASSERT_EQ(enemies->enemyList.size(), 5u);
  // A set of pointers shows up an opponent listed twice: five entries with one repeated would
  // leave a size of 4.
  std::set<const Enemy*> distinct;
  const MapManager* map = MapManager::ins();
  ASSERT_TRUE(map && map->initPos);
  const engine::Vector3 entrance = map->initPos->transform().position();
  for (const auto& e : enemies->enemyList) {
    ASSERT_TRUE(e);
    distinct.insert(e.get());
    EXPECT_TRUE(e->gameObject()->activeInHierarchy());
    EXPECT_LT(glm::length(e->transform().position() - entrance), 12.0f) << e->gameObject()->name;
  }
  EXPECT_EQ(distinct.size(), 5u);
  // The sink is created before the runtime, so errors logged while the scenes loaded are counted
  // as well.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
