/*
 * Keeps typed values in a map in memory and mirrors them to a JSON file with a backup beside it.
 * Loading goes from file to bytes to parsed members, numbers being narrowed to a 32-bit int or a
 * float on the way; saving turns the map into text under the lock and writes it after letting go.
 * Two counters link the halves: edits raise changes_, a successful save copies the count it wrote
 * into savedChanges_, and equal counters mean there is nothing to write. Where both mutexes are
 * needed diskMutex_ is taken first, and a new method must keep that order or risk a deadlock.
 */
#include "engine/Prefs.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// The float a double rounds to, or empty when it would round to infinity. The shortest text of
// FLT_MAX ("3.4028235e+38") reads as a double just above it, so the limit is the rounding midpoint.
std::optional<float> ToFloat(double d) {
  constexpr float kMax = std::numeric_limits<float>::max();
  // FLT_MAX is 2^128 - 2^104 and the next step would be 2^128, so the midpoint is 2^128 - 2^103.
  // The midpoint itself rounds to infinity, hence >= below.
  const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (!std::isfinite(d) || std::fabs(d) >= limit) return std::nullopt;
  // Between FLT_MAX and the midpoint the nearest float is FLT_MAX. It is returned by hand because
  // converting a double beyond the float range is undefined.
  if (std::fabs(d) > kMax) return d > 0 ? kMax : -kMax;
  return static_cast<float>(d);
}

// The double whose shortest text is the float's shortest text ("0.1", not "0.10000000149011612"),
// unless that double would not read back as the same float; then the float's exact value.
double FloatForJson(float value) {
  char text[32];
  // to_chars without a precision gives the shortest text that reads back as this float. It adds no
  // terminating null, so the end pointer bounds the parse.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  double shortest = 0.0;
  if (ec != std::errc() || std::from_chars(text, end, shortest).ec != std::errc()) {
    return static_cast<double>(value);
  }
  std::optional<float> back = ToFloat(shortest);
  // Compares bits rather than values, so -0.0 has to come back as -0.0. For 0.1f the text is
  // "0.1", the double 0.1 narrows to the same bits, and 0.1 is what gets stored.
  bool same = back && std::bit_cast<std::uint32_t>(*back) == std::bit_cast<std::uint32_t>(value);
  return same ? shortest : static_cast<double>(value);
}

std::string Quoted(std::string_view key) { return TextExcerpt(key); }

// Missing and Bad are kept apart because only a Bad file is reported and moved aside, and two
// Missing ones mean a first run.
enum class FileState { Missing, Bad, Good };

struct FileRead {
  FileState state = FileState::Missing;
  std::string error;
};

// One file's bytes by Load's rules; `source` names them in messages.
template <class Values>
FileRead ReadPrefsText(std::string_view text, const std::string& source, Values& out, bool reportSkips = true) {
  // The Bad returns come before out.clear(), so text that is rejected leaves the caller's map
  // untouched.
  if (text.empty()) return {FileState::Bad, source + ": file is empty"};
  std::string error;
  std::optional<Json> json = ParseJson(text, &error);
  if (!json) return {FileState::Bad, source + ": " + error};
  if (!json->is_object()) {
    return {FileState::Bad, source + ": not a JSON object but " + json->type_name()};
  }

  out.clear();
  for (const auto& [key, value] : json->items()) {
    auto skip = [&](const std::string& why) {
      if (reportSkips) Log::Warning("Preferences file " + source + ": skipped " + Quoted(key) + ": " + why);
    };
    if (value.is_string()) {
      // Keys of a parsed object are unique and out was just cleared, so emplace always inserts.
      out.emplace(key, value.template get<std::string>());
    } else if (value.is_number_unsigned()) {
      auto n = value.template get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        skip("integer " + value.dump() + " does not fit 32 bits");
      } else {
        out.emplace(key, static_cast<std::int32_t>(n));
      }
    } else if (value.is_number_integer()) {
      auto n = value.template get<std::int64_t>();
      if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
        skip("integer " + value.dump() + " does not fit 32 bits");
      } else {
        out.emplace(key, static_cast<std::int32_t>(n));
      }
    } else if (value.is_number_float()) {
      std::optional<float> f = ToFloat(value.template get<double>());
      if (!f) {
        skip("number " + value.dump() + " is out of float range");
      } else {
        out.emplace(key, *f);
      }
    } else {
      skip(std::string("a value of type ") + value.type_name() + " is not a string, int or float");
    }
  }
  return {FileState::Good, {}};
}

