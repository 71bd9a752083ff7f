// Textures drawn in code: body prints, faces and hair strands. Shapes are drawn from signed distances
// in pixels, which gives them soft one-pixel edges at any size.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "catalogue/TemplateInternal.h"

namespace template_detail {
namespace {

using engine::Color;

// Every step is reversible, a shift-xor or a multiply by an odd number, so different inputs always
// give different outputs. Zero stays zero.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// The result depends on the arguments alone, so a texture comes out the same on each call. Salt
// keeps different uses apart. The casts to unsigned make the products wrap instead of overflowing,
// and the range 0 to 1 includes both ends.
float Noise(int x, int y, int salt) {
  uint32_t h = Hash(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                    static_cast<uint32_t>(salt) * 83492791u);
  return static_cast<float>(h & 0xffff) / 65535.0f;
}

Color Mix(const Color& a, const Color& b, float t) { return engine::Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }
// Clamping lets callers pass factors above 1 without a channel leaving the 0 to 1 range. Alpha is
// left alone.
Color Scale(const Color& c, float k) {
  return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f),
          c.a};
}

// Pixels are stored row by row as float colours and only rounded to bytes in Finish, so many soft
// layers can be blended without building up rounding error. Later shapes cover earlier ones, which
// makes the order of calls matter.
class Canvas {
 public:
  Canvas(int width, int height, const Color& fill) : w(width), h(height), pixels(width * height, fill) {}

  // The remainder keeps the sign of x in C++, so w is added before a second remainder. With w =
  // 64, x = -1 gives -1, then 63.
  Color& At(int x, int y) { return pixels[((y % h + h) % h) * w + ((x % w + w) % w)]; }

