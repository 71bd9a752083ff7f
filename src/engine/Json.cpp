#include "engine/Json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/WallClock.h"

namespace engine {
namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a file";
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

// A name for a rename that must not replace anything: 0, EEXIST when the name is taken, or another errno.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  // Without it: a hard link refuses an existing name; folders cannot be linked, so they look first.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 ? 0 : errno;
  if (errno == EEXIST) return EEXIST;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Hands "<base>-<unix time><ext>", then the same with "-2", "-3", ... after the time, to `claim` until
// one is free. `claim` returns 0, EEXIST for a name in use, or another errno to give up.
template <class Claim>
std::optional<std::filesystem::path> ClaimAsideName(const std::filesystem::path& base, std::string_view ext,
                                                    Claim&& claim, std::string* reason) {
  // The run's clock, so a run with a set clock names its copies the same way every time.
  const std::string stem = base.string() + "-" + std::to_string(static_cast<long long>(
      std::chrono::system_clock::to_time_t(WallClock::Now())));
  for (int n = 1; n <= 1000; ++n) {
    std::filesystem::path name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(ext);
    int err = claim(name);
    if (err == 0) return name;
    if (err != EEXIST) {
      *reason = "moving to " + name.string() + " failed: " + ErrnoText(err);
      return std::nullopt;
    }
  }
  *reason = "no free name after " + stem;
  return std::nullopt;
}

std::optional<std::filesystem::path> MoveAsideImpl(const std::filesystem::path& path, std::string_view tag,
                                                   std::string* reason) {
  return ClaimAsideName(
      SiblingPath(path, tag), "", [&](const std::filesystem::path& to) { return RenameNoReplace(path, to); },
      reason);
}

// Makes room for a new file at `path`: a stale file or link is removed; a folder, which cannot be, is
// moved aside.
bool ClearStale(const std::filesystem::path& path, std::vector<std::filesystem::path>* movedAside,
                std::string* reason) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  const int err = errno;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *reason = "removing stale " + path.string() + " failed: " + ErrnoText(err);
    return false;
  }
  std::string why;
  std::optional<std::filesystem::path> aside = MoveAsideImpl(path, ".stale", &why);
  if (!aside) {
    *reason = "moving the folder " + path.string() + " out of the way failed: " + why;
    return false;
  }
  if (movedAside) movedAside->push_back(*aside);
  return true;
}

// Creates `path` afresh (never writing through a stale file or link of that name), writes and syncs it.
// On failure `reason` reads "<step> <path> failed: <errno text>".
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string* reason,
                  std::vector<std::filesystem::path>* movedAside) {
  if (!ClearStale(path, movedAside, reason)) return false;
  auto fail = [&](const char* step) {
    const int err = errno;
    *reason = std::string(step) + " " + path.string() + " failed: " + ErrnoText(err);
    return false;
  };
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return fail("creating");
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("writing");
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fail("syncing");
  if (fd.Close() != 0) return fail("closing");
  return true;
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
bool KeepBackup(const std::filesystem::path& path, std::string* reason,
                std::vector<std::filesystem::path>* movedAside) {
  const std::filesystem::path bak = SiblingPath(path, ".bak");
  const std::filesystem::path staging = SiblingPath(path, ".bak.tmp");
  if (!ClearStale(staging, movedAside, reason)) return false;
  if (::link(path.c_str(), staging.c_str()) != 0) {
    if (errno == ENOENT) return true;
    // No hard links here (some file systems, some sandboxes): fall back to a synced copy.
    std::string readError;
    std::optional<std::string> bytes = ReadFile(path, &readError);
    if (!bytes) {
      *reason = "copying to " + staging.string() + " failed: " + readError;
      return false;
    }
    if (!WriteNewFile(staging, *bytes, reason, movedAside)) {
      ::unlink(staging.c_str());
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
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one for ever.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    SetError(error, path.string() + ": cannot open: " + ErrnoText(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    SetError(error, path.string() + ": cannot read: " + ErrnoText(errno));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    SetError(error, path.string() + ": not a regular file but " + KindOf(st.st_mode));
    return std::nullopt;
  }
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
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

  std::string reason;
  if (!WriteNewFile(tmp, bytes, &reason, options.movedAside)) {
    ::unlink(tmp.c_str());
    SetError(error, prefix + reason);
    return false;
  }
  if (options.keepBackup && !KeepBackup(path, &reason, options.movedAside)) {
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

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view tag,
                                               std::string* error) {
  std::string reason;
  std::optional<std::filesystem::path> aside = MoveAsideImpl(path, tag, &reason);
  if (!aside) SetError(error, "Cannot move " + path.string() + " aside: " + reason);
  return aside;
}

std::optional<std::filesystem::path> WriteAside(const std::filesystem::path& base, std::string_view ext,
                                                std::string_view bytes, std::string* error) {
  const std::filesystem::path tmp = SiblingPath(base, std::string(ext) + ".tmp");
  const std::string prefix = "Cannot keep a copy as " + base.string() + "-*" + std::string(ext) + ": ";
  std::string reason;
  if (!WriteNewFile(tmp, bytes, &reason, nullptr)) {
    ::unlink(tmp.c_str());
    SetError(error, prefix + reason);
    return std::nullopt;
  }
  std::optional<std::filesystem::path> name = ClaimAsideName(
      base, ext, [&](const std::filesystem::path& to) { return RenameNoReplace(tmp, to); }, &reason);
  if (!name) {
    ::unlink(tmp.c_str());
    SetError(error, prefix + reason);
    return std::nullopt;
  }
  if (int err = SyncFolder(base.parent_path())) {
    SetError(error, prefix + "syncing folder " + base.parent_path().string() + " failed: " + ErrnoText(err));
    return std::nullopt;
  }
  return name;
}

}  // namespace engine
