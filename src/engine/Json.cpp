#include "engine/Json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>

namespace engine {
namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // close() can report a deferred write error, so the caller must see its result.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Creates `path` afresh (never writing through a stale file or link of that name), writes and syncs it.
// Returns 0 or the errno of the failing step, with `step` naming it.
int WriteNewFile(const std::filesystem::path& path, std::string_view bytes, const char** step) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    *step = "removing stale";
    return errno;
  }
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) {
    *step = "creating";
    return errno;
  }
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      *step = "writing";
      return errno;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) {
    *step = "syncing";
    return errno;
  }
  if (fd.Close() != 0) {
    *step = "closing";
    return errno;
  }
  return 0;
}

int SyncFolder(const std::filesystem::path& folder) {
  Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return errno;
  // Some file systems cannot sync a folder; the renames are then as durable as they can be made.
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return errno;
  return 0;
}

// Makes "<path>.bak" the current content of `path` without a moment where no backup exists.
// Returns false with the reason; a missing `path` is not an error (there is nothing to keep yet).
bool KeepBackup(const std::filesystem::path& path, std::string* reason) {
  const std::filesystem::path bak = SiblingPath(path, ".bak");
  const std::filesystem::path staging = SiblingPath(path, ".bak.tmp");
  if (::unlink(staging.c_str()) != 0 && errno != ENOENT) {
    *reason = "removing stale " + staging.string() + " failed: " + ErrnoText(errno);
    return false;
  }
  if (::link(path.c_str(), staging.c_str()) != 0) {
    if (errno == ENOENT) return true;
    // No hard links here (some file systems, some sandboxes): fall back to a synced copy.
    std::string readError;
    std::optional<std::string> bytes = ReadFile(path, &readError);
    if (!bytes) {
      *reason = "copying to " + staging.string() + " failed: " + readError;
      return false;
    }
    const char* step = "";
    if (int err = WriteNewFile(staging, *bytes, &step)) {
      ::unlink(staging.c_str());
      *reason = std::string(step) + " " + staging.string() + " failed: " + ErrnoText(err);
      return false;
    }
  }
  if (::rename(staging.c_str(), bak.c_str()) != 0) {
    int err = errno;
    ::unlink(staging.c_str());
    *reason = "renaming " + staging.string() + " to " + bak.string() + " failed: " + ErrnoText(err);
    return false;
  }
  return true;
}

// Where the first array or object opens below `maxDepth` levels, if one does. Brackets inside strings
// do not count; a text that is not JSON at all is left for the parser to explain.
std::optional<std::size_t> TooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

// The longest start of `text` of at most `bytes` bytes that does not end inside a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::string QuoteJsonString(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes a value's JSON text only until it has more than `limit` characters.
class ExcerptWriter {
 public:
  explicit ExcerptWriter(std::size_t limit) : limit_(limit) {}

  void Value(const nlohmann::json& value) {
    if (Full()) return;
    if (value.is_object()) {
      out_ += '{';
      for (auto it = value.begin(); it != value.end() && !Full(); ++it) {
        if (it != value.begin()) out_ += ',';
        String(it.key());
        if (Full()) return;
        out_ += ':';
        Value(it.value());
      }
      if (!Full()) out_ += '}';
    } else if (value.is_array()) {
      out_ += '[';
      for (auto it = value.begin(); it != value.end() && !Full(); ++it) {
        if (it != value.begin()) out_ += ',';
        Value(*it);
      }
      if (!Full()) out_ += ']';
    } else if (value.is_string()) {
      String(value.get_ref<const std::string&>());
    } else {
      out_ += value.dump();
    }
  }

  std::string Take() {
    if (Full()) {
      out_.resize(Utf8Prefix(out_, limit_).size());
      out_ += "...";
    }
    return std::move(out_);
  }

 private:
  bool Full() const { return cut_ || out_.size() > limit_; }

  void String(std::string_view text) {
    const std::size_t room = out_.size() > limit_ ? 0 : limit_ + 1 - out_.size();
    std::string_view shown = Utf8Prefix(text, room);
    out_ += QuoteJsonString(shown);
    if (shown.size() < text.size()) {
      out_.pop_back();
      cut_ = true;
    }
  }

  std::size_t limit_;
  std::string out_;
  bool cut_ = false;
};

}  // namespace

std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars) {
  ExcerptWriter writer(maxChars);
  writer.Value(value);
  return writer.Take();
}

std::string TextExcerpt(std::string_view text, std::size_t maxChars) {
  std::string_view shown = Utf8Prefix(text, maxChars);
  std::string out = QuoteJsonString(shown);
  if (shown.size() < text.size()) out.insert(out.size() - 1, "...");
  return out;
}

std::filesystem::path SiblingPath(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path out = path;
  out += std::string(suffix);
  return out;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error) {
  if (std::optional<std::size_t> at = TooDeepAt(text, kMaxJsonDepth)) {
    SetError(error, "arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels (at byte " + std::to_string(*at) + ")");
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // The parser quotes the token it stopped in, which can be the rest of the file.
    constexpr std::size_t kMaxReason = 200;
    std::string_view reason = e.what();
    SetError(error, reason.size() <= kMaxReason ? std::string(reason)
                                                : std::string(Utf8Prefix(reason, kMaxReason)) + "...");
    return std::nullopt;
  }
}

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    SetError(error, path.string() + ": cannot open: " + ErrnoText(errno));
    return std::nullopt;
  }
  std::string out;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, path.string() + ": cannot read: " + ErrnoText(errno));
      return std::nullopt;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, std::string* error) {
  std::optional<std::string> bytes = ReadFile(path, error);
  if (!bytes) return std::nullopt;
  if (bytes->empty()) {
    SetError(error, path.string() + ": file is empty");
    return std::nullopt;
  }
  std::string parseError;
  std::optional<nlohmann::json> value = ParseJson(*bytes, &parseError);
  if (!value) SetError(error, path.string() + ": " + parseError);
  return value;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                         AtomicWriteOptions options) {
  const std::filesystem::path tmp = SiblingPath(path, ".tmp");
  const std::string prefix = "Cannot write " + path.string() + ": ";

  const char* step = "";
  if (int err = WriteNewFile(tmp, bytes, &step)) {
    ::unlink(tmp.c_str());
    SetError(error, prefix + step + " " + tmp.string() + " failed: " + ErrnoText(err));
    return false;
  }
  std::string reason;
  if (options.keepBackup && !KeepBackup(path, &reason)) {
    ::unlink(tmp.c_str());
    SetError(error, prefix + reason);
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    SetError(error, prefix + "renaming " + tmp.string() + " failed: " + ErrnoText(err));
    return false;
  }
  if (int err = SyncFolder(path.parent_path())) {
    SetError(error, prefix + "syncing folder " + path.parent_path().string() + " failed: " + ErrnoText(err));
    return false;
  }
  return true;
}

}  // namespace engine