  // Fills where sdf(x, y) < 0 (pixel units, y up from row 0), inside the box [x0, x1] x [y0, y1].
  // Wrapped prints draw every shape once more across each edge.
  template <class Sdf>
  void Draw(float x0, float y0, float x1, float y1, const Color& color, Sdf&& sdf, bool wrap = false) {
    // With wrap, nine copies are tried, each shifted by a whole canvas. A copy that misses the
    // canvas ends up with an empty pixel range and costs almost nothing.
    for (int oy = wrap ? -1 : 0; oy <= (wrap ? 1 : 0); ++oy)
      for (int ox = wrap ? -1 : 0; ox <= (wrap ? 1 : 0); ++ox) {
        // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel
        // outside the shape. Clipping to the canvas is what makes the direct index into pixels
        // below valid.
        int ax = std::max(0, static_cast<int>(std::floor(x0 + ox * w)) - 1);
        int bx = std::min(w - 1, static_cast<int>(std::ceil(x1 + ox * w)) + 1);
        int ay = std::max(0, static_cast<int>(std::floor(y0 + oy * h)) - 1);
        int by = std::min(h - 1, static_cast<int>(std::ceil(y1 + oy * h)) + 1);
        for (int y = ay; y <= by; ++y)
          for (int x = ax; x <= bx; ++x) {
            // Sampling is at the pixel centre. Taking the shift off again lets the sdf work in its
            // own unshifted coordinates, so shapes need to know nothing about wrapping.
            float d = sdf(x + 0.5f - ox * w, y + 0.5f - oy * h);
            // Half a pixel inside gives full cover, the outline itself 0.5, and half a pixel
            // outside none. At d = 0.2 with alpha 0.55 the weight is 0.3 * 0.55 = 0.165.
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f) * color.a;
            if (coverage > 0) {
              Color& p = pixels[y * w + x];
              // The colour's alpha is already part of coverage, so the target alpha is 1. Full
              // coverage therefore leaves an opaque pixel even on a transparent canvas.
              p = Mix(p, {color.r, color.g, color.b, 1}, coverage);
            }
          }
      }
  }
  void Circle(float cx, float cy, float r, const Color& c, bool wrap = false) {
    Draw(
        cx - r, cy - r, cx + r, cy + r, c, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
        wrap);
  }
  // The distance is exact only for a circle. Otherwise the scaled radius is multiplied by the
  // shorter half-axis, so the edge is softer at the ends of the long axis: about two pixels wide
  // when one radius is twice the other. Both radii must be above zero.
  void Ellipse(float cx, float cy, float rx, float ry, const Color& c) {
    Draw(cx - rx, cy - ry, cx + rx, cy + ry, c,
         [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * std::min(rx, ry); });
  }
  void Segment(float ax, float ay, float bx, float by, float width, const Color& c) {
    float hw = width / 2;
    Draw(std::min(ax, bx) - hw, std::min(ay, by) - hw, std::max(ax, bx) + hw, std::max(ay, by) + hw, c,
         [=](float x, float y) {
           float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
           // t is the nearest point along the segment, held to its ends, which gives round caps. A
           // segment of zero length takes t = 0 and becomes a dot instead of dividing by zero.
           float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
           return std::hypot(x - ax - t * dx, y - ay - t * dy) - hw;
         });
  }
  // An arc of a circle from one angle to another (degrees, counter-clockwise from +x).
  void Arc(float cx, float cy, float r, float fromDegrees, float toDegrees, float width, const Color& c) {
    // The arc is a chain of straight chords whose round caps fill the joints. From 200 to 340
    // degrees each chord spans about 11.7 degrees. As y points up, that range is the bottom of the
    // circle, a smile, while 20 to 160 is an arch.
    const int steps = 12;
    for (int k = 0; k < steps; ++k) {
      float a0 = glm::radians(fromDegrees + (toDegrees - fromDegrees) * k / steps);
      float a1 = glm::radians(fromDegrees + (toDegrees - fromDegrees) * (k + 1) / steps);
      Segment(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1),
              width, c);
    }
  }
  // Points are relative to (cx, cy), in either winding direction, and the last joins the first by
  // itself. An empty list leaves the box inverted, so Draw visits no pixel and the sdf never runs.
  void Polygon(const std::vector<Vector2>& points, float cx, float cy, const Color& c, bool wrap = false) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vector2& p : points)
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    Draw(
        cx + x0, cy + y0, cx + x1, cy + y1, c,
        [&](float x, float y) {
          x -= cx, y -= cy;
          float d = 1e9f;
          bool inside = false;
          // j starts at the last point, so the first edge tested is the one that closes the
          // outline.
          for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vector2 &a = points[j], &b = points[i];
            Vector2 e = b - a, q = Vector2(x, y) - a;
            // The small floor under the divisor covers repeated points, whose edge has zero
            // length.
            float t = std::clamp(glm::dot(q, e) / std::max(glm::dot(e, e), 1e-9f), 0.0f, 1.0f);
            d = std::min(d, glm::length(q - e * t));
            // Even-odd test: each edge crossed by a ray towards +x flips the state. Comparing with
            // > on both ends counts a shared corner once and skips level edges, so b.y - a.y is
            // not zero in the division.
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) / (b.y - a.y) * e.x) inside = !inside;
          }
          return inside ? -d : d;
        },
        wrap);
  }

  std::shared_ptr<engine::Texture> Finish() const {
    auto t = std::make_shared<engine::Texture>();
    t->width = w;
    t->height = h;
    // Widening to size_t first keeps the byte count from being computed in int.
    t->rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const Color& p = pixels[i];
      t->rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
      t->rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
      t->rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
      t->rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255));
    }
    return t;
  }

  int w, h;
  std::vector<Color> pixels;
};

// FaceTexture fills its canvas with this colour at alpha 0, so soft feature edges blend towards a
// skin tone rather than black.
const Color kSkin{0.96f, 0.84f, 0.76f, 1};
const Color kInk{0.16f, 0.11f, 0.12f, 1};
const Color kWhite{1, 1, 1, 1};

}  // namespace

