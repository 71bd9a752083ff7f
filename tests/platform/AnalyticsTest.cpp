/*
 * Checks that analytics calls become JSON lines, kept in memory and, once an output folder is set,
 * appended to analytics.jsonl in it. The fixture gives each test an empty folder and a clock that
 * stands still until the test moves it, so the time stamps are exact. A test sets the folder,
 * logs, then reads the file back and compares it with LoggedLines(). The remaining cases cover
 * having no folder, several threads logging at once, a folder that cannot be written and text that
 * is not UTF-8.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "platform/StandInTestSupport.h"
#include "platform/firebase/Analytics.h"

namespace {

using nlohmann::json;
using platform::firebase::Analytics;
using platform::firebase::Parameter;

class AnalyticsTest : public standins::DrivenClockTest {
 protected:
  void SetUp() override {
    DrivenClockTest::SetUp();
    // The process id and test name keep test processes running at the same time out of each
    // other's folders.
    folder = std::filesystem::temp_directory_path() /
             ("runway-analytics-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    DrivenClockTest::TearDown();
    std::filesystem::remove_all(folder);
  }

  // A missing file gives an empty list, because getline fails at once on a stream that did not
  // open.
  std::vector<std::string> FileLines() const {
    std::ifstream in(folder / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path folder;
};

TEST_F(AnalyticsTest, EachCallAppendsOneParseableLineStampedWithServiceTime) {
  {
    // This line is on disk before the folder is set, so finding it first afterwards proves that
    // the file is appended to, not truncated.
    std::ofstream earlier(folder / "analytics.jsonl");
    earlier << R"({"t":1,"event":"from_an_earlier_run","params":{}})" << '\n';
  }
  Analytics::SetOutputFolder(folder.string());
  Clock().Advance(2.5);
  Analytics::LogEvent("level_start");
  Analytics::LogEvent(Analytics::EventEarnVirtualCurrency, {{Analytics::ParameterVirtualCurrencyName, "gold"},
                                                            {Analytics::ParameterValue, 40.5},
                                                            {"source", "level"},
                                                            {"level", 3},
                                                            {"big", int64_t{1} << 40}});
  Clock().Advance(4);
  Analytics::SetUserProperty("skin_color", "2");

  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"t":1,"event":"from_an_earlier_run","params":{}})");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), Analytics::LoggedLines());

  // Comparing parsed JSON ignores key order and treats 3 and 3.0 as equal, which is why order and
  // integer type get their own checks below.
  EXPECT_EQ(json::parse(lines[1]), json::parse(R"({"t":2.5,"event":"level_start","params":{}})"));
  EXPECT_EQ(json::parse(lines[2]), json::parse(R"({"t":2.5,"event":"earn_virtual_currency","params":{
      "virtual_currency_name":"gold","value":40.5,"source":"level","level":3,"big":1099511627776}})"));
  EXPECT_EQ(json::parse(lines[3]), json::parse(R"({"t":4,"user_property":"skin_color","value":"2"})"));
  // Parameters keep the order they were given in.
  EXPECT_LT(lines[2].find("virtual_currency_name"), lines[2].find("\"level\""));
  EXPECT_TRUE(json::parse(lines[2])["params"]["level"].is_number_integer());
}

TEST_F(AnalyticsTest, WithoutAFolderLinesAreKeptInMemoryOnly) {
  Analytics::LogEvent("x");
  EXPECT_EQ(Analytics::LoggedLines().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, ConcurrentCallsNeverInterleaveOrLoseALine) {
  Analytics::SetOutputFolder(folder.string());
  constexpr int kThreads = 6;
  constexpr int kEach = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        // Each thread sends 15 user properties (i = 0, 10, ... 140) and 135 events, so both kinds
        // of line compete for the file.
        if (i % 10 == 0) {
          Analytics::SetUserProperty("thread_" + std::to_string(t), std::to_string(i));
        } else {
          Analytics::LogEvent("tick", {{"thread", t}, {"i", i}, {"padding", std::string(64, 'x')}});
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kEach));
  // Repeated pairs collapse in the set. With 900 lines read and 900 distinct pairs, no call was
  // lost and none was written twice.
  std::set<std::pair<int, int>> seen;
  for (const std::string& line : lines) {
    const json parsed = json::parse(line);
    if (parsed.contains("event")) {
      seen.insert({parsed["params"]["thread"].get<int>(), parsed["params"]["i"].get<int>()});
    } else {
      // Skips the seven characters of "thread_", so "thread_4" gives 4.
      seen.insert({std::stoi(parsed["user_property"].get<std::string>().substr(7)),
                   std::stoi(parsed["value"].get<std::string>())});
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(AnalyticsTest, AnUnwritableFolderIsLoggedOnceAndWritingResumesWhenItIsFixed) {
  // A regular file where the folder should be cannot be written into, whoever runs the test.
  const auto blocked = folder / "blocked";
  // The temporary stream closes at the end of this statement, so the file exists before it is used
  // as a folder.
  std::ofstream(blocked) << "not a folder";
  engine::TestLogSink log;
  Analytics::SetOutputFolder(blocked.string());
  for (int i = 0; i < 3; ++i) Analytics::LogEvent("lost_to_disk", {{"i", i}});
  Analytics::SetUserProperty("p", "v");

  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Analytics: cannot open"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, (blocked / "analytics.jsonl").string()), 1);
  EXPECT_EQ(Analytics::LoggedLines().size(), 4u);

  std::filesystem::remove(blocked);
  std::filesystem::create_directories(blocked);
  Analytics::LogEvent("back");
  // The first line found is "back", so the four lines that failed earlier stay in memory and are
  // not written later.
  std::ifstream in(blocked / "analytics.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(json::parse(line)["event"], "back");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Analytics:"), 1);
}

TEST_F(AnalyticsTest, InvalidUtf8InANameDoesNotThrow) {
  // The bytes 0xff, 0xfe and 0xfd cannot occur in UTF-8, and the JSON library's default dump
  // throws on such text.
  EXPECT_NO_THROW(Analytics::LogEvent("bad\xff", {{"p\xfe", "v\xfd"}}));
  ASSERT_EQ(Analytics::LoggedLines().size(), 1u);
  json parsed;
  EXPECT_NO_THROW(parsed = json::parse(Analytics::LoggedLines()[0]));
  EXPECT_TRUE(parsed.contains("params"));
}

}  // namespace
