// Shared by the fuzz targets. Each target feeds libFuzzer's bytes to one reader of outside input, the
// very function the game calls, and stops the run (a crash libFuzzer keeps as an artifact) when a
// property of that reader fails; everything a reader refuses is fine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Log.h"

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The readers log what they refuse; the lines are still made, only not printed.
inline void MuteLog() { engine::Log::SetStderrEnabled(false); }

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz

#define RUNWAY_FUZZ_INIT                                          \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {           \
    fuzz::MuteLog();                                              \
    return 0;                                                     \
  }
