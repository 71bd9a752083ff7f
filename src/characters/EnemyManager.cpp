/*
 * Takes the opponents through the phases of a level by applying one operation to each entry of
 * enemyList that still exists. The manager keeps little state itself: names are dealt out by list
 * position, and the behaviour that follows lives in each Enemy.
 */
#include "characters/EnemyManager.h"

#include <string>

#include "characters/Enemy.h"
#include "core/GameHelper.h"
#include "core/NameUtility.h"
#include "engine/Animation.h"
#include "engine/Navigation.h"
#include "world/MapManager.h"

namespace {

// The display names in a freshly shuffled order; with more opponents than names they come round
// again (the scene has far fewer).
std::vector<std::string> ShuffledNames(engine::Random& random) {
  // A copy, because the shuffle works in place and NAME_LIST has to keep its order.
  std::vector<std::string> names(NameUtility::NAME_LIST.begin(), NameUtility::NAME_LIST.end());
  GameHelper::Shuffle(names, random);
  return names;
}

template <class F>
void ForEachEnemy(const std::vector<engine::Handle<Enemy>>& list, F&& f) {
  for (const engine::Handle<Enemy>& h : list)
    if (Enemy* e = h.get()) f(*e);
}

}  // namespace

void EnemyManager::SetupEnemy() {
  const std::vector<std::string> names = ShuffledNames(runtime().random);
  // With 3 names, the opponent at index 4 gets names[1]. The name list must not be empty, as the
  // remainder is taken by its size.
  for (size_t i = 0; i < enemyList.size(); ++i)
    if (Enemy* e = enemyList[i].get()) e->Setup(names[i % names.size()]);
}

void EnemyManager::ResetAllEnemy() {
  const std::vector<std::string> names = ShuffledNames(runtime().random);
  for (size_t i = 0; i < enemyList.size(); ++i)
    if (Enemy* e = enemyList[i].get()) e->ResetEnemy(names[i % names.size()]);
}

void EnemyManager::ActivateEnemy() {
  ForEachEnemy(enemyList, [](Enemy& e) { e.Activate(); });
}

// Clearing isActive only ends Update early, so the animator and the agent are halted separately.
// ContinueAllenemy reverses the same three settings.
void EnemyManager::PauseAllEnemy() {
  ForEachEnemy(enemyList, [](Enemy& e) {
    if (e.anim) e.anim->SetEnabled(false);
    e.isActive = false;
    if (e.agent) e.agent->isStopped = true;
  });
}

void EnemyManager::ContinueAllenemy() {
  ForEachEnemy(enemyList, [](Enemy& e) {
    if (e.anim) e.anim->SetEnabled(true);
    e.isActive = true;
    if (e.agent) e.agent->isStopped = false;
  });
}

void EnemyManager::WearAllClothes() {
  ForEachEnemy(enemyList, [](Enemy& e) { e.WearAllClothes(); });
}

void EnemyManager::MoveEnemyToStage() {
  curCandidate = 0;
  MapManager* map = MapManager::ins();
  ForEachEnemy(enemyList, [map](Enemy& e) {
    if (e.agent) e.agent->SetEnabled(false);
    if (map) e.transform().SetPosition(map->startCatwalkPos);
    if (e.agent) e.agent->SetEnabled(true);
    // Idle keeps Update from sending the figure back to a shelf.
    e.curState = EnemyState::Idle;
  });
}

void EnemyManager::OnRemap(const engine::Remap& remap) {
  for (engine::Handle<Enemy>& e : enemyList) remap(e);
}
