// The service layer's hand-over and settings file costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "services/GameSettings.h"
#include "services/MainThreadDispatcher.h"

using namespace Vemko;

// Four producer threads queue work while the main thread runs frames; items per second drained.
static void BM_DispatcherFourProducers(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Runtime rt(1);
  Utilities::ServiceRuntime::Scope scope(rt);
  // The benchmark library may call this function several times in one process, so each call starts
  // from an empty queue.
  Utilities::MainThreadDispatcher::ClearQueue();
  Utilities::MainThreadDispatcher::Instance();
  const int perProducer = static_cast<int>(state.range(0));
  int64_t total = 0;
  for (auto _ : state) {
    // The queued calls hold this counter by reference, so an iteration must not end before all of
    // them have run.
    std::atomic<int> ran{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
      producers.emplace_back([&] {
        for (int i = 0; i < perProducer; ++i) Utilities::MainThreadDispatcher::RunOnMainThread([&] { ++ran; });
      });
    while (ran.load() < 4 * perProducer) rt.Frame(1 / 60.f);
    for (auto& p : producers) p.join();
    total += 4 * perProducer;
  }
  rt.Frame(1 / 60.f);  // let the wrapper tasks end
  state.SetItemsProcessed(total);
  engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_DispatcherFourProducers)->Arg(2500)->Unit(benchmark::kMillisecond);

static void BM_GameSettingsSaveAndLoad(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  auto dir = std::filesystem::temp_directory_path() / ("runway-bench-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::Runtime rt(1);
  rt.application.persistentDataPath = dir.string();
  Utilities::ServiceRuntime::Scope scope(rt);
  GameSettings settings;
  for (auto _ : state) {
    settings.inter_ad_countdown++;
    settings.SaveToPersistentData();
    // A new object each pass, so no value can be left over from the previous load.
    GameSettings loaded;
    loaded.LoadFromPersistentData();
    benchmark::DoNotOptimize(loaded.inter_ad_countdown);
  }
  std::filesystem::remove_all(dir);
  engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_GameSettingsSaveAndLoad)->Unit(benchmark::kMicrosecond);
