// The authors' item tables (content/tables/<folder>.json) that runway-import copies into catalogues.
#include "FuzzSupport.h"
#include "catalogue/CatalogueJson.h"
#include "engine/Json.h"
#include "import/Import.h"

namespace {
ScriptableHat packagedHats;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::MuteLog();
  std::string error;
  auto text = engine::ReadFile(RUNWAY_CONTENT_DIR "/catalogues/hats.json", &error);
  std::vector<std::string> errors;
  auto hats = text ? ParseCatalogue<ItemType::Hat>(*text, errors) : std::nullopt;
  if (!hats) fuzz::Fail("the packaged hat catalogue does not load: " + error);
  packagedHats = std::move(*hats);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  auto rows = ParseItemTable(fuzz::Text(data, size), errors);
  if (!rows) return 0;
  // An imported catalogue is written back for the game: it must still be one the game loads.
  ScriptableHat hats = packagedHats;
  ImportRows<ItemType::Hat>(*rows, hats);
  std::string stored = WriteCatalogue(hats);
  std::vector<std::string> problems;
  if (!ParseCatalogue<ItemType::Hat>(stored, problems))
    fuzz::Fail("an imported catalogue does not load: " + problems.front());
  return 0;
}
