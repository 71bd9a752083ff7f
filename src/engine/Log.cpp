/*
 * Writes a line to standard error, to a file and to the registered sinks, in that order, while
 * holding one mutex, so lines from different threads do not mix. The targets and their settings
 * sit in one LogState that the static methods share. The file is flushed and checked against its
 * bound after a line, so it rotates between lines and not within one. TestLogSink plugs into the
 * same path as a sink and keeps its lines under a mutex of its own.
 */
#include "engine/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "engine/WallClock.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::string filePath;
  std::uintmax_t maxFileBytes = 0;
};

// Built on the first call, so code that logs while other statics are still being initialised finds
// it ready.
LogState& State() {
  static LogState state;
  return state;
}

void WriteDecorated(std::FILE* out, LogLevel level, std::string_view text) {
  using namespace std::chrono;
  auto now = WallClock::Now();  // the run's clock, so a headless run's lines repeat
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // A string_view need not end in a null, so the length goes in as the precision.
  std::fprintf(out, "%02d:%02d:%02d.%03d %s %.*s\n", tm.tm_hour, tm.tm_min, tm.tm_sec, ms, ToString(level),
               static_cast<int>(text.size()), text.data());
}

// Once the open file holds its bound, moves it to "<path>.1" and starts an empty one. A file that
// cannot be moved is kept and grows, rather than being tried again on every line.
void RotateIfFull(LogState& s) {
  const long end = std::ftell(s.file);
  if (end < 0 || static_cast<std::uintmax_t>(end) < s.maxFileBytes) return;
  std::fclose(s.file);
  std::error_code ec;
  std::filesystem::rename(s.filePath, s.filePath + ".1", ec);
  // With the largest possible bound the size test above no longer passes, which ends the attempts.
  if (ec) s.maxFileBytes = UINTMAX_MAX;
  s.file = std::fopen(s.filePath.c_str(), ec ? "a" : "w");
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "?";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) WriteDecorated(stderr, level, text);
  if (s.file) {
    WriteDecorated(s.file, level, text);
    std::fflush(s.file);
    RotateIfFull(s);
  }
  for (auto& [id, sink] : s.sinks) sink(level, text);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetStderrEnabled(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = enabled;
}

bool Log::OpenFile(const std::string& path, std::uintmax_t maxBytes) {
  // Opened before the lock and before the current file is touched, so a failure leaves logging as
  // it was.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = f;
  s.filePath = path;
  s.maxFileBytes = maxBytes;
  // Append mode need not start at the end, and RotateIfFull reads the size with ftell, so an
  // already full file is noticed here.
  std::fseek(f, 0, SEEK_END);
  RotateIfFull(s);
  return true;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

TestLogSink::TestLogSink(bool muteStderr) : mutedStderr_(muteStderr) {
  if (muteStderr) Log::SetStderrEnabled(false);
  id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
}

TestLogSink::~TestLogSink() {
  // Takes the log's lock, so once it returns no thread is still inside the sink using the members
  // about to be destroyed.
  Log::RemoveSink(id_);
  if (mutedStderr_) Log::SetStderrEnabled(true);
}

std::vector<LogLine> TestLogSink::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int TestLogSink::Count(LogLevel level, std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
  return n;
}

bool TestLogSink::Contains(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

void TestLogSink::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
