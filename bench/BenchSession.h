// Shared by the benchmarks that run the program's own session with the bot: a data folder of
// their own, the bot's options, percentiles and the process's memory.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Options.h"

namespace bench {

// A fresh data folder for one benchmark, removed again afterwards.
struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& name) {
    path =
        std::filesystem::temp_directory_path() / ("runway-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

// `runway --autoplay --seed 7 [--levels N]` on a fixed date, headless or in the window.
inline app::Options BotOptions(const std::filesystem::path& data, int levels, bool headless) {
  app::Options o;
  o.headless = headless;
  o.autoplay = true;
  o.levels = levels;
  o.seed = 7;
  o.clock = std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + std::chrono::hours{10};
  o.dataDir = data.string();
  return o;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

// Resident memory now, from the kernel's page count.
inline double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Heap blocks in use now: growth here is memory kept, not the allocator's free pages.
inline double HeapInUseMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

inline double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
