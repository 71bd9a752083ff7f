// prefs.json, the preference store file.
#include "FuzzSupport.h"
#include "engine/Prefs.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::PreferenceStore store;
  std::string error;
  if (!store.LoadText(fuzz::Text(data, size), "prefs.json", &error)) return 0;
  store.GetString("PLAYER_DATA");
  store.GetInt("LocalKey");
  store.GetFloat("musicVolume");
  return 0;
}
