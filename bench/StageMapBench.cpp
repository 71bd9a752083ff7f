// Costs of a stage map arriving during the first level: decoding its description (on a loader worker)
// and the whole load with building its merged meshes and objects (the build runs on the main thread).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "catalogue/StageMap.h"
#include "engine/Json.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

namespace {

const char* const kMaps[] = {"beach", "city", "classroom", "dreamworld", "noel"};

std::string MapFile(int i) {
  return std::string(RUNWAY_CONTENT_DIR) + "/maps/" + kMaps[i] + ".json";
}

void BM_DecodeStageMap(benchmark::State& state) {
  const std::string text = *engine::ReadFile(MapFile(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeStageMap(text));
  state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_DecodeStageMap)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_LoadStageMap(benchmark::State& state) {
  engine::Runtime rt(1);
  rt.application.contentPath = RUNWAY_CONTENT_DIR;
  rt.content().SetWaitForWorkers(true);
  RegisterStageMapAssets(rt);
  const std::string key = std::string("maps/") + kMaps[state.range(0)];
  for (auto _ : state) {
    std::shared_ptr<StageMapAsset> map;
    rt.content().LoadAsync<StageMapAsset>(key, [&](std::shared_ptr<StageMapAsset> a) { map = std::move(a); });
    rt.Frame(1.0f / 60);
    benchmark::DoNotOptimize(map->root());
    state.PauseTiming();
    map.reset();
    rt.content().Release(key);
    rt.Frame(1.0f / 60);
    state.ResumeTiming();
  }
  state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_LoadStageMap)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
