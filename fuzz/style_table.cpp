// The style table (content/styles/styles.json).
#include "FuzzSupport.h"
#include "catalogue/StyleTable.h"
#include "save/PlayerData.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  auto table = ParseStyleTable(fuzz::Text(data, size), errors);
  if (!table) return 0;
  // The player wears a style as a snapshot in the save record: whatever the table gives must be kept
  // there as it is.
  for (const StyleEntry& entry : *table) {
    PlayerData worn;
    worn.curOutfit = entry.data;
    std::string stored = PlayerDataToJson(worn);
    PlayerData back;
    std::vector<std::string> problems;
    std::string error;
    if (!PlayerDataFromJson(stored, back, &problems, &error) || !problems.empty())
      fuzz::Fail("style " + std::to_string(entry.data.styleId) + " does not load back from the save record: " +
                 (problems.empty() ? error : problems.front()) + "\n" + stored);
    if (PlayerDataToJson(back) != stored)
      fuzz::Fail("style " + std::to_string(entry.data.styleId) + " loads back different:\n" + stored);
  }
  return 0;
}
