// runway-icons: draws the item icon pictures, content/icons/<folder>/<Type>.png, for every record of
// every icon catalogue (DIR/catalogues/<folder>_icons.json). Each is a 96 x 96 RGBA picture: a tile
// tinted from the item's design and a plain glyph of its shape family in the design's colours, drawn
// 4 x 4 supersampled. The files are committed; the game never runs this.
//
//   runway-icons [--content DIR] [--check]
//
// --check writes nothing and exits 1 when a picture is missing or differs from what would be written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueJson.h"
#include "catalogue/ItemCategories.h"
#include "catalogue/TemplateDesigns.h"
#include "engine/Json.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;
using engine::Color;

namespace {

constexpr int kSize = 96;
constexpr int kSuper = 4;
// 96 pixels times 4 samples make 384 samples a side.
constexpr int kFine = kSize * kSuper;
constexpr float kPi = 3.14159265f;

struct Point {
  float x, y;
};

// At t = 0 the result is a, at t = 1 it is b. The alpha is set to 1 and not mixed, so the result
// is opaque.
Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
// Factors below 1 darken. Nothing is clamped here; Resolve limits the values when it turns them
// into bytes.
Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }
const Color kInk{0.12f, 0.1f, 0.12f, 1};
const Color kWhite = Color::White();
const Color kSkin{1.0f, 0.86f, 0.74f, 1};

// Coverage is decided per fine sample, so every shape is a predicate over icon coordinates (0..96,
// y down) plus the box it can touch.
class Canvas {
 public:
  // Starts fully transparent, so samples that no shape touches count as uncovered in Resolve and
  // the corners outside the tile stay clear.
  Canvas() : pixels_(static_cast<size_t>(kFine) * kFine, Color::Clear()) {}

  // All shapes end up here. A sample that lies inside is overwritten, not blended, so later shapes
  // cover earlier ones and the order of calls in the glyph functions is part of the picture. The
  // box must enclose the shape, because whatever lies outside it is never tested.
  void Fill(float x0, float y0, float x1, float y1, const Color& color,
            const std::function<bool(float, float)>& inside) {
    // Rounding outwards keeps samples on the rim, and the limits keep the indices on the canvas,
    // so a shape may run over the edge and is cut there. A box wholly outside gives an empty loop.
    const int i0 = std::max(0, static_cast<int>(std::floor(x0 * kSuper)));
    const int j0 = std::max(0, static_cast<int>(std::floor(y0 * kSuper)));
    const int i1 = std::min(kFine - 1, static_cast<int>(std::ceil(x1 * kSuper)));
    const int j1 = std::min(kFine - 1, static_cast<int>(std::ceil(y1 * kSuper)));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        // Tests the middle of each sample: sample 0 lies at 0.125 and sample 383 at 95.875.
        const float x = (static_cast<float>(i) + 0.5f) / kSuper, y = (static_cast<float>(j) + 0.5f) / kSuper;
        if (inside(x, y)) pixels_[static_cast<size_t>(j) * kFine + static_cast<size_t>(i)] = color;
      }
  }

  void Ellipse(float cx, float cy, float rx, float ry, const Color& c, float angle = 0) {
    // The angle is in radians, and since y points down a positive one turns the ellipse clockwise.
    // The box uses the larger radius both ways, so it holds the shape at any tilt.
    const float r = std::max(rx, ry), ca = std::cos(angle), sa = std::sin(angle);
    Fill(cx - r, cy - r, cx + r, cy + r, c, [=](float x, float y) {
      const float u = ((x - cx) * ca + (y - cy) * sa) / rx, v = (-(x - cx) * sa + (y - cy) * ca) / ry;
      return u * u + v * v <= 1;
    });
  }
  void Circle(float cx, float cy, float r, const Color& c) { Ellipse(cx, cy, r, r, c); }
  void Ring(float cx, float cy, float rx, float ry, float width, const Color& c) {
    Fill(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](float x, float y) {
      const float u = (x - cx) / rx, v = (y - cy) / ry;
      const float iu = (x - cx) / (rx - width), iv = (y - cy) / (ry - width);
      return u * u + v * v <= 1 && iu * iu + iv * iv > 1;
    });
  }
  void RoundRect(float x0, float y0, float x1, float y1, float radius, const Color& c) {
    Fill(x0, y0, x1, y1, c, [=](float x, float y) {
      if (x < x0 || x > x1 || y < y0 || y > y1) return false;
      // dx and dy say how far the point lies beyond the rectangle shrunk by the radius; both are
      // above 0 only in a corner, where the circle test rounds it off. On the tile from 1 to 95
      // with radius 16, the point (3, 3) gives 14 and 14, and 392 is more than 256, so it is left
      // out.
      const float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
      const float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
      return dx * dx + dy * dy <= radius * radius;
    });
  }
  // With radius 0 the test demands dx and dy of 0, which leaves the corners square.
  void Rect(float x0, float y0, float x1, float y1, const Color& c) { RoundRect(x0, y0, x1, y1, 0, c); }
  void Segment(float ax, float ay, float bx, float by, float width, const Color& c) {
    const float h = width / 2;
    Fill(std::min(ax, bx) - h, std::min(ay, by) - h, std::max(ax, bx) + h, std::max(ay, by) + h, c,
         [=](float x, float y) {
           const float dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
           // Finds the nearest point of the segment by projection, clamped to its ends, so the
           // stroke gets round caps. len is the squared length; when both ends coincide, t stays 0
           // and a dot is drawn.
           float t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
           t = std::clamp(t, 0.0f, 1.0f);
           const float px = ax + t * dx - x, py = ay + t * dy - y;
           return px * px + py * py <= h * h;
         });
  }
  // Degrees, 0 pointing right and 90 down.
  void Arc(float cx, float cy, float rx, float ry, float from, float to, float width, const Color& c) {
    // Approximates the curve by 24 straight strokes whose round caps overlap, so the joints show
    // no gaps. A half circle moves 7.5 degrees per stroke. As y points down, 180 to 360 is the
    // upper half. The end angle may be smaller than the start.
    constexpr int kSteps = 24;
    for (int k = 0; k < kSteps; ++k) {
      const float a = (from + (to - from) * k / kSteps) * kPi / 180;
      const float b = (from + (to - from) * (k + 1) / kSteps) * kPi / 180;
      Segment(cx + rx * std::cos(a), cy + ry * std::sin(a), cx + rx * std::cos(b), cy + ry * std::sin(b),
              width, c);
    }
  }
  void Polygon(const std::vector<Point>& points, const Color& c) {
    // The box starts inverted and grows with the points. For an empty list it stays inverted, so
    // Fill loops over nothing and the predicate, whose index would wrap around, is not called.
    float x0 = kSize, y0 = kSize, x1 = 0, y1 = 0;
    for (const Point& p : points) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Capturing the points by reference is enough, because Fill runs the predicate before it
    // returns and does not keep it.
    Fill(x0, y0, x1, y1, c, [&points](float x, float y) {
      bool in = false;
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        // Even-odd rule: each edge crossed to the right of the point flips the answer. The first
        // half of the condition skips horizontal edges, so the division never has a zero divisor.
        // The list needs no closing point, as j starts at the last one.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
      }
      return in;
    });
  }

  // Averages each 4 x 4 block; colours are weighted by coverage so edges keep their hue.
  std::vector<unsigned char> Resolve() const {
    std::vector<unsigned char> out(static_cast<size_t>(kSize) * kSize * 4);
    auto byte = [](float v) {
      return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float r = 0, g = 0, b = 0, a = 0;
        for (int j = 0; j < kSuper; ++j)
          for (int i = 0; i < kSuper; ++i) {
            const Color& p =
                pixels_[static_cast<size_t>(y * kSuper + j) * kFine + static_cast<size_t>(x * kSuper + i)];
            r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
          }
        unsigned char* o = &out[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
        // For a pixel with 4 of 16 samples in pure red, r and a are both 4, so the colour stays
        // 255 red while alpha becomes 0.25, stored as 64. Dividing red by 16 instead would darken
        // the edge. A pixel without coverage takes the other branch, which avoids dividing by
        // zero.
        if (a > 0)
          o[0] = byte(r / a), o[1] = byte(g / a), o[2] = byte(b / a);
        else
          o[0] = o[1] = o[2] = 0;
        o[3] = byte(a / (kSuper * kSuper));
      }
    return out;
  }

  // The tile's colour: painting it cuts a shape back out of the glyph.
  Color background = Color::White();

 private:
  std::vector<Color> pixels_;
};

