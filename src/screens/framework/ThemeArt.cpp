/*
 * Paints the round theme badges and the question-mark badge in code and keeps each finished sprite
 * for later requests. A request goes from ThemePicture or RandomThemePicture to Make, which sets
 * up a painter, hands it to a callback and wraps the resulting texture in a sprite. The
 * function-local static caches fill on first use, so later calls return the same shared sprite.
 * Shapes are laid down back to front, with y growing downwards, so the order of the calls is part
 * of each picture.
 */
#include "screens/framework/ThemeArt.h"

#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "engine/render/ShapePainter.h"
#include "engine/render/Texture.h"

namespace style {
namespace {

using engine::Color;
using engine::ShapePainter;
using engine::Vector2;
using Mode = ShapePainter::Mode;

constexpr int kPixels = 256;

// 0xF7B928 gives 247, 185 and 40, so about 0.97, 0.73 and 0.16. Alpha is fixed at 1 and bits above
// the lowest 24 are ignored.
Color Hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
          static_cast<float>(rgb & 0xFF) / 255.f, 1};
}

std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points = 5) {
  std::vector<Vector2> pts;
  for (int k = 0; k < points * 2; ++k) {
    // Starting at -90 degrees puts the first tip straight up. Corners follow every pi / points, 36
    // degrees for five points, alternating outer and inner radius to make ten.
    const float a = -glm::pi<float>() / 2 + static_cast<float>(k) * glm::pi<float>() / static_cast<float>(points);
    const float r = k % 2 == 0 ? outer : inner;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

// Called before the motif, as it covers the middle. The back disc over the larger rim disc leaves
// a 1.2-unit border.
void Badge(ShapePainter& p, Color back, Color rim) {
  p.Circle({12, 12}, 11.5f, rim);
  p.Circle({12, 12}, 10.3f, back);
}

void Paint(ThemePool theme, ShapePainter& p) {
  const Color white{1, 1, 1, 1};
  switch (theme) {
    case ThemePool::Modern:  // a city skyline at dusk
      Badge(p, Hex(0xB9A5F0), Hex(0x7B5EA7));
      p.RoundRect({5, 9}, {9, 19}, 0.6f, Hex(0x4B3A7A));
      p.RoundRect({9.5f, 5}, {14, 19}, 0.6f, Hex(0x5E4A95));
      p.RoundRect({14.5f, 11}, {19, 19}, 0.6f, Hex(0x4B3A7A));
      for (float y : {7.f, 10.f, 13.f, 16.f}) p.RoundRect({10.8f, y}, {12.7f, y + 1.2f}, 0.3f, Hex(0xFFE08A));
      p.Circle({17.5f, 6.5f}, 1.6f, Hex(0xFFF2B3));
      break;
    case ThemePool::School:  // a book with a pencil
      Badge(p, Hex(0xFFE3A3), Hex(0xE8A93A));
      p.Polygon({{4.5f, 8}, {12, 9.5f}, {12, 18.5f}, {4.5f, 17}}, Hex(0x3B7DD8));
      p.Polygon({{12, 9.5f}, {19.5f, 8}, {19.5f, 17}, {12, 18.5f}}, Hex(0x5A9BEA));
      p.Segment({12, 9.5f}, {12, 18.5f}, 0.6f, Hex(0x24528F));
      p.Segment({7, 5}, {15.5f, 13.5f}, 1.8f, Hex(0xF7B928));
      p.Polygon({{15.1f, 12.2f}, {16.8f, 13.9f}, {17.6f, 15.1f}, {16.3f, 14.7f}}, Hex(0x3A1F3D));
      break;
    case ThemePool::Universe:  // a ringed planet among stars
      Badge(p, Hex(0x2B2D6E), Hex(0x181A45));
      p.Circle({12, 12.5f}, 5, Hex(0xEC5C97));
      p.Ring({12, 12.5f}, 7.6f, 1.1f, Hex(0xFFCE3A));
      p.Circle({12, 12.5f}, 5, Hex(0xEC5C97));
      p.Polygon(Star({6.5f, 6.5f}, 1.6f, 0.7f), white);
      p.Polygon(Star({18, 17.5f}, 1.3f, 0.55f), white);
      p.Circle({18.5f, 6}, 0.6f, white);
      break;
    case ThemePool::Ancient:  // a temple's columns
      Badge(p, Hex(0xF3E3C3), Hex(0xC9A66B));
      p.Polygon({{4.5f, 8.5f}, {12, 4.5f}, {19.5f, 8.5f}}, Hex(0xB0874A));
      for (float x : {6.f, 10.5f, 15.f}) p.RoundRect({x, 9.5f}, {x + 2.8f, 17}, 0.4f, Hex(0xE0C48F));
      p.RoundRect({4.5f, 17}, {19.5f, 19}, 0.4f, Hex(0xB0874A));
      break;
    case ThemePool::Summer:  // the sun
      Badge(p, Hex(0xFFD36B), Hex(0xF08A3C));
      for (int k = 0; k < 12; ++k) {
        // Twelve rays, 30 degrees apart, run from radius 6.3 to 8.8: clear of the sun's disc at 5
        // and inside the badge's back at 10.3.
        const float a = static_cast<float>(k) * glm::pi<float>() / 6;
        const Vector2 d(std::cos(a), std::sin(a));
        p.Segment(Vector2(12, 12) + d * 6.3f, Vector2(12, 12) + d * 8.8f, 1.3f, Hex(0xFFF4C7));
      }
      p.Circle({12, 12}, 5, Hex(0xFFF4C7));
      break;
    case ThemePool::Sport:  // a ball
      Badge(p, Hex(0x9FE2BF), Hex(0x3FB68B));
      p.Circle({12, 12}, 7, white);
      p.Polygon({{12, 8.6f}, {15.2f, 10.9f}, {14, 14.6f}, {10, 14.6f}, {8.8f, 10.9f}}, Hex(0x3A1F3D));
      // Each seam starts 55% of the way to the ball's edge: towards (12, 5) that is (12, 8.15),
      // just past the pentagon's corner at (12, 8.6).
      for (Vector2 e : {Vector2(12, 5), Vector2(18.7f, 9.8f), Vector2(16.1f, 17.6f), Vector2(7.9f, 17.6f),
                        Vector2(5.3f, 9.8f)})
        p.Segment(Vector2(12, 12) + (e - Vector2(12, 12)) * 0.55f, e, 0.8f, Hex(0x3A1F3D));
      p.Ring({12, 12}, 7, 0.6f, Hex(0x3A1F3D));
      break;
    case ThemePool::Holiday:  // a wrapped gift
      Badge(p, Hex(0xF6B4C8), Hex(0xD94F70));
      p.RoundRect({6, 10}, {18, 19}, 0.8f, Hex(0xD94F70));
      p.RoundRect({5.5f, 8}, {18.5f, 10.8f}, 0.8f, Hex(0xE86A8A));
      p.RoundRect({11, 8}, {13, 19}, 0.2f, Hex(0x3FB68B));
      p.Ring({9.8f, 6.8f}, 1.7f, 1, Hex(0x3FB68B));
      p.Ring({14.2f, 6.8f}, 1.7f, 1, Hex(0x3FB68B));
      break;
    case ThemePool::Beach:  // a palm by the waves
      Badge(p, Hex(0xA8DEF5), Hex(0x3B9BD8));
      // The value turns negative below a wave between y 15.9 and 17.1. The box starts at 15, above
      // the highest crest, so it does not cut the wave.
      p.Fill({1, 15}, {23, 23}, [](Vector2 q) { return 16.5f + std::sin(q.x * 1.2f) * 0.6f - q.y; }, Hex(0x3B7DD8));
      p.Circle({12, 27}, 10.2f, Hex(0xF2D28B));
      p.Segment({11, 17}, {13.5f, 7.5f}, 1.2f, Hex(0x8E5B34));
      for (Vector2 leaf : {Vector2(8, 8.5f), Vector2(18.5f, 9), Vector2(10, 5), Vector2(17, 5.5f)})
        p.Segment({13.5f, 7.5f}, leaf, 1.5f, Hex(0x3FB68B));
      p.Circle({19, 5}, 1.6f, Hex(0xFFE08A));
      break;
  }
}

std::shared_ptr<engine::Sprite> Make(const std::string& name, const std::function<void(ShapePainter&)>& paint) {
  ShapePainter p(kPixels, 24);
  paint(p);
  auto sprite = engine::Sprite::FromTexture(p.ToTexture(name));
  sprite->name = name;
  return sprite;
}

}  // namespace

std::shared_ptr<engine::Sprite> ThemePicture(ThemePool theme) {
  static std::array<std::shared_ptr<engine::Sprite>, 8> cache;
  const auto i = static_cast<size_t>(theme);
  // Eight slots match the eight pictures in Paint. A value outside them, negative ones included
  // once cast, gets the question mark instead of an out-of-range access.
  if (i >= cache.size()) return RandomThemePicture();
  if (!cache[i]) cache[i] = Make("theme-" + std::string(ToString(theme)), [theme](ShapePainter& p) { Paint(theme, p); });
  return cache[i];
}

std::shared_ptr<engine::Sprite> RandomThemePicture() {
  static std::shared_ptr<engine::Sprite> sprite;
  if (!sprite)
    sprite = Make("theme-random", [](ShapePainter& p) {
      Badge(p, Hex(0xFBE6EF), Hex(0xEC5C97));
      // The sweep runs 240 degrees, with 360 + 60 keeping the end above the start. It ends at 60
      // degrees, about (13.9, 12.8), where the stem below begins.
      p.Arc({12, 9.5f}, 3.8f, 180, 360 + 60, 2.2f, Hex(0xEC5C97));
      p.Segment({13.9f, 12.8f}, {12, 14.6f}, 2.2f, Hex(0xEC5C97));
      p.Circle({12, 18.3f}, 1.4f, Hex(0xEC5C97));
    });
  return sprite;
}

}  // namespace style
