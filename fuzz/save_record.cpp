// The save record, the JSON text stored under "PLAYER_DATA".
#include "FuzzSupport.h"
#include "save/PlayerData.h"

RUNWAY_FUZZ_INIT

namespace {

// What the game writes it must read back cleanly: a problem here is a value lost at the next start.
std::string Stored(const std::string& text, const char* round) {
  PlayerData record;
  std::vector<std::string> problems;
  std::string error;
  if (!PlayerDataFromJson(text, record, &problems, &error))
    fuzz::Fail(std::string(round) + ": the stored form does not load: " + error);
  if (!problems.empty()) fuzz::Fail(std::string(round) + ": the stored form loads with problems: " + problems.front());
  return PlayerDataToJson(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PlayerData record;
  std::vector<std::string> problems;
  std::string error;
  if (!PlayerDataFromJson(std::string(fuzz::Text(data, size)), record, &problems, &error)) return 0;
  // A record saved once and loaded again saves the same from then on: a save and load cycle loses
  // nothing more.
  std::string once = Stored(PlayerDataToJson(record), "first load");
  std::string twice = Stored(once, "second load");
  if (once != twice) fuzz::Fail("the record changed between two save and load cycles:\n" + once + "\n" + twice);
  return 0;
}
