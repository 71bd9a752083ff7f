// One frame of a level's shopping: the player and five opponents on the packaged store, their figures
// animated, the opponents going shelf to shelf on the store's navigation mesh and the player walking
// circles by the joystick. Logic, navigation, physics and animation; nothing is drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <glm/geometric.hpp>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/ScriptableData.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Joystick.h"
#include "game/CastScene.h"
#include "services/ServiceRuntime.h"
#include "save/DataManager.h"
#include "world/MapManager.h"
#include "world/StoreLayout.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The layout without its scenery: every node that carries a role, a navigation source or a collider,
// and the nodes on the way to one, so the navigation mesh and the shelves stay as they are.
bool KeepWorking(LayoutNode& node) {
  std::vector<LayoutNode> kept;
  for (LayoutNode& child : node.children)
    if (KeepWorking(child)) kept.push_back(std::move(child));
  node.children = std::move(kept);
  const bool working = !node.role.empty() || !node.nav.empty() || node.collider.has_value();
  if (!working && !node.children.empty()) node.shape.clear();  // a plain parent keeps its pose only
  return working || !node.children.empty();
}

struct ShoppingLevel {
  engine::Runtime rt{7};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  MapManager* map = nullptr;
  EnemyManager* enemies = nullptr;
  engine::ui::Joystick* stick = nullptr;
  engine::Handle<PlayerController> player;
  double playerWalked = 0;  // metres, so a run shows the player really walked
  bool ready = false;

  explicit ShoppingLevel(bool scenery) {
    rt.content().SetWaitForWorkers(true);
    auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
    data->StartLoading();
    for (int i = 0; i < 10 && !data->AllLoaded(); ++i) rt.Frame(kFrame);
    rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>()->Init();
    rt.CreateObject("GameConfig")->AddComponent<GameConfig>()->LoadConfigData();
    // A level always has its save record; without one every shelf's price check searches the scene.
    rt.CreateObject("DataManager")->AddComponent<DataManager>();
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();

    std::vector<std::string> errors;
    auto layout =
        LoadStoreLayout(std::filesystem::path(RUNWAY_CONTENT_DIR) / "scenes" / "store.json", errors);
    if (!layout) return;
    if (!scenery) {
      std::vector<LayoutNode> kept;
      for (LayoutNode& node : layout->objects)
        if (KeepWorking(node)) kept.push_back(std::move(node));
      layout->objects = std::move(kept);
    }
    InstantiateStoreLayout(rt, *layout, nullptr, map, nullptr);
    if (!BuildStoreNavMesh(rt)) return;
    game::Cast cast = game::BuildCast(rt, *enemies, map);
    if (!cast.player) return;
    stick = rt.CreateObject("Joystick")->AddComponent<engine::ui::Joystick>();
    cast.player->joystick = stick;
    player = cast.player;

    map->currentTheme.theme = ThemePool::Summer;
    map->Setup();
    for (int i = 0; i < 60 * 60 && map->IsSettingUp(); ++i) rt.Frame(kFrame);
    enemies->SetupEnemy();
    enemies->ActivateEnemy();
    for (int i = 0; i < 10 * 60; ++i) Step();  // everyone well into the shopping
    ready = !map->IsSettingUp();
  }

  void Step() {
    // A slow circle, so the player keeps walking instead of leaning on a wall.
    const float t = static_cast<float>(rt.time.frameCount) * kFrame * 0.5f;
    stick->input = {std::cos(t), std::sin(t)};
    const engine::Vector3 before = player->transform().position();
    rt.Frame(kFrame);
    playerWalked += glm::distance(before, player->transform().position());
  }
};

// range(0): 1 with the store's scenery (walls, fittings, lights: the whole level's frame), 0 with
// the navigation mesh, shelves and points only (what the six contestants cost).
double ComponentCount(engine::Runtime& rt) {
  size_t n = 0;
  for (engine::SceneObject* root : rt.RootObjects())
    n += root->GetComponentsInChildren<engine::Component>(true).size();
  return static_cast<double>(n);
}

void BM_ShoppingFrameSixContestants(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  ShoppingLevel level(state.range(0) != 0);
  if (!level.ready) {
    state.SkipWithError("the store or the cast could not be built");
    return;
  }
  level.playerWalked = 0;
  for (auto _ : state) level.Step();
  int walking = 0;
  for (const auto& h : level.enemies->enemyList)
    if (h && (h->curState == EnemyState::Shopping || h->curState == EnemyState::WearingClothes)) ++walking;
  state.counters["shopping"] = walking;
  state.counters["components"] = ComponentCount(level.rt);
  state.counters["player_m_per_s"] =
      level.playerWalked / (static_cast<double>(state.iterations()) * static_cast<double>(kFrame));
}
BENCHMARK(BM_ShoppingFrameSixContestants)
    ->ArgName("scenery")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
