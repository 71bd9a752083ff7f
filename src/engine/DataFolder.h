// The persistent data folder: preferences, the log file and anything else the game keeps between runs.
//
// Chosen in this order: `--data-dir DIR`, $RUNWAY_DATA_DIR, $XDG_DATA_HOME/runway,
// $HOME/.local/share/runway. Empty variables count as unset and a relative XDG_DATA_HOME is ignored,
// as the XDG rules say. Resolution is a pure function of its inputs so tests pass their own
// environment; only Prepare() touches the disk.
//
//   std::string error;
//   auto folder = engine::DataFolder::Resolve(flags.dataDir, engine::ReadDataFolderEnv(), &error);
//   if (!folder || !folder->Prepare(&error)) { std::fprintf(stderr, "%s\n", error.c_str()); return 1; }
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Variable name to value, only the variables that are set.
using DataFolderEnv = std::map<std::string, std::string, std::less<>>;

// RUNWAY_DATA_DIR, XDG_DATA_HOME and HOME from this process's environment.
DataFolderEnv ReadDataFolderEnv();

class DataFolder {
 public:
  // `explicitDir` is the --data-dir value, empty when the flag was not given. Relative paths are made
  // absolute against the working directory. Returns empty with `error` set when no rule applies.
  static std::optional<DataFolder> Resolve(std::string_view explicitDir, const DataFolderEnv& env,
                                           std::string* error = nullptr);

  const std::filesystem::path& Path() const { return path_; }
  // The rule that chose it, for the start-up log: "--data-dir", "RUNWAY_DATA_DIR", "XDG_DATA_HOME", "HOME".
  std::string_view Source() const { return source_; }
  std::filesystem::path File(std::string_view name) const { return path_ / name; }

  // Creates the folder (with its parents) and proves it writable by creating and removing a probe
  // file of its own. Never changes an existing file. On failure returns false and sets `error` to
  // "Cannot use data folder <path>: <what>: <reason>", fit to print before exiting.
  bool Prepare(std::string* error = nullptr) const;

 private:
  DataFolder(std::filesystem::path path, std::string source)
      : path_(std::move(path)), source_(std::move(source)) {}

  std::filesystem::path path_;
  std::string source_;
};

}  // namespace engine
