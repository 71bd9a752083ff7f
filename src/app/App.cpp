#include "app/App.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "game/Autoplay.h"
#include "game/DanceStageScene.h"
#include "game/LevelMoment.h"
#include "game/Scenes.h"
#include "game/ScreenPreview.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/WallClock.h"
#include "engine/backend/QuitSignals.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/ui/EventSystem.h"
#include "platform/Reachability.h"
#include "platform/ServiceClock.h"
#include "platform/ServicesConfig.h"
#include "platform/firebase/Analytics.h"
#include "platform/firebase/RemoteConfig.h"
#include "screens/framework/LocaleService.h"
#include "services/ServiceObjects.h"
#include "services/ServiceRuntime.h"
#if RUNWAY_HAS_SDL
#include "engine/Audio.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlBackend.h"
#endif

namespace app {
namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;

}  // namespace

void RunLoop(engine::Runtime& runtime, std::optional<double> seconds, bool fixedStep) {
  auto frameStart = std::chrono::steady_clock::now();
  while (!runtime.application.quitRequested()) {
    // Unscaled run time, so a game paused at time scale 0 still ends.
    if (seconds && runtime.time.unscaledTime + 1e-9 >= *seconds) break;
    if (fixedStep) {
      runtime.Frame(kHeadlessStep);
      continue;
    }
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - frameStart).count();
    frameStart = now;
    runtime.Frame(dt);
    int fps = runtime.application.targetFrameRate > 0 ? runtime.application.targetFrameRate : 60;
    std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / fps));
  }
}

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
  // From here on SIGINT and SIGTERM quit as closing the window does, however far start-up has come.
  engine::InstallQuitSignalHandlers();

  // Set before the first line is logged: a headless run's clock moves only with its own time.
  if (options.headless)
    engine::WallClock::Drive(options.clock.value_or(std::chrono::system_clock::now()));
  else if (options.clock)
    engine::WallClock::StartAt(*options.clock);

  if (!options.screenshotFile.empty()) {
    std::filesystem::path shot = std::filesystem::absolute(options.screenshotFile);
    if (!std::filesystem::is_directory(shot.parent_path())) {
      std::cerr << "runway: --screenshot: there is no folder " << shot.parent_path().string() << "\n";
      return 2;
    }
  }

  const std::string content = options.contentDir.empty()
                                  ? std::string(RUNWAY_CONTENT_DIR)
                                  : std::filesystem::absolute(options.contentDir).string();
  if (std::string problem = engine::ContentLoader::FolderProblem(content); !problem.empty()) {
    std::cerr << "runway: " << problem << "\n";
    return 1;
  }

  // Nothing is written before the folders are known to be usable, so a bad folder loses nothing.
  std::string error;
  auto folder = engine::DataFolder::Resolve(options.dataDir, engine::ReadDataFolderEnv(), &error);
  if (!folder || !folder->Prepare(&error)) {
    std::cerr << "runway: " << error << "\n";
    return 1;
  }
  if (!engine::Log::OpenFile(folder->File("runway.log").string()))
    engine::Log::Warning("runway: cannot open the log file in " + folder->Path().string());

  // Outside input that shapes the run is checked before anything starts.
  std::optional<platform::ServicesConfig> services;
  if (!options.servicesFile.empty()) {
    services = platform::ServicesConfig::Load(options.servicesFile, &error);
    if (!services) {
      std::cerr << "runway: --services: " << error << "\n";
      return 2;
    }
  }
  if (!options.remoteConfigFile.empty() &&
      !platform::firebase::RemoteConfig::DefaultInstance().LoadServerFile(options.remoteConfigFile, &error)) {
    std::cerr << "runway: --remote-config: " << error << "\n";
    return 2;
  }

  platform::Reachability::Instance().SetForcedOffline(options.offline);

  uint64_t seed = options.seed ? *options.seed : engine::Random::ClockSeed();
  engine::Runtime runtime(seed);
  runtime.application.persistentDataPath = folder->Path().string();
  runtime.application.contentPath = content;
  runtime.prefs().Load(folder->Path());

  // The window opens before anything starts, so a run that cannot have one stops having changed nothing.
  engine::HeadlessBackend headlessBackend;
