// `runway --autoplay`: the bot plays headless through the screens' buttons and the joystick, repeats
// itself for a seed, and what it prints agrees with the save record it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

// The bot's own log lines, without the clock in front.
std::vector<std::string> BotLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find("Autoplay: ");
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  return lines;
}

struct LevelLine {
  int level, rank, score, goldBefore, goldAfter, stars;
};

std::vector<LevelLine> LevelLines(const std::string& output) {
  static const std::regex pattern(R"(^level=(\d+) theme=\w+ rank=(\d+) score=(-?\d+) gold=(\d+)->(\d+) stars=(-?\d+)$)");
  std::vector<LevelLine> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, pattern))
      lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                       std::stoi(m[6])});
  }
  return lines;
}

// The player's record as the game stored it in the preferences file.
nlohmann::json SaveRecord(const fs::path& folder) {
  std::ifstream in(folder / "prefs.json");
  auto prefs = nlohmann::json::parse(in, nullptr, false);
  if (!prefs.is_object() || !prefs.contains("PLAYER_DATA") || !prefs["PLAYER_DATA"].is_string()) return nullptr;
  return nlohmann::json::parse(prefs["PLAYER_DATA"].get<std::string>(), nullptr, false);
}

}  // namespace

// Two minutes of the first level: the language, start, the countdown and the shopping, by taps and
// the joystick only; the same seed takes the same steps.
TEST(Autoplay, TheSameSeedPlaysTheSameFirstLevel) {
  programtest::TempFolder f("autoplay-repeat");
  const std::string args = "--headless --autoplay --seed 7 --seconds 120 --clock 2026-12-24T10:00:00 --data-dir ";
  auto first = programtest::RunProgram(args + f.Sub("a"));
  auto second = programtest::RunProgram(args + f.Sub("b"));
  ASSERT_EQ(first.code, 0) << first.output;
  ASSERT_EQ(second.code, 0) << second.output;
  auto a = BotLines(first.output);
  EXPECT_EQ(a, BotLines(second.output));
  // It got into the store and walked to shelves of its choice.
  auto has = [&](const std::string& part) {
    for (const std::string& l : a)
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Autoplay: shopping (level 1)")) << first.output;
  EXPECT_TRUE(has("Autoplay: to the shelf ")) << first.output;
  EXPECT_TRUE(has("Autoplay: on the ring of ")) << first.output;
  auto record = SaveRecord(f.Sub("a"));
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["playTime"], 1);  // the level started: the start screen closed by its own countdown
}

// A whole level twice with one seed: exit 0, the same line each time, and the save record agrees
// with it (the level counted, the stars earned are the score, the gold is what the line ends with).
TEST(Autoplay, OneLevelPrintsTheSameLineForASeedAndTheRecordAgrees) {
  programtest::TempFolder f("autoplay-level");
  const std::string args = "--headless --autoplay --levels 1 --seed 7 --clock 2026-12-24T10:00:00 --data-dir ";
  auto first = programtest::RunProgram(args + f.Sub("a"));
  auto second = programtest::RunProgram(args + f.Sub("b"));
  ASSERT_EQ(first.code, 0) << first.output;
  ASSERT_EQ(second.code, 0) << second.output;
  EXPECT_EQ(BotLines(first.output), BotLines(second.output));
  auto lines = LevelLines(first.output);
  ASSERT_EQ(lines.size(), 1u) << first.output;
  auto again = LevelLines(second.output);
  ASSERT_EQ(again.size(), 1u) << second.output;
  EXPECT_EQ(lines[0].score, again[0].score);
  EXPECT_EQ(lines[0].goldAfter, again[0].goldAfter);
  EXPECT_EQ(lines[0].level, 1);
  EXPECT_GE(lines[0].rank, 1);
  EXPECT_LE(lines[0].rank, 6);
  auto record = SaveRecord(f.Sub("a"));
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["playTime"], 1);
  EXPECT_EQ(record["starEarn"], lines[0].score);
  EXPECT_EQ(lines[0].stars, lines[0].score);
  EXPECT_EQ(record["coin"], lines[0].goldAfter);
}
