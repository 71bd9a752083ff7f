/*
 * Turns a request for a regular or bold face into a file path by probing folders taken from the
 * environment. The one-argument FindFontFile passes the list from FontSearchDirectories to the
 * two-argument one, which calls Search per candidate name and stops at the first hit. Nothing is
 * cached, so each call reads the environment and the disk again.
 */
#include "engine/Fonts.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// A variable that is unset and one set to nothing both come back empty, so callers test only
// empty().
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// `stem` + ".ttf" or ".otf" directly in one of the folders, then anywhere below them.
std::optional<std::string> Search(const std::vector<std::string>& directories, std::string_view stem) {
  const std::string names[] = {std::string(stem) + ".ttf", std::string(stem) + ".otf"};
  std::error_code ec;
  // This shallow pass covers all folders first, so a direct hit in the last folder beats a nested
  // one in the first.
  for (const std::string& dir : directories)
    for (const std::string& name : names)
      if (fs::is_regular_file(fs::path(dir) / name, ec)) return (fs::path(dir) / name).string();
  for (const std::string& dir : directories) {
    if (!fs::is_directory(dir, ec)) continue;
    // With `ec` passed, errors do not throw; one while opening or advancing ends the walk of this
    // folder only.
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      std::string file = p.filename().string();
      if ((file == names[0] || file == names[1]) && it->is_regular_file(ec)) return p.string();
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> FontSearchDirectories() {
  std::vector<std::string> dirs;
  // Order is priority: a repeated folder keeps its first, higher place.
  auto add = [&](const std::string& d) {
    if (d.empty()) return;
    for (const std::string& known : dirs)
      if (known == d) return;
    dirs.push_back(d);
  };
  add(Env("RUNWAY_FONT_DIR"));
  add("/usr/share/fonts/truetype/noto");
  std::string home = Env("HOME");
  std::string dataHome = Env("XDG_DATA_HOME");
  if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
  if (!dataHome.empty()) add(dataHome + "/fonts");
  if (!home.empty()) add(home + "/.fonts");
  std::string dataDirs = Env("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  size_t start = 0;
  // "/a::/b" yields "/a", "" and "/b", and the empty piece is dropped. After a trailing colon
  // `start` equals the size, where substr still validly returns an empty string.
  while (start <= dataDirs.size()) {
    size_t colon = dataDirs.find(':', start);
    std::string d = dataDirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!d.empty()) add(d + "/fonts");
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return dirs;
}

std::optional<std::string> FindFontFile(bool bold) { return FindFontFile(bold, FontSearchDirectories()); }

std::optional<std::string> FindFontFile(bool bold, const std::vector<std::string>& directories) {
  const char* wanted = bold ? "NotoSans-Bold" : "NotoSans-Regular";
  if (auto found = Search(directories, wanted)) return found;
  // Regular Noto is tried before DejaVuSans-Bold, so bold text may lose its weight but keeps the
  // typeface.
  if (bold) {
    if (auto regular = Search(directories, "NotoSans-Regular")) {
      Log::Warning(std::string("Fonts: ") + wanted + " not found; bold text uses " + *regular);
      return regular;
    }
  }
  if (auto dejavu = Search(directories, bold ? "DejaVuSans-Bold" : "DejaVuSans")) {
    Log::Warning(std::string("Fonts: ") + wanted + " not found; using " + *dejavu +
                 " (install fonts-noto-core for the game's own font)");
    return dejavu;
  }
  std::string where;
  for (const std::string& d : directories) where += (where.empty() ? "" : ", ") + d;
  Log::Error(std::string("Fonts: no ") + wanted + " (nor a fallback font) in " +
             (where.empty() ? std::string("no folders") : where) + "; install the fonts-noto-core package");
  return std::nullopt;
}

}  // namespace engine
