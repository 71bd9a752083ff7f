// The save record's cost for a player who owns 800 items.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "save/DataManager.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"

namespace {
// The destructor body runs before the members are destroyed, so the directory is removed while the
// runtime and its DataManager still exist.
struct RecordFixture {
  // The process id in the name keeps two runs at the same time out of each other's directory.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("runway-bench-save-" + std::to_string(::getpid()));
  engine::Runtime rt{1};
  DataManager* dm;
  RecordFixture() {
    engine::Log::SetStderrEnabled(false);
    std::filesystem::create_directories(dir);
    rt.prefs().Load(dir);
    dm = rt.CreateObject("dm")->AddComponent<DataManager>();
    PlayerData& p = dm->playerData;
    for (int i = 0; i < 800; ++i) p.listItemOwned.push_back(100 + i);
    for (int i = 0; i < 40; ++i) p.listStyleOwned.push_back(i);
    for (int t = 0; t < 8; ++t) p.listWinTrack.emplace_back(static_cast<ThemePool>(t), 2);
    p.curOutfit = StyleData{};
    // One save up front, so the load benchmark has a record to read before its first pass.
    dm->SaveData();
  }
  ~RecordFixture() {
    std::filesystem::remove_all(dir);
    engine::Log::SetStderrEnabled(true);
  }
};
}  // namespace

static void BM_SaveDataOf800Items(benchmark::State& state) {
  RecordFixture f;
  for (auto _ : state) {
    // Changing the coin count gives every pass a record that differs from the one saved before.
    f.dm->playerData.coin++;
    f.dm->SaveData();
  }
}
BENCHMARK(BM_SaveDataOf800Items)->Unit(benchmark::kMicrosecond);

static void BM_LoadDataOf800Items(benchmark::State& state) {
  RecordFixture f;
  for (auto _ : state) {
    f.dm->LoadData();
    benchmark::DoNotOptimize(f.dm->playerData.listItemOwned.size());
  }
}
BENCHMARK(BM_LoadDataOf800Items)->Unit(benchmark::kMicrosecond);
