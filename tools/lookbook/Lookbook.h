// runway-lookbook's two kinds of pages: the items of a category, and the stage maps.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Enums.h"

namespace engine {
class Runtime;
class SdlBackend;
class SdlText;
}  // namespace engine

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

// The hidden width x height window the pages are drawn in (GL ES 3 with settings.gles); null, with the
// reason on standard error, when none can be opened.
std::unique_ptr<engine::SdlBackend> OpenWindow(engine::Runtime& rt, const Settings& settings, int width, int height);

// Writes <folder>.png (or <folder>-1.png, -2.png, ... when the category fills more than one page) for
// each category; false when a window cannot be opened or a page cannot be written. `pages` gets the
// files written.
bool WriteItemSheets(const Settings& settings, const std::vector<ItemType>& categories, engine::SdlText& text,
                     std::vector<std::string>& pages);
// Writes stages.png: each stage map from the stage camera, as the show sees it.
bool WriteStageSheet(const Settings& settings, engine::SdlText& text, std::vector<std::string>& pages);

}  // namespace lookbook