// Draws one square tile on a base of the primary colour. scale is the number of cells across it,
// so the pattern's period divides the tile and repeats meet at the edges.
std::shared_ptr<engine::Texture> PrintTexture(int pattern, int scale, bool collar,
                                              const TemplateColors& colors) {
  const int size = 64;
  const Color& a = colors.primary;
  const Color& b = colors.secondary;
  const Color& accent = colors.accent;
  Canvas canvas(size, size, a);
  // A scale of 4 gives cells of 16 pixels. The floor of 1 avoids dividing by zero; at scale 0 the
  // loops over cells draw nothing and the base colour remains.
  const float cell = static_cast<float>(size) / std::max(scale, 1);
  switch (pattern) {
    case 1:  // horizontal stripes
    case 2:  // vertical stripes
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if (static_cast<int>((pattern == 1 ? y : x) / (cell / 2)) % 2) canvas.At(x, y) = b;
      break;
    case 3:  // dots
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i)
          canvas.Circle((i + (j % 2) * 0.5f + 0.25f) * cell, (j + 0.5f) * cell, cell * 0.22f, b, true);
      break;
    case 4:  // gingham
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // bands is 0, 1 or 2, giving weights of 0.35, 0.675 and 1, so the squares where two
          // bands cross show the full primary colour.
          int bands = (static_cast<int>(x / (cell / 2)) % 2) + (static_cast<int>(y / (cell / 2)) % 2);
          canvas.At(x, y) = Mix(kWhite, a, 0.35f + 0.325f * bands);
        }
      break;
    case 5:  // plaid
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          float fx = std::fmod(x, cell) / cell, fy = std::fmod(y, cell) / cell;
          Color p = a;
          // The two mixes stack: where the bands cross, only 0.45 * 0.45, about a fifth, of the
          // primary is left. The thin accent lines come last and replace both.
          if (fx < 0.35f) p = Mix(p, b, 0.55f);
          if (fy < 0.35f) p = Mix(p, b, 0.55f);
          if (std::fabs(fx - 0.7f) < 0.04f || std::fabs(fy - 0.7f) < 0.04f) p = accent;
          canvas.At(x, y) = p;
        }
      break;
    case 6: {  // hearts
      std::vector<Vector2> heart = HeartOutline(cell * 0.28f, 20);
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i)
          canvas.Polygon(heart, (i + (j % 2) * 0.5f + 0.25f) * cell, (j + 0.5f) * cell, b, true);
      break;
    }
    case 7: {  // stars
      // At scale 4 the last star of a shifted row is centred at x = 60 with an outer radius of
      // 4.8, so it can pass the edge at 64. Wrapping draws the cut part on the opposite side.
      std::vector<Vector2> star = StarOutline(5, cell * 0.3f, cell * 0.13f);
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i)
          canvas.Polygon(star, (i + (j % 2) * 0.5f + 0.25f) * cell, (j + 0.5f) * cell, accent, true);
      break;
    }
    case 8:  // two tones with a band between
      for (int y = 0; y < size / 2; ++y)
        for (int x = 0; x < size; ++x) canvas.At(x, y) = b;
      // This must follow the fill above, because rows 30 and 31 of the band lie in the secondary
      // half.
      for (int y = size / 2 - 2; y < size / 2 + 2; ++y)
        for (int x = 0; x < size; ++x) canvas.At(x, y) = accent;
      break;
    case 9:  // chevrons
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // zig falls from half a cell at the cell's sides to 0 in its middle. Added to y, it
          // bends each stripe by one stripe width.
          float zig = std::fabs(std::fmod(static_cast<float>(x), cell) - cell / 2);
          if (static_cast<int>((y + zig) / (cell / 2)) % 2) canvas.At(x, y) = b;
        }
      break;
    case 10:  // denim: a diagonal twill and a line of stitches
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // The twill repeats every 4 pixels, which divides 64, so the diagonals continue across
          // the tile's edges.
          float twill = ((x + y) % 4 < 2) ? 0.92f : 1.05f;
          canvas.At(x, y) = Scale(a, twill * (0.88f + 0.2f * Noise(x, y, 10)));
        }
      // With its round caps each stitch covers three rows, leaving one row of gap in every four.
      for (int y = 0; y < size; y += 4)
        canvas.Segment(size * 0.8f, y + 0.5f, size * 0.8f, y + 2.5f, 1, accent);
      break;
    case 11:  // camouflage blobs
      // Positions and radii come from Noise, so a given scale always gives the same layout. Scale
      // 4 gives 24 blobs with radii from 4 to 8.8 pixels, later ones over earlier ones.
      for (int k = 0; k < 6 * scale; ++k) {
        float x = Noise(k, 1, 11) * size, y = Noise(k, 2, 11) * size,
              r = cell * (0.25f + 0.3f * Noise(k, 3, 11));
        canvas.Circle(x, y, r, k % 2 ? b : accent, true);
      }
      break;
    default:  // plain, with the faint texture of woven cloth
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) canvas.At(x, y) = Scale(a, 0.97f + 0.06f * Noise(x, y, 0));
      break;
  }
  // Painted after the pattern, so the top four rows are plain accent whatever was drawn there.
  if (collar)
    for (int y = size - 4; y < size; ++y)
      for (int x = 0; x < size; ++x) canvas.At(x, y) = accent;
  // A print covers a garment many times over.
  std::shared_ptr<engine::Texture> print = canvas.Finish();
  print->wrapRepeat = true;
  return print;
}

