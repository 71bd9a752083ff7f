// The window renderer. BM_RenderStore: the game itself in the window, as `runway --autoplay` plays
// it, drawn in the middle of a level's shopping (the packaged store with its shelves filled, six
// dressed contestants walking, the gameplay overlay and the joystick); the timed figure is the
// renderer's own CPU time, the frame's drawing less the part spent inside the GL calls (the software
// driver's vertex and pixel work under Xvfb). BM_RenderShelvesAndFigures: a made-up store of 120
// shelves with one item each, six dressed figures on their blob shadows and a full-screen UI, outlined
// and toon-lit as the game draws. The timed figure is the CPU time of
// drawing a frame (the UI layout pass, draw lists, batching and the GL calls up to the present), not the
// GPU's work: the counters add the draw calls it took, the part of the time spent inside the GL calls, and
// the whole frame with the present. Needs a display (xvfb-run under CI, where Mesa's software renderer does
// the GPU's part); without one the benchmark reports an error.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSession.h"
#include "app/App.h"
#include "app/Options.h"
#include "engine/Figure.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/Autoplay.h"

namespace {

using namespace engine;

std::shared_ptr<Material> Paint(const char* shader, Color c) {
  auto m = std::make_shared<Material>(shader);
  m->SetColor(c);
  return m;
}

void BuildStore(Runtime& rt) {
  SceneObject* cam = rt.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 38, -22});
  cam->transform().LookAt({0, 0, 11});
  cam->AddComponent<Camera>();
  SceneObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>(LightType::Directional);

  auto shelfMesh = MeshBuilder::Box({1.8f, 1.2f, 0.6f});
  auto wood = Paint("Standard", {0.55f, 0.4f, 0.25f, 1});
  auto ringMesh = MeshBuilder::Disc(1.1f, 0.9f, 48);
  auto ring = Paint("Ring", {1, 0.8f, 0.1f, 1});
  ring->SetFloat("_Arc2", 270);
  // Six kinds of garment, each one mesh and one material shared by every shelf showing it.
  std::shared_ptr<Mesh> itemMeshes[6] = {
      MeshBuilder::Cylinder(0.3f, 0.6f), MeshBuilder::Sphere(0.3f),
      MeshBuilder::Capsule(0.2f, 0.7f),  MeshBuilder::Cone(0.3f, 0.6f),
      MeshBuilder::Torus(0.25f, 0.08f),  MeshBuilder::RoundedBox({0.5f, 0.5f, 0.2f}, 0.05f)};
  std::shared_ptr<Material> itemPaints[6];
  for (int k = 0; k < 6; ++k)
    itemPaints[k] = Paint("Standard", {0.2f + 0.13f * k, 0.9f - 0.12f * k, 0.5f, 1});

  for (int i = 0; i < 120; ++i) {
    SceneObject* shelf = rt.CreateObject("Shelf" + std::to_string(i));
    shelf->transform().SetPosition(
        {static_cast<float>(i % 12) * 2.5f - 14, 0.6f, static_cast<float>(i / 12) * 2.5f});
    shelf->AddComponent<MeshRenderer>(shelfMesh, wood);
    SceneObject* item = rt.CreateObject("Item", &shelf->transform());
    item->transform().SetLocalPosition({0, 0.95f, 0});
    item->AddComponent<MeshRenderer>(itemMeshes[i % 6], itemPaints[i % 6]);
    SceneObject* floor = rt.CreateObject("Ring", &shelf->transform());
    floor->transform().SetLocalPosition({0, -0.58f, -1.2f});
    floor->AddComponent<MeshRenderer>(ringMesh, ring);
  }

  auto limb = MeshBuilder::Capsule(0.5f, 1.0f, 12, 3);
  for (int f = 0; f < 6; ++f) {
    SceneObject* body = rt.CreateObject("Figure" + std::to_string(f));
    body->transform().SetPosition({static_cast<float>(f) * 3 - 7.5f, 0, -3});
    body->AddComponent<BlobShadow>();
    Figure* figure = Figure::Build(body->transform());
    auto outfit = Paint("Standard", {0.9f - 0.1f * f, 0.3f + 0.1f * f, 0.6f, 1});
    for (const FigureBoneInfo& b : Figure::Skeleton()) {
      SceneObject* part = rt.CreateObject("Segment", figure->bone(b.bone));
      float length = glm::length(b.segment);
      part->transform().SetLocalPosition(b.segment * 0.5f);
      if (length > 1e-4f)
        part->transform().SetLocalRotation(math::LookRotation(b.segment / length, {0, 0, 1}) *
                                           math::Euler(90, 0, 0));
      part->transform().SetLocalScale({b.radius * 2, std::max(length, b.radius * 2), b.radius * 2});
      part->AddComponent<MeshRenderer>(limb, outfit);
    }
  }

  using namespace engine::ui;
  Canvas* canvas = CreateCanvas(rt, "CanvasShop");
  RectTransform& root = *CanvasRect(*canvas);
  const Vector2 top{0.5f, 1}, bottom{0.5f, 0};
  Image* bar =
      CreateImage("TopBar", root,
                  {.position = {0, 0}, .size = {1080, 180}, .anchorMin = top, .anchorMax = top, .pivot = top},
                  {0.1f, 0.1f, 0.2f, 0.8f});
  CreateText("Gold", *bar->rectTransform(), "<color=#FFD700>1 250</color> gold",
             {.position = {-300, 0}, .size = {400, 100}}, 56);
  CreateText("Timer", *bar->rectTransform(), "<b>02:30</b>", {.position = {0, 0}, .size = {300, 100}}, 64);
  CreateText("Level", *bar->rectTransform(), "Level 12", {.position = {330, 0}, .size = {300, 100}}, 48);
  Image* timer = CreateImage("TimerRing", *bar->rectTransform(), {.position = {-170, 0}, .size = {90, 90}});
  timer->type = Image::Type::Filled;
  timer->SetFillAmount(0.6f);
  for (int b = 0; b < 5; ++b)
    CreateButton("Tab" + std::to_string(b), root, "Tab " + std::to_string(b + 1),
                 {.position = {-432.0f + 216.0f * b, 40},
                  .size = {200, 140},
                  .anchorMin = bottom,
                  .anchorMax = bottom,
                  .pivot = bottom});
  ScrollRect* list = CreateScrollView("Items", root, {.position = {300, -200}, .size = {420, 1200}}, 2400);
  RectTransform* content = list->content.get();
  for (int c = 0; c < 12; ++c) {
    Image* card = CreateImage("Card" + std::to_string(c), *content,
                              {.position = {0, -100.0f - 190.0f * c},
                               .size = {380, 170},
                               .anchorMin = top,
                               .anchorMax = top,
                               .pivot = {0.5f, 0.5f}},
                              {1, 1, 1, 0.9f});
    CreateImage("Icon", *card->rectTransform(), {.position = {-120, 0}, .size = {120, 120}},
                {0.6f, 0.3f, 0.8f, 1});
    CreateText(
        "Price", *card->rectTransform(),
        "Dress " + std::to_string(c + 1) + "\n<size=36>" + std::to_string(100 + 15 * c) + " gold</size>",
        {.position = {60, 0}, .size = {240, 150}}, 40)
        ->color = {0.15f, 0.1f, 0.2f, 1};
  }
  CreateJoystick("Joystick", root, {.position = {-300, 400}, .size = {400, 400}}, {300, 300});
}