template <class Values>
FileRead ReadPrefsFile(const std::filesystem::path& file, Values& out, bool reportSkips = true) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and goes on to
  // ReadFile instead of passing for a first run.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return {};
  std::string error;
  std::optional<std::string> bytes = ReadFile(file, &error);
  if (!bytes) return {FileState::Bad, error};
  return ReadPrefsText(*bytes, file.string(), out, reportSkips);
}

void ReportBadFile(std::string_view what, const std::filesystem::path& file, const std::string& error) {
  // Kept for a person to inspect, under a name nothing else uses.
  std::string reason;
  std::optional<std::filesystem::path> aside = MoveAside(file, ".corrupt", &reason);
  Log::Error(std::string(what) + " " + file.string() + " cannot be loaded (" + error + "); " +
             (aside ? "kept it as " + aside->string() : reason));
}

// Equality for Put's change check. Values of different types are never equal, so setting int 1
// over float 1.0 is a change and alters the stored type.
bool SameValue(const auto& a, const auto& b) {
  using A = std::decay_t<decltype(a)>;
  using B = std::decay_t<decltype(b)>;
  if constexpr (!std::is_same_v<A, B>) {
    return false;
  } else if constexpr (std::is_same_v<A, float>) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);  // keeps -0.0 apart from 0.0
  } else {
    return a == b;
  }
}

}  // namespace

// Holds both locks for the whole read, so no Get sees a half-loaded map and no save runs in
// between. The state is reset first, which also ends an earlier HoldBackup. fileIsGood_ becomes
// true only if the main file loads; otherwise the next save leaves the backup alone.
PrefsLoadResult PreferenceStore::Load(const std::filesystem::path& folder) {
  std::lock_guard diskLock(diskMutex_);
  std::lock_guard lock(mutex_);
  folder_ = folder;
  values_.clear();
  backupValues_.clear();
  changes_ = savedChanges_ = 0;
  fileIsGood_ = false;
  backupHeld_ = false;

  const std::filesystem::path file = folder / kFileName;
  const std::filesystem::path backup = SiblingPath(file, ".bak");
  FileRead main = ReadPrefsFile(file, values_);
  if (main.state == FileState::Good) {
    fileIsGood_ = true;
    // Read now: the next save replaces the backup with the file just loaded.
    if (ReadPrefsFile(backup, backupValues_, false).state != FileState::Good) backupValues_.clear();
    return PrefsLoadResult::Loaded;
  }
  if (main.state == FileState::Bad) ReportBadFile("Preferences file", file, main.error);

  // Whatever comes next, prefs.json must be written afresh by the next save.
  changes_ = 1;
  FileRead bak = ReadPrefsFile(backup, values_);
  if (bak.state == FileState::Good) {
    backupValues_ = values_;
    Log::Warning("Preferences loaded from the backup " + backup.string());
    return PrefsLoadResult::FromBackup;
  }
  values_.clear();
  if (bak.state == FileState::Bad) ReportBadFile("Preferences backup", backup, bak.error);
  if (main.state == FileState::Missing && bak.state == FileState::Missing) {
    // With no file at all there is nothing to replace, so Save writes nothing until a value is
    // set. After a bad file the count stays 1 and even an empty store is written.
    changes_ = 0;
    return PrefsLoadResult::NoFile;
  }
  Log::Error("No usable preferences in " + folder.string() + "; starting with empty preferences");
  return PrefsLoadResult::StartedEmpty;
}

