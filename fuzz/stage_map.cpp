// Stage maps (content/maps/<name>.json), decoded as a content worker does.
#include <cmath>
#include <exception>

#include "FuzzSupport.h"
#include "catalogue/StageMap.h"
#include "engine/SceneObject.h"

RUNWAY_FUZZ_INIT

namespace {

bool Finite(engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(engine::Color c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<StageMapDescription> map;
  try {
    map = DecodeStageMap(fuzz::Text(data, size));
  } catch (const std::exception&) {
    return 0;  // how the decoder refuses a description; the loader logs it and the load fails
  }
  // The parts become transforms and materials: a number that is not finite would spread through them.
  for (std::size_t i = 0; i < map->parts.size(); ++i) {
    const StageMapPart& p = map->parts[i];
    if (!Finite(p.position) || !Finite(p.rotation) || !Finite(p.scale) || !Finite(p.color))
      fuzz::Fail("part " + std::to_string(i) + " holds a number that is not finite");
  }
  return 0;
}
