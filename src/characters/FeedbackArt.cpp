/*
 * Paints the coin, star and face pictures pixel by pixel into a new square RGBA texture and wraps
 * it in a sprite. For each pixel centre, Pixel stacks shapes from back to front: a distance
 * function says how far the point is from a shape, Cover turns that into coverage, and Blend lays
 * the colour over what is there. Nothing is cached, so each call of DrawFeedbackArt draws the
 * picture again.
 */
#include "characters/FeedbackArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace {

// The radii and offsets in Pixel are plain pixel numbers, so changing this size moves the centre
// but does not scale the shapes.
constexpr int kSize = 128;

// Coverage of a shape from its signed distance in pixels (negative inside), one pixel of soft edge.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Distance to a five-pointed star of outer radius r (inner radius 0.45 r), point up.
float StarDistance(float x, float y, float r) {
  constexpr float pi = std::numbers::pi_v<float>;
  float angle = std::atan2(x, y);  // 0 points up
  float sector = 2 * pi / 5;
  // Folds the angle onto the nearest tip, from -36 to 36 degrees: 80 becomes (80 + 36) mod 72 - 36
  // = 8. With the mirroring by fabs below, a single edge then stands for all ten.
  float a = std::fmod(std::fabs(angle) + sector / 2, sector) - sector / 2;
  float d = std::hypot(x, y);
  engine::Vector2 p{std::fabs(std::sin(a)) * d, std::cos(a) * d};
  // The edge from the tip (0, r) to the inner corner at half a sector.
  engine::Vector2 tip{0, r};
  engine::Vector2 inner{std::sin(sector / 2) * 0.45f * r, std::cos(sector / 2) * 0.45f * r};
  engine::Vector2 e{inner.x - tip.x, inner.y - tip.y};
  engine::Vector2 w{p.x - tip.x, p.y - tip.y};
  // Clamping keeps the nearest point on the edge itself, not on its extension past the tip or the
  // inner corner.
  float t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
  float dist = std::hypot(w.x - e.x * t, w.y - e.y * t);
  float outside = e.x * w.y - e.y * w.x;  // positive: beyond the edge, away from the centre
  return outside > 0 ? dist : -dist;
}

// Distance to an arc of the circle (cx, cy, r) between the angles a0 and a1 (radians from +x), of
// half thickness `half`.
float Arc(float x, float y, float cx, float cy, float r, float a0, float a1, float half) {
  // atan2 answers from -pi to pi, so a0 and a1 must lie in that range with a0 <= a1; an arc
  // crossing the negative x axis cannot be given.
  float a = std::atan2(y - cy, x - cx);
  if (a >= a0 && a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - r) - half;
  auto end = [&](float t) {
    return std::hypot(x - (cx + r * std::cos(t)), y - (cy + r * std::sin(t))) - half;
  };
  // Beyond the arc's angles the distance to the nearer end point counts, which rounds the ends.
  return std::min(end(a0), end(a1));
}

struct Paint {
  engine::Color base;
  engine::Color ink;
};

void Blend(engine::Color& dst, const engine::Color& src, float cover) {
  float a = src.a * cover;
  // Colours are stored without alpha multiplied in, hence the division by out. Half coverage over
  // a clear pixel gives alpha 0.5 with the full source colour, so soft edges do not darken.
  float out = a + dst.a * (1 - a);
  if (out <= 0) return;
  dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / out;
  dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / out;
  dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / out;
  dst.a = out;
}