std::shared_ptr<engine::Texture> FaceTexture(const TemplateDescription& d, bool closed) {
  // Only the features: the face lies over the wearer's own skin, whatever its tone.
  Canvas c(128, 64, {kSkin.r, kSkin.g, kSkin.b, 0});
  const float s = d.Param("size");
  // Choices arrive as numbers and are rounded to the nearest whole one. A value without its own
  // case falls to the default drawing.
  const int eyes = static_cast<int>(std::lround(d.Param("eyes")));
  const int mouth = static_cast<int>(std::lround(d.Param("mouth")));
  const int brows = static_cast<int>(std::lround(d.Param("brows")));
  const Color& iris = d.colors.primary;
  const Color& lips = d.colors.secondary;
  const Color& blush = d.colors.accent;
  const float fx = 32, eyeY = 36, mouthY = 26;  // the front of the head is at u = 0.25
  const float ex[2] = {fx - 8 * s, fx + 8 * s};

  // Blush goes first so that the eyes are painted over it. Its own alpha is ignored in favour of
  // 0.55.
  if (d.Param("blush") >= 0.5f)
    for (float x : {fx - 13 * s, fx + 13 * s})
      c.Ellipse(x, 30, 3.6f * s, 2 * s, {blush.r, blush.g, blush.b, 0.55f});

  auto closedEye = [&](float x) { c.Arc(x, eyeY + 1.5f, 3 * s, 200, 340, 1.2f, kInk); };
  for (int side = 0; side < 2; ++side) {
    const float x = ex[side];
    // closed overrides every eye style. Style 5 is a wink: side 1 is shut here, and side 0 falls
    // through to the default dot.
    if (closed || (eyes == 5 && side == 1)) {
      closedEye(x);
      continue;
    }
    switch (eyes) {
      case 1:  // large ovals with an iris
        c.Ellipse(x, eyeY, 3 * s, 3.8f * s, kInk);
        c.Ellipse(x, eyeY - 0.6f * s, 2 * s, 2.6f * s, iris);
        c.Circle(x + 0.9f * s, eyeY + 1.4f * s, 0.9f * s, kWhite);
        break;
      case 2:  // happy arcs
        c.Arc(x, eyeY - 1.5f, 3 * s, 20, 160, 1.3f, kInk);
        break;
      case 3: c.Polygon(HeartOutline(3.6f * s, 20), x, eyeY, {0.9f, 0.2f, 0.35f, 1}); break;
      case 4: c.Polygon(StarOutline(5, 4 * s, 1.8f * s), x, eyeY, iris); break;
      case 6:  // sparkling
        c.Ellipse(x, eyeY, 3.4f * s, 4.2f * s, iris);
        c.Circle(x + 1.1f * s, eyeY + 1.6f * s, 1.2f * s, kWhite);
        c.Circle(x - 1 * s, eyeY - 1.4f * s, 0.6f * s, kWhite);
        break;
      case 7:  // sleepy: half shut
        c.Ellipse(x, eyeY - 0.8f, 2.6f * s, 1.6f * s, kInk);
        c.Segment(x - 3.2f * s, eyeY, x + 3.2f * s, eyeY, 1.2f, kInk);
        break;
      case 9:  // squeezed shut: > <
        // The sign turns the tip of each mark towards the middle of the face.
        c.Segment(x - 2.5f * s, eyeY + 2 * s, x + (side ? -1 : 1) * 2.5f * s, eyeY, 1.2f, kInk);
        c.Segment(x - 2.5f * s, eyeY - 2 * s, x + (side ? -1 : 1) * 2.5f * s, eyeY, 1.2f, kInk);
        break;
      default:  // dots
        c.Ellipse(x, eyeY, 2.2f * s, 2.8f * s, kInk);
        c.Circle(x + 0.7f * s, eyeY + 1 * s, 0.7f * s, kWhite);
        break;
    }
  }
  // Eye style 8 uses the default dots and gets its look from here: its brows are drawn whatever
  // the brows setting, with the inner ends 3 pixels lower than the outer ones.
  if (brows == 1 || eyes == 8) {
    for (int side = 0; side < 2; ++side) {
      float x = ex[side], tilt = eyes == 8 ? (side ? -1.5f : 1.5f) : 0.0f;
      c.Segment(x - 3 * s, eyeY + 5 * s + tilt, x + 3 * s, eyeY + 5 * s - tilt, 1.1f, kInk);
    }
  } else if (brows == 2) {
    for (float x : ex) c.Arc(x, eyeY + 3 * s, 3.4f * s, 30, 150, 1.0f, kInk);
  }

  switch (mouth) {
    case 1: {  // open grin
      std::vector<Vector2> grin;
      // These points trace the lower half of an ellipse, from (-5, 0) through (0, -4) to (5, 0) at
      // size 1. The polygon's closing edge makes the flat top, and the teeth lie just under it.
      for (int k = 0; k <= 10; ++k) {
        float a = kPi + kPi * k / 10;
        grin.push_back({5 * s * std::cos(a), 4 * s * std::sin(a)});
      }
      c.Polygon(grin, fx, mouthY + 1, lips);
      c.Segment(fx - 4 * s, mouthY + 0.3f, fx + 4 * s, mouthY + 0.3f, 1.3f, kWhite);
      break;
    }
    case 2: c.Ellipse(fx, mouthY, 2 * s, 2.6f * s, lips); break;
    case 3: c.Segment(fx - 4 * s, mouthY, fx + 4 * s, mouthY, 1.1f, lips); break;
    case 4:  // cat mouth
      c.Arc(fx - 2 * s, mouthY + 1, 2 * s, 200, 340, 1.0f, lips);
      c.Arc(fx + 2 * s, mouthY + 1, 2 * s, 200, 340, 1.0f, lips);
      break;
    case 5:  // tongue out
      // The tongue is drawn before the lip line so that the line crosses over it.
      c.Ellipse(fx + 1 * s, mouthY - 2 * s, 1.8f * s, 2 * s, {0.95f, 0.45f, 0.55f, 1});
      c.Arc(fx, mouthY + 2, 4.5f * s, 200, 340, 1.2f, lips);
      break;
    case 6: c.Arc(fx, mouthY - 3, 4 * s, 20, 160, 1.2f, lips); break;
    case 7:  // wide open
      c.Ellipse(fx, mouthY, 3.5f * s, 4 * s, Scale(lips, 0.7f));
      c.Ellipse(fx, mouthY - 2 * s, 2.2f * s, 1.6f * s, {0.95f, 0.45f, 0.55f, 1});
      break;
    default: c.Arc(fx, mouthY + 2, 4.5f * s, 200, 340, 1.2f, lips); break;
  }
  return c.Finish();
}

