/*
 * Draws the instant verdict's pictures from vector shapes and stores them in the configuration.
 * PaintVerdictPictures visits the picture slots and, for each empty one, has a glyph or a badge
 * laid down on a fresh ShapePainter, which Painted turns into a texture and then a sprite. Nothing
 * is cached here: the configuration's slots keep the results, so a later call leaves filled ones
 * alone. Shapes go down in order, and a Cut shape takes away from what was painted before it, so
 * it has to follow the shape it opens.
 */
#include "characters/VerdictArt.h"

#include <string>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "engine/render/ShapePainter.h"
#include "engine/render/Texture.h"

namespace {
using engine::Color;
using engine::ShapePainter;
using engine::Vector2;
using Mode = ShapePainter::Mode;

const Color kInk = Color::White();

std::shared_ptr<engine::Sprite> Painted(const ShapePainter& p, const std::string& name) {
  return engine::Sprite::FromTexture(p.ToTexture(name), name);
}

// Each glyph on a 24-unit grid, y down.
void Glyph(ShapePainter& p, ItemType category) {
  // A value without a case paints nothing, so a new category gets a blank icon until it has a
  // glyph here.
  switch (category) {
    case ItemType::Hat:
      p.RoundRect({7, 6}, {17, 16}, 3, kInk);
      p.RoundRect({2, 15}, {22, 18.5f}, 1.75f, kInk);
      break;
    case ItemType::Shirt:
      p.Polygon(
          {{8, 3}, {16, 3}, {22, 8}, {19, 11}, {17, 9.5f}, {17, 21}, {7, 21}, {7, 9.5f}, {5, 11}, {2, 8}},
          kInk);
      // Centred on the collar edge at y 3, so only its lower half bites into the cloth, down to 3
      // + 2.5 = 5.5.
      p.Circle({12, 3}, 2.5f, kInk, Mode::Cut);
      break;
    case ItemType::Skirt:
      p.RoundRect({7, 3}, {17, 6}, 1, kInk);
      p.Polygon({{7.5f, 7}, {16.5f, 7}, {21, 21}, {3, 21}}, kInk);
      break;
    case ItemType::Shoe:
      p.Polygon({{4, 5}, {9, 5}, {10, 12}, {19, 15}, {21, 18}, {21, 20}, {4, 20}}, kInk);
      p.Segment({6, 20}, {6, 22}, 2, kInk);
      break;
    case ItemType::Emotion:
      p.Circle({12, 12}, 10, kInk);
      p.Circle({8.5f, 9.5f}, 1.6f, kInk, Mode::Cut);
      p.Circle({15.5f, 9.5f}, 1.6f, kInk, Mode::Cut);
      p.Arc({12, 12}, 5.5f, 30, 150, 1.8f, kInk, Mode::Cut);
      break;
    case ItemType::Hair:
      p.Circle({12, 11}, 9, kInk);
      p.RoundRect({3, 11}, {21, 21}, 3, kInk);
      p.Circle({12, 14}, 5.5f, kInk, Mode::Cut);
      // Runs to y 22, one unit past the hair's lower edge at 21, so no strip of hair closes the
      // face opening below.
      p.RoundRect({6.5f, 14}, {17.5f, 22}, 1, kInk, Mode::Cut);
      break;
    case ItemType::FullDress:
      p.Polygon({{9, 2}, {15, 2}, {15.5f, 9}, {14.5f, 11}, {21, 22}, {3, 22}, {9.5f, 11}, {8.5f, 9}}, kInk);
      break;
    case ItemType::Glass:
      p.Ring({6.5f, 13}, 4.2f, 2, kInk);
      p.Ring({17.5f, 13}, 4.2f, 2, kInk);
      p.Arc({12, 13}, 2.5f, 200, 340, 1.6f, kInk);
      p.Segment({2.3f, 12}, {1, 9}, 1.6f, kInk);
      p.Segment({21.7f, 12}, {23, 9}, 1.6f, kInk);
      break;
    case ItemType::Bag:
      // With y down, 180 to 360 degrees passes over the top, which makes this a handle standing on
      // the bag's edge at y 9.
      p.Arc({12, 9}, 5, 180, 360, 2, kInk);
      p.RoundRect({3, 9}, {21, 21}, 3, kInk);
      p.Segment({9, 14}, {15, 14}, 1.4f, kInk, Mode::Cut);
      break;
    case ItemType::Wing:
      p.Polygon({{11, 8}, {6, 3}, {1, 6}, {2, 13}, {6, 18}, {11, 14}}, kInk);
      p.Polygon({{13, 8}, {18, 3}, {23, 6}, {22, 13}, {18, 18}, {13, 14}}, kInk);
      break;
    case ItemType::Neck:
      p.Arc({12, 6}, 9, 20, 160, 1.8f, kInk);
      // Starts at y 13, above the chain's lowest point at 6 + 9 = 15, so pendant and chain join.
      p.Polygon({{12, 13}, {15, 17}, {12, 22}, {9, 17}}, kInk);
      break;
  }
}

// Four points of light.
void Sparkle(ShapePainter& p, Vector2 at, float size) {
  p.Polygon({{at.x, at.y - size},
             {at.x + size * 0.3f, at.y - size * 0.3f},
             {at.x + size, at.y},
             {at.x + size * 0.3f, at.y + size * 0.3f},
             {at.x, at.y + size},
             {at.x - size * 0.3f, at.y + size * 0.3f},
             {at.x - size, at.y},
             {at.x - size * 0.3f, at.y - size * 0.3f}},
            kInk, Mode::Cut);
}
}  // namespace

std::shared_ptr<engine::Sprite> DrawCategoryIcon(ItemType category) {
  ShapePainter p(96, 24);
  Glyph(p, category);
  return Painted(p, "verdict icon " + std::string(ToString(category)));
}

std::shared_ptr<engine::Sprite> DrawVerdictBadge(bool perfect) {
  // The label's own badge: 64 x 24 units at 4 pixels a unit.
  ShapePainter p(256, 64, 96);
  if (perfect) {
    p.RoundRect({2, 2}, {62, 22}, 10, kInk);
    // Both sparkles sit within the rounded ends: this one spans x 4.5 to 10.5 and y 4 to 10.
    Sparkle(p, {7.5f, 7}, 3);
    Sparkle(p, {57, 17}, 2.5f);
  } else {
    p.RoundRect({2, 2}, {62, 22}, 10, {0.62f, 0.62f, 0.7f, 1});
  }
  return Painted(p, perfect ? "verdict badge perfect" : "verdict badge good");
}

void PaintVerdictPictures(GameConfig& config) {
  // Slot i receives the glyph of the ItemType whose value is i, so a pointer's position here
  // decides its picture, and the loop bound must match the array's length.
  std::shared_ptr<engine::Sprite>* icons[] = {&config.hatIcon,   &config.skirtIcon, &config.shirtIcon,
                                              &config.shoeIcon,  &config.emoIcon,   &config.hairIcon,
                                              &config.dressIcon, &config.glassIcon, &config.bagIcon,
                                              &config.wingIcon,  &config.neckIcon};
  // In ItemType order, as the table above.
  for (int i = 0; i < 11; ++i)
    if (!*icons[i]) *icons[i] = DrawCategoryIcon(static_cast<ItemType>(i));
  if (!config.perBg) config.perBg = DrawVerdictBadge(true);
  if (!config.nbBg) config.nbBg = DrawVerdictBadge(false);
}
