/*
 * Turns parsed options into one run of the game and an exit code. Run answers help and version
 * requests at once; otherwise Session::Open builds the run, RunLoop drives its frames and
 * Session::Close judges and ends it. Open goes from checks to side effects: paths, data folder and
 * input files come before the runtime, which comes before the window, services, scenes and bot.
 * What Open makes lives in Parts, where Close finds it again. Exit code 2 stands for unusable
 * option input, 1 for a folder, window or picture that fails, 3 for a bot failure.
 */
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

// Time and quit requests are tested between frames, so a frame once begun is finished. The 1e-9
// absorbs rounding in the summed time: a sum a hair below the limit does not cost an extra frame.
void RunLoop(engine::Runtime& runtime, std::optional<double> seconds, bool fixedStep) {
  auto frameStart = std::chrono::steady_clock::now();
  while (!runtime.application.quitRequested()) {
    // Unscaled run time, so a game paused at time scale 0 still ends.
    if (seconds && runtime.time.unscaledTime + 1e-9 >= *seconds) break;
    if (fixedStep) {
      // No clock is read and nothing sleeps here, so the frame lengths do not depend on the
      // machine's speed.
      runtime.Frame(kHeadlessStep);
      continue;
    }
    auto now = std::chrono::steady_clock::now();
    // Measured from the previous frame's start, so it covers that frame's work and its sleep; the
    // first one is close to zero.
    float dt = std::chrono::duration<float>(now - frameStart).count();
    frameStart = now;
    runtime.Frame(dt);
    // Read again each frame, so a changed target applies at once; zero or less means 60, which
    // gives a period of 16666 microseconds.
    int fps = runtime.application.targetFrameRate > 0 ? runtime.application.targetFrameRate : 60;
    // Counting from the frame's start makes the work part of the period. After an overrun this
    // returns at once, and the lost time shows up in the next dt.
    std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / fps));
  }
}

// Members are destroyed in reverse order, so the watch, the bot and the window go before the
// runtime they were created with. Keep the runtime first.
struct Session::Parts {
  std::unique_ptr<engine::Runtime> runtime;
  engine::HeadlessBackend headlessBackend;
#if RUNWAY_HAS_SDL
  std::unique_ptr<engine::SdlBackend> window;
#endif
  std::unique_ptr<game::Autoplay> bot;
  std::unique_ptr<game::LevelMomentWatch> moment;
  std::string shotAt;
  std::string screenshotFile;
  // Set by Close, and by Open when it gives up after the runtime exists, so that the destructor
  // then sends no quit notice and saves no preferences.
  bool closed = false;
};

Session::Session() : parts_(std::make_unique<Parts>()) {}

// The exit code is lost on this path; a caller that wants the verdict calls Close itself.
Session::~Session() { Close(); }

engine::Runtime& Session::runtime() { return *parts_->runtime; }
// Null again after Close, which destroys the bot, so a pointer taken earlier must not be used past
// it.
game::Autoplay* Session::bot() { return parts_->bot.get(); }

// Also null when no window could be opened and the run went on without one.
engine::SdlBackend* Session::window() {
#if RUNWAY_HAS_SDL
  return parts_->window.get();
#else
  return nullptr;
#endif
}

