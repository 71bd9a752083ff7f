// The runway show: the order of the walks, each figure's walk and skipping the opponents'.

#include <glm/geometric.hpp>
#include <memory>

#include "catalogue/Item.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "characters/RunwayWalk.h"
#include "core/Timer.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "screens/framework/UIManager.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

namespace {
constexpr float kWalkScale = 1.5f;
constexpr float kPoseSeconds = 4.f;
constexpr float kNoPoseSeconds = 1.f;
constexpr float kFlashStart = 2.f;
constexpr float kOpponentFlashEnd = 7.5f;
constexpr float kPlayerFlashEnd = 6.f;
// Pushed a hair forward while posing so the dress draws over the body it hangs on.
const engine::Vector3 kDressForward{0, 0, 0.001f};

void MoveDress(const engine::Handle<engine::SceneObject>& dress, const engine::Vector3& to) {
  if (dress) dress->transform().SetLocalPosition(to);
}

std::shared_ptr<RunwayWalk> NewWalk(const engine::Handle<engine::NavMeshAgent>& agent,
                                    engine::SceneObject* figure) {
  auto w = std::make_shared<RunwayWalk>();
  w->agent = agent;
  w->figure = engine::Handle<engine::SceneObject>(agent ? agent->gameObject() : figure);
  if (MapManager* map = MapManager::ins()) {
    w->performPos = map->performPos;
    w->endPos = map->endCatwalkPos;
  } else {
    engine::Log::Warning("RunwayWalk: no map; walking to the origin");
  }
  return w;
}
}  // namespace

// ---- the order of the walks -------------------------------------------------------------------

void EnemyManager::PerformSignal() {
  // The ones waiting their turn stand aside from the crowd: standing in the narrow way to the stage
  // they would hold the walker back. Each walk takes its figure back in.
  if (curCandidate == 0) {
    for (auto& enemy : enemyList)
      if (enemy && enemy->agent) enemy->agent->SetEnabled(false);
    if (PlayerController* player = PlayerController::ins(); player && player->agent)
      player->agent->SetEnabled(false);
  }
  // An opponent that is gone or switched off could not walk and would hold the show: its turn passes.
  while (curCandidate < static_cast<int>(enemyList.size()) &&
         !(enemyList[curCandidate] && enemyList[curCandidate]->gameObject()->activeInHierarchy())) {
    engine::Log::Warning("EnemyManager:PerformSignal: opponent " + std::to_string(curCandidate) +
                         " cannot walk; next");
    ++curCandidate;
  }
  if (curCandidate >= static_cast<int>(enemyList.size())) {
    if (PlayerController* player = PlayerController::ins()) player->DoCatwalk();
    return;
  }
  Enemy& enemy = *enemyList[curCandidate];
  enemy.curState = EnemyState::Performance;
  if (UIManager* ui = UIManager::ins()) ui->ShowMsg("msg_next_up", " " + enemy.candidateName);
  // Counted before the walk starts, so the walk's vote reads this opponent as the one walking.
  ++curCandidate;
  enemy.DoCatwalk();
}

void EnemyManager::SkipAllCatwalk() {
  for (auto& enemy : enemyList) {
    if (!enemy) continue;
    enemy->StopCatwalk();
    // Deactivating drops the walk's pending steps and flashes, and restarts the animation.
    enemy->gameObject()->SetActive(false);
    enemy->gameObject()->SetActive(true);
    enemy->transform().SetLocalScale(engine::Vector3(1));
  }
  curCandidate = static_cast<int>(enemyList.size());
}

// ---- an opponent's walk -----------------------------------------------------------------------

void Enemy::DoCatwalk() { catwalkRou = StartTask(ie_DoCatwalk()); }

