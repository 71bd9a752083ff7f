/*
 * Rasterises shapes from signed distances into one RGBA buffer. Each shape method works out a
 * bounding box and a distance function in grid units and hands both to Fill, which does all the
 * pixel writing. Shapes build up in call order, so a cut affects only what was painted before it.
 * ToTexture copies the result, and painting can go on afterwards without changing that texture.
 */
#include "engine/render/ShapePainter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// Projects p onto the line and clamps to the ends, which is what rounds the caps of strokes. A
// segment of zero length is measured as the point a, avoiding a division by zero.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 ab = b - a;
  float len = glm::dot(ab, ab);
  float t = len > 0 ? std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

}  // namespace

// A width of 96 over 24 units gives 4 pixels per unit. The buffer is sized from width_ and
// height_, so it must stay declared after them.
ShapePainter::ShapePainter(int width, float units, int height)
    : width_(std::max(1, width)),
      height_(height > 0 ? height : std::max(1, width)),
      scale_(units > 0 ? static_cast<float>(std::max(1, width)) / units : 1.0f),
      rgba_(static_cast<size_t>(width_) * height_ * 4, 0) {}

void ShapePainter::Fill(Vector2 min, Vector2 max, const std::function<float(Vector2)>& distance, Color c,
                        Mode mode) {
  // The extra pixel on each side leaves room for the soft edge. A box wholly outside the picture
  // gives an empty range, so nothing is drawn.
  const int x0 = std::max(0, static_cast<int>(std::floor(min.x * scale_)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(min.y * scale_)) - 1);
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(max.x * scale_)) + 1);
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(max.y * scale_)) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      Vector2 p((static_cast<float>(x) + 0.5f) / scale_, (static_cast<float>(y) + 0.5f) / scale_);
      // Coverage from the distance in pixels: half a pixel either side of the edge.
      float cover = std::clamp(0.5f - distance(p) * scale_, 0.0f, 1.0f);
      // At 4 pixels per unit, a pixel centre 0.05 units outside the edge is 0.2 pixels off and
      // gets a cover of 0.3.
      if (cover <= 0) continue;
      uint8_t* o = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
      float da = o[3] / 255.0f;
      if (mode == Mode::Cut) {
        // Only alpha drops; the colour left behind has no weight in later paint once alpha is 0.
        o[3] = static_cast<uint8_t>(std::lround(da * (1 - cover) * 255));
        continue;
      }
      float sa = std::clamp(c.a, 0.0f, 1.0f) * cover;
      float oa = sa + da * (1 - sa);
      // A transparent colour over an empty pixel would otherwise divide by zero below.
      if (oa <= 0) continue;
      const float src[3] = {c.r, c.g, c.b};
      for (int k = 0; k < 3; ++k) {
        float d = o[k] / 255.0f;
        // Dividing by the combined alpha keeps the colour straight: half-opaque white over
        // half-opaque black gives alpha 0.75 and a grey of 0.5 / 0.75, stored as 170.
        float v = (std::clamp(src[k], 0.0f, 1.0f) * sa + d * da * (1 - sa)) / oa;
        o[k] = static_cast<uint8_t>(std::lround(v * 255));
      }
      o[3] = static_cast<uint8_t>(std::lround(oa * 255));
    }
}

void ShapePainter::Circle(Vector2 center, float radius, Color c, Mode mode) {
  Fill(
      center - Vector2(radius), center + Vector2(radius),
      [=](Vector2 p) { return glm::length(p - center) - radius; }, c, mode);
}

void ShapePainter::Ring(Vector2 center, float radius, float thickness, Color c, Mode mode) {
  float h = thickness / 2;
  Fill(
      center - Vector2(radius + h), center + Vector2(radius + h),
      [=](Vector2 p) { return std::abs(glm::length(p - center) - radius) - h; }, c, mode);
}

