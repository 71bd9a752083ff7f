// The program: sets up the data folder, logging, the runtime and a back end, then runs the loop.
#pragma once

#include "app/Options.h"

namespace app {

// Returns the process exit code.
int Run(const Options& options);

}  // namespace app
