// Stage maps (content/maps/<name>.json), decoded as a content worker does.
#include <exception>

#include "FuzzSupport.h"
#include "catalogue/StageMap.h"
#include "engine/SceneObject.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    DecodeStageMap(fuzz::Text(data, size));
  } catch (const std::exception&) {
    // How the decoder refuses a description; the loader logs it and the load fails.
  }
  return 0;
}
