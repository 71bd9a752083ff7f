/*
 * Tests the application from the inside out: command line parsing by table, the run loop and the
 * headless backend inside the test process, and then whole program runs judged by exit code,
 * output and the files they leave. The parsing tests need no runtime, and the program runs that
 * reach the game get a temporary data folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/App.h"
#include "app/Options.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;
using engine::PlatformEvent;

// One command line and what the parser should say about it.
struct OptionCase {
  std::vector<std::string> args;
  std::string errorPart;  // empty: the line is good
};

class OptionsTable : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTable, AcceptsGoodLinesAndNamesTheProblemOfBadOnes) {
  const OptionCase& c = GetParam();
  app::ParseResult r = app::ParseOptions(c.args);
  // A good line must leave the error completely empty. A bad one is matched only in part, so the
  // rest of its message can be reworded without changing the table.
  if (c.errorPart.empty())
    EXPECT_EQ(r.error, "");
  else
    EXPECT_THAT(r.error, testing::HasSubstr(c.errorPart));
}

// An empty second field marks a line that must be accepted. The number cases cover the edges:
// zero, negative, infinite, too large for the type, and trailing letters as in 3x, which show that
// the whole text has to be a number. The last groups cover which options go together: --levels
// needs --autoplay, while --shot-at may stand alone but not beside --preview or --dance-stage.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsTable,
    testing::Values(OptionCase{{}, ""}, OptionCase{{"--headless", "--seconds", "2.5", "--seed", "42"}, ""},
                    OptionCase{{"--data-dir", "/tmp/x", "--offline", "--version"}, ""},
                    OptionCase{{"--frobnicate"}, "unknown option '--frobnicate'"},
                    OptionCase{{"--seconds"}, "--seconds needs a value"},
                    OptionCase{{"--seconds", "abc"}, "positive number"},
                    OptionCase{{"--seconds", "-1"}, "positive number"},
                    OptionCase{{"--seconds", "0"}, "positive number"},
                    OptionCase{{"--seconds", "inf"}, "positive number"},
                    OptionCase{{"--seconds", "3x"}, "positive number"},
                    OptionCase{{"--seed", "-5"}, "whole number"},
                    OptionCase{{"--seed", "99999999999999999999999"}, "whole number"},
                    OptionCase{{"--data-dir", ""}, "needs a folder"},
                    OptionCase{{"--clock", "2026-12-24T10:00:00", "--headless"}, ""},
                    OptionCase{{"--clock"}, "--clock needs a value"},
                    OptionCase{{"--clock", "next tuesday"}, "--clock: 'next tuesday' is not a date and time"},
                    OptionCase{{"--clock", "2026-02-30T10:00"}, "no day 30"},
                    OptionCase{{"--preview", "fade@0.25"}, ""},
                    OptionCase{{"--preview", "curtain"}, ""},
                    OptionCase{{"--preview", "rate"}, ""},
                    OptionCase{{"--preview", "end@2"}, ""},
                    OptionCase{{"--preview", "shelf"}, "--preview needs message, question, fade, curtain, loading"},
                    OptionCase{{"--preview", "fade@"}, "must be a number from 0 to 3600, not \"\""},
                    OptionCase{{"--preview", "fade@-1"}, "must be a number from 0 to 3600"},
                    OptionCase{{"--preview", "fade@nan"}, "must be a number from 0 to 3600"},
                    OptionCase{{"--preview", "fade@1s"}, "must be a number from 0 to 3600"},
                    OptionCase{{"--headless", "--autoplay", "--levels", "5", "--seed", "7"}, ""},
                    OptionCase{{"--autoplay"}, ""},
                    OptionCase{{"--levels", "3"}, "--levels goes with --autoplay"},
                    OptionCase{{"--autoplay", "--levels"}, "--levels needs a value"},
                    OptionCase{{"--autoplay", "--levels", "0"}, "from 1 to 1000000, not \"0\""},
                    OptionCase{{"--autoplay", "--levels", "-2"}, "from 1 to 1000000"},
                    OptionCase{{"--autoplay", "--levels", "2.5"}, "from 1 to 1000000"},
                    OptionCase{{"--autoplay", "--preview", "fade"}, "cannot go with --dance-stage or --preview"},
                    OptionCase{{"--dance-stage", "--autoplay"}, "cannot go with --dance-stage or --preview"},
                    OptionCase{{"--autoplay", "--shot-at", "end@3.5", "--screenshot", "end.png"}, ""},
                    OptionCase{{"--shot-at", "leaderboard"}, ""},  // a person plays up to it
                    OptionCase{{"--shot-at"}, "--shot-at needs a value"},
                    OptionCase{{"--shot-at", "podium"},
                               "--shot-at needs a moment of the level (shopping, rate, curtain, leaderboard, end), "
                               "not \"podium\""},
                    OptionCase{{"--shot-at", "rate@"}, "--shot-at: the seconds after '@' must be a number"},
                    OptionCase{{"--shot-at", "end@4000"}, "from 0 to 3600, not \"4000\""},
                    OptionCase{{"--shot-at", "end", "--preview", "fade"}, "cannot go with --dance-stage or --preview"},
                    OptionCase{{"--dance-stage", "--shot-at", "end"}, "cannot go with --dance-stage or --preview"}));

TEST(Options, PreviewNamesAPanelAndWhenTheRunEnds) {
  auto r = app::ParseOptions({"--preview", "fade@0.25"});
  EXPECT_EQ(r.options.preview, "fade");
  EXPECT_DOUBLE_EQ(r.options.previewSeconds, 0.25);
  // Without an '@' part the preview time is 1 second.
  EXPECT_DOUBLE_EQ(app::ParseOptions({"--preview", "message"}).options.previewSeconds, 1);
}

TEST(Options, ShotAtNamesAMomentAndTheTimeAfterIt) {
  auto r = app::ParseOptions({"--autoplay", "--shot-at", "rate@2"});
  EXPECT_EQ(r.options.shotAt, "rate");
  EXPECT_DOUBLE_EQ(r.options.shotAtSeconds, 2);
  // The default here is half a second, unlike the preview's.
  EXPECT_DOUBLE_EQ(app::ParseOptions({"--shot-at", "end"}).options.shotAtSeconds, 0.5);
}

TEST(Options, ValuesArriveParsed) {
  // The seed is the largest unsigned 64-bit value, 2^64 - 1, so parsing it through a signed or
  // floating type would not give it back exactly.
  auto r = app::ParseOptions({"--headless", "--seconds", "2.5", "--seed", "18446744073709551615", "--offline"});
  EXPECT_TRUE(r.options.headless);
  EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
  EXPECT_EQ(*r.options.seed, 18446744073709551615ull);
  EXPECT_TRUE(r.options.offline);
  // An option that was not given stays unset, which keeps it distinct from any real value.
  EXPECT_FALSE(r.options.clock);
  auto clocked = app::ParseOptions({"--clock", "2026-12-24T10:00:00Z"});
  // Stops the test here when no clock was parsed, since the next line dereferences it.
  ASSERT_TRUE(clocked.options.clock);
  // The start of 2026 in UTC is 1,767,225,600. Adding 357 days (30,844,800) and ten hours (36,000)
  // gives this number, so the Z is read as UTC and the machine's time zone plays no part.
  EXPECT_EQ(clocked.options.clock->time_since_epoch(), std::chrono::seconds(1'798'106'400));
}

TEST(RunLoop, EndsOnUnscaledTimeEvenWhenTheGameIsPaused) {
  engine::Runtime rt(1);
  struct Pauser : engine::Component {
    // Scaled time stops at the first update, so a loop that waited for it to reach two seconds
    // would never end.
    void Update() override { runtime().time.timeScale = 0; }
  };
  rt.CreateObject("pauser")->AddComponent<Pauser>();
  app::RunLoop(rt, 2.0, true);
  // The end may miss the requested time by up to one frame, because the loop can stop only between
  // frames.
  EXPECT_NEAR(rt.time.unscaledTime, 2.0, 1.0 / 60);
  EXPECT_LT(rt.time.time, 0.1);
  // Two seconds at 60 frames a second.
  EXPECT_EQ(rt.time.frameCount, 120);
}

TEST(Backend, PauseResumeAndQuitBecomeNoticesAndAddressesAreRecorded) {
  engine::Runtime rt(1);
  engine::HeadlessBackend backend;
  engine::AttachBackend(rt, backend);
  struct Listener : engine::Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  };
  auto* l = rt.CreateObject("l")->AddComponent<Listener>();
  // The component has to be started before the notices are injected.
  rt.Frame(1 / 60.f);  // started
  backend.Inject({PlatformEvent::Type::Pause});
  // Both events wait in the backend until the next frame, which delivers them in the order they
  // were injected.
  backend.Inject({PlatformEvent::Type::Resume});
  rt.Frame(1 / 60.f);
  EXPECT_THAT(l->seen, testing::ElementsAre("pause", "resume"));
  // Checked before the quit event goes in, so pausing and resuming are shown not to ask for an
  // end.
  EXPECT_FALSE(rt.application.quitRequested());
  backend.Inject({PlatformEvent::Type::Quit});
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(rt.application.quitRequested());
  // One for each Frame call above, including the frame that took in the quit.
  EXPECT_EQ(backend.framesRendered(), 3);

  rt.application.OpenURL("https://example.org/privacy");
  rt.application.OpenURL("file:///etc/passwd");  // only web addresses leave the game
  EXPECT_THAT(backend.openedUrls(), testing::ElementsAre("https://example.org/privacy"));
}

using programtest::RunProgram;

TEST(Program, HeadlessRunExitsZeroAndBadLinesExitTwo) {
  programtest::TempFolder d("app");
  // The data folder is named but not created here, so the log file found below shows that the run
  // made the folder itself.
  auto ok = RunProgram("--headless --seconds 1 --seed 3 --data-dir " + (d.path / "data").string());
  EXPECT_EQ(ok.code, 0) << ok.output;
  EXPECT_TRUE(fs::exists(d.path / "data" / "runway.log"));

  auto bad = RunProgram("--headless --what");
  // Exit code 2 means a bad command line. It comes with both the reason and the usage text, and an
  // option with a bad value gives the same code.
  EXPECT_EQ(bad.code, 2);
  EXPECT_THAT(bad.output, testing::HasSubstr("unknown option '--what'"));
  EXPECT_THAT(bad.output, testing::HasSubstr("usage: runway"));
  EXPECT_EQ(RunProgram("--seconds soon").code, 2);

  auto version = RunProgram("--version");
  EXPECT_EQ(version.code, 0);
  // Compared with the engine's own version text, so the test needs no edit when the version
  // changes.
  EXPECT_THAT(version.output, testing::HasSubstr(engine::Application::Version()));
}

TEST(Program, AnUnusableDataFolderStopsAtStartAndTouchesNothing) {
  programtest::TempFolder d("app");
  // An ordinary file stands where a parent folder is needed, so creating "sub" below it fails
  // whatever rights the user has, which a permission setting would not ensure.
  fs::path blocker = d.path / "not-a-folder";
  { std::ofstream(blocker) << "keep me"; }
  // The stream that wrote the file was closed at the end of its block, so its text is in place
  // before the program starts.
  auto r = RunProgram("--headless --seconds 1 --data-dir " + (blocker / "sub").string());
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.output, testing::HasSubstr("Cannot use data folder"));
  // Reads the file back to show that the failed start neither replaced nor emptied it.
  std::ifstream in(blocker);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "keep me");
}
