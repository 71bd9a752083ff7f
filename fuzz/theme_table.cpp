// The theme table (content/themes.json).
#include "FuzzSupport.h"
#include "catalogue/ThemeData.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  // The result is dropped and no property is checked: the run exercises the parser alone.
  ParseThemeTable(fuzz::Text(data, size), errors);
  return 0;
}
