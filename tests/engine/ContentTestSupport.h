// Helpers shared by the content loader's tests: a probe asset type whose decoder counts calls, notes
// its thread and can be held back, a bounded pump loop, and a scratch content folder.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/Content.h"

namespace engine::test {

inline std::string FixtureContent() { return std::string(RUNWAY_FIXTURES) + "/content"; }

// Keeps decoders waiting until opened. Starts closed. A test that fails before opening it must not
// hang: a wait gives up after a minute, and the gate opens when it goes.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() { Open(); }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// A latch whose wait has a bound, so a job that never runs fails the test instead of hanging it.
class Countdown {
 public:
  explicit Countdown(int count) : left_(count) {}
  void CountDown() {
    {
      std::lock_guard lock(mutex_);
      --left_;
    }
    cv_.notify_all();
  }
  bool Wait(std::chrono::seconds bound = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, bound, [this] { return left_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int left_;
};

struct ProbeAsset : Asset {
  std::string text;
  int serial = 0;  // which decode made it, from 1
  std::thread::id decodedOn;
};

// State read by the tests while workers write it; outlives the loader in every test.
struct Probe {
  std::atomic<int> decodes{0};
  Gate* gate = nullptr;    // when set, every decode waits for it
  std::string failOnText;  // a decode of exactly this text throws
  bool returnNothing = false;

  void Register(ContentLoader& loader, AssetTypeDesc extra = {}) {
    extra.decode = [this](const std::string&, std::string bytes) -> std::shared_ptr<Asset> {
      if (gate) gate->Wait();
      int serial = ++decodes;
      if (returnNothing) return nullptr;
      if (!failOnText.empty() && bytes == failOnText) throw std::runtime_error("probe refuses this text");
      auto asset = std::make_shared<ProbeAsset>();
      asset->text = std::move(bytes);
      asset->serial = serial;
      asset->decodedOn = std::this_thread::get_id();
      return asset;
    };
    if (extra.extensions.empty()) extra.extensions = {".txt", ".json"};
    loader.RegisterType<ProbeAsset>(std::move(extra));
  }
};

// Pumps until `done` holds, sleeping briefly between frames. The bound only stops a broken test from
// hanging; nothing is asserted about time.
template <class Pred>
bool PumpUntil(ContentLoader& loader, Pred done, int maxFrames = 10000) {
  for (int i = 0; i < maxFrames; ++i) {
    loader.Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

template <class Pred>
bool WaitUntil(Pred done, int maxTries = 10000) {
  for (int i = 0; i < maxTries; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A content folder of its own, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("runway-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Path() const { return path_.string(); }
  void Write(const std::string& relative, const std::string& text) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace engine::test
