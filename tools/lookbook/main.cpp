// runway-lookbook: contact sheets of the game's look, drawn with the game's renderer in a hidden
// window (xvfb-run where there is no display). For every item of a category: its icon, its display
// template on a store shelf, and its wearable template on the figure from the front and from three
// quarters; and every stage map from the stage camera. They are how the items are judged; the pages
// in docs/lookbook/ are refreshed with it whenever items change.
//
//   runway-lookbook OUTDIR [--category NAME]... [--stages] [--content DIR] [--gles]
//   runway-lookbook OUTDIR --item NAME:TYPE... [--name FILE] [--title TEXT]
//   runway-lookbook --stack OUT.png PAGE.png PAGE.png...
//
// Without --category or --stages it draws every category and the stages. NAME is a category (Hat,
// Shirt, ... as ItemType spells it) or its content folder (hats, shirts, ...). --item puts just the
// items named (Hat:Hat3, necks:Scarf2) on one page, FILE.png ("picked" unless named). --stack puts
// pages one under the other in one picture: a before/after sheet from the pages of two builds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ItemCategories.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/backend/sdl/ImageFile.h"
#include "engine/backend/sdl/SdlText.h"
#include "lookbook/Lookbook.h"
#include "lookbook/Sheet.h"

namespace fs = std::filesystem;

namespace {

int Usage(const char* problem = nullptr) {
  if (problem) std::fprintf(stderr, "runway-lookbook: %s\n", problem);
  std::fprintf(stderr,
               "usage: runway-lookbook OUTDIR [--category NAME]... [--stages] [--content DIR] [--gles]\n"
               "       runway-lookbook OUTDIR --item NAME:TYPE... [--name FILE] [--title TEXT]\n"
               "       runway-lookbook --stack OUT.png PAGE.png PAGE.png...\n"
               "  NAME: Hat, Shirt, Shoe, Skirt, Hair, Emotion, FullDress, Wing, Neck, Glass, Bag\n"
               "        (or the content folder: hats, shirts, ...)\n");
  return 2;
}

std::optional<ItemType> CategoryNamed(std::string_view name) {
  for (const auto& entry : EnumEntries<ItemType>())
    if (name == entry.name || name == NamesOf(entry.value).folder) return entry.value;
  return std::nullopt;
}

// The pages one under the other, each centred, on the pages' own background.
int Stack(const std::string& out, const std::vector<std::string>& inputs) {
  std::vector<engine::RgbaImage> pages;
  int width = 0, height = 0;
  for (const std::string& in : inputs) {
    auto page = engine::ReadImageFile(in);
    if (!page) return 1;
    width = std::max(width, page->width);
    height += page->height;
    pages.push_back(std::move(*page));
  }
  const uint8_t* corner = pages.front().At(0, 0);
  lookbook::Sheet sheet(width, height, {corner[0], corner[1], corner[2]});
  int y = 0;
  for (const engine::RgbaImage& page : pages) {
    sheet.Draw(page, (width - page.width) / 2, y, page.width, page.height);
    y += page.height;
  }
  return sheet.Save(out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--stack") {
    if (argc < 5) return Usage("--stack wants the picture to write and at least two pages");
    return Stack(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
  lookbook::Settings settings;
  settings.contentDir = RUNWAY_CONTENT_DIR;
  std::vector<ItemType> categories;
  bool stages = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--category" && i + 1 < argc) {
      auto c = CategoryNamed(argv[++i]);
      if (!c) return Usage((std::string("no category ") + engine::TextExcerpt(argv[i])).c_str());
      if (std::find(categories.begin(), categories.end(), *c) == categories.end()) categories.push_back(*c);
    } else if (arg == "--item" && i + 1 < argc) {
      std::string_view pick = argv[++i];
      const size_t colon = pick.find(':');
      auto c = colon == std::string_view::npos ? std::nullopt : CategoryNamed(pick.substr(0, colon));
      if (!c) return Usage((std::string("--item wants NAME:TYPE, not ") + engine::TextExcerpt(pick)).c_str());
      settings.picks.emplace_back(*c, std::string(pick.substr(colon + 1)));
    } else if (arg == "--name" && i + 1 < argc) {
      settings.pickName = argv[++i];
    } else if (arg == "--title" && i + 1 < argc) {
      settings.pickTitle = argv[++i];
    } else if (arg == "--stages") {
      stages = true;
    } else if (arg == "--content" && i + 1 < argc) {
      settings.contentDir = fs::absolute(argv[++i]).string();
    } else if (arg == "--gles") {
      settings.gles = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && settings.outDir.empty()) {
      settings.outDir = std::string(arg);
    } else {
      return Usage((std::string("unknown argument ") + engine::TextExcerpt(arg)).c_str());
    }
  }
  if (settings.outDir.empty()) return Usage("no output folder");
  if (!settings.picks.empty() && (!categories.empty() || stages))
    return Usage("--item draws its own page; leave out --category and --stages");
  if (categories.empty() && !stages && settings.picks.empty()) {
    for (const auto& entry : EnumEntries<ItemType>()) categories.push_back(entry.value);
    stages = true;
  }
  std::error_code ec;
  fs::create_directories(settings.outDir, ec);
  if (!fs::is_directory(settings.outDir)) {
    std::fprintf(stderr, "runway-lookbook: cannot make the folder %s\n", settings.outDir.c_str());
    return 1;
  }

  const auto started = std::chrono::steady_clock::now();
  engine::SdlText text;
  std::vector<std::string> pages;
  bool ok = true;
  if (!categories.empty() || !settings.picks.empty())
    ok = lookbook::WriteItemSheets(settings, categories, text, pages) && ok;
  if (ok && stages) ok = lookbook::WriteStageSheet(settings, text, pages) && ok;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("runway-lookbook: %zu page%s in %s, %.1f s\n", pages.size(), pages.size() == 1 ? "" : "s",
              settings.outDir.c_str(), seconds);
  return ok ? 0 : 1;
}
