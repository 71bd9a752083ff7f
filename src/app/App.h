// The program: sets up the data folder, logging, the runtime and a back end, then runs the loop.
#pragma once

#include <optional>

#include "app/Options.h"

namespace engine {
class Runtime;
}

namespace app {

// Returns the process exit code.
int Run(const Options& options);

// Runs frames until `seconds` of unscaled time have passed (forever when empty) or the application
// asks to quit (a closed window, SIGINT, SIGTERM). `fixedStep` runs 1/60 s frames as fast as it can;
// otherwise frames follow the clock at the target frame rate.
void RunLoop(engine::Runtime& runtime, std::optional<double> seconds, bool fixedStep);

}  // namespace app
