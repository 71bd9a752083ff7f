// Two headless runs with the same seed and clock leave the same data folder and print the same log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ProgramRunner.h"
#include "core/GameHelper.h"
#include "engine/WallClock.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> ReadFolder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), root).string()] = bytes.str();
  }
  return files;
}

// The first line where two texts part, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool moreA = static_cast<bool>(std::getline(ia, la));
    bool moreB = static_cast<bool>(std::getline(ib, lb));
    if (!moreA && !moreB) return "(same lines, different bytes)";
    if (la != lb || moreA != moreB) return "line " + std::to_string(n) + ":\n  " + la + "\n  " + lb;
  }
}

}  // namespace

TEST(RepeatableRun, TheSameSeedAndClockLeaveByteIdenticalDataFoldersAndLogs) {
  programtest::TempFolder f("repeat");
  // Both runs use one folder path, which the log names.
  const std::string dir = f.Sub("data");
  const std::string args = "--headless --seconds 6 --seed 9 --clock 2026-12-24T10:00:00 --data-dir " + dir;
  auto first = programtest::RunProgram(args);
  ASSERT_EQ(first.code, 0) << first.output;
  fs::rename(dir, f.Sub("first"));
  auto second = programtest::RunProgram(args);
  ASSERT_EQ(second.code, 0) << second.output;

  auto a = ReadFolder(f.Sub("first"));
  auto b = ReadFolder(dir);
  std::vector<std::string> namesA, namesB;
  for (const auto& [name, bytes] : a) namesA.push_back(name);
  for (const auto& [name, bytes] : b) namesB.push_back(name);
  ASSERT_EQ(namesA, namesB);
  for (const char* expected : {"prefs.json", "runway.log", "GameSettings.json"})
    EXPECT_TRUE(a.count(expected)) << expected;
  for (const auto& [name, bytes] : a)
    EXPECT_TRUE(bytes == b[name]) << name << " differs at " << FirstDifference(bytes, b[name]);
  EXPECT_TRUE(first.output == second.output) << FirstDifference(first.output, second.output);

  // The clock is the one asked for, moving with the run's time: the log starts at 10:00 and the
  // quit second is six seconds of run time later.
  EXPECT_EQ(a["runway.log"].rfind("10:00:00.000 INFO runway ", 0), 0u) << a["runway.log"].substr(0, 80);
  auto prefs = nlohmann::json::parse(a["prefs.json"]);
  auto record = nlohmann::json::parse(prefs["PLAYER_DATA"].get<std::string>());
  auto start = engine::WallClock::ParseIso("2026-12-24T10:00:00", nullptr);
  ASSERT_TRUE(start);
  EXPECT_EQ(record["onlineQuitTrack"].get<long long>(),
            GameHelper::ToLocalSeconds(*start + std::chrono::seconds(6)));
}
