// The command line of `runway`.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::optional<double> seconds;  // run time, unscaled
  std::string dataDir;
  std::string contentDir;  // empty: the content folder the build was made with
  std::optional<uint64_t> seed;
  std::optional<std::chrono::system_clock::time_point> clock;  // the wall clock at the start
  bool offline = false;
  std::string remoteConfigFile;
  std::string servicesFile;
  std::string screenshotFile;  // window mode: the frame shown at the end, as PNG
  std::string locale;          // a locale code ("vi", "pt-BR"); empty: the game's own choice
  std::string preview;         // a framework panel to show once the lobby starts (game/ScreenPreview.h)
  double previewSeconds = 1;   // then the run ends this much real time later
  std::string shotAt;          // a moment of the played level to end the run at (game/LevelMoment.h)
  double shotAtSeconds = 0.5;  // then the run ends this much run time later
  bool danceStage = false;     // open the dance stage preview instead of the game
  bool autoplay = false;       // a seeded bot plays (game/Autoplay.h)
  int levels = 0;              // with autoplay: stop after this many finished levels; 0 plays on
  bool showVersion = false;
  bool showHelp = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