std::unique_ptr<Session> Session::Open(const Options& options, int& exitCode, PrintLine printLine) {
  exitCode = 0;
  // Set before the first line is logged: a headless run's clock moves only with its own time.
  if (options.headless)
    engine::WallClock::Drive(options.clock.value_or(std::chrono::system_clock::now()));
  else if (options.clock)
    engine::WallClock::StartAt(*options.clock);

  if (!options.screenshotFile.empty()) {
    // A bare "shot.png" has an empty parent path, which would fail the folder test; made absolute,
    // its parent is the working directory.
    std::filesystem::path shot = std::filesystem::absolute(options.screenshotFile);
    if (!std::filesystem::is_directory(shot.parent_path())) {
      std::cerr << "runway: --screenshot: there is no folder " << shot.parent_path().string() << "\n";
      exitCode = 2;
      return nullptr;
    }
  }

  const std::string content = options.contentDir.empty()
                                  ? std::string(RUNWAY_CONTENT_DIR)
                                  : std::filesystem::absolute(options.contentDir).string();
  if (std::string problem = engine::ContentLoader::FolderProblem(content); !problem.empty()) {
    std::cerr << "runway: " << problem << "\n";
    exitCode = 1;
    return nullptr;
  }

  // Nothing is written before the folders are known to be usable, so a bad folder loses nothing.
  std::string error;
  // Either call may fill `error`; Prepare is reached only with a resolved folder.
  auto folder = engine::DataFolder::Resolve(options.dataDir, engine::ReadDataFolderEnv(), &error);
  if (!folder || !folder->Prepare(&error)) {
    std::cerr << "runway: " << error << "\n";
    exitCode = 1;
    return nullptr;
  }
  if (!engine::Log::OpenFile(folder->File("runway.log").string()))
    engine::Log::Warning("runway: cannot open the log file in " + folder->Path().string());

  // Outside input that shapes the run is checked before anything starts.
  std::optional<platform::ServicesConfig> services;
  // The file is only read here. Apply waits until the seed is chosen and the service clock has
  // been reset.
  if (!options.servicesFile.empty()) {
    services = platform::ServicesConfig::Load(options.servicesFile, &error);
    if (!services) {
      std::cerr << "runway: --services: " << error << "\n";
      exitCode = 2;
      return nullptr;
    }
  }
  if (!options.remoteConfigFile.empty() &&
      !platform::firebase::RemoteConfig::DefaultInstance().LoadServerFile(options.remoteConfigFile, &error)) {
    std::cerr << "runway: --remote-config: " << error << "\n";
    exitCode = 2;
    return nullptr;
  }

  // Passed on even when false, so an earlier session in the same process does not leave its
  // setting behind.
  platform::Reachability::Instance().SetForcedOffline(options.offline);

  std::unique_ptr<Session> session(new Session());
  Parts& p = *session->parts_;
  p.screenshotFile = options.screenshotFile;
  uint64_t seed = options.seed ? *options.seed : engine::Random::ClockSeed();
  p.runtime = std::make_unique<engine::Runtime>(seed);
  engine::Runtime& runtime = *p.runtime;
  runtime.application.persistentDataPath = folder->Path().string();
  runtime.application.contentPath = content;
  runtime.prefs().Load(folder->Path());

  // The window opens before anything starts, so a run that cannot have one stops having changed nothing.
#if RUNWAY_HAS_SDL
  if (!options.headless) {
    std::string why;
    // If this fails and no screenshot is wanted, the run goes on without a window.
    // options.headless stays false, so the loop and the service clock still keep real time.
    p.window = engine::SdlBackend::Create(runtime, {}, &why);
    if (!p.window && !options.screenshotFile.empty()) {
      std::cerr << "runway: --screenshot needs a window, and none opens: " << why << "\n";
      // Keeps the destructor from saving preferences for a run that did not begin.
      session->parts_->closed = true;
      exitCode = 1;
      return nullptr;
    }
    if (!p.window)
      engine::Log::Warning("runway: no window (" + why + "); running headless in real time (Ctrl+C quits)");
  }
#else
  if (!options.screenshotFile.empty()) {
    std::cerr << "runway: --screenshot needs a window, and this build has none\n";
    session->parts_->closed = true;
    exitCode = 1;
    return nullptr;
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
    runtime.AddHook(engine::HookSlot::Clocks, [&runtime, &clock] {
      engine::WallClock::Advance(runtime.time.unscaledTime);
      clock.Advance(runtime.time.unscaledTime);
    });
  if (services) services->Apply(seed);
  platform::firebase::Analytics::SetOutputFolder(folder->Path().string());
  Vemko::CreateMainThreadServices(runtime);
  // Fixed steps do not wait for real time, so a load finishing on a worker thread could otherwise
  // land on a different frame from run to run.
  if (options.headless) runtime.content().SetWaitForWorkers(true);
  engine::Log::Info("runway " + std::string(engine::Application::Version()) + " starting; data folder " +
                    folder->Path().string() + " (from " + std::string(folder->Source()) +
                    "), content folder " + content + ", seed " + std::to_string(seed));
  // Pinned, so the stored language the game applies at start does not replace it.
  if (!options.locale.empty()) runtime.Extension<LocaleService>().PinLocale(options.locale);

#if RUNWAY_HAS_SDL
  // Only a run with a window gets an event sink and a sound device.
  if (p.window) {
    engine::AttachBackend(runtime, *p.window, engine::ui::EventSystem::Sink(runtime));
    runtime.Extension<engine::AudioSystem>().SetBackend(std::make_unique<engine::SdlAudio>());
  } else {
    engine::AttachBackend(runtime, p.headlessBackend);
  }
#else
  engine::AttachBackend(runtime, p.headlessBackend);
#endif

  game::RegisterScenes(runtime);
  runtime.LoadScene(options.danceStage ? game::kDanceStageScene : game::kFirstLoadingScene);
  if (!options.preview.empty()) game::StartPreview(runtime, options.preview, options.previewSeconds);

  p.shotAt = options.shotAt;
  // The bot is created after the watch, so the callback looks it up when called and finds null if
  // a person plays. Parts is on the heap, so the captured reference survives handing the session
  // to the caller.
  if (!options.shotAt.empty())
    p.moment = std::make_unique<game::LevelMomentWatch>(runtime, options.shotAt, options.shotAtSeconds, [&p] {
      if (p.bot) p.bot->Hold();
    });
  if (!printLine) printLine = [](const std::string& line) { std::cout << line << std::endl; };
  if (options.autoplay)
    p.bot = std::make_unique<game::Autoplay>(
        runtime, game::Autoplay::Options{.seed = seed, .levels = options.levels}, std::move(printLine));
  return session;
}

// The verdicts and the picture come first, while the bot, the watch and the last frame still
// exist. A second call returns 0, not the first call's code, so keep the first result.
int Session::Close() {
  Parts& p = *parts_;
  if (p.closed || !p.runtime) return 0;
  p.closed = true;
  engine::Runtime& runtime = *p.runtime;
  int exitCode = 0;
  if (p.bot && !p.bot->failure().empty()) {
    std::cerr << "runway: --autoplay: " << p.bot->failure() << "\n";
    exitCode = 3;
  }
  // A picture of another moment would pass for the one asked for: none is saved.
  const bool momentMissed = p.moment && !p.moment->done();
  if (momentMissed) {
    std::cerr << "runway: --shot-at: the run ended before the level reached " << p.shotAt << "\n";
    // A bot failure keeps its 3; a missed moment sets 1 only when nothing else went wrong.
    if (exitCode == 0) exitCode = 1;
  }
#if RUNWAY_HAS_SDL
  if (p.window && !p.screenshotFile.empty() && !momentMissed) {
    if (p.window->SaveScreenshot(p.screenshotFile))
      engine::Log::Info("runway: screenshot saved to " + p.screenshotFile);
    else
      exitCode = 1;
  }
#endif
  // The watch goes first because its callback reaches for the bot, and both go before the quit
  // notice so that neither acts during shutdown.
  p.moment.reset();
  p.bot.reset();
  // Sent before the preferences are saved, so values written in answer to the notice are saved
  // too.
  runtime.SendApplicationQuit();
  if (!runtime.prefs().Save()) engine::Log::Error("runway: the preferences could not be saved at quit");
  // The attached pointer is shared beyond this session and must not outlast the runtime.
  Vemko::Utilities::ServiceRuntime::Attach(nullptr);
  engine::Log::Info("runway: quit after " + std::to_string(runtime.time.frameCount) + " frames");
  return exitCode;
}

// Help and version return before signal handlers, folders or logs are touched; with both flags
// given, help wins.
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
  int exitCode = 0;
  std::unique_ptr<Session> session = Session::Open(options, exitCode);
  if (!session) return exitCode;
  RunLoop(session->runtime(), options.seconds, options.headless);
  return session->Close();
}

}  // namespace app
