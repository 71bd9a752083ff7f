// The game's font files, found at run time: Debian's Noto Sans (package fonts-noto-core), which
// covers Latin and Vietnamese. The back end loads whatever path comes back.
//
// Search, for the wanted style (regular or bold), over the folders in order:
//   1. NotoSans-<Style>.ttf (or .otf) directly in a folder;
//   2. the same file anywhere below the folders;
//   3. bold only: the regular face, with a warning;
//   4. DejaVu Sans (also Latin and Vietnamese), with a warning.
// When nothing is found an error says where it looked and which package to install, and the result
// is empty. Folders that do not exist or cannot be read are passed over.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// $RUNWAY_FONT_DIR when set, /usr/share/fonts/truetype/noto, then the user's and the system's font
// folders ($XDG_DATA_HOME/fonts, ~/.fonts, <each of $XDG_DATA_DIRS>/fonts).
std::vector<std::string> FontSearchDirectories();

std::optional<std::string> FindFontFile(bool bold);
std::optional<std::string> FindFontFile(bool bold, const std::vector<std::string>& directories);

}  // namespace engine