void ShapePainter::RoundRect(Vector2 min, Vector2 max, float radius, Color c, Mode mode) {
  Vector2 center = (min + max) * 0.5f, half = (max - min) * 0.5f;
  // A radius beyond half the shorter side is cut to it, which gives a pill shape.
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  Fill(
      min, max,
      [=](Vector2 p) {
        // q is measured from the centre of the nearest corner's circle. With half size (10, 5) and
        // radius 2, a point 10 to the right of centre has q = (2, -3) and distance 2 - 2 = 0, on
        // the edge.
        Vector2 q = glm::abs(p - center) - half + Vector2(radius);
        return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
      },
      c, mode);
}

void ShapePainter::Segment(Vector2 a, Vector2 b, float thickness, Color c, Mode mode) {
  float h = thickness / 2;
  Fill(
      glm::min(a, b) - Vector2(h), glm::max(a, b) + Vector2(h),
      [=](Vector2 p) { return SegmentDistance(p, a, b) - h; }, c, mode);
}

void ShapePainter::Polyline(const std::vector<Vector2>& points, float thickness, Color c, Mode mode) {
  if (points.empty()) return;
  float h = thickness / 2;
  Vector2 mn = points[0], mx = points[0];
  for (Vector2 p : points) mn = glm::min(mn, p), mx = glm::max(mx, p);
  // One fill for the whole line, so its joins do not paint twice.
  Fill(
      mn - Vector2(h), mx + Vector2(h),
      [&](Vector2 p) {
        // Starting from the first point lets a single point draw as a round dot.
        float d = glm::length(p - points[0]);
        for (size_t i = 1; i < points.size(); ++i)
          d = std::min(d, SegmentDistance(p, points[i - 1], points[i]));
        return d - h;
      },
      c, mode);
}

void ShapePainter::Polygon(const std::vector<Vector2>& points, Color c, Mode mode) {
  if (points.size() < 3) return;
  Vector2 mn = points[0], mx = points[0];
  for (Vector2 p : points) mn = glm::min(mn, p), mx = glm::max(mx, p);
  Fill(
      mn, mx,
      [&](Vector2 p) {
        float d = INFINITY;
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
          Vector2 a = points[i], b = points[j];
          d = std::min(d, SegmentDistance(p, a, b));
          // Each edge crossed to the right of p flips the state. The y test also rules out level
          // edges, so the division is never by zero, and counts a vertex shared by two edges
          // consistently.
          if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
        }
        return inside ? -d : d;
      },
      c, mode);
}

void ShapePainter::Arc(Vector2 center, float radius, float from, float to, float thickness, Color c,
                       Mode mode) {
  // The order of the angles does not matter: 90 to 0 paints the same arc as 0 to 90.
  if (to < from) std::swap(from, to);
  float h = thickness / 2;
  const float a0 = glm::radians(from), a1 = glm::radians(to);
  const Vector2 e0 = center + radius * Vector2(std::cos(a0), std::sin(a0));
  const Vector2 e1 = center + radius * Vector2(std::cos(a1), std::sin(a1));
  Fill(
      center - Vector2(radius + h), center + Vector2(radius + h),
      [=](Vector2 p) {
        Vector2 v = p - center;
        float a = std::atan2(v.y, v.x);
        // Into [a0, a0 + 2 pi).
        while (a < a0) a += 2 * glm::pi<float>();
        while (a >= a0 + 2 * glm::pi<float>()) a -= 2 * glm::pi<float>();
        // With an arc from 300 to 400 degrees, a point at 20 has been turned to 380 and lies in
        // the band. A span of 360 or more always lands here and gives a full ring.
        if (a <= a1) return std::abs(glm::length(v) - radius) - h;
        return std::min(glm::length(p - e0), glm::length(p - e1)) - h;  // round ends
      },
      c, mode);
}

std::shared_ptr<Texture> ShapePainter::ToTexture(std::string name) const {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = width_;
  t->height = height_;
  t->rgba.resize(rgba_.size());
  const size_t row = static_cast<size_t>(width_) * 4;
  // Flips the rows: at height 24, texture row 0 takes picture row 23.
  for (int y = 0; y < height_; ++y) std::copy_n(&rgba_[row * (height_ - 1 - y)], row, &t->rgba[row * y]);
  return t;
}

}  // namespace engine