// ---- glyphs, one per family group; the picture is centred on (48, 50) and spans about 64 units ----

void DrawHat(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  // In the glyph functions p, s and a are the design's primary, secondary and accent colours.
  // Design parameters are plain numbers; a comparison with 0.5 reads one as a switch, and rounding
  // reads one as a choice or a count.
  const std::string& f = d.family;
  if (f == "headphone") {
    // The band ends at x = 24 and x = 72, the centres of the cups, which are painted afterwards
    // and cover its ends.
    c.Arc(48, 52, 24, 26, 180, 360, 5, s);
    const bool square = d.Param("squareCups") >= 0.5f;
    for (float x : {24.0f, 72.0f}) {
      if (square)
        c.RoundRect(x - 8, 44, x + 8, 66, 3, p);
      else
        c.Ellipse(x, 55, 8, 11, p);
    }
    if (d.Param("ears") >= 0.5f)
      for (float x : {32.0f, 64.0f}) c.Ellipse(x, 28, 6, 8, a);
    if (d.Param("mic") >= 0.5f) c.Segment(24, 62, 40, 74, 2.5f, s), c.Circle(41, 74, 3, a);
    return;
  }
  if (f == "band") {
    c.Arc(48, 60, 26, 30, 190, 350, 6, p);
    if (d.Param("ornament") >= 1) c.Circle(62, 33, 7, s), c.Circle(62, 33, 3, a);
    return;
  }
  if (f == "bow") {
    c.Polygon({{48, 48}, {18, 32}, {18, 64}}, p);
    c.Polygon({{48, 48}, {78, 32}, {78, 64}}, p);
    if (d.Param("tails") >= 0.5f)
      c.Polygon({{46, 50}, {38, 76}, {44, 74}, {48, 56}}, s),
          c.Polygon({{50, 50}, {58, 76}, {52, 74}, {48, 56}}, s);
    // Drawn last, the knot hides the place where the two loops meet.
    c.RoundRect(42, 41, 54, 55, 3, s);
    return;
  }
  // Hats proper: a crown over a brim.
  const float brimY = 64;
  if (f == "tophat") {
    c.Rect(32, 22, 64, brimY, p);
    if (d.Param("ribbon") >= 0.5f) c.Rect(32, 54, 64, 60, s);
    c.RoundRect(18, brimY - 2, 78, brimY + 4, 3, p);
  } else if (f == "witch") {
    c.Polygon({{30, brimY}, {66, brimY}, {52, 14}}, p);
    c.Rect(34, brimY - 8, 62, brimY - 3, s);
    c.Ellipse(48, brimY + 1, 34, 5, p);
  } else if (f == "crown") {
    // The limits keep the spikes drawable and, above all, the divisor used below at 3 or more.
    const int points = std::clamp(static_cast<int>(std::lround(d.Param("points"))), 3, 9);
    std::vector<Point> outline{{22, brimY}, {74, brimY}};
    // The base runs left to right, so the spikes go back from right to left to keep the outline
    // from crossing itself. With 4 points the step is 13: tips at 74, 61, 48, 35 and 22, with a
    // notch half a step after each, the first at 67.5. The last tip closes the shape and has no
    // notch.
    for (int k = points; k >= 0; --k) {
      const float x = 22 + 52.0f * static_cast<float>(k) / static_cast<float>(points);
      outline.push_back({x, 28});
      if (k > 0) outline.push_back({x - 26.0f / static_cast<float>(points), 46});
    }
    c.Polygon(outline, p);
    c.Rect(22, brimY - 8, 74, brimY, s);
    if (d.Param("gems") >= 0.5f)
      for (float x : {34.0f, 48.0f, 62.0f}) c.Circle(x, brimY - 4, 2.5f, a);
  } else if (f == "beret") {
    c.Ellipse(46, 46, 30, 15, p, -0.2f);
    c.Rect(30, 52, 62, 60, s);
    if (d.Param("stalk") >= 0.5f) c.Segment(46, 32, 48, 26, 3, p);
  } else if (f == "beanie") {
    c.Ellipse(48, 58, 26, 28, p);
    // Cuts the ellipse to a dome by painting its lower half in the tile colour. The cuff has to
    // come after this, as it reaches below the cut.
    c.Rect(18, 58, 78, 90, c.background);
    if (d.Param("cuff") >= 0.5f) c.RoundRect(21, 52, 75, 64, 3, s);
    if (d.Param("pompom") > 0.005f) c.Circle(48, 28, 7, a);
  } else {  // cap, sunhat, cowboy: a dome over a brim
    c.Ellipse(48, brimY - 2, 22, 26, p);
    // The same cut as for the beanie: the ellipse reaches down to y = 88, and the rectangle
    // removes what lies below the brim.
    c.Rect(20, brimY - 2, 76, 90, c.background);
    if (f == "cap") {
      const bool back = d.Param("backwards") >= 0.5f;
      c.Ellipse(back ? 32 : 64, brimY - 1, 18, 5, s);
    } else {
      // This branch takes sunhat and cowboy and also any family not named above, so an unknown hat
      // still gets a crown and a brim.
      c.Ellipse(48, brimY, f == "sunhat" ? 38 : 34, 6, f == "cowboy" ? Shade(p, 0.8f) : p);
      c.Rect(27, brimY - 10, 69, brimY - 5, s);
    }
  }
}