std::shared_ptr<engine::Texture> HairTexture(int strands, bool wave) {
  const int size = 64;
  Canvas c(size, size, kWhite);
  // At least one strand is needed, since the count is a divisor in both remainders below.
  strands = std::max(strands, 1);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The sway is 3 pixels each way and repeats every 32 rows, so two whole waves fit the height
      // and top meets bottom.
      float offset = wave ? 3 * std::sin(2 * kPi * y / 32.0f) : 0.0f;
      // Adding strands keeps the value positive when the sway points left. With 8 strands, x = 0
      // and an offset of -3, -0.375 becomes 7.625, which is the last strand, so the sides join up.
      float u = std::fmod((x + offset) * strands / size + strands, static_cast<float>(strands));
      int strand = static_cast<int>(u) % strands;
      float edge = std::fabs(u - std::floor(u) - 0.5f) * 2;  // 0 in a strand's middle, 1 at its edge
      // Each strand has one noise value for its whole length, and the squared edge term darkens it
      // towards its borders.
      float shade = 0.72f + 0.2f * Noise(strand, 0, 5) - 0.1f * edge * edge;
      float shine = std::exp(-std::pow((y - size * 0.7f) / 4.0f, 2.0f)) * 0.15f;  // a band of light
      // The terms can add up to about 1.1 in the band of light, so the clamp is needed.
      float v = std::clamp(shade + shine + 0.03f * Noise(x, y, 6), 0.0f, 1.0f);
      c.At(x, y) = {v, v, v, 1};
    }
  return c.Finish();
}

}  // namespace template_detail
