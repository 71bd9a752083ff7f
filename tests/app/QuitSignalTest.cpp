// SIGINT and SIGTERM end a run the way closing the window does, and nothing at start-up can keep a
// signal from being acted on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ProgramRunner.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/QuitSignals.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace fs = std::filesystem;
using programtest::BackgroundProgram;
using testing::HasSubstr;

namespace {

// Bounds for events that come within a second or two; they only end a broken run.
constexpr auto kBound = std::chrono::seconds(120);

TEST(QuitSignals, BecomeTheQuitRequestInTheNextFrameAlsoWhenTheyCameBeforeIt) {
  engine::InstallQuitSignalHandlers();
  engine::TestLogSink log;
  for (int sig : {SIGTERM, SIGINT}) {
    engine::Runtime rt(1);
    engine::HeadlessBackend backend;
    ::raise(sig);  // before the back end is attached: kept for the first frame
    engine::AttachBackend(rt, backend);
    EXPECT_FALSE(rt.application.quitRequested());
    rt.Frame(1 / 60.f);
    EXPECT_TRUE(rt.application.quitRequested()) << sig;
    // Taken once: the next runtime is not asked to quit.
    engine::Runtime other(1);
    engine::AttachBackend(other, backend);
    other.Frame(1 / 60.f);
    EXPECT_FALSE(other.application.quitRequested());
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "SIGTERM received: quitting"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "SIGINT received: quitting"), 1);
}

nlohmann::json ReadRecord(const fs::path& data) {
  std::ifstream in(data / "prefs.json");
  auto prefs = nlohmann::json::parse(in, nullptr, false);
  if (!prefs.is_object() || !prefs.contains("PLAYER_DATA")) return nullptr;
  return nlohmann::json::parse(prefs["PLAYER_DATA"].get<std::string>(), nullptr, false);
}

class QuitSignalInLobby : public testing::TestWithParam<int> {};

// In the lobby the quit notice records the time of leaving in the save record and saves it.
TEST_P(QuitSignalInLobby, InTheLobbyQuitsWithTheNoticeAndTheSave) {
  programtest::TempFolder f("signal-" + std::to_string(GetParam()));
  const fs::path data = f.path / "data";
  BackgroundProgram run("--headless --seed 4 --data-dir " + data.string(), f.path / "out.txt");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput("GameManager:LoadLevel", kBound)) << run.Output();
  ASSERT_TRUE(run.Signal(GetParam()));
  EXPECT_EQ(run.WaitForExit(kBound), 0) << run.Output();
  EXPECT_THAT(run.Output(),
              HasSubstr(std::string(GetParam() == SIGINT ? "SIGINT" : "SIGTERM") + " received"));
  EXPECT_THAT(run.Output(), HasSubstr("runway: quit after"));
  nlohmann::json record = ReadRecord(data);
  ASSERT_TRUE(record.is_object()) << run.Output();
  EXPECT_GT(record["onlineQuitTrack"].get<long long>(), 0);
  EXPECT_EQ(record["coin"], 100);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalInLobby, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST(QuitSignalProgram, DuringStartUpQuitsCleanly) {
  programtest::TempFolder f("signal-start");
  const fs::path data = f.path / "data";
  BackgroundProgram run("--headless --seed 4 --data-dir " + data.string(), f.path / "out.txt");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput("starting; data folder", kBound)) << run.Output();
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.WaitForExit(kBound), 0) << run.Output();
  EXPECT_THAT(run.Output(), HasSubstr("SIGTERM received: quitting"));
  EXPECT_THAT(run.Output(), HasSubstr("runway: quit after"));
}

// A FIFO where the preferences belong once blocked the start for ever, with the signals unheard.
TEST(QuitSignalProgram, AFifoPrefsFileDoesNotBlockTheStart) {
  programtest::TempFolder f("signal-fifo");
  const fs::path data = f.path / "data";
  fs::create_directories(data);
  ASSERT_EQ(::mkfifo((data / "prefs.json").c_str(), 0600), 0);
  BackgroundProgram run("--headless --seed 4 --data-dir " + data.string(), f.path / "out.txt");
  ASSERT_TRUE(run.started());
  EXPECT_TRUE(run.WaitForOutput("GameManager:LoadLevel", kBound)) << run.Output();
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.WaitForExit(kBound), 0) << run.Output();
  EXPECT_THAT(run.Output(), HasSubstr("not a regular file but a FIFO"));
  EXPECT_TRUE(ReadRecord(data).is_object()) << run.Output();
  bool fifoKept = false;
  for (const auto& e : fs::directory_iterator(data))
    fifoKept |= e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0 && e.is_fifo();
  EXPECT_TRUE(fifoKept);
}

}  // namespace
