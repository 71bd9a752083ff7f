// Costs of the UI on a screen of 2,000 widgets laid out like the shop's grid of tiles: one full
// layout pass with every layout group rebuilt, pointer hit tests against the tree, and whole frames
// of that screen standing still, under a moving pointer and after one price changed.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kTiles = 500;  // four widgets each: the tile's button, its icon, price and owned mark

benchmark::Counter PerUnit(double units) {
  return benchmark::Counter(units,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr float kFrame = 1.0f / 60.0f;

struct Shop {
  Runtime rt{1};
  std::vector<LayoutGroup*> groups;
  std::vector<Text*> prices;
  int widgets = 0;

  Shop() {
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    RectTransform* root = CanvasRect(*CreateCanvas(rt, "CanvasInventory"));
    ScrollRect* scroll = CreateScrollView("grid", *root, {.size = {1000, 1600}}, 0);
    RectTransform* content = scroll->content.get();
    auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {180, 220};
    grid->spacing = {16, 16};
    grid->padding = {.left = 20, .top = 20};
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    groups.push_back(grid);
    for (int i = 0; i < kTiles; ++i) {
      Image* tile = CreateImage("tile " + std::to_string(i), *content);
      tile->gameObject()->AddComponent<Button>();
      auto* row = tile->gameObject()->AddComponent<HorizontalLayoutGroup>();
      row->padding = {8, 8, 8, 8};
      row->spacing = 4;
      row->childForceExpandWidth = false;
      groups.push_back(row);
      Image* icon = CreateImage("icon", *tile->rectTransform());
      icon->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 100;
      Text* price = CreateText("priceTxt", *tile->rectTransform(), std::to_string(100 + i), {}, 32);
      price->raycastTarget = false;
      prices.push_back(price);
      Image* owned = CreateImage("ownedImg", *tile->rectTransform(), {.size = {40, 40}});
      owned->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
      widgets += 4;
    }
    Canvas::UpdateCanvases(rt);
  }
};

void BM_UiLayoutPass(benchmark::State& state) {
  Shop shop;
  for (auto _ : state) {
    for (LayoutGroup* g : shop.groups) g->SetLayoutDirty();
    Canvas::UpdateCanvases(shop.rt);
  }
  state.counters["widgets"] = shop.widgets;
  state.counters["per_widget"] = PerUnit(shop.widgets);
}
BENCHMARK(BM_UiLayoutPass)->Unit(benchmark::kMicrosecond);

// The pass when nothing changed: what every frame pays for a still screen.
void BM_UiLayoutPassClean(benchmark::State& state) {
  Shop shop;
  for (auto _ : state) Canvas::UpdateCanvases(shop.rt);
  state.counters["per_widget"] = PerUnit(shop.widgets);
}
BENCHMARK(BM_UiLayoutPassClean)->Unit(benchmark::kMicrosecond);

void BM_UiHitTests(benchmark::State& state) {
  Shop shop;
  EventSystem& events = shop.rt.Extension<EventSystem>();
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> x(0, 1080), y(0, 1920);
  std::vector<Vector2> points;
  for (int i = 0; i < 1000; ++i) points.emplace_back(x(gen), y(gen));
  int hits = 0;
  for (auto _ : state) {
    for (const Vector2& p : points) hits += events.Raycast(p) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["per_hit_test"] = PerUnit(static_cast<double>(points.size()));
}
BENCHMARK(BM_UiHitTests)->Unit(benchmark::kMillisecond);

// A frame of the still screen: the frame loop's own cost plus whatever the UI does when nothing moved.
void BM_UiFrameStill(benchmark::State& state) {
  Shop shop;
  shop.rt.Frame(kFrame);
  for (auto _ : state) shop.rt.Frame(kFrame);
  state.counters["per_widget"] = PerUnit(shop.widgets);
}
BENCHMARK(BM_UiFrameStill)->Unit(benchmark::kMicrosecond);

// A frame in which the pointer moved `moves` times over the grid (a drag arrives as many events).
void BM_UiFrameWithPointerMoves(benchmark::State& state) {
  const int moves = static_cast<int>(state.range(0));
  Shop shop;
  EventSystem& events = shop.rt.Extension<EventSystem>();
  shop.rt.Frame(kFrame);
  float x = 100;
  for (auto _ : state) {
    for (int i = 0; i < moves; ++i) {
      x = x > 1000 ? 100 : x + 7;
      events.PointerMove({x, 1200});
    }
    shop.rt.Frame(kFrame);
  }
  state.counters["per_move"] = PerUnit(moves);
}
BENCHMARK(BM_UiFrameWithPointerMoves)->Arg(10)->Unit(benchmark::kMicrosecond);

// A frame after one tile's price text changed, which the grid's layout has to take up.
void BM_UiFrameAfterOneTextChange(benchmark::State& state) {
  Shop shop;
  shop.rt.Frame(kFrame);
  int n = 0;
  for (auto _ : state) {
    shop.prices[n % shop.prices.size()]->SetText(std::to_string(1000 + n));
    ++n;
    shop.rt.Frame(kFrame);
  }
}
BENCHMARK(BM_UiFrameAfterOneTextChange)->Unit(benchmark::kMicrosecond);

}  // namespace
