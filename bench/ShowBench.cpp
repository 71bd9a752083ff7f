// Costs of the runway show: one frame while the contestants walk (five opponents and the player on a
// 6 x 12 m runway, one of them walking at a time, the show started again whenever it ends), and one
// judging of the six contestants against catalogues of every category.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "characters/RunwayWalk.h"
#include "core/EnumReflection.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "world/MapManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const engine::Vector3 kStart{0, 0, -5}, kPoint{0, 0, 0}, kEnd{0, 0, 5};

struct Show {
  engine::Runtime rt{1};
  MapManager* map = nullptr;
  EnemyManager* enemies = nullptr;
  PlayerController* player = nullptr;

  Show() {
    engine::Log::SetStderrEnabled(false);
    engine::SceneObject* floor = rt.CreateObject("runway");
    floor->transform().SetPosition({0, -0.1f, 0});
    floor->AddComponent<engine::NavMeshSource>()->size = {6, 0.2f, 12};
    rt.Extension<engine::NavigationWorld>().Build();
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    map->startCatwalkPos = kStart;
    map->performPos = kPoint;
    map->endCatwalkPos = kEnd;
    map->currentTheme.theme = ThemePool::Modern;
    enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();
    for (int i = 0; i < 5; ++i) {
      engine::SceneObject* o = Figure("Opponent" + std::to_string(i));
      auto* e = o->AddComponent<Enemy>();
      e->agent = engine::Handle<engine::NavMeshAgent>(o->GetComponent<engine::NavMeshAgent>());
      e->candidateName = o->name;
      e->advancedDress = engine::Handle<engine::SceneObject>(rt.CreateObject("dress", &o->transform()));
      enemies->enemyList.emplace_back(e);
    }
    engine::SceneObject* p = Figure("Player");
    player = p->AddComponent<PlayerController>();
    player->agent = engine::Handle<engine::NavMeshAgent>(p->GetComponent<engine::NavMeshAgent>());
    player->trans = engine::Handle<engine::SceneObject>(p);
    player->advancedDress = engine::Handle<engine::SceneObject>(rt.CreateObject("dress", &p->transform()));
    player->isPerforming = true;
  }
  engine::SceneObject* Figure(const std::string& name) {
    engine::SceneObject* o = rt.CreateObject(name);
    o->transform().SetPosition(kStart);
    o->AddComponent<engine::NavMeshAgent>()->speed = 4;
    return o;
  }
  // Everyone back at the start, the first opponent walking.
  void Begin() {
    for (auto& e : enemies->enemyList) {
      e->StopAllTasks();
      PlaceFigure(e->agent.get(), *e->gameObject(), kStart);
      e->transform().SetLocalScale(engine::Vector3(1));
    }
    player->StopAllTasks();
    PlaceFigure(player->agent.get(), *player->gameObject(), kStart);
    enemies->curCandidate = 0;
    enemies->PerformSignal();
  }
};

// A whole show is about 45 s of game time; the bench starts it again before it ends.
void BM_ShowFrame(benchmark::State& state) {
  Show show;
  show.Begin();
  int frames = 0;
  for (auto _ : state) {
    if (++frames % 2400 == 0) show.Begin();
    show.rt.Frame(kFrame);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowFrame)->Unit(benchmark::kMicrosecond);

template <class Catalogue>
void Fill(std::shared_ptr<Catalogue>& slot) {
  slot = std::make_shared<Catalogue>();
  for (const auto& entry : EnumEntries<typename Catalogue::TypeEnum>()) {
    typename Catalogue::Record r;
    r.type = entry.value;
    for (const auto& theme : EnumEntries<ThemePool>())
      r.mappingList.emplace_back(theme.value,
                                 (static_cast<int>(entry.value) + static_cast<int>(theme.value)) % 5);
    r.Init();
    slot->Records().push_back(std::move(r));
  }
}

// Judging reads every catalogue through its entries, a full record list per category.
void BM_JudgeAll(benchmark::State& state) {
  Show show;
  auto* config = show.rt.CreateObject("GameManager")->AddComponent<GameConfig>();
  config->ForEachSlot([](auto& slot, const char*) { Fill(slot); });
  for (auto& e : show.enemies->enemyList) {
    e->hatType = HatType::Bow5;
    e->dressType = FullDressType::Dress10;
  }
  for (auto _ : state) {
    show.map->JudgeAll();
    benchmark::DoNotOptimize(show.map->candidateList.data());
  }
}
BENCHMARK(BM_JudgeAll)->Unit(benchmark::kMicrosecond);

}  // namespace