void Enemy::StopCatwalk() {
  if (!catwalkRou) return;
  StopTask(catwalkRou);
  engine::Vector3 end = MapManager::ins() ? MapManager::ins()->endCatwalkPos : engine::Vector3(0);
  if (agent && agent->isActiveAndEnabled()) agent->SetDestination(end);
  PlaceFigure(agent.get(), agent ? *agent->gameObject() : *gameObject(), end);
  if (agent) agent->SetEnabled(true);  // walking on from the end whatever it was doing
}

engine::Task Enemy::ie_DoCatwalk() {
  if (agent) agent->SetEnabled(true);
  auto w = NewWalk(agent, gameObject());
  transform().SetLocalScale(engine::Vector3(kWalkScale));
  LevelCalls& calls = runtime().Extension<LevelCalls>();
  Timer::Schedule(this, kFlashStart, [this, &calls] {
    calls.ShowRateTable(true);
    calls.RateSetup();
    calls.StartPhotoFlash(*this);
  });
  Timer::Schedule(this, kOpponentFlashEnd, [&calls] {
    calls.ShowRateTable(false);
    calls.HideWhitePanel();
    calls.StopPhotoFlash();
  });
  w->onArrive = [this] { MoveDress(advancedDress, kDressForward); };
  w->atPoint = [this] {
    RefreshAnim(ChooseFunAnim());
    return RunwayWalk::Hold{kPoseSeconds, [this] {
                              RefreshAnim("Move");
                              MoveDress(advancedDress, engine::Vector3(0));
                            }};
  };
  w->onEnd = [this] {
    transform().SetLocalScale(engine::Vector3(1));
    if (EnemyManager* manager = EnemyManager::ins()) manager->PerformSignal();
  };
  co_await RunRunwayWalk(*this, w);
}

// ---- the player's walk ------------------------------------------------------------------------

void PlayerController::DoCatwalk() { StartTask(ie_DoCatwalk()); }

engine::Task PlayerController::ie_DoCatwalk() {
  if (agent) agent->SetEnabled(true);
  RefreshAnim("");
  engine::SceneObject* body = trans ? trans.get() : gameObject();
  body->transform().SetLocalScale(engine::Vector3(kWalkScale));
  auto w = NewWalk(agent, body);
  w->atEndOfFrame = true;
  LevelCalls& calls = runtime().Extension<LevelCalls>();
  Timer::Schedule(this, kFlashStart, [this, &calls] {
    calls.StopPhotoFlash();
    calls.StartPhotoFlash(*this);
  });
  Timer::Schedule(this, kPlayerFlashEnd, [&calls] {
    calls.StopPhotoFlash();
    calls.HideWhitePanel();
  });
  w->eachFrame = [this] {
    float v = 0;
    if (agent && agent->speed != 0) v = glm::length(agent->velocity()) / agent->speed;
    for (auto* garment :
         {&itemAdvancedShirt, &itemDress, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
      if (*garment) (*garment)->speed = v;
    if (anim) anim->SetFloat("Speed", v, motionSmoothTime, time().deltaTime);
  };
  w->onArrive = [this] { MoveDress(advancedDress, kDressForward); };
  w->atPoint = [this, &calls] {
    if (FeelingManager* feel = FeelingManager::ins()) feel->PlaySoundOneShot(feel->rate45Sound);
    calls.LockAnimChoices();
    std::string pose = calls.ChosenAnim();
    if (pose.empty()) return RunwayWalk::Hold{kNoPoseSeconds, {}};
    RefreshAnim(pose);
    return RunwayWalk::Hold{kPoseSeconds, [this] {
                              RefreshAnim("Move");
                              MoveDress(advancedDress, engine::Vector3(0));
                            }};
  };
  w->onEnd = [this, body = engine::Handle<engine::SceneObject>(body)] {
    if (body) body->transform().SetLocalScale(engine::Vector3(1));
    if (UIManager* ui = UIManager::ins()) {
      ui->CloseCanvas(CanvasID::CanvasRatePerformance);
      ui->OpenCanvas(CanvasID::CanvasCurtain);
    }
  };
  co_await RunRunwayWalk(*this, w);
}
