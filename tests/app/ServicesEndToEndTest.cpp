/*
 * Runs the built program headless with different service settings and judges it from outside, by
 * its exit code, its output and the GameSettings.json it leaves. Each test writes its input files
 * into its own temporary folder and points the data folder there as well. The cases cover remote
 * values, a run without network, a seeded run repeated, and bad arguments.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {
using programtest::RunProgram;
using programtest::TempFolder;

// The service layer's lines without the time prefix, in order.
std::vector<std::string> ServiceLines(const std::string& output) {
  std::vector<std::string> out;
  std::istringstream in(output);
  std::string line;
  // Anchored at the line start, so "10:00:00.000 " goes from the front while a time later in the
  // line stays. The filter below takes "Manager" anywhere, which lets GameManager lines in too.
  std::regex stamp(R"(^\d\d:\d\d:\d\d\.\d\d\d )");
  while (std::getline(in, line))
    if (line.find("Manager") != std::string::npos) out.push_back(std::regex_replace(line, stamp, ""));
  return out;
}
}  // namespace

TEST(ServicesEndToEnd, RemoteDevKeysReachTheSavedSettingsAndOthersDoNot) {
  TempFolder f("remote");
  // A key counts with its dev_ prefix and is saved without it: dev_inter_ad_countdown arrives as
  // inter_ad_countdown, 45.
  std::string remote = f.Write("remote.json", R"({"dev_inter_ad_countdown": 45, "dev_enable_banner_ad": false,
      "dev_open_ad_id": "remote-open", "gameplay_countdown": 10, "dev_top1_reward": 99999999999})");
  auto r = RunProgram("--headless --seconds 5 --seed 3 --data-dir " + (f.path / "data").string() + " --remote-config " + remote);
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(f.path / "data" / "GameSettings.json");
  ASSERT_TRUE(in) << r.output;
  // The ordered variant keeps the file's key order; plain json would sort the keys and the front
  // and back checks would lose their meaning.
  auto doc = nlohmann::ordered_json::parse(in);
  std::vector<std::string> keys;
  for (auto& [k, v] : doc.items()) keys.push_back(k);
  ASSERT_EQ(keys.size(), 34u);
  EXPECT_EQ(keys.front(), "inter_ad_countdown");
  EXPECT_EQ(keys.back(), "level_show_btn_xmas");
  EXPECT_EQ(doc["inter_ad_countdown"], 45);
  EXPECT_EQ(doc["enable_banner_ad"], false);
  EXPECT_EQ(doc["open_ad_id"], "remote-open");
  EXPECT_EQ(doc["gameplay_countdown"], 150);  // no prefix: ignored in a development build
  EXPECT_EQ(doc["top1_reward"], 150);         // does not fit 32 bits: refused
  // Absent from the remote file, so it keeps its default.
  EXPECT_EQ(doc["inter_ad_first_delay"], 90);
}

TEST(ServicesEndToEnd, NoNetworkMeansDefaultsAFailureAndNoFile) {
  TempFolder f("offline");
  auto r = RunProgram("--headless --seconds 4 --offline --data-dir " + (f.path / "data").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_THAT(r.output, testing::HasSubstr("RemoteConfigManager init failed"));
  EXPECT_FALSE(fs::exists(f.path / "data" / "GameSettings.json"));
}

TEST(ServicesEndToEnd, ASeededHeadlessRunRepeatsTheSameServiceSequence) {
  TempFolder f("seeded");
  std::string services = f.Write("services.json", R"({"seed": 5, "jitter": 0.5})");
  // Each run gets its own data folder, so the second does not start from what the first one saved.
  auto run = [&](const char* tag) {
    auto r = RunProgram("--headless --seconds 3 --seed 11 --services " + services + " --data-dir " +
                    (f.path / tag).string());
    EXPECT_EQ(r.code, 0) << r.output;
    return ServiceLines(r.output);
  };
  auto a = run("a"), b = run("b");
  // Two empty lists would compare equal and prove nothing.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST(ServicesEndToEnd, ABadServicesFileStopsWithItsReason) {
  TempFolder f("bad");
  std::string services = f.Write("services.json", R"({"remote_config": {"fetch_latency": -1}})");
  auto r = RunProgram("--headless --seconds 1 --services " + services + " --data-dir " + (f.path / "data").string());
  EXPECT_EQ(r.code, 2);
  EXPECT_THAT(r.output, testing::HasSubstr("fetch_latency"));
  auto missing = RunProgram("--headless --seconds 1 --remote-config /nonexistent.json --data-dir " + (f.path / "d").string());
  EXPECT_EQ(missing.code, 2);
}