void DrawTop(Canvas& c, float length, bool sleeves, float sleeveLength, const Color& p, const Color& s) {
  // The shoulders are fixed at y = 22; both lengths are measured down from there. For the coat, a
  // length of 58 puts the hem at 80 and a sleeve of 44 puts the cuffs at about 66.
  const float top = 22, bottom = top + length;
  if (sleeves) {
    c.Polygon(
        {{30, top}, {16, top + 8}, {12, top + sleeveLength}, {24, top + sleeveLength + 3}, {30, top + 18}},
        p);
    c.Polygon(
        {{66, top}, {80, top + 8}, {84, top + sleeveLength}, {72, top + sleeveLength + 3}, {66, top + 18}},
        p);
  }
  c.RoundRect(29, top, 67, bottom, 3, p);
  c.Ellipse(48, top, 9, 6, s);  // collar
  // The neck opening is painted in the tile colour over the collar. It is smaller and sits 2 units
  // higher, so a rim of the collar stays visible below it.
  c.Ellipse(48, top - 2, 7, 4, c.background);
}

void DrawShirt(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  // Cuts the type name at its first digit, so Top12 becomes Top. Without a digit the whole name is
  // kept, since substr accepts npos as a length.
  const std::string stem = d.type.substr(0, d.type.find_first_of("0123456789"));
  if (d.family == "print") {
    if (stem == "Swim") {  // a two-piece's top: two cups on a string
      c.Segment(22, 30, 74, 30, 2, s);
      c.Polygon({{24, 38}, {46, 38}, {40, 58}, {28, 58}}, p);
      c.Polygon({{50, 38}, {72, 38}, {68, 58}, {56, 58}}, p);
      c.Arc(48, 38, 24, 14, 180, 360, 2, s);
      c.Segment(20, 56, 76, 56, 2.5f, s);
      return;
    }
    DrawTop(c, stem == "Top" ? 42 : 48, true, stem == "Top" ? 14 : 22, p, s);
    c.Rect(29, 58, 67, 62, s);
    return;
  }
  if (d.family == "cape") {
    c.Polygon({{36, 18}, {60, 18}, {78, 80}, {18, 80}}, p);
    if (d.Param("hood") >= 0.5f) c.Ellipse(48, 20, 14, 8, s);
    if (d.Param("clasp") >= 0.5f) c.Circle(48, 24, 3.5f, a);
    return;
  }
  const bool coat = d.family == "coat";
  // Only a coat gets sleeves here; for other families the sleeve length is passed but not used.
  DrawTop(c, 58, coat, 44, p, s);
  c.Segment(48, 26, 48, 80, 1.5f, Shade(p, 0.7f));
  // At most 6 buttons, 8 units apart from y = 32, put the last one at 72, still above the hem at
  // 80.
  const int buttons = std::clamp(static_cast<int>(std::lround(d.Param("buttons"))), 0, 6);
  for (int k = 0; k < buttons; ++k) c.Circle(52, 32 + 8.0f * static_cast<float>(k), 2, a);
  if (d.Param("belt") >= 0.5f) c.Rect(29, 54, 67, 59, s);
}

