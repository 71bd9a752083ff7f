/*
 * Sets the contestants out around the map's start point: the player is looked up first and built
 * only when there is none, then the opponents are built and put in both the returned Cast and the
 * manager's list, in the same order.
 */
#include "game/CastScene.h"

#include <string>

#include "characters/CharacterFigure.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "world/MapManager.h"

namespace game {

Cast BuildCast(engine::Runtime& rt, EnemyManager& enemies, const MapManager* map,
               engine::ui::Joystick* joystick) {
  // World axes serve when there is no map or no initPos; otherwise the group follows the way
  // initPos faces.
  engine::Vector3 origin{0, 0, 0}, right{1, 0, 0}, forward{0, 0, 1};
  if (map && map->initPos) {
    const engine::Transform& at = map->initPos->transform();
    origin = at.position();
    right = at.right();
    forward = at.forward();
  }

  Cast cast;
  cast.player = PlayerController::ins();
  if (!cast.player) {
    FigureParts parts =
        BuildFigureBody(rt, {.kind = FigureKind::Player, .name = "Player", .position = origin});
    cast.player = AttachCharacter<PlayerController>(parts);
  }
  if (joystick && cast.player) cast.player->joystick = joystick;

  // A loose group beside the player; the level's set-up sends each off on its own stroll.
  enemies.enemyList.clear();
  for (int i = 0; i < kOpponentCount; ++i) {
    // A zigzag to the right of the player: i = 0 gives 0.9 across and 0.7 ahead, i = 1 gives 1.8
    // across and 0.7 behind.
    const float across = 0.9f * static_cast<float>(i + 1), along = (i % 2 == 0 ? 0.7f : -0.7f);
    FigureParts parts = BuildFigureBody(rt, {.kind = FigureKind::Opponent,
                                             .name = "Enemy" + std::to_string(i + 1),
                                             .position = origin + right * across + forward * along});
    Enemy* enemy = AttachCharacter<Enemy>(parts);
    cast.opponents.push_back(enemy);
    enemies.enemyList.push_back(enemy);
  }
  return cast;
}

}  // namespace game
