// The --services file: how the outside-service stand-ins behave.
#include "FuzzSupport.h"
#include "platform/ServicesConfig.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  platform::ServicesConfig::Parse(fuzz::Text(data, size), &error);
  return 0;
}
