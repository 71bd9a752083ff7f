// Costs of building the store when the game scene loads: reading and checking its layout, and making
// its objects, world components and navigation mesh.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/Json.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/StoreLayout.h"

namespace {

std::filesystem::path StoreFile() { return std::filesystem::path(RUNWAY_CONTENT_DIR) / "scenes" / "store.json"; }

void BM_ParseStoreLayout(benchmark::State& state) {
  const std::string text = *engine::ReadFile(StoreFile());
  for (auto _ : state) {
    std::vector<std::string> errors;
    benchmark::DoNotOptimize(ParseStoreLayout(text, errors));
  }
}
BENCHMARK(BM_ParseStoreLayout)->Unit(benchmark::kMillisecond);

void BM_CheckStoreLayout(benchmark::State& state) {
  std::vector<std::string> errors;
  const StoreLayout layout = *LoadStoreLayout(StoreFile(), errors);
  for (auto _ : state) benchmark::DoNotOptimize(CheckStoreLayout(layout));
}
BENCHMARK(BM_CheckStoreLayout)->Unit(benchmark::kMillisecond);

// Arg 1: with the navigation mesh (what the scene builder does), 0: the objects and components alone.
void BM_InstantiateStore(benchmark::State& state) {
  std::vector<std::string> errors;
  const StoreLayout layout = *LoadStoreLayout(StoreFile(), errors);
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<engine::Runtime>(3);
    MapManager* map = rt->CreateObject("MapManager")->AddComponent<MapManager>();
    CameraController* rig = rt->CreateObject("Rig")->AddComponent<CameraController>();
    state.ResumeTiming();
    BuiltStore built = InstantiateStoreLayout(*rt, layout, nullptr, map, rig);
    if (state.range(0)) BuildStoreNavMesh(*rt);
    benchmark::DoNotOptimize(built.shelves);
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
