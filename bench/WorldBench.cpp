// Costs of the store: a whole set-up of the fourteen shelf lines from a warm content cache (the files
// read once already, the templates released as between two levels), and one frame of the store's own
// logic with 121 shelves: the ring of the shelf the player stands on, the walls, the gates and a
// third of the culling rays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/ScriptableData.h"
#include "characters/PlayerController.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "save/DataManager.h"
#include "services/ServiceRuntime.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"
#include "world/Shelf.h"
#include "world/Wall.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFixedStep = 0.02f;

struct Store {
  engine::Runtime rt{11};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  MapManager* map = nullptr;
  PlayerController* player = nullptr;
  std::vector<Shelf*> shelves;
  std::vector<Wall*> walls;

  Store() {
    auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
    data->StartLoading();
    for (int i = 0; i < 30000 && !data->AllLoaded(); ++i) {
      rt.Frame(1 / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>()->Init();
    engine::SceneObject* game = rt.CreateObject("GameManager");
    game->AddComponent<GameConfig>()->LoadConfigData();
    game->AddComponent<DataManager>()->playerData.playTime = 3;

    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    map->shopZone = rt.CreateObject("ShopZone");
    map->stageZone = rt.CreateObject("StageZone");
    map->ceremonyZone = rt.CreateObject("CeremonyZone");
    map->door = rt.CreateObject("Door", &map->shopZone->transform());
    map->doorCheckPos = rt.CreateObject("DoorCheck");
    map->doorCheckPos->transform().SetPosition({0, 0, -12});
    map->gate1Render = rt.CreateObject("Gate1");
    map->gate2Render = rt.CreateObject("Gate2");
    map->currentTheme.theme = ThemePool::Summer;

    auto ring = std::make_shared<engine::Sprite>();
    auto material = std::make_shared<engine::Material>("Ring", "Ring");
    const std::pair<MapManager::ShelfList*, int> lines[] = {
        {&map->skirtShelfList, 12},    {&map->shoeShelkList, 8},  {&map->shirtShelfList, 12},
        {&map->headphoneShelfList, 5}, {&map->muShelfList, 9},    {&map->noShelfList, 5},
        {&map->hairShelfList, 11},     {&map->emotionShelfList, 10}, {&map->dressShelfList, 13},
        {&map->bagShelfList, 8},       {&map->wingShelfList, 6},  {&map->glassShelfList, 7},
        {&map->necklaceShelfList, 5},  {&map->scarfShelfList, 10}};
    int row = 0;
    for (auto [line, count] : lines) {
      for (int i = 0; i < count; ++i) {
        engine::SceneObject* root = rt.CreateObject("Shelf");
        root->tag = "Shelf";
        root->transform().SetPosition({static_cast<float>(i) * 2.5f - 15, 0, static_cast<float>(row) * 3 - 20});
        root->AddComponent<engine::BoxCollider>(engine::Vector3(1.2f, 0.2f, 1.2f))->isTrigger = true;
        auto* s = root->AddComponent<Shelf>();
        s->itemHold = rt.CreateObject("ItemHold", &root->transform());
        s->itemHold->transform().SetLocalPosition({0, 0.8f, 0.9f});
        s->steppingStone = rt.CreateObject("SteppingStone", &root->transform());
        s->backupCircle = rt.CreateObject("Base", &s->steppingStone->transform())->AddComponent<engine::SpriteRenderer>();
        s->activeCircle = rt.CreateObject("Active", &s->steppingStone->transform())->AddComponent<engine::SpriteRenderer>();
        s->adIcon = rt.CreateObject("Ad", &s->steppingStone->transform());
        s->goldIcon = rt.CreateObject("Gold", &s->steppingStone->transform());
        s->priceTxt = rt.CreateObject("Price", &s->steppingStone->transform())->AddComponent<engine::TextMesh>();
        s->whiteCircle = ring;
        s->pinkCircle = ring;
        s->radialMat = material;
        line->push_back(s);
        shelves.push_back(s);
      }
      ++row;
    }
    // Walls around and across the shop, occluders between the rows.
    for (int i = 0; i < 24; ++i) {
      engine::SceneObject* w = rt.CreateObject("Wall");
      w->layer = 6;
      w->transform().SetPosition({static_cast<float>(i % 6) * 6 - 15, 1.5f, static_cast<float>(i / 6) * 12 - 22});
      w->AddComponent<engine::BoxCollider>(engine::Vector3(5, 3, 0.2f));
      auto* wall = w->AddComponent<Wall>();
      wall->render = w->AddComponent<engine::MeshRenderer>();
      walls.push_back(wall);
    }
    for (int i = 0; i < 16; ++i) {
      engine::SceneObject* o = rt.CreateObject("Occluder");
      o->layer = 10;
      o->transform().SetPosition({static_cast<float>(i % 4) * 8 - 12, 1, static_cast<float>(i / 4) * 10 - 18});
      o->AddComponent<engine::BoxCollider>(engine::Vector3(2, 2, 0.5f));
    }
    engine::SceneObject* eye = rt.CreateObject("Camera");
    eye->tag = "MainCamera";
    eye->AddComponent<engine::Camera>();
    eye->transform().SetPosition({0, 9, -28});

    engine::SceneObject* p = rt.CreateObject("Player");
    p->tag = "Player";
    p->AddComponent<engine::CapsuleCollider>(0.3f, 1.6f);
    player = p->AddComponent<PlayerController>();
    rt.Frame(1 / 60.f);
  }

  // Runs frames back to back until the set-up ends, each frame's time step being the time the last
  // one took, so the game's clock follows the real one. Returns each frame's work in seconds.
  std::vector<double> RunSetup() {
    std::vector<double> frames;
    float step = 1 / 60.f;
    auto start = Clock::now();
    map->Setup();
    frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    while (map->IsSettingUp()) {
      start = Clock::now();
      rt.Frame(step);
      double took = std::chrono::duration<double>(Clock::now() - start).count();
      frames.push_back(took);
      step = static_cast<float>(took);
    }
    return frames;
  }
};

// Each iteration: release the last level's templates, then a whole set-up of the fourteen lines.
void BM_SetupAllFourteenLinesWarm(benchmark::State& state) {
  Store store;
  store.RunSetup();  // reads the files once
  std::vector<double> longest;
  int over = 0, frames = 0, filled = 0;
  for (auto _ : state) {
    store.map->ReleaseAsset();
    store.rt.Frame(1 / 60.f);
    auto start = Clock::now();
    std::vector<double> work = store.RunSetup();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    longest.push_back(*std::max_element(work.begin(), work.end()));
    over += static_cast<int>(std::count_if(work.begin(), work.end(), [](double t) { return t > 0.008; }));
    frames += static_cast<int>(work.size());
  }
  for (Shelf* s : store.shelves) filled += s->InPlay() ? 1 : 0;
  std::sort(longest.begin(), longest.end());
  state.counters["longest_frame_ms_median"] = longest[longest.size() / 2] * 1000;
  state.counters["longest_frame_ms_max"] = longest.back() * 1000;
  state.counters["frames_over_8ms"] = over;
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["shelves_filled"] = filled;
}
BENCHMARK(BM_SetupAllFourteenLinesWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame of one fixed step while shopping: the player stands on a shelf's ring, the countdown runs,
// the map culls a third of the shelves, every wall checks the player and the view ray.
void BM_StoreFrameWith121Shelves(benchmark::State& state) {
  const bool storeOn = state.range(0) != 0;
  Store store;
  store.RunSetup();
  if (!storeOn) {
    store.map->SetEnabled(false);
    for (Shelf* s : store.shelves) s->SetEnabled(false);
    for (Wall* w : store.walls) w->SetEnabled(false);
  }
  store.rt.Extension<LevelCalls>().countdown = [] { return 90.f; };
  store.player->transform().SetPosition(store.shelves[40]->transform().position());
  for (int i = 0; i < 3; ++i) store.rt.Frame(kFixedStep);
  for (auto _ : state) {
    store.shelves[40]->curtime = 360;  // keep the ring turning
    store.rt.Frame(kFixedStep);
  }
  int shown = 0;
  for (Shelf* s : store.shelves) shown += s->itemHold->activeSelf() ? 1 : 0;
  state.counters["items_shown"] = shown;
}
// Arg 1: the store's components at work; 0: the same frame with them disabled, so the difference is
// the store's own logic.
BENCHMARK(BM_StoreFrameWith121Shelves)->Arg(1)->Arg(0)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
