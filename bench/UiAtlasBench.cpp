// The window drawing a screen of text in which one line shows glyphs never seen before every frame
// (a size not drawn yet), so each frame rasterises them and sends them to the UI atlas's texture;
// the timed figure is the CPU time of that frame's drawing (needs a display: xvfb-run). Counters:
// atlas pages brought up to date and kilobytes sent to them a frame, and the atlas's pages at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace {

using namespace engine;

void BM_UiNewGlyphsWindow(benchmark::State& state) {
  Runtime rt(1);
  std::unique_ptr<SdlBackend> window = bench::OpenHiddenWindow(rt, state);
  if (!window) return;
  ui::RectTransform& root = *ui::CanvasRect(*ui::CreateCanvas(rt, "Canvas"));
  for (int i = 0; i < 12; ++i)
    ui::CreateText("Line", root, "Vestido rosa " + std::to_string(i) + ": 120 gold",
                   {.position = {0, 800 - 140.0f * i}, .size = {1000, 100}}, 44);
  ui::Text* fresh = ui::CreateText("Fresh", root, "", {.size = {1060, 1800}}, 20);
  rt.Frame(1.0f / 60);
  for (int i = 0; i < 3; ++i) window->Render(rt);
  // Two canvas units a step: one pixel at the window's scale, so every frame's size is new.
  int size = 20, uploads = 0, frames = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    fresh->fontSize = static_cast<float>(size);
    size = size >= 340 ? 20 : size + 2;
    fresh->SetText("Zwölf Äpfel 0123");
    rt.Frame(1.0f / 60);
    auto start = std::chrono::steady_clock::now();
    window->Render(rt);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    uploads += window->stats().uploads.atlasUploads;
    bytes += window->stats().uploads.atlasBytes;
    ++frames;
  }
  state.counters["atlas_page_uploads_per_frame"] = frames ? static_cast<double>(uploads) / frames : 0.0;
  state.counters["atlas_kb_per_frame"] = frames ? static_cast<double>(bytes) / 1024 / frames : 0.0;
  state.counters["atlas_pages"] = window->stats().atlasPages;
}
BENCHMARK(BM_UiNewGlyphsWindow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gles")
    ->UseManualTime()
    ->Iterations(160)
    ->Unit(benchmark::kMillisecond);

}  // namespace
