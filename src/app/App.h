// The program: sets up the data folder, logging, the runtime and a back end, then runs the loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"

namespace engine {
class Runtime;
class SdlBackend;
}  // namespace engine
namespace game {
class Autoplay;
}

namespace app {

// Returns the process exit code.
int Run(const Options& options);

// One run of the game as the program makes it (data folder, log file, stand-ins, runtime, back end,
// scenes, preview and bot), without the loop, so a benchmark can time the program's own frames.
class Session {
 public:
  using PrintLine = std::function<void(const std::string&)>;
  // Empty, with `exitCode` set and the reason on standard error, when the options cannot make a run.
  // `printLine` gets the bot's line per level; empty: standard output.
  static std::unique_ptr<Session> Open(const Options& options, int& exitCode, PrintLine printLine = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Runtime& runtime();
  game::Autoplay* bot();         // null without --autoplay
  engine::SdlBackend* window();  // null in a headless run
  // The bot's verdict, the screenshot, the quit notice and the preferences saved; returns the exit
  // code. Runs once; the destructor calls it when nobody did.
  int Close();

 private:
  Session();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Runs frames until `seconds` of unscaled time have passed (forever when empty) or the application
// asks to quit (a closed window, SIGINT, SIGTERM). `fixedStep` runs 1/60 s frames as fast as it can;
// otherwise frames follow the clock at the target frame rate.
void RunLoop(engine::Runtime& runtime, std::optional<double> seconds, bool fixedStep);

}  // namespace app
