/*
 * Runs the whole program against a written services file and judges the connectivity check by its
 * log lines alone. A helper writes the file, runs 25 s from a fixed clock and turns the matching
 * lines into run time and text. The tests then compare the order, number and timing of the
 * messages with the network the file describes.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace {
using programtest::RunProgram;
using programtest::TempFolder;

struct Line {
  double at;  // seconds of run time: the runs start at 10:00:00
  std::string text;
};

// The connectivity check's lines of a run started with --clock 2026-12-24T10:00:00Z.
std::vector<Line> CheckLines(const std::string& output) {
  std::vector<Line> lines;
  std::istringstream in(output);
  std::string line;
  // The hour is fixed at 10, so only lines from the first hour of the run match. The word between
  // time and message is accepted whatever it is.
  const std::regex stamped(R"(^10:(\d\d):(\d\d\.\d\d\d) \w+ (InternetConnectionCheck: .*)$)");
  std::smatch m;
  while (std::getline(in, line)) {
    // A stamp of 10:01:02.500 becomes 1 * 60 + 2.5 = 62.5 s. Lines that do not match are passed
    // over.
    if (std::regex_match(line, m, stamped)) lines.push_back({std::stoi(m[1]) * 60 + std::stod(m[2]), m[3]});
  }
  return lines;
}

// The exit code is expected rather than asserted, since a fatal assertion cannot be used in a
// function that returns a value.
std::vector<Line> RunWithServices(const TempFolder& f, const std::string& services, const std::string& flags = "") {
  const std::string file = f.Write("services.json", services);
  auto r = RunProgram("--headless --seconds 25 --seed 2 --clock 2026-12-24T10:00:00Z " + flags + " --services " +
                      file + " --data-dir " + f.Sub("data"));
  EXPECT_EQ(r.code, 0) << r.output;
  return CheckLines(r.output);
}

constexpr const char* kNoConnection = "InternetConnectionCheck: no internet connection";
constexpr const char* kShowing = "InternetConnectionCheck: showing the no-connection notice";
constexpr const char* kBack = "InternetConnectionCheck: connection is back";

// The drop lasts from 8 s to 18 s. With checks up to 5 s apart, the notice is due before 13 s and
// the return before 23 s, which leaves room within the 25 s run.
TEST(ConnectivityEndToEnd, ADropInTheServicesFileShowsTheNoticeUntilTheNetworkIsBack) {
  TempFolder f("net-drop");
  const auto lines =
      RunWithServices(f, R"({"network": {"reachability": "ReachableViaLocalAreaNetwork", "drops": [{"at": 8, "for": 10}]}})");
  // Must stop the test when empty, because lines.back() is read at the end.
  ASSERT_FALSE(lines.empty());
  int showing = 0, back = 0, lost = 0;
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text + " at " + std::to_string(line.at));
    if (line.text == kNoConnection) {
      ++lost;
      EXPECT_TRUE(line.at >= 8 && line.at < 18);
    } else if (line.text == kShowing) {
      ++showing;
      EXPECT_TRUE(line.at >= 8 && line.at < 13) << "within one gap of 5 s after the drop";
    } else if (line.text == kBack) {
      ++back;
      EXPECT_TRUE(line.at >= 18 && line.at < 23);
    } else {
      // The three known messages are the whole vocabulary, so a new or reworded one fails here.
      ADD_FAILURE() << "unexpected line";
    }
  }
  EXPECT_EQ(showing, 1);
  EXPECT_EQ(back, 1);
  EXPECT_GE(lost, 1);
  EXPECT_EQ(lines.back().text, kBack);
}

TEST(ConnectivityEndToEnd, OfflineShowsTheNoticeOnceAndOnlineShowsNothing) {
  TempFolder f("net-offline");
  // The file describes a working network, so the failure seen here comes from the flag winning
  // over it.
  const auto offline = RunWithServices(f, R"({"network": {"reachability": "ReachableViaLocalAreaNetwork"}})", "--offline");
  // Three lines are the least that show a repeated check after the notice: lost, showing, lost
  // again.
  ASSERT_GE(offline.size(), 3u);
  EXPECT_EQ(offline[0].text, kNoConnection);
  EXPECT_EQ(offline[1].text, kShowing);
  for (size_t i = 2; i < offline.size(); ++i) EXPECT_EQ(offline[i].text, kNoConnection) << i;

  // A second folder keeps the online run away from the data the offline run left.
  TempFolder g("net-online");
  EXPECT_TRUE(RunWithServices(g, R"({"network": {"reachability": "ReachableViaCarrierDataNetwork"}})").empty());
}

}  // namespace
