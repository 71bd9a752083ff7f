// Seeded jitter for the stand-ins' delays. Each stand-in draws from its own stream (the run's seed
// mixed with the stream's name), so the draws of one never shift those of another and a seeded run
// repeats exactly. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/Random.h"

namespace platform {

class JitterSource {
 public:
  explicit JitterSource(std::string_view stream, uint64_t seed = 0);

  void Seed(uint64_t seed);

  // `seconds` scaled by a factor drawn evenly from [1 - jitter, 1 + jitter); jitter is clamped to
  // [0, 1]. With no jitter nothing is drawn, so turning jitter on for one delay leaves the others'
  // draws as they were.
  double Draw(double seconds, double jitter);

 private:
  std::mutex mutex_;
  uint64_t streamHash_;
  engine::Random random_;
};

}  // namespace platform