void DrawSkirt(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const std::string stem = d.type.substr(0, d.type.find_first_of("0123456789"));
  if (d.family == "print" && stem == "Trouser") {
    c.Rect(28, 18, 68, 30, p);
    c.Polygon({{28, 26}, {48, 26}, {46, 82}, {30, 82}}, p);
    c.Polygon({{48, 26}, {68, 26}, {66, 82}, {50, 82}}, p);
    c.Rect(28, 18, 68, 23, s);
    c.Segment(48, 30, 48, 44, 1.5f, Shade(p, 0.7f));
    return;
  }
  if (d.family == "print") {  // swim bottoms
    c.Polygon({{22, 36}, {74, 36}, {56, 64}, {40, 64}}, p);
    c.Rect(22, 34, 74, 39, s);
    return;
  }
  // The limits on the parameter give a length between 33.6 and 84, so the hem lies between 51.6
  // and 86. It is always below the waist at 22, which keeps the divisions by bottom - 22 valid.
  const float length = 24 + 80 * std::clamp(d.Param("length"), 0.12f, 0.75f);
  const float flare = 10 + 80 * d.Param("flare");
  const float bottom = std::min(18 + length, 86.0f);
  c.Polygon({{34, 22}, {62, 22}, {62 + flare, bottom}, {34 - flare, bottom}}, p);
  const int tiers = std::clamp(static_cast<int>(std::lround(d.Param("tiers"))), 1, 3);
  // One seam fewer than there are tiers. With 3 tiers and a hem at 82 the seams lie at 42 and 62.
  // Their ends are moved out in proportion to the depth, so they follow the flaring sides.
  for (int k = 1; k < tiers; ++k) {
    const float y = 22 + (bottom - 22) * static_cast<float>(k) / static_cast<float>(tiers);
    c.Segment(34 - flare * (y - 22) / (bottom - 22), y, 62 + flare * (y - 22) / (bottom - 22), y, 2, s);
  }
  if (d.Param("waistband") >= 0.5f) c.Rect(33, 18, 63, 25, s);
}

void DrawShoe(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const std::string& f = d.family;
  // The shaft raises the upper edge of the shoe, which lies at sole - 28 - shaft: 28 for a low
  // shoe, 10 for a boot with the parameter at 0.1. A higher value can pass the top of the picture,
  // where Fill cuts it. The heel returns before this value is used.
  const float shaft = f == "boot" ? 26 + 60 * d.Param("shaft") : f == "heel" ? 0 : 14;
  const float sole = 70;
  if (f == "heel") {
    c.Polygon({{22, 36}, {36, 36}, {78, sole - 8}, {78, sole}, {30, sole - 14}, {22, sole - 14}}, p);
    c.Rect(22, sole - 16, 30, sole + 2, s);
    if (d.Param("strap") >= 0.5f) c.Segment(34, 42, 46, 52, 3, s);
    return;
  }
  c.Polygon({{24, sole - 28 - shaft},
             {44, sole - 28 - shaft},
             {46, sole - 20},
             {72, sole - 14},
             {80, sole - 6},
             {80, sole},
             {24, sole}},
            p);
  c.Rect(22, sole - 4, 81, sole + 3, s);
  if (f == "sneaker") {
    const int stripes = std::clamp(static_cast<int>(std::lround(d.Param("stripes"))), 0, 3);
    for (int k = 0; k < stripes; ++k)
      c.Segment(40 + 7.0f * static_cast<float>(k), sole - 20, 48 + 7.0f * static_cast<float>(k), sole - 6, 2,
                a);
  } else if (f == "sandal") {
    // Opens the shoe by painting the upper away in the tile colour, then draws a low foot again,
    // because the cut has also taken part of the instep.
    c.Rect(24, sole - 28 - shaft, 44, sole - 10, c.background);
    c.Polygon({{24, sole - 10},
               {44, sole - 10},
               {46, sole - 20},
               {72, sole - 14},
               {80, sole - 6},
               {80, sole},
               {24, sole}},
              p);
  } else if (f == "slipper" && d.Param("pompom") > 0.005f) {
    c.Circle(64, sole - 16, 6, a);
  } else if (f == "boot" && d.Param("cuff") >= 0.5f) {
    c.Rect(22, sole - 30 - shaft, 46, sole - 22 - shaft, s);
  }
}

