// Whole levels as `runway --headless --autoplay` plays them: the program's own session (data folder,
// log file, stand-ins, both scenes, the bot), each frame timed on its own. BM_AutoplayLevel gives the
// frame times of the level's phases (the store with 121 shelves and six contestants shopping, then
// the runway show), the worst frame of the run (start-up, set-ups, saves, screen changes, the
// reload) and how much faster than its game time the level runs. BM_AutoplayTwentyLevels follows the
// process's memory from level to level.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/Autoplay.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 60.0f;

struct TempFolder {
  fs::path path;
  explicit TempFolder(const std::string& name) {
    path = fs::temp_directory_path() / ("runway-bench-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

app::Options BotOptions(const fs::path& data, int levels) {
  app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.levels = levels;
  o.seed = 7;
  o.clock = std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + std::chrono::hours{10};
  o.dataDir = data.string();
  return o;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

// Resident memory now, from the kernel's page count.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One run of the program's loop with every frame timed; `onLevel` is told each finished level.
struct TimedRun {
  std::map<std::string, std::vector<double>> framesByPhase;  // microseconds
  double worstMs = 0;
  std::string worstPhase;
  int worstFrame = 0;
  double wallSeconds = 0, gameSeconds = 0;
  double levelWallSeconds = 0, levelGameSeconds = 0;  // from the press of start on
  int levels = 0;
  std::string failure;
};

template <class OnLevel>
TimedRun RunLevels(int levels, OnLevel onLevel) {
  TempFolder data("level");
  int exitCode = 0;
  TimedRun run;
  auto session = app::Session::Open(BotOptions(data.path, levels), exitCode, [](const std::string&) {});
  if (!session) {
    run.failure = "the session could not open (exit code " + std::to_string(exitCode) + ")";
    return run;
  }
  engine::Runtime& rt = session->runtime();
  game::Autoplay& bot = *session->bot();
  const auto runStart = Clock::now();
  bool inLevel = false;
  Clock::time_point levelStart;
  double levelGameStart = 0;
  // A bound in frames, so a stuck bot ends the bench (the bot's own bound is game time too).
  const int maxFrames = levels * 60 * 60 * 12;
  for (int frame = 0; frame < maxFrames && !rt.application.quitRequested(); ++frame) {
    const std::string phase = bot.phase();
    if (!inLevel && phase != "lobby") {
      inLevel = true;
      levelStart = Clock::now();
      levelGameStart = rt.time.unscaledTime;
    }
    const int finishedBefore = bot.finishedLevels();
    const auto start = Clock::now();
    rt.Frame(kStep);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    run.framesByPhase[phase].push_back(us);
    if (us / 1000 > run.worstMs) {
      run.worstMs = us / 1000;
      run.worstPhase = phase;
      run.worstFrame = frame;
    }
    if (bot.finishedLevels() != finishedBefore) {
      onLevel(bot.finishedLevels(), rt);
      if (inLevel) {
        run.levelWallSeconds += std::chrono::duration<double>(Clock::now() - levelStart).count();
        run.levelGameSeconds += rt.time.unscaledTime - levelGameStart;
      }
      inLevel = false;
    }
  }
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
  run.gameSeconds = rt.time.unscaledTime;
  run.levels = bot.finishedLevels();
  run.failure = bot.failure();
  if (run.failure.empty() && run.levels < levels) run.failure = "the bot finished only " + std::to_string(run.levels) + " levels";
  session->Close();
  return run;
}

// Two levels, so the second one's set-up comes from the reload of the first; each iteration is one
// such run. Counters in microseconds unless named otherwise.
void BM_AutoplayLevel(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  std::map<std::string, std::vector<double>> frames;
  double worstMs = 0, wall = 0, game = 0, levelWall = 0, levelGame = 0;
  std::string worstWhere;
  for (auto _ : state) {
    TimedRun run = RunLevels(2, [](int, engine::Runtime&) {});
    if (!run.failure.empty()) {
      state.SkipWithError(run.failure.c_str());
      return;
    }
    for (auto& [phase, list] : run.framesByPhase) frames[phase].insert(frames[phase].end(), list.begin(), list.end());
    if (run.worstMs > worstMs) {
      worstMs = run.worstMs;
      worstWhere = run.worstPhase + " frame " + std::to_string(run.worstFrame);
    }
    wall += run.wallSeconds;
    game += run.gameSeconds;
    levelWall += run.levelWallSeconds;
    levelGame += run.levelGameSeconds;
    state.SetIterationTime(run.wallSeconds);
  }
  for (const char* phase : {"shopping", "show"}) {
    state.counters[std::string(phase) + "_median_us"] = Percentile(frames[phase], 0.5);
    state.counters[std::string(phase) + "_p99_us"] = Percentile(frames[phase], 0.99);
    state.counters[std::string(phase) + "_frames"] = static_cast<double>(frames[phase].size());
  }
  state.counters["worst_frame_ms"] = worstMs;
  state.counters["x_game_time_levels"] = levelWall > 0 ? levelGame / levelWall : 0;
  state.counters["x_game_time_run"] = wall > 0 ? game / wall : 0;
  state.SetLabel("worst in " + worstWhere);
}
BENCHMARK(BM_AutoplayLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Twenty levels in one run: resident memory after the first, fifth, tenth and last, the peak, and the
// growth per level from the fifth on (the first levels fill caches that later ones reuse).
void BM_AutoplayTwentyLevels(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  std::map<int, double> rss;
  std::map<int, int> objects;
  for (auto _ : state) {
    TimedRun run = RunLevels(20, [&](int level, engine::Runtime& rt) {
      rss[level] = ResidentMb();
      objects[level] = rt.ObjectCount();
    });
    if (!run.failure.empty()) {
      state.SkipWithError(run.failure.c_str());
      return;
    }
    state.SetIterationTime(run.wallSeconds);
  }
  for (int level : {1, 5, 10, 20}) {
    state.counters["rss_mb_after_" + std::to_string(level)] = rss[level];
    state.counters["objects_after_" + std::to_string(level)] = objects[level];
  }
  state.counters["growth_kb_per_level"] = (rss[20] - rss[5]) * 1024 / 15;
  state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(BM_AutoplayTwentyLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