bool PreferenceStore::LoadText(std::string_view text, std::string_view source, std::string* error) {
  std::lock_guard lock(mutex_);
  // Parsed into a local map so that a failure leaves values_ and the change count as they were.
  Values read;
  FileRead result = ReadPrefsText(text, std::string(source), read);
  if (result.state != FileState::Good) {
    if (error) *error = result.error;
    return false;
  }
  values_ = std::move(read);
  ++changes_;
  return true;
}

// Shared by the setters. Storing an equal value does not count as a change, so a later Save can
// still skip the write. Going from 5 to 6 and back to 5 counts twice, and Save then writes
// although the content is the same.
void PreferenceStore::Put(std::string_view key, Value value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else if (std::visit([](const auto& a, const auto& b) { return SameValue(a, b); }, it->second, value)) {
    return;
  } else {
    it->second = std::move(value);
  }
  ++changes_;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}
void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning("Preference " + Quoted(key) + " not set: a float must be finite");
    return;
  }
  Put(key, value);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) {
    // get_if gives null when the key holds another type, which then falls through to the default.
    // The string is copied while the lock is held, so the caller never refers into the map.
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  }
  return std::string(defaultValue);
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* n = std::get_if<std::int32_t>(&it->second)) return *n;
  }
  return defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* f = std::get_if<float>(&it->second)) return *f;
  }
  return defaultValue;
}

std::string PreferenceStore::GetBackupString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  // Reads the copy taken by Load; setters, deletes and saves do not alter it.
  auto it = backupValues_.find(key);
  if (it != backupValues_.end()) {
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  }
  return std::string(defaultValue);
}

void PreferenceStore::HoldBackup() {
  std::lock_guard lock(mutex_);
  backupHeld_ = true;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  ++changes_;
}

void PreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (values_.empty()) return;
  values_.clear();
  ++changes_;
}

std::string PreferenceStore::Text() const {
  std::lock_guard lock(mutex_);
  return TextLocked();
}

// The caller must hold mutex_, which is not recursive, so this must not lock it again.
std::string PreferenceStore::TextLocked() const {
  Json json = Json::object();
  for (const auto& [key, value] : values_) {
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) {
            // Assigning the float directly would widen it, and 0.1f would be written as
            // 0.10000000149011612.
            json[key] = FloatForJson(v);
          } else {
            json[key] = v;
          }
        },
        value);
  }
  // The replace handler matters because the default one throws on a string that is not valid
  // UTF-8.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

bool PreferenceStore::Save() {
  std::lock_guard diskLock(diskMutex_);
  std::string text;
  std::uint64_t changes = 0;
  std::filesystem::path file;
  bool keepBackup = false;
  {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) {
      throw std::logic_error("PreferenceStore::Save: no folder to save to. Forgot to call Load(folder)?");
    }
    if (changes_ == savedChanges_) return true;
    text = TextLocked();
    // The count belongs to the text just taken. If a Set raises changes_ from 7 to 8 during the
    // write, savedChanges_ becomes 7 and the next Save writes again.
    changes = changes_;
    file = folder_ / kFileName;
    // The existing file becomes the backup only if it is known to be good and no caller has asked
    // to hold the old backup.
    keepBackup = fileIsGood_ && !backupHeld_;
  }

  std::string error;
  std::vector<std::filesystem::path> movedAside;
  bool written = WriteFileAtomically(file, text, &error, {.keepBackup = keepBackup, .movedAside = &movedAside});
  for (const std::filesystem::path& aside : movedAside)
    Log::Warning("Preferences: a leftover folder was in the way of saving; moved it to " + aside.string());
  if (!written) {
    Log::Error("Preferences not saved: " + error);
    // savedChanges_ is not advanced, so the next Save tries again.
    return false;
  }
  std::lock_guard lock(mutex_);
  savedChanges_ = changes;
  fileIsGood_ = true;
  return true;
}

std::filesystem::path PreferenceStore::FilePath() const {
  std::lock_guard lock(mutex_);
  return folder_.empty() ? std::filesystem::path() : folder_ / kFileName;
}

}  // namespace engine