void DrawFace(Canvas& c, const TemplateDescription& d, const Color& eyesColor, const Color& lips,
              const Color& blush) {
  c.Circle(48, 50, 32, kSkin);
  // Rounding makes the choice robust against values such as 1.9999. The eye centres are at x = 35
  // and 61, mirrored about 48.
  const int eyes = static_cast<int>(std::lround(d.Param("eyes")));
  const int mouth = static_cast<int>(std::lround(d.Param("mouth")));
  const float eyeY = 44, mouthY = 64;
  if (d.Param("blush") >= 0.5f)
    for (float x : {28.0f, 68.0f}) c.Ellipse(x, 56, 6, 3.5f, Mix(kSkin, blush, 0.7f));
  for (int side = 0; side < 2; ++side) {
    const float x = side ? 61 : 35;
    // Style 5 is a wink: the eye on the right becomes a closed arc, while the one on the left
    // falls through to the default eye in the switch.
    if (eyes == 5 && side == 1) {
      c.Arc(x, eyeY - 2, 5, 4, 20, 160, 2.5f, kInk);
      continue;
    }
    switch (eyes) {
      case 1:
        c.Ellipse(x, eyeY, 5.5f, 7, kInk), c.Ellipse(x, eyeY + 1, 3.8f, 4.8f, eyesColor);
        c.Circle(x - 1.5f, eyeY - 2.5f, 1.6f, kWhite);
        break;
      case 2: c.Arc(x, eyeY + 3, 5, 5, 200, 340, 2.5f, kInk); break;
      case 3:
        // A heart is put together from two circles and a triangle pointing down.
        c.Circle(x - 2.5f, eyeY - 1, 3.2f, Color{0.9f, 0.2f, 0.35f, 1});
        c.Circle(x + 2.5f, eyeY - 1, 3.2f, Color{0.9f, 0.2f, 0.35f, 1});
        c.Polygon({{x - 5.6f, eyeY}, {x + 5.6f, eyeY}, {x, eyeY + 6}}, Color{0.9f, 0.2f, 0.35f, 1});
        break;
      case 4: {
        std::vector<Point> star;
        for (int k = 0; k < 10; ++k) {
          // Ten corners, 36 degrees apart and starting at the top, alternate between radius 6.5
          // and 2.8, which gives five rays.
          const float r = k % 2 ? 2.8f : 6.5f, ang = -kPi / 2 + kPi * static_cast<float>(k) / 5;
          star.push_back({x + r * std::cos(ang), eyeY + r * std::sin(ang)});
        }
        c.Polygon(star, eyesColor);
        break;
      }
      case 6:
        c.Ellipse(x, eyeY, 6, 7.5f, eyesColor), c.Circle(x - 2, eyeY - 3, 2, kWhite),
            c.Circle(x + 2, eyeY + 2.5f, 1, kWhite);
        break;
      case 7:
        c.Ellipse(x, eyeY + 1.5f, 4.5f, 2.8f, kInk), c.Segment(x - 6, eyeY, x + 6, eyeY, 2.2f, kInk);
        break;
      case 9: {
        // Both tips point to the middle of the face: 39 for the left eye, 57 for the right.
        const float tip = side ? x - 4 : x + 4, back = side ? x + 4 : x - 4;
        c.Segment(back, eyeY - 4, tip, eyeY, 2.2f, kInk), c.Segment(back, eyeY + 4, tip, eyeY, 2.2f, kInk);
        break;
      }
      default: c.Ellipse(x, eyeY, 3.8f, 4.8f, kInk), c.Circle(x - 1.2f, eyeY - 1.8f, 1.2f, kWhite); break;
    }
  }
  const int brows = static_cast<int>(std::lround(d.Param("brows")));
  // Eye style 8 draws slanted brows whatever the brow parameter says. The tilt has opposite signs
  // on the two sides, so the inner ends come out lower: on the left the line falls from y = 31.5
  // to 36.5.
  if (brows == 1 || eyes == 8)
    for (int side = 0; side < 2; ++side) {
      const float x = side ? 61 : 35, tilt = eyes == 8 ? (side ? 2.5f : -2.5f) : 0.0f;
      c.Segment(x - 5, eyeY - 10 + tilt, x + 5, eyeY - 10 - tilt, 2, kInk);
    }
  else if (brows == 2)
    for (float x : {35.0f, 61.0f}) c.Arc(x, eyeY - 4, 6, 6, 210, 330, 1.8f, kInk);
  const Color tongue{0.95f, 0.45f, 0.55f, 1};
  switch (mouth) {
    case 1: {
      std::vector<Point> grin;
      for (int k = 0; k <= 12; ++k) {
        // Angles from 0 to 180 degrees run through the lower half, because y points down; the
        // closing edge gives the grin its flat upper side.
        const float ang = kPi * static_cast<float>(k) / 12;
        grin.push_back({48 + 9 * std::cos(ang), mouthY - 3 + 7 * std::sin(ang)});
      }
      c.Polygon(grin, lips);
      c.Segment(40, mouthY - 2, 56, mouthY - 2, 2, kWhite);
      break;
    }
    case 2: c.Ellipse(48, mouthY, 3.5f, 4.5f, lips); break;
    case 3: c.Segment(40, mouthY, 56, mouthY, 2.2f, lips); break;
    case 4:
      c.Arc(44, mouthY - 2, 4, 4, 20, 160, 2, lips), c.Arc(52, mouthY - 2, 4, 4, 20, 160, 2, lips);
      break;
    case 5:
      c.Ellipse(50, mouthY + 3, 3.5f, 4, tongue), c.Arc(48, mouthY - 4, 9, 6, 20, 160, 2.2f, lips);
      break;
    // The arc from 200 to 340 is the upper part of the ellipse, so the corners hang down. The
    // default mouth uses 20 to 160, the lower part, and smiles.
    case 6: c.Arc(48, mouthY + 6, 8, 6, 200, 340, 2.2f, lips); break;
    case 7: c.Ellipse(48, mouthY, 6, 7, Shade(lips, 0.7f)), c.Ellipse(48, mouthY + 3, 4, 3, tongue); break;
    default: c.Arc(48, mouthY - 4, 9, 6, 20, 160, 2.2f, lips); break;
  }
}