// What the last frame drew, as both render benchmarks report it.
void ReportFrameCounts(benchmark::State& state, const RenderStats& s) {
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["drawn_items"] = s.drawItems;
  state.counters["instances"] = s.instances;
  state.counters["ui_graphics"] = s.uiGraphics;
  state.counters["outline_passes"] = s.outlinePasses;
  state.counters["shadows"] = s.shadows;
}

void BM_RenderShelvesAndFigures(benchmark::State& state) {
  Runtime rt(1);
  std::unique_ptr<SdlBackend> window;
  {
    TestLogSink quiet;
    window = SdlBackend::Create(rt, {.vsync = false});
  }
  if (!window) {
    state.SkipWithError("no window can be opened (run under xvfb-run)");
    return;
  }
  BuildStore(rt);
  rt.Frame(1.0f / 60);
  for (int i = 0; i < 3; ++i) window->Render(rt);  // uploads and shader variants out of the way
  if (const char* dir = std::getenv("RUNWAY_SCREENSHOT_DIR"))
    window->SaveScreenshot(std::string(dir) + "/render-bench.png");

  double frameMs = 0, glMs = 0, ownMs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    window->Render(rt);
    frameMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    glMs += window->stats().glMilliseconds;
    ownMs += window->submitMilliseconds() - window->stats().glMilliseconds;
    state.SetIterationTime(window->submitMilliseconds() / 1000.0);
  }
  const RenderStats& s = window->stats();
  state.counters["draw_calls"] = s.drawCalls;
  ReportFrameCounts(state, s);
  auto n = static_cast<double>(state.iterations());
  // Of the timed drawing, the GL calls' share: with a software GL they do the vertex work too.
  state.counters["gl_calls_ms"] = glMs / n;
  state.counters["own_cpu_ms"] = ownMs / n;
  state.counters["frame_ms_with_present"] = frameMs / n;
}
BENCHMARK(BM_RenderShelvesAndFigures)->UseManualTime()->Unit(benchmark::kMillisecond);

