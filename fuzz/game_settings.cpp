// GameSettings.json in the data folder.
#include "FuzzSupport.h"
#include "services/GameSettings.h"
#include "services/JsonUtils.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vemko::Utilities::JsonUtils;
  Vemko::GameSettings settings;
  std::string error;
  if (!JsonUtils::FromJson(settings, std::string(fuzz::Text(data, size)), &error)) return 0;
  // What the game saves after loading must load back to the same settings.
  std::string saved = JsonUtils::ToJson(settings);
  Vemko::GameSettings again;
  if (!JsonUtils::FromJson(again, saved, &error)) fuzz::Fail("the saved settings do not load: " + error);
  if (JsonUtils::ToJson(again) != saved) fuzz::Fail("the saved settings load back different:\n" + saved);
  return 0;
}