void DrawHair(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const std::string& f = d.family;
  const Color strand = Shade(p, 0.7f);
  // Hair is built from back to front: first what hangs behind the head, then the cap, then the
  // face over it. Moving one of these blocks below the cap would put the back hair in front of the
  // face.
  if (f == "long" || f == "twintails" || f == "ponytail") {
    const float drop = f == "long" ? 84 : 74;
    if (f == "twintails")
      c.Ellipse(18, 56, 7, 18, p), c.Ellipse(78, 56, 7, 18, p);
    else if (f == "ponytail")
      c.Ellipse(74, 52, 8, 20, p, -0.3f);
    else
      c.RoundRect(22, 40, 74, drop, 8, p);
  }
  if (f == "afro") c.Circle(48, 46, 34, p);
  if (f == "bun") c.Circle(48, 16, 10, p);
  if (f == "bob") c.RoundRect(22, 40, 74, 66, 10, p);
  c.Ellipse(48, 48, 27, 29, p);      // the cap
  c.Ellipse(48, 60, 19, 16, kSkin);  // the face it frames
  // Removes the lower half of the face and whatever hair lies between x = 29 and 67. With long
  // hair this leaves a lock on each side, from 22 to 29 and from 67 to 74.
  c.Rect(29, 60, 67, 90, c.background);
  if (f == "spiky")
    for (int k = 0; k < 5; ++k) {
      const float x = 28 + 10.0f * static_cast<float>(k);
      c.Polygon({{x - 6, 30}, {x + 6, 30}, {x, 12}}, p);
    }
  for (int k = -2; k <= 2; ++k) {  // strands
    const float x = 48 + 8.0f * static_cast<float>(k);
    c.Arc(x + 12, 48, 14, 24, 190, 235, 1.4f, strand);
  }
  // The tie sits where each style is gathered: (70, 36) for the ponytail, (48, 26) for the bun and
  // (48, 36) for twintails.
  if (f == "twintails" || f == "ponytail" || f == "bun")
    c.Circle(f == "ponytail" ? 70 : 48, f == "bun" ? 26 : 36, 3.5f, s);
  if (f == "pixie") c.Polygon({{22, 44}, {50, 30}, {30, 56}}, p);
}

void DrawDress(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const float length = d.family == "cocktail" ? 40 : 56;
  // The family sets the base width and the parameter adds to it. A plain gown with flare 0.2 gets
  // 12 + 6 = 18, so its hem runs from x = 20 to 76.
  const float flare = (d.family == "ballgown" ? 20 : d.family == "mermaid" ? 4 : 12) + 30 * d.Param("flare");
  // A cocktail dress ends at 84. The others would reach 100 and are held at 88 to stay on the
  // tile.
  const float waist = 44, bottom = std::min(waist + length, 88.0f);
  c.Polygon({{36, 16}, {60, 16}, {58, waist}, {38, waist}}, p);
  if (d.family == "mermaid") {
    // The skirt keeps close to the legs until 14 units above the hem and fans out from there.
    c.Polygon({{38, waist},
               {58, waist},
               {56, bottom - 14},
               {62 + flare, bottom},
               {34 - flare, bottom},
               {40, bottom - 14}},
              p);
  } else {
    c.Polygon({{38, waist}, {58, waist}, {48 + 10 + flare, bottom}, {48 - 10 - flare, bottom}}, p);
  }
  const int sleeves = std::clamp(static_cast<int>(std::lround(d.Param("sleeves"))), 0, 3);
  if (sleeves > 0) {
    // Value 2 means long sleeves; 1 and 3 share the short ones, and 0 is drawn as two shoulder
    // straps instead.
    const float reach = sleeves == 2 ? 26 : 12;
    c.Segment(36, 20, 26, 20 + reach, 6, p), c.Segment(60, 20, 70, 20 + reach, 6, p);
  } else {
    c.Segment(40, 16, 40, 10, 2, s), c.Segment(56, 16, 56, 10, 2, s);
  }
  if (d.Param("belt") >= 0.5f) c.Rect(37, waist - 3, 59, waist + 2, s);
  if (d.Param("bow") >= 0.5f)
    c.Polygon({{48, waist}, {41, waist - 5}, {41, waist + 5}}, a),
        c.Polygon({{48, waist}, {55, waist - 5}, {55, waist + 5}}, a);
}

void DrawGlasses(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const std::string& f = d.family;
  const Color lens = Mix(s, kWhite, 0.45f);
  for (float x : {30.0f, 66.0f}) {
    if (f == "square") {
      // The frame is what remains of the larger shape after the lens is painted over it, a rim of
      // 3.5 units. The other lens shapes work the same way.
      c.RoundRect(x - 14, 38, x + 14, 62, 4, p);
      c.RoundRect(x - 10.5f, 41.5f, x + 10.5f, 58.5f, 2, lens);
    } else if (f == "cateye") {
      // The tilt changes sign at the middle of the picture, so the two lenses mirror each other.
      c.Ellipse(x, 50, 15, 11, p, x < 48 ? -0.25f : 0.25f);
      c.Ellipse(x, 50, 11.5f, 7.5f, lens, x < 48 ? -0.25f : 0.25f);
    } else {
      c.Circle(x, 50, 14, p);
      c.Circle(x, 50, 10.5f, lens);
    }
  }
  // These two families have no outline of their own: they use the round lenses of the last branch
  // and are marked by an accent dot.
  if (f == "heart" || f == "star")
    for (float x : {30.0f, 66.0f}) c.Circle(x, 50, 3, a);
  c.Arc(48, 50, 5, 4, 200, 340, 3, p);  // bridge
  c.Segment(16, 46, 10, 42, 3, p), c.Segment(80, 46, 86, 42, 3, p);
}

