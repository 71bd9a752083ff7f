// `runway` in a window: --screenshot saves the frame shown at the end, --locale picks the language,
// and a machine without a display either stops (a screenshot was asked for) or runs headless.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "SdlTestSupport.h"
#include "app/Options.h"
#include "app/ProgramRunner.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// The program under test, with the environment changes in front (`-u VAR ... VAR=value ...`). Its
// leak check is off: it opens a GL driver, whose memory the checker cannot tell from a leak.
programtest::Result RunWith(const std::string& env, const std::string& args) {
  std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 " + RUNWAY_BINARY + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// No display and no fallback to another video driver.
const char* kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11";

struct OptionCase {
  std::vector<std::string> args;
  std::string errorPart;  // empty: the line is good
};

class WindowOptions : public testing::TestWithParam<OptionCase> {};

}  // namespace

TEST_P(WindowOptions, AreCheckedWhereTheyEnter) {
  app::ParseResult r = app::ParseOptions(GetParam().args);
  if (GetParam().errorPart.empty())
    EXPECT_EQ(r.error, "");
  else
    EXPECT_THAT(r.error, HasSubstr(GetParam().errorPart));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, WindowOptions,
    testing::Values(OptionCase{{"--screenshot", "/tmp/x.png", "--seconds", "3"}, ""},
                    OptionCase{{"--locale", "vi"}, ""}, OptionCase{{"--locale", "pt-BR", "--headless"}, ""},
                    OptionCase{{"--screenshot"}, "--screenshot needs a value"},
                    OptionCase{{"--screenshot", ""}, "--screenshot needs a file"},
                    OptionCase{{"--headless", "--screenshot", "x.png"}, "cannot go with --headless"},
                    OptionCase{{"--screenshot", "x.png", "--headless"}, "cannot go with --headless"},
                    OptionCase{{"--locale"}, "--locale needs a value"},
                    OptionCase{{"--locale", ""}, "locale code"},
                    OptionCase{{"--locale", "../../etc"}, "locale code"},
                    OptionCase{{"--locale", "vi vi"}, "locale code"}));

TEST(WindowOptionValues, ArriveParsed) {
  auto r = app::ParseOptions({"--screenshot", "shots/end.png", "--locale", "pt-BR"});
  EXPECT_EQ(r.options.screenshotFile, "shots/end.png");
  EXPECT_EQ(r.options.locale, "pt-BR");
  EXPECT_FALSE(r.options.headless);
}

// SDL would turn the signals into an event of its own; with a window they still quit the game.
TEST(WindowProgram, SigtermQuitsAsClosingTheWindowDoes) {
  programtest::TempFolder d("window-signal");
  programtest::BackgroundProgram run("--data-dir " + d.Sub("data"), d.path / "out.txt",
                                     "ASAN_OPTIONS=detect_leaks=0");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForOutput("GameManager:LoadLevel", std::chrono::seconds(120))) << run.Output();
  EXPECT_THAT(run.Output(), HasSubstr("SdlBackend: "));
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.WaitForExit(std::chrono::seconds(120)), 0) << run.Output();
  EXPECT_THAT(run.Output(), HasSubstr("SIGTERM received: quitting"));
  EXPECT_THAT(run.Output(), HasSubstr("runway: quit after"));
  EXPECT_TRUE(fs::exists(d.path / "data" / "prefs.json"));
}

TEST(WindowProgram, WithoutADisplayAScreenshotRunStopsAndAPlainRunGoesOnHeadless) {
  programtest::TempFolder d("nodisplay");
  std::string shot = d.Sub("end.png");
  auto stopped = RunWith(kNoDisplay, "--seconds 0.5 --data-dir " + d.Sub("data") + " --screenshot " + shot);
  EXPECT_EQ(stopped.code, 1) << stopped.output;
  EXPECT_THAT(stopped.output, HasSubstr("--screenshot needs a window"));
  EXPECT_FALSE(fs::exists(shot));

  auto headless = RunWith(kNoDisplay, "--seconds 0.5 --data-dir " + d.Sub("data"));
  EXPECT_EQ(headless.code, 0) << headless.output;
  EXPECT_THAT(headless.output, HasSubstr("running headless in real time"));
}

TEST(WindowProgram, AScreenshotIntoAMissingFolderStopsBeforeRunning) {
  programtest::TempFolder d("noshotdir");
  auto r =
      RunWith("", "--seconds 5 --data-dir " + d.Sub("data") + " --screenshot " + d.Sub("missing/end.png"));
  EXPECT_EQ(r.code, 2);
  EXPECT_THAT(r.output, HasSubstr("--screenshot: there is no folder"));
  EXPECT_FALSE(fs::exists(d.path / "data" / "runway.log")) << "nothing was started";
}

class WindowRun : public sdltest::WindowTest {};

TEST_F(WindowRun, SavesTheFrameShownAtTheEndAndShowsTheChosenLanguage) {
  OPEN_WINDOW_OR_SKIP();
  backend.reset();  // the program opens its own
  programtest::TempFolder d("window");
  std::string shot = d.Sub("end.png");
  auto r = RunWith("", "--seconds 1 --locale vi --data-dir " + d.Sub("data") + " --screenshot " + shot);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("SdlBackend: "));
  EXPECT_THAT(r.output, HasSubstr("locales, vi selected"));
  EXPECT_THAT(r.output, HasSubstr("screenshot saved to " + shot));
  auto image = engine::ReadImageFile(shot);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 540);
  EXPECT_EQ(image->height, 960);
}

// The preview shows the fade cover over its striped backdrop. How far the cover has come depends on
// the window's frame times (it fades on real time), so only that it has come in is checked here; the
// curve itself is tested headless with a driven clock.
TEST_F(WindowRun, PreviewCatchesTheFadeCoverHalfWay) {
  OPEN_WINDOW_OR_SKIP();
  backend.reset();
  programtest::TempFolder d("preview");
  std::string shot = d.Sub("fade.png");
  auto r = RunWith("", "--seconds 120 --preview fade@0.25 --data-dir " + d.Sub("data") + " --screenshot " + shot);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("Preview: showing fade"));
  auto image = engine::ReadImageFile(shot);
  ASSERT_TRUE(image);
  const uint8_t* under = image->At(image->width / 2, image->height * 3 / 16);  // the first blue stripe
  EXPECT_GT(under[0], 70) << "the cover has come in";
  EXPECT_GT(under[2], 180);
}
