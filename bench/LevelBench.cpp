// Whole levels as `runway --headless --autoplay` plays them: the program's own session (data folder,
// log file, stand-ins, both scenes, the bot), each frame timed on its own. BM_AutoplayLevel gives the
// frame times of the level's phases (the store with 121 shelves and six contestants shopping, then
// the runway show), the worst frame of the run (start-up, set-ups, saves, screen changes, the
// reload) and how much faster than its game time the level runs. BM_AutoplayTwentyLevels follows the
// process's memory from level to level.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchSession.h"
#include "app/App.h"
#include "app/Options.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/Autoplay.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 60.0f;

// The main thread's own CPU time: on a shared machine the wall clock also counts the time other
// processes had the core, which says nothing about the game.
double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

using bench::BotOptions;
using bench::HeapInUseMb;
using bench::PeakResidentMb;
using bench::Percentile;
using bench::ResidentMb;
using bench::TempFolder;

// One run of the program's loop with every frame timed; `onLevel` is told each finished level.
struct TimedRun {
  std::map<std::string, std::vector<double>> framesByPhase;  // main-thread CPU microseconds
  std::map<std::string, std::vector<double>> wallByPhase;    // the same frames on the wall clock
  double wallWorstMs = 0;                                    // of any frame, on the wall clock
  double worstLevelMs = 0;
  double worstStartupMs = 0;  // before the bot first pressed start: both scenes built, the first lobby
  struct Slow {
    double ms;
    std::string phase;
    int frame;
  };
  std::vector<Slow>
      slowest;  // level frames over 8 ms or the longest so far, from the first press of start on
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
  auto session = app::Session::Open(BotOptions(data.path, levels, true), exitCode, [](const std::string&) {});
  if (!session) {
    run.failure = "the session could not open (exit code " + std::to_string(exitCode) + ")";
    return run;
  }
  engine::Runtime& rt = session->runtime();
  game::Autoplay& bot = *session->bot();
  const auto runStart = Clock::now();
  bool inLevel = false, played = false;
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
    const double cpuStart = ThreadCpuMicros();
    rt.Frame(kStep);
    const double us = ThreadCpuMicros() - cpuStart;
    const double wallUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    run.wallWorstMs = std::max(run.wallWorstMs, wallUs / 1000);
    run.framesByPhase[phase].push_back(us);
    run.wallByPhase[phase].push_back(wallUs);
    if (!played)
      run.worstStartupMs = std::max(run.worstStartupMs, us / 1000);
    else if (us > 8000 || us / 1000 > run.worstLevelMs)
      run.slowest.push_back({us / 1000, phase, frame});
    if (played) run.worstLevelMs = std::max(run.worstLevelMs, us / 1000);
    played = played || inLevel;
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
  if (run.failure.empty() && run.levels < levels)
    run.failure = "the bot finished only " + std::to_string(run.levels) + " levels";
  session->Close();
  return run;
}

// Two levels, so the second one's set-up comes from the reload of the first; each iteration is one
// such run. Frame figures are the main thread's CPU time, in microseconds unless named otherwise;
// worst_frame_wall_ms is the longest frame on the wall clock, start-up included. The speed against
// game time is on the wall clock: the workers' share counts there too.
void BM_AutoplayLevel(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  std::map<std::string, std::vector<double>> frames, wallFrames;
  double worstStartupMs = 0, wallWorstMs = 0, wall = 0, game = 0, levelWall = 0, levelGame = 0;
  std::vector<TimedRun::Slow> slowest;
  for (auto _ : state) {
    TimedRun run = RunLevels(2, [](int, engine::Runtime&) {});
    if (!run.failure.empty()) {
      state.SkipWithError(run.failure.c_str());
      return;
    }
    for (auto& [phase, list] : run.framesByPhase)
      frames[phase].insert(frames[phase].end(), list.begin(), list.end());
    for (auto& [phase, list] : run.wallByPhase)
      wallFrames[phase].insert(wallFrames[phase].end(), list.begin(), list.end());
    worstStartupMs = std::max(worstStartupMs, run.worstStartupMs);
    wallWorstMs = std::max(wallWorstMs, run.wallWorstMs);
    slowest.insert(slowest.end(), run.slowest.begin(), run.slowest.end());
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
    state.counters[std::string(phase) + "_wall_median_us"] = Percentile(wallFrames[phase], 0.5);
    state.counters[std::string(phase) + "_wall_p99_us"] = Percentile(wallFrames[phase], 0.99);
  }
  std::sort(slowest.begin(), slowest.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
  state.counters["worst_level_frame_ms"] = slowest.empty() ? 0 : slowest.front().ms;
  state.counters["level_frames_over_8ms"] = static_cast<double>(
      std::count_if(slowest.begin(), slowest.end(), [](const auto& f) { return f.ms > 8; }));
  state.counters["worst_startup_frame_ms"] = worstStartupMs;
  state.counters["worst_frame_wall_ms"] = wallWorstMs;
  state.counters["x_game_time_levels"] = levelWall > 0 ? levelGame / levelWall : 0;
  state.counters["x_game_time_run"] = wall > 0 ? game / wall : 0;
  std::string label = "slowest level frames:";
  for (size_t i = 0; i < std::min<size_t>(slowest.size(), 4); ++i)
    label += " " + std::to_string(static_cast<int>(slowest[i].ms)) + " ms (" + slowest[i].phase + " #" +
             std::to_string(slowest[i].frame) + ")";
  state.SetLabel(label);
}
BENCHMARK(BM_AutoplayLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Twenty levels in one run: resident memory and heap in use after the first, fifth, tenth and last
// level, with the objects and frame tasks alive then, the peak, and the growth per level from the
// fifth on (the first levels fill caches that later ones reuse).
void BM_AutoplayTwentyLevels(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  std::map<int, double> rss, heap;
  std::map<int, int> objects, tasks, content;
  for (auto _ : state) {
    TimedRun run = RunLevels(20, [&](int level, engine::Runtime& rt) {
      rss[level] = ResidentMb();
      heap[level] = HeapInUseMb();
      objects[level] = rt.ObjectCount();
      tasks[level] = rt.tasks().RunningCount();
      content[level] = static_cast<int>(rt.content().HeldKeys().size());
      if (std::getenv("RUNWAY_BENCH_LIST_CONTENT")) {
        std::fprintf(stderr, "after level %d:", level);
        for (const std::string& key : rt.content().HeldKeys()) std::fprintf(stderr, " %s", key.c_str());
        std::fprintf(stderr, "\n");
      }
    });
    if (!run.failure.empty()) {
      state.SkipWithError(run.failure.c_str());
      return;
    }
    state.SetIterationTime(run.wallSeconds);
  }
  for (int level : {1, 5, 10, 20}) {
    state.counters["rss_mb_after_" + std::to_string(level)] = rss[level];
    state.counters["heap_mb_after_" + std::to_string(level)] = heap[level];
    state.counters["objects_after_" + std::to_string(level)] = objects[level];
    state.counters["tasks_after_" + std::to_string(level)] = tasks[level];
    state.counters["content_after_" + std::to_string(level)] = content[level];
  }
  state.counters["rss_growth_kb_per_level"] = (rss[20] - rss[5]) * 1024 / 15;
  state.counters["heap_growth_kb_per_level"] = (heap[20] - heap[5]) * 1024 / 15;
  state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(BM_AutoplayTwentyLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
