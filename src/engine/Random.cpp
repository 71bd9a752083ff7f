/*
 * A seeded generator: SplitMix stretches one 64-bit seed into the state words, NextU64 steps that
 * state, and the other draws are built on it. The same seed and the same order of calls repeat the
 * same results.
 */
#include "engine/Random.h"

#include <chrono>

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  draws_ = 0;
  uint64_t x = seed;
  for (auto& s : s_) s = SplitMix(x);
}

uint64_t Random::NextU64() {  // xoshiro256**
  ++draws_;
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  // An empty range returns min without using a draw.
  if (max <= min) return min;
  // Widened to 64 bits first, since INT_MAX - INT_MIN overflows an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = NextU64();
  while (v >= limit);
  return static_cast<int>(min + static_cast<int64_t>(v % span));
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, just below 1.
float Random::Value() { return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
  float t = static_cast<float>(NextU64() >> 40) * (1.0f / 16777215.0f);  // [0, 1] inclusive
  return min + (max - min) * t;
}

uint64_t Random::ClockSeed() {
  return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace engine
