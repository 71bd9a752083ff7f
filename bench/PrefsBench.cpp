// Cost of one preference save with a save record of typical size: Set, then the crash-safe write
// (temporary file, fsync, backup link, rename, folder fsync).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

class BenchFolder {
 public:
  explicit BenchFolder(const std::filesystem::path& base) {
    std::string pattern = (base / "runway-prefs-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Arg 0: the usual temporary folder (a real disk, fsync included); arg 1: /dev/shm, where fsync is free,
// which leaves the cost of serialising and writing alone.
void BM_PrefsSave50KB(benchmark::State& state) {
  std::filesystem::path base = state.range(0) == 0 ? std::filesystem::temp_directory_path() : "/dev/shm";
  BenchFolder folder(base);
  if (folder.Path().empty()) {
    state.SkipWithError("cannot create a folder for the benchmark");
    return;
  }
  engine::PreferenceStore store;
  store.Load(folder.Path());
  // Two values in turn: the store skips a save when nothing changed.
  const std::string values[2] = {std::string(50 * 1024, 'a'), std::string(50 * 1024, 'b')};
  int next = 0;
  for (auto _ : state) {
    store.SetString("PLAYER_DATA", values[next]);
    next ^= 1;
    if (!store.Save()) {
      state.SkipWithError("save failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 50 * 1024);
}
BENCHMARK(BM_PrefsSave50KB)->Arg(0)->Arg(1)->ArgName("shm")->Unit(benchmark::kMicrosecond);

}  // namespace
