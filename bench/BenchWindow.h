// A hidden window for the benchmarks that draw, quiet while it opens; GL ES 3 when the benchmark's
// first argument is not 0. Null, with the benchmark marked skipped, when no display is there.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace bench {

inline std::unique_ptr<engine::SdlBackend> OpenHiddenWindow(engine::Runtime& rt, benchmark::State& state) {
  std::unique_ptr<engine::SdlBackend> window;
  {
    engine::TestLogSink quiet;
    window = engine::SdlBackend::Create(rt, {.vsync = false, .hidden = true, .forceGles = state.range(0) != 0});
  }
  if (!window) state.SkipWithError("no window can be opened (run under xvfb-run)");
  return window;
}

}  // namespace bench
