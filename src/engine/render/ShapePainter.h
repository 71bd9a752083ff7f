// Paints flat vector shapes into a picture: icons, rounded panels, badges, made in code at load time
// so they are sharp at the size they are used and need no image files.
//
//   engine::ShapePainter p(96, 24);               // 96 x 96 pixels, drawn on a 24-unit grid
//   p.Circle({12, 12}, 9, gold);
//   p.Segment({8, 12}, {16, 12}, 2, white);
//   p.Circle({12, 12}, 3, {}, ShapePainter::Mode::Cut);  // a hole
//   std::shared_ptr<engine::Texture> t = p.ToTexture("coin");
//
// Coordinates are grid units, x right and y DOWN from the top-left corner (as icons are drawn on
// paper); `units` grid units span the picture's width. Every shape is a signed distance, so edges are
// anti-aliased over one pixel at any size. Paint lays colour over what is there (straight alpha,
// source over); Cut removes coverage (a hole through everything below).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Texture;

class ShapePainter {
 public:
  enum class Mode { Paint, Cut };

  // `height` 0: square. `units` 0: one unit per pixel.
  ShapePainter(int width, float units = 0, int height = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  float pixelsPerUnit() const { return scale_; }

  void Circle(Vector2 center, float radius, Color c, Mode mode = Mode::Paint);
  void Ring(Vector2 center, float radius, float thickness, Color c, Mode mode = Mode::Paint);
  void RoundRect(Vector2 min, Vector2 max, float radius, Color c, Mode mode = Mode::Paint);
  // A stroke with round ends.
  void Segment(Vector2 a, Vector2 b, float thickness, Color c, Mode mode = Mode::Paint);
  // Strokes through the points in turn, with round joins.
  void Polyline(const std::vector<Vector2>& points, float thickness, Color c, Mode mode = Mode::Paint);
  // Any simple polygon (even-odd).
  void Polygon(const std::vector<Vector2>& points, Color c, Mode mode = Mode::Paint);
  // Degrees, 0 pointing right and growing clockwise on screen (y is down), from `from` to `to`.
  void Arc(Vector2 center, float radius, float from, float to, float thickness, Color c,
           Mode mode = Mode::Paint);
  // The general form: `distance` in grid units (negative inside) over a box of grid units.
  void Fill(Vector2 min, Vector2 max, const std::function<float(Vector2)>& distance, Color c,
            Mode mode = Mode::Paint);

  // RGBA8, rows from the top (for image files).
  const std::vector<uint8_t>& pixels() const { return rgba_; }
  // The picture as a made-in-code texture (rows from the bottom).
  std::shared_ptr<Texture> ToTexture(std::string name) const;

 private:
  int width_, height_;
  float scale_;
  std::vector<uint8_t> rgba_;
};

}  // namespace engine
