/*
 * Sets up the winners' scene in one pass: it swaps the zones, puts the ranked contestants on their
 * places, then starts the camera and the curtains. Contestants are found by the names in the map's
 * ranking, with the player under a fixed name and opponents looked up in the enemy manager.
 */
#include "characters/Ceremony.h"

#include <algorithm>

#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "world/CameraController.h"
#include "world/MapManager.h"

namespace {
constexpr int kPodiumPlaces = 3;
const engine::Vector3 kFacingCamera{0, 180, 0};
const engine::Vector3 kDressForward{0, 0, 0.001f};

// Puts a figure on its place: the agent stays off, or it would pull the figure back to the mesh.
engine::SceneObject* Stand(engine::NavMeshAgent* agent, engine::SceneObject& fallback,
                           engine::SceneObject& place) {
  // With an agent it is the agent's object that moves, otherwise the fallback; the caller gets
  // back the one that was moved.
  engine::SceneObject* body = agent ? agent->gameObject() : &fallback;
  if (agent) agent->SetEnabled(false);
  body->transform().SetPosition(place.transform().position());
  return body;
}

void Celebrate(Character& figure) {
  figure.RefreshAnim(figure.ChooseFunAnim());
  // The same small forward shift as in the runway pose, so the dress draws over the body.
  if (figure.advancedDress) figure.advancedDress->transform().SetLocalPosition(kDressForward);
}

Enemy* OpponentNamed(const std::string& name) {
  EnemyManager* enemies = EnemyManager::ins();
  if (!enemies) return nullptr;
  for (auto& enemy : enemies->enemyList)
    if (enemy && enemy->candidateName == name) return enemy.get();
  return nullptr;
}

void DrawCurtain(const engine::Handle<engine::SceneObject>& curtain, float openX) {
  if (!curtain) return;
  engine::Transform& t = curtain->transform();
  t.SetLocalEulerAngles(kFacingCamera);
  // Both curtains start at x 0. After half a second they take one second to reach 0.15 and -0.15,
  // so they are open 1.5 seconds after the call.
  t.SetLocalPosition({0, 0, -0.285f});
  engine::DOLocalMoveX(t, openX, 1.f).SetDelay(0.5f).SetEase(engine::Ease::OutCubic);
}
}  // namespace

void StageCeremony(const CeremonyStage& stage) {
  if (FeelingManager* feel = FeelingManager::ins()) feel->PlaySoundOneShot(feel->clapSoundWin);
  MapManager* map = MapManager::ins();
  if (!map) {
    engine::Log::Warning("Ceremony: no map to stage it in");
    return;
  }
  if (map->shopZone) map->shopZone->SetActive(false);
  if (map->stageZone) map->stageZone->SetActive(false);
  if (map->ceremonyZone) map->ceremonyZone->SetActive(true);

  // The shortest of the three limits wins: two ranked contestants and three stands give two
  // places, which keeps both lookups below in range.
  int places = std::min<int>(
      {kPodiumPlaces, static_cast<int>(map->candidateList.size()), static_cast<int>(stage.standList.size())});
  for (int i = 0; i < places; ++i) {
    const engine::Handle<engine::SceneObject>& place = stage.standList[i];
    const std::string& name = map->candidateList[i].name;
    if (!place) continue;
    // The ranking lists the player as "You", so this name is tested before the opponents are
    // searched.
    if (name == "You") {
      PlayerController* player = PlayerController::ins();
      if (!player) continue;
      engine::SceneObject& fallback = player->trans ? *player->trans : *player->gameObject();
      Stand(player->agent.get(), fallback, *place);
      // For the player the model is turned, while an opponent's whole body is turned.
      if (player->model) player->model->transform().SetEulerAngles(kFacingCamera);
      Celebrate(*player);
    } else if (Enemy* enemy = OpponentNamed(name)) {
      engine::SceneObject* body = Stand(enemy->agent.get(), *enemy->gameObject(), *place);
      body->transform().SetEulerAngles(kFacingCamera);
      Celebrate(*enemy);
    } else {
      engine::Log::Warning("Ceremony: no contestant named " + name);
    }
  }

  if (CameraController* camera = CameraController::ins())
    camera->SetCamCeremony(stage.onCameraArrived);
  else if (stage.onCameraArrived)
    stage.onCameraArrived();
  DrawCurtain(stage.curtainLeft, 0.15f);
  DrawCurtain(stage.curtainRight, -0.15f);
}
