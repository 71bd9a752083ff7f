/*
 * Turns each event or user property into one JSON line stamped with the service clock's time and
 * hands it to a single shared state, which stores it in memory and then tries to append it to a
 * file. One mutex guards the folder, the stream, the failure flag and the lines together. The
 * stream is opened by the first append that finds a folder set and no open file, so a change of
 * folder only has to close the old stream.
 */
#include "platform/firebase/Analytics.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Log.h"
#include "platform/ServiceClock.h"

namespace platform::firebase {
namespace {

constexpr const char* kFileName = "analytics.jsonl";

struct State {
  std::mutex mutex;
  std::string folder;
  std::ofstream file;
  bool failureLogged = false;
  std::vector<std::string> lines;

  void Append(std::string line) {
    std::lock_guard lock(mutex);
    // Stored before any disk work, so LoggedLines has the line even when opening or writing fails
    // below.
    lines.push_back(line);
    if (folder.empty()) return;
    const std::filesystem::path path = std::filesystem::path(folder) / kFileName;
    if (!file.is_open()) {
      // Cleared first so that a stale error from earlier work is not reported; if the failed open
      // sets none, ReportFailure says "unknown error".
      errno = 0;
      file.open(path, std::ios::out | std::ios::app);
      if (!file.is_open()) {
        ReportFailure(path, "cannot open", errno);
        return;
      }
    }
    errno = 0;
    file << line << '\n';
    file.flush();
    if (!file) {
      ReportFailure(path, "cannot write", errno);
      // Reopened at the next line, so the file picks up again once the disk or folder recovers.
      file.close();
      file.clear();
      return;
    }
    failureLogged = false;
  }

  // Runs with the mutex already held by Append. After the first report it stays quiet until a
  // write succeeds or the folder is set again.
  void ReportFailure(const std::filesystem::path& path, const char* what, int error) {
    if (failureLogged) return;
    failureLogged = true;
    std::string reason = error ? std::generic_category().message(error) : "unknown error";
    engine::Log::Warning("Analytics: " + std::string(what) + " " + path.string() + " (" + reason +
                         "); events are kept in memory only");
  }
};

State& GetState() {
  // Never destroyed: service callbacks may log while statics are torn down.
  static State* state = new State();
  return *state;
}

// The ordered JSON type keeps insertion order, so "t" comes first in the line.
nlohmann::ordered_json Stamped() {
  nlohmann::ordered_json line;
  line["t"] = ServiceClock::Instance().Now();
  return line;
}

}  // namespace

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  nlohmann::ordered_json line = Stamped();
  line["event"] = name;
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const Parameter& parameter : parameters) {
    // Two parameters with the same name share one key: the later value replaces the earlier one
    // and keeps its position.
    std::visit([&](const auto& value) { params[parameter.name] = value; }, parameter.value);
  }
  line["params"] = std::move(params);
  // Replacing invalid UTF-8 keeps a bad name from throwing out of the game's call.
  GetState().Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
  nlohmann::ordered_json line = Stamped();
  line["user_property"] = name;
  line["value"] = value;
  GetState().Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Analytics::SetOutputFolder(const std::string& folder) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  if (state.file.is_open()) state.file.close();
  state.file.clear();
  state.folder = folder;
  state.failureLogged = false;
}

std::vector<std::string> Analytics::LoggedLines() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.lines;
}

void Analytics::Reset() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  if (state.file.is_open()) state.file.close();
  state.file.clear();
  state.folder.clear();
  state.failureLogged = false;
  state.lines.clear();
}

}  // namespace platform::firebase
