// A hat is mostly the colour its icon is mostly drawn in: the part with the most surface wears the
// icon's dominant colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/PlanPieces.h"
#include "engine/backend/sdl/ImageFile.h"

using namespace plan_pieces;
using catalogue_test::PackagedContent;

namespace {

// The largest difference in any one channel, with alpha ignored. (1, 0.5, 0) and (0.9, 0.5, 0.05)
// are 0.1 apart.
float Distance(const engine::Color& a, const engine::Color& b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The most common colour of the icon's glyph: opaque pixels other than the tile's own colour.
engine::Color DominantColour(const engine::RgbaImage& icon) {
  auto colour = [](const uint8_t* p) {
    return engine::Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  };
  // Sampled near the left edge at half height, so the icon must be wider than 8 pixels and show
  // bare tile there.
  const engine::Color tile = colour(icon.At(8, icon.height / 2));
  std::map<int, std::pair<int, engine::Color>> bins;  // colours to 4 bits a channel: count, sum
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const uint8_t* p = icon.At(x, y);
      // Skips soft edges, whose colour is a blend, and pixels within 7 of 255 levels of the tile.
      if (p[3] < 250 || Distance(colour(p), tile) < 0.03f) continue;
      // The top four bits of the channels form the key: (200, 100, 50) gives 12, 6 and 3, so
      // 0xC63. Near shades share a bin and are counted together.
      auto& [count, sum] = bins[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
      ++count;
      sum = {sum.r + p[0] / 255.0f, sum.g + p[1] / 255.0f, sum.b + p[2] / 255.0f, 1};
    }
  // Compares the counts only; on a tie the lowest key wins, as the map is sorted.
  auto most = std::max_element(bins.begin(), bins.end(),
                               [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  // No pixel was left after the filter, so the tile's colour is the answer.
  if (most == bins.end()) return tile;
  const auto& [count, sum] = most->second;
  // The mean of the bin's pixels, which is finer than the 16 steps of the key.
  return {sum.r / count, sum.g / count, sum.b / count, 1};
}

}  // namespace

TEST(HatIconColour, TheLargestPartWearsTheIconsDominantColour) {
  // About 20 of 255 levels in the worst channel.
  constexpr float kTolerance = 0.08f;
  TemplateGeometry geometry;
  for (const char* family : {"crown", "cap", "bow"}) {
    const std::vector<PlannedItem> hats = ItemsOf<HatType>(geometry, family);
    ASSERT_FALSE(hats.empty()) << family;
    for (const PlannedItem& hat : hats) {
      const std::string path = (PackagedContent() / "icons" / "hats" / (hat.type + ".png")).string();
      const auto icon = engine::ReadImageFile(path);
      ASSERT_TRUE(icon) << path;
      const std::vector<Piece> pieces = Pieces(hat.plan);
      ASSERT_FALSE(pieces.empty());
      // Chosen by surface, not by order or name; the first one wins a tie.
      const Piece& largest = *std::max_element(
          pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return Area(a) < Area(b); });
      const engine::Color worn = SlotColor(hat.plan.description, largest.material);
      const engine::Color drawn = DominantColour(*icon);
      EXPECT_LT(Distance(worn, drawn), kTolerance)
          << hat.type << " (" << family << "): its " << largest.name << " is " << ColorToHex(worn)
          << ", its icon mostly " << ColorToHex(drawn);
    }
  }
}
