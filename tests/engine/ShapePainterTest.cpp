#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ShapePainter.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// Coverage summed over the picture, in pixels.
double Area(const ShapePainter& p) {
  double a = 0;
  for (size_t i = 3; i < p.pixels().size(); i += 4) a += p.pixels()[i] / 255.0;
  return a;
}

uint8_t AlphaAt(const ShapePainter& p, int x, int y) {
  return p.pixels()[(static_cast<size_t>(y) * p.width() + x) * 4 + 3];
}

TEST(ShapePainter, ShapesCoverTheirAreaWithOnePixelOfSoftEdge) {
  struct Case {
    const char* name;
    void (*paint)(ShapePainter&);
    double area;  // in pixels of the 64 x 64 picture
  };
  const Case cases[] = {
      {"circle",
       [](ShapePainter& p) {
         p.Circle({32, 32}, 20, Color::White());
       },
       M_PI * 400},
      {"round rect",
       [](ShapePainter& p) {
         p.RoundRect({8, 8}, {56, 40}, 8, Color::White());
       },
       48.0 * 32 - (4 - M_PI) * 64},
      {"ring",
       [](ShapePainter& p) {
         p.Ring({32, 32}, 20, 4, Color::White());
       },
       M_PI * (22 * 22 - 18 * 18)},
      {"segment",
       [](ShapePainter& p) {
         p.Segment({12, 32}, {52, 32}, 6, Color::White());
       },
       40 * 6 + M_PI * 9},
      {"triangle",
       [](ShapePainter& p) {
         p.Polygon({{8, 8}, {56, 8}, {8, 56}}, Color::White());
       },
       48 * 48 / 2.0},
      {"hole",
       [](ShapePainter& p) {
         p.Circle({32, 32}, 20, Color::White());
         p.Circle({32, 32}, 10, Color::White(), ShapePainter::Mode::Cut);
       },
       M_PI * 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapePainter p(64);
    c.paint(p);
    EXPECT_NEAR(Area(p), c.area, c.area * 0.02);
  }
  // The edge is soft: a pixel astride a circle's rim is partly covered.
  ShapePainter p(64);
  p.Circle({32, 32}, 20.5f, Color::White());
  EXPECT_EQ(AlphaAt(p, 32, 32), 255);
  uint8_t rim = AlphaAt(p, 52, 32);  // its centre lies 20.5 from the circle's
  EXPECT_GT(rim, 64);
  EXPECT_LT(rim, 192);
}

TEST(ShapePainter, GridUnitsScaleToThePictureAndTexturesStartAtTheBottom) {
  ShapePainter p(96, 24);                         // 4 pixels a unit
  p.RoundRect({0, 0}, {24, 6}, 0, {1, 0, 0, 1});  // a band across the top quarter
  EXPECT_EQ(AlphaAt(p, 48, 10), 255);
  EXPECT_EQ(AlphaAt(p, 48, 40), 0);
  std::shared_ptr<Texture> t = p.ToTexture("band");
  ASSERT_EQ(t->rgba.size(), 96u * 96 * 4);
  // Texture rows run from the bottom: the band is at the end.
  EXPECT_EQ(t->rgba[(static_cast<size_t>(95) * 96 + 48) * 4 + 3], 255);
  EXPECT_EQ(t->rgba[(static_cast<size_t>(0) * 96 + 48) * 4 + 3], 0);
  EXPECT_EQ(t->rgba[(static_cast<size_t>(95) * 96 + 48) * 4 + 0], 255);
}

TEST(ShapePainter, PaintLaysColourOverWhatIsThere) {
  ShapePainter p(8);
  p.RoundRect({0, 0}, {8, 8}, 0, {1, 0, 0, 1});
  p.RoundRect({0, 0}, {8, 8}, 0, {0, 0, 1, 0.5f});
  const uint8_t* px = &p.pixels()[(4 * 8 + 4) * 4];
  EXPECT_NEAR(px[0], 128, 1);
  EXPECT_NEAR(px[2], 128, 1);
  EXPECT_EQ(px[3], 255);
}

}  // namespace
