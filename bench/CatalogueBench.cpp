// Catalogue loading: the eleven catalogues through the content loader (read and parsed on its
// workers, delivered by Pump), and the parts of that work on their own.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "catalogue/CatalogueAsset.h"
#include "catalogue/CatalogueJson.h"
#include "engine/Content.h"
#include "engine/Json.h"

namespace {

std::size_t RecordCount(const std::vector<engine::LoadHandle<CatalogueAsset>>& handles) {
  std::size_t records = 0;
  for (const auto& h : handles) {
    auto asset = h.Result();
    if (!asset) continue;
    ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
      if (auto catalogue = asset->Get<C>()) records += catalogue->Records().size();
    });
  }
  return records;
}

// Request all eleven, pump until the last arrives, release them so the next round reads the files again.
void BM_LoadAllCataloguesThroughContentLoader(benchmark::State& state) {
  engine::ContentLoader loader(RUNWAY_CONTENT_DIR, static_cast<int>(state.range(0)));
  RegisterCatalogueContent(loader);
  std::size_t records = 0;
  for (auto _ : state) {
    std::vector<engine::LoadHandle<CatalogueAsset>> handles;
    for (const auto& c : EnumEntries<ItemType>())
      handles.push_back(loader.LoadAsync<CatalogueAsset>(CatalogueKey(c.value)));
    for (;;) {
      loader.Pump();
      bool done = true;
      for (const auto& h : handles) done = done && h.IsDone();
      if (done) break;
      std::this_thread::yield();
    }
    records = RecordCount(handles);
    for (const auto& c : EnumEntries<ItemType>()) loader.Release(CatalogueKey(c.value));
  }
  if (records == 0) state.SkipWithError("the catalogues did not load");
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_LoadAllCataloguesThroughContentLoader)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The largest catalogue's parse alone (what one worker does for it).
void BM_ParseShirtCatalogue(benchmark::State& state) {
  const std::string text =
      engine::ReadFile(std::string(RUNWAY_CONTENT_DIR) + "/catalogues/shirts.json").value_or("");
  for (auto _ : state) {
    std::vector<std::string> errors;
    auto catalogue = ParseCatalogue<ItemType::Shirt>(text, errors);
    if (!catalogue) state.SkipWithError("shirts.json does not parse");
    benchmark::DoNotOptimize(catalogue);
  }
}
BENCHMARK(BM_ParseShirtCatalogue)->Unit(benchmark::kMicrosecond);

// The score tables that the game start builds for every record.
void BM_InitAllCatalogues(benchmark::State& state) {
  std::vector<AnyCatalogue> catalogues;
  for (const auto& c : EnumEntries<ItemType>()) {
    std::vector<std::string> errors;
    auto text = engine::ReadFile(std::string(RUNWAY_CONTENT_DIR) + "/" + CatalogueKey(c.value) + ".json");
    if (auto catalogue = ParseAnyCatalogue(text.value_or(""), errors))
      catalogues.push_back(std::move(*catalogue));
  }
  if (catalogues.size() != EnumCount<ItemType>()) state.SkipWithError("a catalogue does not parse");
  for (auto _ : state)
    for (auto& catalogue : catalogues) std::visit([](auto& c) { c.Init(); }, catalogue);
}
BENCHMARK(BM_InitAllCatalogues)->Unit(benchmark::kMicrosecond);

}  // namespace
