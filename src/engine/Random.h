// The one random generator of a run. Seeded from --seed (otherwise from the clock), so a seeded run
// repeats exactly. The draws are computed here rather than by <random>'s distributions, whose results
// differ between standard libraries.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // An integer in [min, max); min when max <= min.
  int Range(int min, int max);
  // A float in [min, max].
  float Range(float min, float max);
  // A float in [0, 1).
  float Value();
  uint64_t NextU64();

  // How many numbers were drawn since seeding; tests use it to see that nothing was drawn.
  uint64_t drawCount() const { return draws_; }

  static uint64_t ClockSeed();

 private:
  uint64_t s_[4]{};
  uint64_t seed_ = 0;
  uint64_t draws_ = 0;
};

}  // namespace engine
