// One frame with the settings screen open (screens/lobby/SettingsScreens): a dim, a panel, its title,
// four rows of icon + label + switch and a close button; home and privacy are hidden in the lobby.
//
// BM_SettingsScreenLogic: the UI logic of a frame in which nothing changed (controls' updates, the
// layout pass finding nothing dirty, the event system), on the headless back end; its counters are
// the UI's draw calls, glyphs and atlas pages as the window would batch them (same batcher, glyph
// boxes estimated). BM_SettingsScreenWindow: the same screen drawn by the window's renderer (needs a
// display: xvfb-run), its draw calls counted by GL; the timed figure is the CPU time of drawing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "BenchWindow.h"
#include "engine/Content.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "screens/lobby/CanvasSetting.h"
#include "screens/lobby/SettingsScreens.h"

namespace {

using namespace engine;
constexpr float kFrame = 1.0f / 60;

// The game's own settings screen, open, with its texts in (English).
void BuildSettings(Runtime& rt) {
  rt.content().SetWaitForWorkers(true);
  auto& loc = rt.Extension<Localization>();
  loc.InitializeAsync();
  for (int i = 0; i < 5000 && !loc.IsInitialized(); ++i) {
    rt.Frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  screens::BuildCanvasSetting(rt)->OnOpen();
}

void BM_SettingsScreenLogic(benchmark::State& state) {
  Runtime rt(1);
  HeadlessBackend headless;
  AttachBackend(rt, headless);
  BuildSettings(rt);
  headless.CountUi(true);
  for (int i = 0; i < 3; ++i) rt.Frame(kFrame);  // layout settles, glyphs packed
  const HeadlessUiStats counted = headless.uiStats();
  headless.CountUi(false);  // what is timed is the logic, not the batching
  for (auto _ : state) rt.Frame(kFrame);
  state.counters["ui_draw_calls"] = counted.drawCalls;
  state.counters["ui_graphics"] = counted.graphics;
  state.counters["ui_glyphs"] = counted.glyphs;
  state.counters["atlas_pages"] = counted.atlasPages;
}
BENCHMARK(BM_SettingsScreenLogic)->Unit(benchmark::kMicrosecond);

// Batching alone, as the headless back end does it each frame when counting.
void BM_SettingsScreenBatching(benchmark::State& state) {
  Runtime rt(1);
  HeadlessBackend headless;
  AttachBackend(rt, headless);
  BuildSettings(rt);
  headless.CountUi(true);
  for (int i = 0; i < 3; ++i) rt.Frame(kFrame);
  for (auto _ : state) headless.Render(rt);
  state.counters["ui_draw_calls"] = headless.uiStats().drawCalls;
}
BENCHMARK(BM_SettingsScreenBatching)->Unit(benchmark::kMicrosecond);

void BM_SettingsScreenWindow(benchmark::State& state) {
  Runtime rt(1);
  std::unique_ptr<SdlBackend> window = bench::OpenHiddenWindow(rt, state);
  if (!window) return;
  BuildSettings(rt);
  rt.Frame(kFrame);
  for (int i = 0; i < 3; ++i) window->Render(rt);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    window->Render(rt);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const RenderStats& s = window->stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["ui_graphics"] = s.uiGraphics;
  state.counters["ui_glyphs"] = s.uiGlyphs;
  state.counters["atlas_pages"] = s.atlasPages;
}
BENCHMARK(BM_SettingsScreenWindow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gles")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