void DrawBag(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const std::string& f = d.family;
  const int handle = static_cast<int>(std::lround(d.Param("handle")));
  if (f == "heartbag") {
    c.Arc(48, 40, 14, 16, 180, 360, 3, s);
    c.Circle(38, 50, 12, p), c.Circle(58, 50, 12, p);
    c.Polygon({{26.5f, 54}, {69.5f, 54}, {48, 80}}, p);
  } else if (f == "bucket") {
    c.Arc(48, 44, 16, 20, 180, 360, 3, s);
    c.Polygon({{28, 40}, {68, 40}, {62, 80}, {34, 80}}, p);
    c.Ellipse(48, 40, 20, 4, Shade(p, 0.75f));
  } else {
    // w is half the width, so a tote spans x = 24 to 72. The handle is drawn before the body,
    // which then covers its lower ends.
    const float w = f == "tote" ? 24 : f == "purse" ? 22 : 26, top = f == "purse" ? 46 : 40;
    // Chooses between a long thin strap and a short thick handle. A purse gets the strap
    // regardless of the parameter.
    if (handle == 2 || f == "purse")
      c.Arc(48, top, w - 6, 20, 180, 360, 2, s);
    else
      c.Arc(48, top, 12, 14, 180, 360, 4, s);
    c.RoundRect(48 - w, top, 48 + w, 78, 5, p);
    c.Rect(48 - w, top, 48 + w, top + 8, Shade(p, 0.8f));
  }
  if (d.Param("clasp") >= 0.5f) c.Circle(48, f == "heartbag" ? 56 : f == "purse" ? 54 : 48, 3, a);
}

void DrawWings(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const std::string& f = d.family;
  for (int side = -1; side <= 1; side += 2) {
    // m is -1 or 1. Multiplying both the offsets from x = 48 and the tilts by it makes the second
    // wing a mirror image of the first.
    const float m = static_cast<float>(side);
    if (f == "butterfly" || f == "fairy") {
      c.Ellipse(48 + m * 18, 38, 17, 14, p, m * (f == "fairy" ? 0.9f : 0.5f));
      c.Ellipse(48 + m * 14, 64, 11, 10, s, m * -0.5f);
      if (d.Param("spots") >= 0.5f) c.Circle(48 + m * 22, 36, 4, a);
    } else if (f == "bat") {
      c.Polygon(
          {{48, 36}, {48 + m * 38, 22}, {48 + m * 34, 46}, {48 + m * 24, 42}, {48 + m * 18, 62}, {48, 54}},
          p);
    } else {  // angel: a curved blade of feathers
      std::vector<Point> blade{{48, 60}};
      for (int k = 0; k <= 8; ++k) {
        const float t = static_cast<float>(k) / 8;
        // The upper edge starts near (54, 56), climbs to about y = 16 and drops slightly at the
        // tip, since the sine passes its peak at 90 degrees and stops at 108. The point added
        // after the loop closes the blade underneath.
        blade.push_back({48 + m * (6 + 34 * t), 56 - 40 * std::sin(t * kPi * 0.6f)});
      }
      blade.push_back({48 + m * 20, 72});
      c.Polygon(blade, p);
      // An angle is mirrored by taking it from 180, so 80 to 10 on the right becomes 100 to 170 on
      // the left. Scaling by m would not do that.
      c.Arc(48 + m * 22, 50, 14, 12, side < 0 ? 100 : 80, side < 0 ? 170 : 10, 2, s);
    }
  }
  // The body comes last and covers the roots of both wings.
  c.Ellipse(48, 50, 3, 16, Shade(s, 0.7f));
}

void DrawNeck(Canvas& c, const TemplateDescription& d, const Color& p, const Color& s, const Color& a) {
  const std::string& f = d.family;
  if (f == "scarf" || f == "longscarf") {
    c.Arc(48, 30, 24, 16, 0, 180, 12, p);
    const float tail = f == "longscarf" ? 40 : 24;
    c.Polygon({{50, 40}, {62, 40}, {60, 50 + tail}, {48, 50 + tail}}, p);
    // The second tail appears from 1.5 upwards, that is for a rounded count of 2, and always on
    // the long scarf. The darker shade keeps it apart from the first.
    if (d.Param("tails") >= 1.5f || f == "longscarf")
      c.Polygon({{44, 40}, {56, 40}, {46, 44 + tail}, {36, 42 + tail}}, Shade(p, 0.85f));
    // The stripes sit at fixed fractions of the tail: with a tail of 24 they lie at y = 58.4 and
    // 68.
    for (float y : {0.35f, 0.75f}) c.Segment(48, 50 + tail * y, 61, 50 + tail * y, 2.5f, s);
    if (d.Param("knot") >= 0.5f) c.Circle(54, 42, 6, s);
    return;
  }
  if (f == "choker") {
    c.Arc(48, 36, 26, 22, 10, 170, 7, p);
  } else {
    constexpr int kBeads = 13;
    for (int k = 0; k < kBeads; ++k) {
      // Dividing by kBeads - 1 puts the first bead at 10 degrees and the last exactly at 170. Odd
      // beads take the secondary colour, so both ends are primary.
      const float ang = (10 + 160.0f * static_cast<float>(k) / (kBeads - 1)) * kPi / 180;
      c.Circle(48 + 28 * std::cos(ang), 32 + 30 * std::sin(ang), f == "beads" ? 4 : 2.6f, k % 2 ? s : p);
    }
  }
  const int pendant = static_cast<int>(std::lround(d.Param("pendant")));
  // A necklace gets its pendant even when the parameter is 0; for the choker it hangs 6 units
  // higher.
  if (pendant > 0 || f == "necklace") {
    const float y = f == "choker" ? 62 : 68;
    c.Polygon({{48, y - 6}, {54, y}, {48, y + 8}, {42, y}}, a);
  }
}

