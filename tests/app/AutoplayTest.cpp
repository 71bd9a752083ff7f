// `runway --autoplay`: the bot plays headless through the screens' buttons and the joystick, repeats
// itself for a seed, and what it prints agrees with the save record it leaves.
#include <gtest/gtest.h>

#include <algorithm>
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
  int level, rank, score, goldBefore, goldAfter, stars, reward, spent;
  std::vector<int> board;
};

std::vector<LevelLine> LevelLines(const std::string& output) {
  static const std::regex pattern(
      R"(^level=(\d+) theme=\w+ rank=(\d+) score=(-?\d+) gold=(\d+)->(\d+) stars=(-?\d+) reward=(-?\d+) )"
      R"(spent=(-?\d+) board=([-\d,]*)$)");
  std::vector<LevelLine> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) continue;
    LevelLine l{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]),
                std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
                std::stoi(m[7]), std::stoi(m[8]), {}};
    std::istringstream board(m[9].str());
    for (std::string score; std::getline(board, score, ',');) l.board.push_back(std::stoi(score));
    lines.push_back(std::move(l));
  }
  return lines;
}

// The packaged settings the run starts from: the starting gold and the gold of each place.
nlohmann::json PackagedSettings() {
  std::ifstream in(fs::path(RUNWAY_CONTENT_DIR) / "settings" / "GameSettings.json");
  return nlohmann::json::parse(in, nullptr, false);
}

int RewardOfPlace(const nlohmann::json& settings, int place) {
  return settings.value("top" + std::to_string(std::min(place, 6)) + "_reward", -1);
}

// The player's record as the game stored it in the preferences file.
nlohmann::json SaveRecord(const fs::path& folder) {
  std::ifstream in(folder / "prefs.json");
  auto prefs = nlohmann::json::parse(in, nullptr, false);
  if (!prefs.is_object() || !prefs.contains("PLAYER_DATA") || !prefs["PLAYER_DATA"].is_string())
    return nullptr;
  return nlohmann::json::parse(prefs["PLAYER_DATA"].get<std::string>(), nullptr, false);
}

}  // namespace

// Two minutes of the first level: the language, start, the countdown and the shopping, by taps and
// the joystick only; the same seed takes the same steps.
TEST(Autoplay, TheSameSeedPlaysTheSameFirstLevel) {
  programtest::TempFolder f("autoplay-repeat");
  const std::string args =
      "--headless --autoplay --seed 7 --seconds 120 --clock 2026-12-24T10:00:00 --data-dir ";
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
  // It walks its way to each shelf it heads for rather than giving up, and in a careful mood what it
  // puts on is mostly what the pink rings promise.
  auto count = [&](const std::string& part) {
    return std::count_if(a.begin(), a.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("Autoplay: gave up the shelf "), 0) << first.output;
  EXPECT_GE(count("Autoplay: on the ring of "), count("Autoplay: to the shelf ") - 1) << first.output;
  EXPECT_GE(count("Autoplay: put on, PERFECT"), 5) << first.output;
  EXPECT_GT(count("Autoplay: put on, PERFECT"), count("Autoplay: put on, GOOD")) << first.output;
  auto record = SaveRecord(f.Sub("a"));
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["playTime"], 1);  // the level started: the start screen closed by its own countdown
}

// A whole level twice with one seed: exit 0, the same line each time, and the save record agrees
// with it (the level counted, the stars earned are the score, the gold is what the line ends with).
TEST(Autoplay, OneLevelPrintsTheSameLineForASeedAndTheRecordAgrees) {
  programtest::TempFolder f("autoplay-level");
  const std::string args =
      "--headless --autoplay --levels 1 --seed 7 --clock 2026-12-24T10:00:00 --data-dir ";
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

// Five whole levels: every line adds up (the gold of one level is where the next starts, and moves by
// the reward paid less the price tags bought), the reward is the gold of the leaderboard place, and
// the save record holds the five levels, the stars of the printed scores and the gold of the lines.
TEST(Autoplay, FiveLevelsAddUpToTheSaveRecord) {
  programtest::TempFolder f("autoplay-five");
  auto run = programtest::RunProgram(
      "--headless --autoplay --levels 5 --seed 7 --clock 2026-12-24T10:00:00 --data-dir " + f.Sub("data"));
  ASSERT_EQ(run.code, 0) << run.output;
  auto lines = LevelLines(run.output);
  ASSERT_EQ(lines.size(), 5u) << run.output;
  const nlohmann::json settings = PackagedSettings();
  ASSERT_TRUE(settings.is_object());
  const int start = settings.value("player_default_gold", -1);
  int gold = start, rewards = 0, spent = 0, scores = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LevelLine& l = lines[i];
    SCOPED_TRACE("level " + std::to_string(l.level));
    EXPECT_EQ(l.level, static_cast<int>(i) + 1);
    ASSERT_EQ(l.board.size(), 6u);  // the player and five rivals
    ASSERT_GE(l.rank, 1);
    ASSERT_LE(l.rank, 6);
    EXPECT_EQ(l.board[l.rank - 1], l.score);
    EXPECT_TRUE(std::is_sorted(l.board.rbegin(), l.board.rend()));
    EXPECT_EQ(l.reward, RewardOfPlace(settings, l.rank));  // no rewarded video comes in a stand-in run
    EXPECT_EQ(l.stars, l.score);
    EXPECT_EQ(l.goldBefore, gold);
    EXPECT_GE(l.spent, 0);
    EXPECT_LE(l.spent, l.goldBefore);
    EXPECT_EQ(l.goldAfter, l.goldBefore + l.reward - l.spent);
    gold = l.goldAfter;
    rewards += l.reward;
    spent += l.spent;
    scores += l.score;
  }
  auto record = SaveRecord(f.Sub("data"));
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["playTime"], 5);
  EXPECT_EQ(record["starEarn"], scores);
  EXPECT_EQ(record["coin"], start + rewards - spent);
}
