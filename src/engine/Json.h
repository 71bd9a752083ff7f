// Small file and JSON helpers shared by every reader and writer of outside files.
//
// Errors come back as text ("<path>: <what>: <errno text>") for the caller to log or print; nothing
// here logs by itself. Include <nlohmann/json.hpp> in the .cpp that uses the parsed values.
//
// WriteFileAtomically is the one crash-safe write of the project: the bytes go to "<path>.tmp",
// are flushed and fsync'ed, then renamed over <path>, and the folder is fsync'ed. A reader therefore
// sees either the complete old file or the complete new one, whatever moment the process or machine
// dies. With keepBackup, the file being replaced first becomes "<path>.bak" (a hard link renamed
// into place, or a synced copy where links are not supported), so the last good copy survives even
// a bad write that later turns out unreadable. A leftover entry in the way of the temporary names
// that cannot simply be removed (a folder) is moved aside rather than failing every later write.
//
// Kept-aside copies (MoveAside, WriteAside) are named "<base>-<unix time><ext>", with "-2", "-3", ...
// after the time when that name is taken, and never replace an entry.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The deepest nesting of arrays and objects ParseJson accepts. Packaged content needs five levels;
// the library copies, compares and writes values recursively, so a deeper outside value could
// overflow the stack long after it was read.
inline constexpr int kMaxJsonDepth = 64;

// Parses one JSON document from outside the program; every reader of outside JSON goes through it.
// Nesting deeper than kMaxJsonDepth is refused before parsing. On failure returns empty and, if
// `error` is given, the reason.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr);

// How much of an outside value a message shows.
inline constexpr std::size_t kExcerptChars = 60;

// A value for a message: its JSON text, cut after about `maxChars` characters with "...". Writes no
// more than it shows, so a huge or deep value costs no more than a small one.
std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars = kExcerptChars);

// Outside text for a message: a quoted JSON string with control characters escaped, cut after about
// `maxChars` characters with "...".
std::string TextExcerpt(std::string_view text, std::size_t maxChars = kExcerptChars);

// The whole file as bytes; empty (with the reason) when it cannot be opened or read. Only regular
// files are read: a FIFO, a device or a folder is refused at once instead of blocking the reader.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error = nullptr);

// ReadFile + ParseJson; the error names the file.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, std::string* error = nullptr);

struct AtomicWriteOptions {
  // Keep the file being replaced as "<path>.bak". Only ask for this when that file is known good.
  bool keepBackup = false;
  // Receives the names that leftover entries in the way of the temporary files were moved to.
  std::vector<std::filesystem::path>* movedAside = nullptr;
};

// Returns false with the reason when any step fails; <path> is then untouched and the temporary
// file removed. The folder must exist.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, AtomicWriteOptions options = {});

// Moves `path` (a file, a folder or anything else) to "<path><tag>-<unix time>". Returns the new
// name, or empty with the reason.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view tag,
                                               std::string* error = nullptr);

// Writes `bytes` crash-safely to a new file "<base>-<unix time><ext>". Returns its name, or empty with
// the reason.
std::optional<std::filesystem::path> WriteAside(const std::filesystem::path& base, std::string_view ext,
                                                std::string_view bytes, std::string* error = nullptr);

// "<path><suffix>", e.g. SiblingPath(p, ".bak").
std::filesystem::path SiblingPath(const std::filesystem::path& path, std::string_view suffix);

}  // namespace engine