// Paints the tile, hands the canvas to the glyph function of the category and resolves it to RGBA
// bytes. The picture depends on the description alone, and the comparison in main needs that.
std::vector<unsigned char> DrawIcon(const TemplateDescription& d) {
  Canvas c;
  const Color p = d.colors.primary, s = d.colors.secondary, a = d.colors.accent;
  const Color tint = Mix(p, kWhite, 0.78f);
  // Must be set before a glyph is drawn, since the glyph functions cut shapes out by painting in
  // this colour. The tile below uses the same tint, so the cuts do not show.
  c.background = tint;
  if (d.category == ItemType::Emotion || d.category == ItemType::Glass)
    c.Circle(48, 48, 47, tint);
  else
    c.RoundRect(1, 1, 95, 95, 16, tint);
  // An item without a shape keeps the bare tile. So does a category that has no case in the
  // switch.
  if (d.family.empty() || d.family == "none") return c.Resolve();
  switch (d.category) {
    case ItemType::Hat: DrawHat(c, d, p, s, a); break;
    case ItemType::Shirt: DrawShirt(c, d, p, s, a); break;
    case ItemType::Skirt: DrawSkirt(c, d, p, s, a); break;
    case ItemType::Shoe: DrawShoe(c, d, p, s, a); break;
    case ItemType::Emotion: DrawFace(c, d, p, s, a); break;
    case ItemType::Hair: DrawHair(c, d, p, s, a); break;
    case ItemType::FullDress: DrawDress(c, d, p, s, a); break;
    case ItemType::Glass: DrawGlasses(c, d, p, s, a); break;
    case ItemType::Bag: DrawBag(c, d, p, s, a); break;
    case ItemType::Wing: DrawWings(c, d, p, s, a); break;
    case ItemType::Neck: DrawNeck(c, d, p, s, a); break;
  }
  return c.Resolve();
}

// Encodes into memory and not straight to disk, so that main can compare the result with the
// existing file first.
std::string EncodePng(const std::vector<unsigned char>& rgba) {
  std::string bytes;
  // A global setting of the stb library. It belongs to the output format here: pictures are
  // compared byte by byte, so another level would make unchanged icons count as different.
  stbi_write_png_compression_level = 9;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // The library hands over its output through this callback, with the string passed as the
        // context pointer. Appending works however many pieces arrive.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &bytes, kSize, kSize, 4, rgba.data(), kSize * 4);
  return bytes;
}

int Usage() {
  std::fprintf(stderr, "usage: runway-icons [--content DIR] [--check]\n");
  // Wrong arguments exit with 2, so a caller can tell them from the 1 that stands for failures or
  // stale pictures.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path content = RUNWAY_CONTENT_DIR;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // When --content is the last argument it has no value; the bounds test then fails and the
    // usage text is printed.
    if (arg == "--check")
      check = true;
    else if (arg == "--content" && i + 1 < argc)
      content = argv[++i];
    else
      return Usage();
  }

  // A picture counts as stale only with --check, and as written only without it. Failures cover
  // catalogues that cannot be read or parsed as well as failed writes.
  int written = 0, unchanged = 0, stale = 0, failures = 0;
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    const fs::path file = content / (IconCatalogueKey(C) + ".json");
    std::string error;
    auto text = engine::ReadFile(file, &error);
    if (!text) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++failures;
      // Leaves the lambda for this category only; the remaining categories are still processed, so
      // one run reports the faults of several catalogues.
      return;
    }
    std::vector<std::string> errors;
    auto icons = ParseIconCatalogue<C>(*text, errors);
    if (!icons) {
      for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", file.c_str(), e.c_str());
      ++failures;
      return;
    }
    int pictures = 0;
    for (const auto& record : icons->Records()) {
      // A record without an icon path needs no picture and is not counted.
      if (record.icon.empty()) continue;
      const TemplateDescription d = DesignTemplate(C, static_cast<int>(record.type), TemplateKind::Item);
      const std::string png = EncodePng(DrawIcon(d));
      // The path in the record may or may not carry the extension; it is added only when absent,
      // so item and item.png name the same file.
      const fs::path path = content / (record.icon.ends_with(".png") ? record.icon : record.icon + ".png");
      ++pictures;
      auto old = engine::ReadFile(path, &error);
      // Identical bytes are left alone, which keeps the file's time stamp. A file that cannot be
      // read gives no value and is handled like a missing one.
      if (old && *old == png) {
        ++unchanged;
        continue;
      }
      // This branch must stay ahead of the directory creation and the write, because --check
      // promises to change nothing on disk.
      if (check) {
        std::fprintf(stderr, "%s is %s\n", path.c_str(), old ? "out of date" : "missing");
        ++stale;
        continue;
      }
      std::error_code ec;
      // The error code is not looked at: if the directory could not be made, the write below fails
      // and reports it.
      fs::create_directories(path.parent_path(), ec);
      if (!engine::WriteFileAtomically(path, png, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        ++failures;
        continue;
      }
      ++written;
    }
    // Counts the pictures drawn, whether they were written, unchanged or stale.
    std::printf("%s %d\n", std::string(ToString(C)).c_str(), pictures);
  });
  std::string summary = std::to_string(written) + " written, " + std::to_string(unchanged) + " unchanged";
  if (check) summary += ", " + std::to_string(stale) + " out of date";
  std::printf("%s\n", summary.c_str());
  // A partial failure still exits with 1, even when other pictures were written.
  return failures > 0 || stale > 0 ? 1 : 0;
}
