/*
 * Checks the drawn verdict pictures by their pixels: the category glyphs and the two badges must
 * differ, and each glyph must cover a sensible part of its picture. It then checks that painting
 * the pictures into a GameConfig leaves one that is already set alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/VerdictArt.h"
#include "engine/Runtime.h"
#include "engine/render/Texture.h"

namespace {
// How much of the picture is covered, 0..1.
float Coverage(const engine::Sprite& s) {
  // Steps through the alpha bytes, at 3, 7, 11 and so on, and counts a pixel as covered from 128
  // up.
  const auto& rgba = s.texture->rgba;
  size_t covered = 0;
  for (size_t i = 3; i < rgba.size(); i += 4) covered += rgba[i] > 127;
  return static_cast<float>(covered) / static_cast<float>(rgba.size() / 4);
}
}  // namespace

TEST(VerdictArt, EveryCategoryHasItsOwnGlyphAndTheBadgesDiffer) {
  std::set<std::vector<uint8_t>> seen;
  for (const auto& entry : EnumEntries<ItemType>()) {
    SCOPED_TRACE(std::string(entry.name));
    auto icon = DrawCategoryIcon(entry.value);
    ASSERT_TRUE(icon && icon->texture);
    float covered = Coverage(*icon);
    EXPECT_GT(covered, 0.08f);  // a glyph, not a speck
    EXPECT_LT(covered, 0.8f);   // and not a filled square
    // Inserting fails when an earlier category produced exactly the same pixels.
    EXPECT_TRUE(seen.insert(icon->texture->rgba).second) << "drawn like another category";
  }
  auto perfect = DrawVerdictBadge(true), good = DrawVerdictBadge(false);
  EXPECT_NE(perfect->texture->rgba, good->texture->rgba);
  EXPECT_LT(Coverage(*perfect), Coverage(*good));  // the sparkles are cut out
}

TEST(VerdictArt, TheSceneFillsOnlyThePicturesItDidNotSet) {
  engine::Runtime rt{1};
  auto* config = rt.CreateObject("Config")->AddComponent<GameConfig>();
  auto own = DrawCategoryIcon(ItemType::Bag);
  // A bag glyph stands in the hat's place, so a repaint would show.
  config->hatIcon = own;
  PaintVerdictPictures(*config);
  EXPECT_EQ(config->hatIcon, own);
  for (const auto& entry : EnumEntries<ItemType>()) {
    // Hat still holds the bag glyph and would not match its own drawing.
    if (entry.value == ItemType::Hat) continue;
    auto icon = config->CategoryIcon(entry.value);
    ASSERT_TRUE(icon) << entry.name;
    EXPECT_EQ(icon->texture->rgba, DrawCategoryIcon(entry.value)->texture->rgba) << entry.name;
  }
  EXPECT_TRUE(config->perBg && config->nbBg);
}
