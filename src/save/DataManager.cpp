/*
 * Loads the player's save record from the preference store into playerData, changes its gold
 * balance and writes it back. LoadData gives each candidate text to TryLoad, which parses it, logs
 * its problems, replaces playerData and relinks the styles. The result decides whether the good
 * copy is refreshed, the text is set aside, or the next copy is tried, with NewPlayer as the last
 * resort. ChangeGold works in memory only, so a change reaches the disk with the next SaveData.
 */
#include "save/DataManager.h"

#include <filesystem>
#include <limits>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "services/GameSettings.h"

namespace {
constexpr const char* kLog = "DataManager:LoadData: ";
}

// Works without any settings at all: when Instance() also gives null, the player gets 100 coins
// and a ratePopupTime of 3.
PlayerData DataManager::NewPlayer(const Vemko::GameSettings* settings) {
  if (!settings) settings = Vemko::GameSettings::Instance();
  PlayerData d;
  d.listStyleOwned = {0};
  d.coin = settings ? settings->player_default_gold : 100;
  if (d.coin < 0) {
    engine::Log::Warning(std::string(kLog) + "player_default_gold " + std::to_string(d.coin) +
                         " is below 0; a new player starts with 0");
    d.coin = 0;
  }
  d.ratePopupTime = settings ? settings->level_show_rate : 3;
  d.isFirstPlay = true;
  // Only a zero is replaced, so a nonzero default from PlayerData stays.
  if (d.onlineRwCount == 0) d.onlineRwCount = 2;
  return d;
}

void DataManager::LoadData(const Vemko::GameSettings* settings) {
  engine::PreferenceStore& prefs = runtime().prefs();
  const std::string text = prefs.GetString(kKey, "");
  std::string what;
  if (!text.empty()) {
    switch (TryLoad(text, "record")) {
      // The text is copied under kBackupKey only after it parsed without a problem, so that copy
      // can stand in for a later record that is damaged.
      case Loaded::Clean: prefs.SetString(kBackupKey, text); return;
      case Loaded::WithProblems: {
        // The copies stay as they were: the next save writes the record without what could not be used.
        prefs.HoldBackup();
        std::string error;
        if (auto path = KeepAside(text, "PLAYER_DATA.partial", &error))
          engine::Log::Warning(std::string(kLog) + "the record as stored was kept in " + *path);
        else if (!error.empty())
          engine::Log::Warning(std::string(kLog) + "cannot keep the record as stored in a file: " + error);
        return;
      }
      case Loaded::Unreadable: break;
    }
    std::string error;
    if (auto path = KeepAside(text, "PLAYER_DATA.corrupt", &error)) {
      engine::Log::Error(std::string(kLog) + "the unreadable record was kept in " + *path);
    } else {
      if (!error.empty())
        engine::Log::Error(std::string(kLog) + "cannot keep the unreadable record in a file: " + error);
      // Reached both when the write failed and when there is no data folder; only the first sets
      // `error`, so only the first is logged.
      prefs.SetString(kCorruptKey, text);
    }
    what = "does not parse";
  } else {
    // `text` is empty in all three cases. Asking again with "?" as the fallback tells them apart:
    // an empty result is a stored empty string, while "?" means the key holds something other than
    // a string.
    what = !prefs.HasKey(kKey)                  ? "is missing"
           : prefs.GetString(kKey, "?").empty() ? "is empty"
                                                : "is not a string";
  }

  // The most recent copy first: the file's previous version holds the record of the save before.
  struct Copy {
    std::string text;
    const char* name;
  };
  const Copy copies[] = {
      {prefs.GetBackupString(kKey), "the record in prefs.json.bak"},
      {prefs.GetString(kBackupKey), "the last good record"},
      {prefs.GetBackupString(kBackupKey), "the last good record in prefs.json.bak"},
  };
  bool anyCopy = false;
  for (const Copy& copy : copies) {
    // A copy equal to `text` has already failed to parse, so trying it again would only log the
    // same error twice.
    if (copy.text.empty() || copy.text == text) continue;
    anyCopy = true;
    // A copy that loads with problems is accepted too; only an unreadable one passes the turn to
    // the next.
    if (TryLoad(copy.text, copy.name) == Loaded::Unreadable) continue;
    engine::Log::Error(std::string(kLog) + "the save record " + what + "; " + copy.name + " was loaded");
    prefs.SetString(kKey, copy.text);
    prefs.HoldBackup();
    return;
  }
  playerData = NewPlayer(settings);
  // anyCopy matters here: a missing record with unreadable copies is a loss to report, not a first
  // start.
  if (text.empty() && !prefs.HasKey(kKey) && !anyCopy) return;  // a first start
  engine::Log::Error(std::string(kLog) + "the save record " + what +
                     " and there is no good copy; a new record was started" +
                     (text.empty() ? "" : " (the old text is kept)"));
}

DataManager::Loaded DataManager::TryLoad(const std::string& text, const char* what) {
  std::vector<std::string> problems;
  std::string error;
  // Parsing into a local leaves playerData untouched when the text is unreadable, so LoadData can
  // go on to another copy.
  PlayerData d;
  if (!PlayerDataFromJson(text, d, &problems, &error)) {
    engine::Log::Error(std::string(kLog) + what + " does not parse: " + error);
    return Loaded::Unreadable;
  }
  for (const std::string& p : problems) engine::Log::Warning(std::string(kLog) + what + ": " + p);
  playerData = std::move(d);
  RelinkStyles();
  return problems.empty() ? Loaded::Clean : Loaded::WithProblems;
}

std::optional<std::string> DataManager::KeepAside(const std::string& text, const char* name,
                                                  std::string* error) {
  const std::string& folder = runtime().application.persistentDataPath;
  if (folder.empty()) return std::nullopt;
  auto path = engine::WriteAside(std::filesystem::path(folder) / name, ".json", text, error);
  return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

void DataManager::RelinkStyles() {
  // The snapshot stores every plain field; only the picture and the effect template come back from
  // the style table.
  CustomStyleManager* styles = CustomStyleManager::ins();
  // Pointers to the two slots let one loop update both in place. An empty slot is skipped, and
  // without a style table both keep what they loaded.
  for (std::optional<StyleData>* slot : {&playerData.curOutfit, &playerData.curEffect}) {
    if (!*slot || !styles) continue;
    if (const StyleData* s = styles->GetStyleData((*slot)->styleId)) {
      (*slot)->icon = s->icon;
      (*slot)->effectPrefab = s->effectPrefab;
    } else {
      engine::Log::Warning(std::string(kLog) + "style " + std::to_string((*slot)->styleId) +
                           " of the save record is not in the style table");
    }
  }
}

void DataManager::SaveData() {
  engine::PreferenceStore& prefs = runtime().prefs();
  prefs.SetString(kKey, PlayerDataToJson(playerData));
  if (prefs.FilePath().empty()) return;  // a store without a folder (tests) keeps it in memory
  if (!prefs.Save()) engine::Log::Error("DataManager:SaveData: the save record could not be written to disk");
}

void DataManager::ChangeGold(int value) {
  // The sum is taken in 64 bits because an int could overflow before the clamp: 2147483000 + 1000
  // gives 2147484000, which is stored as 2147483647. With 50 coins, a value of -80 gives 0.
  int64_t sum = static_cast<int64_t>(playerData.coin) + value;
  if (sum < 0) sum = 0;
  if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
  playerData.coin = static_cast<int>(sum);
}
