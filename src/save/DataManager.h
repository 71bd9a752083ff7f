// Owner of the save record. LoadData reads "PLAYER_DATA" from the preference store or makes a new
// player; SaveData writes the record back and saves the store at once, so progress survives a crash.
//
// Nothing the player owns is lost to a damaged record:
// - A record that loads with problems (PlayerDataFromJson) keeps all it can use, each problem is
//   logged, the text as stored is kept in "PLAYER_DATA.partial-<time>.json" in the data folder, and
//   neither copy below is refreshed from it.
// - A record that does not parse is kept in "PLAYER_DATA.corrupt-<time>.json" (or under
//   "PLAYER_DATA_CORRUPT" without a data folder). That, or a record that is missing, empty or not a
//   string, loads the first copy that parses, with an error logged: the record in prefs.json.bak,
//   the last good record ("PLAYER_DATA_BACKUP", refreshed from every record that loads cleanly),
//   then the last good record in prefs.json.bak. Without any a new player starts (silently on a
//   first start, where there is nothing at all).
// A record loaded from a copy holds prefs.json.bak for the run, since prefs.json no longer has it.
#pragma once

#include <optional>
#include <string>

#include "core/SingletonComponent.h"
#include "save/PlayerData.h"

namespace Vemko {
class GameSettings;
}

class DataManager : public engine::Component {
 public:
  static constexpr const char* kKey = "PLAYER_DATA";
  static constexpr const char* kBackupKey = "PLAYER_DATA_BACKUP";
  static constexpr const char* kCorruptKey = "PLAYER_DATA_CORRUPT";

  PlayerData playerData;

  // New-player defaults come from `settings` (the configuration's settings record), or from the
  // packaged settings when it is null.
  void LoadData(const Vemko::GameSettings* settings = nullptr);
  void SaveData();
  // Adds in 64 bits and keeps the balance within [0, the largest 32-bit value]. Does not save.
  void ChangeGold(int value);

  // A new player's record with these settings.
  static PlayerData NewPlayer(const Vemko::GameSettings* settings);

 private:
  enum class Loaded { Clean, WithProblems, Unreadable };
  Loaded TryLoad(const std::string& text, const char* what);
  // Writes `text` to a new "<data folder>/<name>-<time>.json". Empty without a data folder, or with
  // the reason when the write fails.
  std::optional<std::string> KeepAside(const std::string& text, const char* name, std::string* error);
  void RelinkStyles();
};
