#include "save/DataManager.h"

#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "services/GameSettings.h"

PlayerData DataManager::NewPlayer(const Vemko::GameSettings* settings) {
  if (!settings) settings = Vemko::GameSettings::Instance();
  PlayerData d;
  d.listStyleOwned = {0};
  d.coin = settings ? settings->player_default_gold : 100;
  d.ratePopupTime = settings ? settings->level_show_rate : 3;
  d.isFirstPlay = true;
  if (d.onlineRwCount == 0) d.onlineRwCount = 2;
  return d;
}

void DataManager::LoadData(const Vemko::GameSettings* settings) {
  engine::PreferenceStore& prefs = runtime().prefs();
  std::string text = prefs.GetString(kKey, "");
  if (text.empty()) {
    playerData = NewPlayer(settings);
    return;
  }
  if (TryLoad(text, "record")) {
    prefs.SetString(kBackupKey, text);
    return;
  }
  KeepAside(text);
  std::string backup = prefs.GetString(kBackupKey, "");
  if (!backup.empty() && TryLoad(backup, "last good record")) {
    engine::Log::Error("DataManager:LoadData: the save record does not parse; the last good record was loaded");
    prefs.SetString(kKey, backup);
    return;
  }
  engine::Log::Error("DataManager:LoadData: the save record does not parse and there is no good copy; a new "
                     "record was started (the old text is kept)");
  playerData = NewPlayer(settings);
}

bool DataManager::TryLoad(const std::string& text, const char* what) {
  std::vector<std::string> problems;
  std::string error;
  PlayerData d;
  if (!PlayerDataFromJson(text, d, &problems, &error)) {
    engine::Log::Error(std::string("DataManager:LoadData: the ") + what + " does not parse: " + error);
    return false;
  }
  for (const std::string& p : problems)
    engine::Log::Warning("DataManager:LoadData: member " + p + " has the wrong type and keeps its default");
  playerData = std::move(d);
  RelinkStyles();
  return true;
}

void DataManager::KeepAside(const std::string& text) {
  const std::string& folder = runtime().application.persistentDataPath;
  if (!folder.empty()) {
    auto path = std::filesystem::path(folder) /
                ("PLAYER_DATA.corrupt-" + std::to_string(std::time(nullptr)) + ".json");
    std::string error;
    if (engine::WriteFileAtomically(path, text, &error)) {
      engine::Log::Error("DataManager:LoadData: the unreadable record was kept in " + path.string());
      return;
    }
    engine::Log::Error("DataManager:LoadData: cannot keep the unreadable record in a file: " + error);
  }
  runtime().prefs().SetString(kCorruptKey, text);
}

void DataManager::RelinkStyles() {
  // The stored snapshot names no picture or template; the style table gives them back.
  CustomStyleManager* styles = CustomStyleManager::ins();
  for (std::optional<StyleData>* slot : {&playerData.curOutfit, &playerData.curEffect}) {
    if (!*slot || !styles) continue;
    if (const StyleData* s = styles->GetStyleData((*slot)->styleId))
      **slot = *s;
    else
      engine::Log::Warning("DataManager:LoadData: style " + std::to_string((*slot)->styleId) +
                           " of the save record is not in the style table");
  }
}

void DataManager::SaveData() {
  engine::PreferenceStore& prefs = runtime().prefs();
  prefs.SetString(kKey, PlayerDataToJson(playerData));
  if (prefs.FilePath().empty()) return;  // a store without a folder (tests) keeps it in memory
  if (!prefs.Save()) engine::Log::Error("DataManager:SaveData: the save record could not be written to disk");
}

void DataManager::ChangeGold(int value) {
  int64_t sum = static_cast<int64_t>(playerData.coin) + value;
  if (sum < 0) sum = 0;
  if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
  playerData.coin = static_cast<int>(sum);
}
