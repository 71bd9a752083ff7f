// runway-lookbook's two kinds of pages: the items of a category, and the stage maps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Enums.h"

namespace engine {
class SdlText;
}

namespace lookbook {

struct Settings {
  std::string outDir;
  std::string contentDir;
  bool gles = false;
  int cellWidth = 128, cellHeight = 160;  // one picture of an item block
  int supersample = 2;                    // rendered this many times larger, then shrunk
  int itemsPerPage = 48;
  // Instead of whole categories: these items (category, type name) on one page, <pickName>.png.
  std::vector<std::pair<ItemType, std::string>> picks;
  std::string pickName = "picked", pickTitle = "Picked items";
};

// Writes <folder>.png (or <folder>-1.png, -2.png, ... when the category fills more than one page) for
// each category; false when a window cannot be opened or a page cannot be written. `pages` gets the
// files written.
bool WriteItemSheets(const Settings& settings, const std::vector<ItemType>& categories, engine::SdlText& text,
                     std::vector<std::string>& pages);
// Writes stages.png: each stage map from the stage camera, as the show sees it.
bool WriteStageSheet(const Settings& settings, engine::SdlText& text, std::vector<std::string>& pages);

}  // namespace lookbook
