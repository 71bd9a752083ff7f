// The contestants of the game scene: the player's figure and five opponents, so that six fill the
// leaderboard's six places. They stand by the store's entrance (MapManager.initPos, the origin until
// the store is built) and the opponents are listed in EnemyManager.enemyList in their fixed order.
#pragma once

#include <vector>

#include "engine/Handle.h"

namespace engine {
class Runtime;
namespace ui {
class Joystick;
}
}  // namespace engine
class EnemyManager;
class Enemy;
class MapManager;
class PlayerController;

namespace game {

inline constexpr int kOpponentCount = 5;

struct Cast {
  engine::Handle<PlayerController> player;
  std::vector<engine::Handle<Enemy>> opponents;
};

// Builds the player (unless one exists already: the player survives scene loads) and the opponents,
// fills `enemies.enemyList`, and hands the player the move joystick it walks by (when there is one).
Cast BuildCast(engine::Runtime& runtime, EnemyManager& enemies, const MapManager* map,
               engine::ui::Joystick* joystick = nullptr);

}  // namespace game
