// Kills a process in the middle of saving, hundreds of times, and checks the next run always finds
// one complete value.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "PrefsTestSupport.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace engine {
namespace {

using prefstest::NamesStartingWith;
using prefstest::TempDir;

struct KillPlace {
  const char* name;
  const char* base;  // empty: the usual temporary folder
  int storeRounds;
  int writeRounds;
};

void PrintTo(const KillPlace& place, std::ostream* out) { *out << place.name; }

// Called in the child once its first save is complete; later calls do nothing.
using ReadyFn = std::function<void()>;

// Each round forks a child that runs `saveLoop` (which never returns), waits until the child has
// saved once, kills it after a random delay, and calls `check` on what it left behind.
void KillRepeatedly(int rounds, const std::function<void(const ReadyFn&)>& saveLoop,
                    const std::function<void(int round)>& check) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> delayMicros(20, 3000);
  for (int round = 0; round < rounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      // No gtest in here: the child leaves only through _exit or SIGKILL.
      ::close(pipeFds[0]);
      int readyFd = pipeFds[1];
      try {
        saveLoop([&readyFd] {
          if (readyFd < 0) return;
          char ready = 1;
          if (::write(readyFd, &ready, 1) != 1) ::_exit(4);
          ::close(readyFd);
          readyFd = -1;
        });
      } catch (...) {
        ::_exit(5);
      }
      ::_exit(6);
    }
    ::close(pipeFds[1]);
    // A child stuck before its first save fails the round instead of hanging the test.
    char ready = 0;
    ssize_t got = -1;
    pollfd readable{pipeFds[0], POLLIN, 0};
    int polled;
    do {
      polled = ::poll(&readable, 1, 60'000);
    } while (polled < 0 && errno == EINTR);
    if (polled == 1) {
      do {
        got = ::read(pipeFds[0], &ready, 1);
      } while (got < 0 && errno == EINTR);
    }
    ::close(pipeFds[0]);
    if (got == 1) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "round " << round << ": the child ended before its first save, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child exited with "
                                     << WEXITSTATUS(status);
    check(round);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

class PrefsKillTest : public ::testing::TestWithParam<KillPlace> {
 protected:
  void SetUp() override {
    std::filesystem::path base = *GetParam().base ? GetParam().base : std::filesystem::temp_directory_path();
    if (::access(base.c_str(), W_OK) != 0) GTEST_SKIP() << base << " is not available";
    dir = std::make_unique<TempDir>(base);
    ASSERT_FALSE(dir->Path().empty());
  }

  std::unique_ptr<TempDir> dir;
  // Recognisable and different at both ends, so a torn or mixed value cannot pass for either.
  const std::string a = "A<" + std::string(50 * 1024, 'a') + "\"quoted\"\n>A";
  const std::string b = "B<" + std::string(50 * 1024, 'b') + "\\slash\\\t>B";
};

TEST_P(PrefsKillTest, KilledWhileSavingLeavesOneCompleteValue) {
  TestLogSink log;
  int seenA = 0;
  int seenB = 0;
  auto saveLoop = [&](const ReadyFn& ready) {
    PreferenceStore store;
    store.Load(dir->Path());
    // Start with the value not on disk so the first save really writes.
    for (bool writeA = store.GetString("blob") != a;; writeA = !writeA) {
      store.SetString("blob", writeA ? a : b);
      if (!store.Save()) ::_exit(3);
      ready();
    }
  };
  auto check = [&](int round) {
    log.Clear();
    PreferenceStore store;
    ASSERT_EQ(store.Load(dir->Path()), PrefsLoadResult::Loaded) << "round " << round;
    std::string value = store.GetString("blob");
    ASSERT_TRUE(value == a || value == b)
        << "round " << round << ": " << value.size() << " bytes, starting " << value.substr(0, 8);
    (value == a ? seenA : seenB)++;
    ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines()[0].text;
  };
  KillRepeatedly(GetParam().storeRounds, saveLoop, check);
  EXPECT_TRUE(NamesStartingWith(dir->Path(), "prefs.json.corrupt").empty());
  // Both values turning up shows the kills landed in different saves, not always in the same place.
  EXPECT_GT(seenA, 0);
  EXPECT_GT(seenB, 0);
}

// The write routine alone, without the cost of building JSON, so far more of the child's time is
// spent inside the steps that replace the file.
TEST_P(PrefsKillTest, KilledWhileWritingAtomicallyLeavesOneCompleteFile) {
  const std::filesystem::path file = dir->Path() / "prefs.json";
  const std::filesystem::path backup = dir->Path() / "prefs.json.bak";
  auto saveLoop = [&](const ReadyFn& ready) {
    for (bool writeA = ReadFile(file) != a;; writeA = !writeA) {
      if (!WriteFileAtomically(file, writeA ? a : b, nullptr, {.keepBackup = true})) ::_exit(3);
      ready();
    }
  };
  auto check = [&](int round) {
    std::optional<std::string> current = ReadFile(file);
    ASSERT_TRUE(current) << "round " << round;
    ASSERT_TRUE(*current == a || *current == b) << "round " << round << ": " << current->size() << " bytes";
    if (std::optional<std::string> previous = ReadFile(backup)) {
      ASSERT_TRUE(*previous == a || *previous == b) << "round " << round << ": backup " << previous->size();
    }
  };
  KillRepeatedly(GetParam().writeRounds, saveLoop, check);
}

// On a disk the child spends nearly all its time in fsync and dies as it returns; in memory fsync is
// free, so the kills land anywhere in the sequence of writes and renames. Each round costs a fork,
// which is slow under the sanitizers, hence fewer rounds on the disk.
INSTANTIATE_TEST_SUITE_P(Places, PrefsKillTest,
                         ::testing::Values(KillPlace{"Memory", "/dev/shm", 300, 200},
                                           KillPlace{"Disk", "", 60, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