// The program's own session in the window with the bot playing; null (the benchmark skipped) when
// no window opens.
std::unique_ptr<app::Session> OpenWindowSession(benchmark::State& state, const bench::TempFolder& data,
                                                int levels) {
  std::unique_ptr<app::Session> session;
  {
    TestLogSink quiet;
    int exitCode = 0;
    session =
        app::Session::Open(bench::BotOptions(data.path, levels, false), exitCode, [](const std::string&) {});
  }
  if (!session || !session->window()) {
    state.SkipWithError("no window can be opened (run under xvfb-run)");
    return nullptr;
  }
  Log::SetStderrEnabled(false);
  return session;
}

void BM_RenderStore(benchmark::State& state) {
  bench::TempFolder data("render");
  std::unique_ptr<app::Session> session = OpenWindowSession(state, data, 0);
  if (!session) return;
  Runtime& rt = session->runtime();
  SdlBackend& window = *session->window();
  game::Autoplay& bot = *session->bot();
  // Into the level: start-up, the lobby, the countdown, then eight seconds of shopping, so the
  // contestants are spread over the aisles with garments on.
  double shoppingSince = -1;
  for (int i = 0; i < 60 * 120 && !rt.application.quitRequested(); ++i) {
    rt.Frame(1.0f / 60);
    if (shoppingSince < 0 && bot.phase() == "shopping") shoppingSince = rt.time.unscaledTime;
    if (shoppingSince >= 0 && rt.time.unscaledTime - shoppingSince >= 8) break;
  }
  if (bot.phase() != "shopping") {
    state.SkipWithError(("the bot is not shopping but at " + bot.phase()).c_str());
    return;
  }
  if (const char* dir = std::getenv("RUNWAY_SCREENSHOT_DIR"))
    window.SaveScreenshot(std::string(dir) + "/render-store-bench.png");

  std::vector<double> own, gl, submit;
  int drawCalls = 0;
  for (auto _ : state) {
    rt.Frame(1.0f / 60);  // the level goes on; the frame's drawing is its render hook
    const RenderStats& s = window.stats();
    const double ms = window.submitMilliseconds() - s.glMilliseconds;
    own.push_back(ms);
    gl.push_back(s.glMilliseconds);
    submit.push_back(window.submitMilliseconds());
    drawCalls = std::max(drawCalls, s.drawCalls);
    state.SetIterationTime(ms / 1000.0);
  }
  const RenderStats& s = window.stats();
  state.counters["draw_calls_max"] = drawCalls;
  ReportFrameCounts(state, s);
  state.counters["own_cpu_ms_median"] = bench::Percentile(own, 0.5);
  state.counters["own_cpu_ms_p99"] = bench::Percentile(own, 0.99);
  state.counters["gl_calls_ms_median"] = bench::Percentile(gl, 0.5);
  state.counters["submit_ms_median"] = bench::Percentile(submit, 0.5);
  state.SetLabel("still shopping: " + std::string(bot.phase() == "shopping" ? "yes" : "no"));
  session->Close();
}
BENCHMARK(BM_RenderStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// range(0) levels played by the bot in the window, frame after frame as fast as the driver draws:
// resident memory and heap in use after each level (the GL driver's copies of every level's
// uploads included, which a headless run does not have) and the peak.
void BM_WindowLevelsMemory(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  bench::TempFolder data("window");
  std::unique_ptr<app::Session> session = OpenWindowSession(state, data, levels);
  if (!session) return;
  Runtime& rt = session->runtime();
  game::Autoplay& bot = *session->bot();
  std::vector<double> rss, heap;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < levels * 60 * 600 && !rt.application.quitRequested(); ++i) {
      const int before = bot.finishedLevels();
      rt.Frame(1.0f / 60);
      if (bot.finishedLevels() != before) {
        rss.push_back(bench::ResidentMb());
        heap.push_back(bench::HeapInUseMb());
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (static_cast<int>(rss.size()) < levels) {
    state.SkipWithError(
        ("the bot finished " + std::to_string(rss.size()) + " levels: " + bot.failure()).c_str());
    return;
  }
  for (size_t i = 0; i < rss.size(); ++i) {
    state.counters["rss_mb_after_" + std::to_string(i + 1)] = rss[i];
    state.counters["heap_mb_after_" + std::to_string(i + 1)] = heap[i];
  }
  state.counters["peak_rss_mb"] = bench::PeakResidentMb();
  session->Close();
}
BENCHMARK(BM_WindowLevelsMemory)->Arg(4)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