engine::Color Pixel(FeedbackArt art, float x, float y) {
  constexpr float pi = std::numbers::pi_v<float>;
  const float c = kSize / 2.0f;
  engine::Color px = engine::Color::Clear();
  switch (art) {
    case FeedbackArt::Coin: {
      Blend(px, {0.80f, 0.52f, 0.10f, 1}, Cover(Circle(x, y, c, c, 60)));
      Blend(px, {1.00f, 0.80f, 0.22f, 1}, Cover(Circle(x, y, c, c, 50)));
      Blend(px, {1.00f, 0.93f, 0.55f, 1}, Cover(Circle(x, y, c - 14, c + 16, 12)));
      Blend(px, {0.80f, 0.52f, 0.10f, 1}, Cover(Arc(x, y, c, c, 34, -pi * 0.15f, pi * 0.65f, 3)));
      return px;
    }
    case FeedbackArt::Star: {
      Blend(px, {0.85f, 0.50f, 0.05f, 1}, Cover(StarDistance(x - c, y - c + 2, 62)));
      Blend(px, {1.00f, 0.84f, 0.20f, 1}, Cover(StarDistance(x - c, y - c + 2, 52)));
      Blend(px, {1.00f, 0.95f, 0.60f, 1}, Cover(Circle(x, y, c - 10, c + 14, 8)));
      return px;
    }
    default: break;
  }
  const bool fun = art == FeedbackArt::Fun1 || art == FeedbackArt::Fun2 || art == FeedbackArt::Fun3;
  // Relies on Fun1 to Fun3 and Sad1 to Sad3 being consecutive in the enum, giving 0 to 2 within
  // either group.
  const int variant = fun ? static_cast<int>(art) - static_cast<int>(FeedbackArt::Fun1)
                          : static_cast<int>(art) - static_cast<int>(FeedbackArt::Sad1);
  const Paint paint = fun ? Paint{{1.00f, 0.82f, 0.25f, 1}, {0.45f, 0.22f, 0.05f, 1}}
                          : Paint{{0.55f, 0.72f, 0.95f, 1}, {0.12f, 0.18f, 0.40f, 1}};
  // The larger disc shows as a 4 pixel outline around the smaller one.
  Blend(px, paint.ink, Cover(Circle(x, y, c, c, 60)));
  Blend(px, paint.base, Cover(Circle(x, y, c, c, 56)));
  // Eyes: dots, tall ovals or (happy) closed arcs.
  for (float ex : {c - 20.0f, c + 20.0f}) {
    if (variant == 2 && fun) {
      Blend(px, paint.ink, Cover(Arc(x, y, ex, c + 14, 9, pi * 0.15f, pi * 0.85f, 3)));
    } else {
      // Shrinking the vertical distance stretches the dot: at 0.6 the half height is 7 / 0.6,
      // about 11.7 pixels, against 7 across.
      float sy = variant == 1 ? 0.6f : 1.0f;
      Blend(px, paint.ink, Cover(std::hypot(x - ex, (y - c - 16) * sy) - 7));
    }
  }
  if (fun) {
    float r = variant == 0 ? 30 : 26;
    // y points up, so negative angles trace the lower part of the circle, a smile. The sad mouth
    // below uses the upper part of a lower circle, which bends the other way.
    Blend(px, paint.ink, Cover(Arc(x, y, c, c + 2, r, -pi * 0.85f, -pi * 0.15f, variant == 1 ? 6 : 4)));
  } else {
    Blend(px, paint.ink, Cover(Arc(x, y, c, c - 36, 22, pi * 0.2f, pi * 0.8f, 4)));
    if (variant == 1) Blend(px, {0.35f, 0.65f, 1.0f, 0.9f}, Cover(Circle(x, y, c + 22, c - 2, 6)));  // a tear
    if (variant == 2) {  // knitted brows
      Blend(px, paint.ink, Cover(Arc(x, y, c - 20, c + 10, 22, pi * 0.35f, pi * 0.55f, 3)));
      Blend(px, paint.ink, Cover(Arc(x, y, c + 20, c + 10, 22, pi * 0.45f, pi * 0.65f, 3)));
    }
  }
  return px;
}

const char* Name(FeedbackArt art) {
  switch (art) {
    case FeedbackArt::Coin: return "fx_coin";
    case FeedbackArt::Star: return "fx_star";
    case FeedbackArt::Fun1: return "fx_fun1";
    case FeedbackArt::Fun2: return "fx_fun2";
    case FeedbackArt::Fun3: return "fx_fun3";
    case FeedbackArt::Sad1: return "fx_sad1";
    case FeedbackArt::Sad2: return "fx_sad2";
    case FeedbackArt::Sad3: return "fx_sad3";
  }
  return "fx";
}

}  // namespace

std::shared_ptr<engine::Sprite> DrawFeedbackArt(FeedbackArt art) {
  auto texture = std::make_shared<engine::Texture>();
  texture->name = Name(art);
  texture->width = texture->height = kSize;
  texture->rgba.resize(kSize * kSize * 4);
  // Adding 0.5 rounds to the nearest value instead of cutting off: 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  // Rows go bottom up, as the renderer reads code-made pixels.
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Sampling at pixel centres keeps the picture symmetrical, as the centre at 64 falls between
      // pixels 63 and 64.
      engine::Color c = Pixel(art, x + 0.5f, y + 0.5f);
      uint8_t* p = &texture->rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = byte(c.a);
    }
  }
  return engine::Sprite::FromTexture(std::move(texture));
}