#if RUNWAY_HAS_SDL
  std::unique_ptr<engine::SdlBackend> window;
  if (!options.headless) {
    std::string why;
    window = engine::SdlBackend::Create(runtime, {}, &why);
    if (!window && !options.screenshotFile.empty()) {
      std::cerr << "runway: --screenshot needs a window, and none opens: " << why << "\n";
      return 1;
    }
    if (!window)
      engine::Log::Warning("runway: no window (" + why + "); running headless in real time (Ctrl+C quits)");
  }
#else
  if (!options.screenshotFile.empty()) {
    std::cerr << "runway: --screenshot needs a window, and this build has none\n";
    return 1;
  }
  if (!options.headless)
    engine::Log::Warning("This build has no window back end; running headless in real time (Ctrl+C quits)");
#endif

  // The outside-service clock and the wall clock follow the loop's unscaled time in a headless run, so
  // a fast run sees the callbacks and times a real one would, and a seeded run repeats. The wall clock
  // moves first: the callbacks that run now read it.
  Vemko::Utilities::ServiceRuntime::Attach(&runtime);
  auto& clock = platform::ServiceClock::Instance();
  clock.Reset(options.headless ? platform::ServiceClock::Mode::Driven : platform::ServiceClock::Mode::RealTime);
  if (options.headless)
    runtime.AddHook(engine::HookSlot::Clocks, [&] {
      engine::WallClock::Advance(runtime.time.unscaledTime);
      clock.Advance(runtime.time.unscaledTime);
    });
  if (services) services->Apply(seed);
  platform::firebase::Analytics::SetOutputFolder(folder->Path().string());
  Vemko::CreateMainThreadServices(runtime);
  if (options.headless) runtime.content().SetWaitForWorkers(true);
  engine::Log::Info("runway " + std::string(engine::Application::Version()) + " starting; data folder " +
                    folder->Path().string() + " (from " + std::string(folder->Source()) +
                    "), content folder " + content + ", seed " + std::to_string(seed));
  // Pinned, so the stored language the game applies at start does not replace it.
  if (!options.locale.empty()) runtime.Extension<LocaleService>().PinLocale(options.locale);

#if RUNWAY_HAS_SDL
  if (window) {
    engine::AttachBackend(runtime, *window, engine::ui::EventSystem::Sink(runtime));
    runtime.Extension<engine::AudioSystem>().SetBackend(std::make_unique<engine::SdlAudio>());
  } else {
    engine::AttachBackend(runtime, headlessBackend);
  }
#else
  engine::AttachBackend(runtime, headlessBackend);
#endif

  game::RegisterScenes(runtime);
  runtime.LoadScene(options.danceStage ? game::kDanceStageScene : game::kFirstLoadingScene);
  if (!options.preview.empty()) game::StartPreview(runtime, options.preview, options.previewSeconds);

  std::unique_ptr<game::Autoplay> bot;
  std::unique_ptr<game::LevelMomentWatch> moment;
  if (!options.shotAt.empty())
    moment = std::make_unique<game::LevelMomentWatch>(runtime, options.shotAt, options.shotAtSeconds, [&bot] {
      if (bot) bot->Hold();
    });
  if (options.autoplay)
    bot = std::make_unique<game::Autoplay>(
        runtime, game::Autoplay::Options{.seed = seed, .levels = options.levels},
        [](const std::string& line) { std::cout << line << std::endl; });

  RunLoop(runtime, options.seconds, options.headless);
  int exitCode = 0;
  if (bot && !bot->failure().empty()) {
    std::cerr << "runway: --autoplay: " << bot->failure() << "\n";
    exitCode = 3;
  }
  // A picture of another moment would pass for the one asked for: none is saved.
  const bool momentMissed = moment && !moment->done();
  if (momentMissed) {
    std::cerr << "runway: --shot-at: the run ended before the level reached " << options.shotAt << "\n";
    if (exitCode == 0) exitCode = 1;
  }
#if RUNWAY_HAS_SDL
  if (window && !options.screenshotFile.empty() && !momentMissed) {
    if (window->SaveScreenshot(options.screenshotFile))
      engine::Log::Info("runway: screenshot saved to " + options.screenshotFile);
    else
      exitCode = 1;
  }
#endif
  moment.reset();
  bot.reset();
  runtime.SendApplicationQuit();
  if (!runtime.prefs().Save()) engine::Log::Error("runway: the preferences could not be saved at quit");
  Vemko::Utilities::ServiceRuntime::Attach(nullptr);
  engine::Log::Info("runway: quit after " + std::to_string(runtime.time.frameCount) + " frames");
  return exitCode;
}

}  // namespace app
