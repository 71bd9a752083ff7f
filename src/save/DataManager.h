// Owner of the save record. LoadData reads "PLAYER_DATA" from the preference store or makes a new
// player; SaveData writes the record back and saves the store at once, so progress survives a crash.
//
// A stored record that does not parse never wipes the player's progress: its text is kept aside (a
// file in the data folder, or the "PLAYER_DATA_CORRUPT" key without one), the last good record
// ("PLAYER_DATA_BACKUP", refreshed from every record that loads) is used if there is one, otherwise a
// new record, and an error is logged. A member of the wrong type keeps its default; the rest loads.
#pragma once

#include "save/PlayerData.h"
#include "core/SingletonComponent.h"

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
  bool TryLoad(const std::string& text, const char* what);
  void KeepAside(const std::string& text);
  void RelinkStyles();
};
