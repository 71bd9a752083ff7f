#include "app/App.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "app/Scenes.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace app {
namespace {

std::atomic<bool> gInterrupted{false};
void OnSignal(int) { gInterrupted = true; }

constexpr float kHeadlessStep = 1.0f / 60.0f;

}  // namespace

int Run(const Options& options) {
  if (options.showHelp) {
    std::cout << Usage();
    return 0;
  }
  if (options.showVersion) {
    std::cout << "runway " << engine::Application::Version() << " (" << engine::Application::Flavour() << ", "
              << engine::Application::PlatformName() << ")\n";
    return 0;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  uint64_t seed = options.seed ? *options.seed : engine::Random::ClockSeed();
  engine::Runtime runtime(seed);
  engine::HeadlessBackend backend;
  runtime.application.SetUrlOpener([&](const std::string& url) { backend.OpenURL(url); });

  bool headless = options.headless;
  if (!headless) {
    engine::Log::Warning("This build has no window back end yet; running headless in real time (Ctrl+C quits)");
  }

  std::vector<engine::PlatformEvent> events;
  runtime.AddHook(engine::FramePhase::Events, [&] {
    events.clear();
    backend.PollEvents(events);
    for (const auto& e : events) {
      switch (e.type) {
        case engine::PlatformEvent::Type::Pause: runtime.SendApplicationPause(true); break;
        case engine::PlatformEvent::Type::Resume: runtime.SendApplicationPause(false); break;
        case engine::PlatformEvent::Type::Quit: runtime.application.Quit(); break;
        default: break;
      }
    }
  });
  runtime.AddHook(engine::FramePhase::Render, [&] { backend.Render(runtime); });

  RegisterScenes(runtime);
  runtime.LoadScene(kFirstLoadingScene);

  auto frameStart = std::chrono::steady_clock::now();
  while (!runtime.application.quitRequested() && !gInterrupted) {
    if (options.seconds && runtime.time.unscaledTime + 1e-9 >= *options.seconds) break;
    if (options.headless) {
      runtime.Frame(kHeadlessStep);
    } else {
      auto now = std::chrono::steady_clock::now();
      float dt = std::chrono::duration<float>(now - frameStart).count();
      frameStart = now;
      runtime.Frame(dt);
      std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / runtime.application.targetFrameRate));
    }
  }
  runtime.SendApplicationQuit();
  engine::Log::Info("runway: quit after " + std::to_string(runtime.time.frameCount) + " frames");
  return 0;
}

}  // namespace app
