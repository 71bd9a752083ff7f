/*
 * Keeps one heap-allocated wait per distinct float in a map built on first use, so a returned
 * reference outlasts later insertions.
 */
#include "core/Yielders.h"

#include <map>
#include <memory>

namespace {
std::map<float, std::unique_ptr<engine::WaitForSeconds>>& Cache() {
  static std::map<float, std::unique_ptr<engine::WaitForSeconds>> cache;
  return cache;
}
}  // namespace

const engine::WaitForSeconds& Yielders::Get(float seconds) {
  auto& slot = Cache()[seconds];
  if (!slot) slot = std::make_unique<engine::WaitForSeconds>(seconds);
  return *slot;
}

int Yielders::CachedCount() { return static_cast<int>(Cache().size()); }
