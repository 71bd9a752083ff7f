// Logging: plain, warning and error lines. The message text is exactly what the caller passes;
// sinks add their own decoration (stderr and the log file prefix the run's wall-clock time and
// the level, the test sink stores the bare text). Sinks may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink. Sinks run under the log's lock, so they must not log themselves.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  // Standard error is on by default; tests turn it off to keep their output readable.
  static void SetStderrEnabled(bool enabled);
  // Appends every line to this file (created if missing). Once the file holds `maxBytes`, at opening
  // or after a line, it becomes "<path>.1" (replacing an older one) and a new file starts, so the log
  // takes at most about twice that. Returns false when it cannot be opened.
  static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
  static bool OpenFile(const std::string& path, std::uintmax_t maxBytes = kMaxFileBytes);
  static void CloseFile();
};

// Captures every line written while it lives. Thread-safe.
class TestLogSink {
 public:
  explicit TestLogSink(bool muteStderr = true);
  ~TestLogSink();
  TestLogSink(const TestLogSink&) = delete;
  TestLogSink& operator=(const TestLogSink&) = delete;

  std::vector<LogLine> Lines() const;
  // Number of lines of this level whose text contains `needle`.
  int Count(LogLevel level, std::string_view needle) const;
  bool Contains(std::string_view needle) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  int id_;
  bool mutedStderr_;
};

}  // namespace engine
