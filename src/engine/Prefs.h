// Preference store: strings, 32-bit ints and floats by key, kept in "<data folder>/prefs.json".
//
// The file is one JSON object from key to value, indented and sorted by key, so a person can read it:
//   {
//     "LocalKey": 4,
//     "PLAYER_DATA": "{\"gold\":120}",
//     "musicVolume": 0.75
//   }
// The JSON form carries the type. A string is a string; a number written without fraction or exponent
// is an int (it must fit 32 bits); a number with a fraction or an exponent is a float. Floats are
// always written that way ("1.0", never "1"), in the shortest text that reads back as the same float,
// so GetInt and GetFloat get back exactly what was set. A hand edit of "musicVolume": 1 therefore makes
// it an int, and GetFloat("musicVolume") then returns its default. Get* of a missing key or of a key
// holding another type returns the default. JSON has no NaN or infinity, so SetFloat refuses them with
// a warning. Strings are UTF-8; bytes that are not are saved as U+FFFD.
//
// Set*, Delete* change memory only; Save() writes the file, and only when something changed. Saving uses
// WriteFileAtomically (engine/Json.h) and keeps the previous good file as "prefs.json.bak", so a crash
// at any moment leaves a loadable file behind. A failed save is logged and returns false; the file on
// disk stays as it was and the values stay in memory for the next try. A leftover folder in the way of
// the temporary files ("prefs.json.tmp", "prefs.json.bak.tmp") is moved aside with a warning.
//
// Load(folder) never lets bad data replace good data. A "prefs.json" that cannot be read, is not a
// regular file (it is never opened in a way that could block) or is not a JSON object is logged as an
// error and kept aside as "prefs.json.corrupt-<unix time>" (never deleted, never overwritten); the
// store then loads "prefs.json.bak", and failing that starts empty. A member of any other type
// (array, object, null, boolean, an out-of-range number) is skipped with a warning; the rest loads.
//
// Every operation takes the store's lock, and Save() writes outside it, so saving on a worker thread
// does not hold up the main thread's Get and Set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

enum class PrefsLoadResult {
  Loaded,        // from prefs.json
  NoFile,        // first run: neither prefs.json nor its backup exists
  FromBackup,    // prefs.json was missing or bad, prefs.json.bak was loaded
  StartedEmpty,  // both were bad; nothing could be loaded
};

class PreferenceStore {
 public:
  static constexpr std::string_view kFileName = "prefs.json";

  // Replaces the values in memory by those stored in `folder`, which later saves write to.
  PrefsLoadResult Load(const std::filesystem::path& folder);
  // Load's reading of one file, on its bytes (`source` names them in messages): the usable members
  // replace the values in memory and a later Save writes them. Text that is not a JSON object changes
  // nothing and gives false with the reason. Touches no file and no folder.
  bool LoadText(std::string_view text, std::string_view source, std::string* error = nullptr);

  void SetString(std::string_view key, std::string_view value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, std::int32_t value);
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

  // The string `key` held in the last good copy (prefs.json.bak) when Load ran, else the default; for
  // a caller that finds its key missing from prefs.json. The next Save replaces that copy on disk.
  std::string GetBackupString(std::string_view key, std::string_view defaultValue = {}) const;

  // Leaves prefs.json.bak as it is for every save until the next Load: for a caller that found its
  // data in prefs.json missing or damaged, so the file being replaced is no longer a good copy.
  void HoldBackup();

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Throws std::logic_error when called before Load(): there is no folder to write to.
  bool Save();
  // What Save writes for the values in memory now.
  std::string Text() const;

  // Empty before Load().
  std::filesystem::path FilePath() const;

 private:
  using Value = std::variant<std::string, std::int32_t, float>;
  using Values = std::map<std::string, Value, std::less<>>;

  void Put(std::string_view key, Value value);
  std::string TextLocked() const;

  mutable std::mutex mutex_;
  // Held for a whole save or load so two of them never share the temporary files.
  std::mutex diskMutex_;
  Values values_;
  Values backupValues_;
  std::filesystem::path folder_;
  std::uint64_t changes_ = 0;
  std::uint64_t savedChanges_ = 0;
  // prefs.json holds data this store loaded or wrote, so it is worth keeping as the backup.
  bool fileIsGood_ = false;
  bool backupHeld_ = false;
};

}  // namespace engine
