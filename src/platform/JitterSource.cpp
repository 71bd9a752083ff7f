/*
 * Scales a delay by a seeded random factor, with the stream's name hashed into the seed at
 * construction and again on reseeding.
 */
#include "platform/JitterSource.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// FNV-1a: the same on every standard library, unlike std::hash.
uint64_t StableHash(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

// random_ is built from streamHash_, so streamHash_ must stay declared before it.
JitterSource::JitterSource(std::string_view stream, uint64_t seed)
    : streamHash_(StableHash(stream)), random_(seed ^ streamHash_) {}

void JitterSource::Seed(uint64_t seed) {
  std::lock_guard lock(mutex_);
  random_.Seed(seed ^ streamHash_);
}

double JitterSource::Draw(double seconds, double jitter) {
  // The negated test also sends a NaN jitter back here, before anything is drawn.
  if (!(jitter > 0) || !std::isfinite(seconds)) return seconds;
  jitter = std::min(jitter, 1.0);
  double unit;
  {
    std::lock_guard lock(mutex_);
    unit = random_.Value();
  }
  // For 2 seconds, jitter 0.5 and unit 0.75 this gives 2 * 1.25 = 2.5.
  return std::max(0.0, seconds * (1.0 + jitter * (2.0 * unit - 1.0)));
}

}  // namespace platform
