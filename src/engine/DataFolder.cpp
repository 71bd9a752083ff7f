/*
 * Picks one folder from the flag or the environment and, as a separate step, creates it and tries
 * it out with a real file. Resolve takes variables only from the map it is given, so
 * ReadDataFolderEnv runs first to fill that map. The chosen path is normalised before it is
 * stored, and Prepare works on the stored path, stopping at the first failure it reports.
 */
#include "engine/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// Unset and empty variables both come back as an empty view. The view points into `env`, so it
// must not outlive the map.
std::string_view Lookup(const DataFolderEnv& env, std::string_view name) {
  auto it = env.find(name);
  return it == env.end() ? std::string_view() : std::string_view(it->second);
}

// "/a//b/../c/" -> "/a/c", so log lines and file names built from it read cleanly.
std::filesystem::path Normal(const std::filesystem::path& path) {
  std::filesystem::path out = path.lexically_normal();
  // A trailing slash survives lexically_normal as an empty last name, so "/a/c/" loses it through
  // parent_path; "/" has no relative part and stays whole.
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

std::filesystem::path Absolute(std::string_view dir) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(dir), ec);
  // Without a working directory the path stays relative; Prepare() then reports any trouble with it.
  return Normal(ec ? std::filesystem::path(dir) : path);
}

}  // namespace

DataFolderEnv ReadDataFolderEnv() {
  DataFolderEnv env;
  for (const char* name : {"RUNWAY_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
    if (const char* value = std::getenv(name)) env.emplace(name, value);
  }
  return env;
}

std::optional<DataFolder> DataFolder::Resolve(std::string_view explicitDir, const DataFolderEnv& env,
                                              std::string* error) {
  if (!explicitDir.empty()) return DataFolder(Absolute(explicitDir), "--data-dir");
  if (std::string_view dir = Lookup(env, "RUNWAY_DATA_DIR"); !dir.empty()) {
    return DataFolder(Absolute(dir), "RUNWAY_DATA_DIR");
  }
  std::string_view xdg = Lookup(env, "XDG_DATA_HOME");
  if (!xdg.empty() && std::filesystem::path(xdg).is_absolute()) {
    return DataFolder(Normal(std::filesystem::path(xdg) / "runway"), "XDG_DATA_HOME");
  }
  if (std::string_view home = Lookup(env, "HOME"); !home.empty()) {
    return DataFolder(Absolute(home) / ".local" / "share" / "runway", "HOME");
  }
  if (error) {
    *error = "Cannot find a data folder: pass --data-dir DIR or set RUNWAY_DATA_DIR (HOME is not set)";
  }
  return std::nullopt;
}

bool DataFolder::Prepare(std::string* error) const {
  const std::string prefix = "Cannot use data folder " + path_.string() + ": ";
  auto fail = [&](std::string what) {
    if (error) *error = prefix + what;
    return false;
  };

  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path_, ec);
  // An error from status is not reported here: create_directories resets `ec` and gives its own
  // reason.
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    return fail("it exists and is not a folder");
  }
  std::filesystem::create_directories(path_, ec);
  if (ec) return fail("cannot create it: " + ec.message());

  // The probe's name is ours alone (O_EXCL), so no file of the player's is ever overwritten or removed.
  std::filesystem::path probe;
  int fd = -1;
  // A probe name that is already taken gives EEXIST and moves on to the next number, 0 to 99; any
  // other error ends the search at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    probe = path_ / (".write-probe-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return fail("cannot create a file in it: " + ErrnoText(errno));
  }
  if (fd < 0) return fail("cannot create a file in it: " + ErrnoText(EEXIST));
  // A short write does not set errno, so clearing it first makes 0 or 1 bytes written read as
  // ENOSPC instead of some older error.
  errno = 0;
  int writeErr = ::write(fd, "ok", 2) == 2 ? 0 : (errno ? errno : ENOSPC);
  // Close and unlink are attempted even after a failed write, so the descriptor and the probe do
  // not linger because of it.
  int closeErr = ::close(fd) == 0 ? 0 : errno;
  int unlinkErr = ::unlink(probe.c_str()) == 0 ? 0 : errno;
  if (writeErr || closeErr) {
    return fail("cannot write a file in it: " + ErrnoText(writeErr ? writeErr : closeErr));
  }
  if (unlinkErr) return fail("cannot remove " + probe.string() + ": " + ErrnoText(unlinkErr));
  return true;
}

}  // namespace engine
