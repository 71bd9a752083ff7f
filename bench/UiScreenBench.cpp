// One frame with a settings-like screen open, built from the style's pieces as every screen is: a dim,
// a panel, its title, six rows of icon + label + switch, three buttons and a close button.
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

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/Style.h"

namespace {

using namespace engine;
constexpr float kFrame = 1.0f / 60;

void BuildSettings(Runtime& rt) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasSetting");
  ui::RectTransform& root = *ui::CanvasRect(*canvas);
  style::Dim(root);
  ui::RectTransform& safe = *style::SafeArea(root);
  ui::Image* panel = style::Panel(safe, "Panel", {.size = {940, 1340}});
  ui::RectTransform& p = *panel->rectTransform();
  style::Title(p, "Title", "Settings", {.position = {0, 570}, .size = {700, 100}});
  const std::pair<style::Icon, const char*> rows[] = {
      {style::Icon::SoundOn, "Sound"},       {style::Icon::Music, "Music"},
      {style::Icon::Vibration, "Vibration"}, {style::Icon::Video, "Autoplay videos"},
      {style::Icon::Star, "Notifications"},  {style::Icon::Coin, "Show prices"}};
  for (int i = 0; i < 6; ++i)
    style::SwitchRow(
        p, std::string("row") + rows[i].second, rows[i].first, rows[i].second,
        {.position = {0, 430 - 128.0f * static_cast<float>(i)}, .size = {820, style::kRowHeight}},
        i % 2 == 0);
  style::SecondaryButton(p, "btnLanguage", "Language",
                         {.position = {-215, -410}, .size = {390, style::kButtonHeight}});
  style::SecondaryButton(p, "btnPrivacy", "Privacy",
                         {.position = {215, -410}, .size = {390, style::kButtonHeight}});
  style::PrimaryButton(p, "btnHome", "Home", {.position = {0, -570}, .size = {820, style::kButtonHeight}});
  style::IconButton(p, "btnClose", style::Icon::Close, style::TopRightCorner());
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
  std::unique_ptr<SdlBackend> window;
  {
    TestLogSink quiet;
    window = SdlBackend::Create(rt, {.vsync = false, .hidden = true, .forceGles = state.range(0) != 0});
  }
  if (!window) {
    state.SkipWithError("no window can be opened (run under xvfb-run)");
    return;
  }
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
