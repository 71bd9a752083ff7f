// prefs.json, the preference store file.
#include "FuzzSupport.h"
#include "engine/Prefs.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::PreferenceStore store;
  std::string error;
  if (!store.LoadText(fuzz::Text(data, size), "prefs.json", &error)) return 0;
  // What a save writes loads back to the same values: Get* returns exactly what the file held.
  const std::string saved = store.Text();
  engine::PreferenceStore again;
  if (!again.LoadText(saved, "saved prefs.json", &error)) fuzz::Fail("the saved file does not load: " + error);
  if (again.Text() != saved) fuzz::Fail("the saved file loads back different:\n" + saved + "\n" + again.Text());
  return 0;
}
