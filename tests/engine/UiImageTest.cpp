/*
 * Checks the geometry and colours that an Image produces. The tests set properties on an image,
 * call PopulateMesh directly without running a frame, and measure the vertices by area, extent,
 * position or texture coordinate. Rects are centred on their origin, so a 100 x 100 image spans
 * -50 to 50 both ways and the expected numbers follow from that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/Runtime.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;

namespace {

std::shared_ptr<Sprite> SpriteOf(int w, int h, Vector4 border = {0, 0, 0, 0}) {
  // The texture's recorded width and height are overwritten, so a sprite can claim a size without
  // pixel data to match. That is enough here, since the tests look at mesh numbers and sizes, not
  // at pixels.
  auto sprite = Sprite::FromTexture(Texture::Solid("white", Color::White(), 4));
  sprite->texture->width = w;
  sprite->texture->height = h;
  sprite->border = border;
  return sprite;
}

class UiImage : public testing::Test {
 protected:
  UiImage() { root = CanvasRect(*CreateCanvas(rt, "Canvas")); }
  Image* NewImage(Vector2 size = {100, 100}) { return CreateImage("img", *root, {.size = size}); }
  Runtime rt{1};
  RectTransform* root;
};

struct Extent {
  // Starts inside out so that the first vertex sets all four sides. A mesh without vertices leaves
  // the minimum above the maximum.
  float xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
};
Extent ExtentOf(const UiMesh& m) {
  Extent e;
  for (const UiVertex& v : m.vertices) {
    e.xMin = std::min(e.xMin, v.position.x);
    e.xMax = std::max(e.xMax, v.position.x);
    e.yMin = std::min(e.yMin, v.position.y);
    e.yMax = std::max(e.yMax, v.position.y);
  }
  return e;
}

}  // namespace

TEST_F(UiImage, FillAmountIsClampedToZeroToOne) {
  const std::pair<float, float> cases[] = {
      {-0.5f, 0},   {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
      {INFINITY, 1}};
  Image* img = NewImage();
  // NaN needs care because comparisons with it are false, so a plain clamp would hand it through;
  // it has to come out as 0.
  for (auto [in, out] : cases) {
    img->SetFillAmount(in);
    EXPECT_FLOAT_EQ(img->fillAmount(), out) << in;
  }
}

// One fill setting with its expected area, which is amount times 10000. For radial fills that
// holds only at angles that suit the square, such as multiples of 45 degrees: a 30 degree sweep
// from the bottom centre covers about 722, not 833. New radial cases need amounts chosen with this
// in mind.
struct FillCase {
  const char* name;
  Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  float area;  // of the 100 x 100 rect
};

TEST_F(UiImage, FilledImagesCoverTheirShareOfTheRect) {
  using M = Image::FillMethod;
  const FillCase cases[] = {
      {"horizontal 0.3", M::Horizontal, Image::Left, true, 0.3f, 3000},
      {"vertical 0.6", M::Vertical, Image::Top, true, 0.6f, 6000},
      {"radial 360 eighth", M::Radial360, Image::Bottom360, true, 0.125f, 1250},
      {"radial 360 quarter", M::Radial360, Image::Top360, false, 0.25f, 2500},
      {"radial 360 half", M::Radial360, Image::Left360, true, 0.5f, 5000},
      {"radial 360 three quarters", M::Radial360, Image::Right360, true, 0.75f, 7500},
      {"radial 360 full", M::Radial360, Image::Bottom360, true, 1, 10000},
      {"radial 180 half", M::Radial180, Image::Bottom180, true, 0.5f, 5000},
      {"radial 180 full", M::Radial180, Image::Top180, false, 1, 10000},
      {"radial 90 half", M::Radial90, Image::BottomLeft, true, 0.5f, 5000},
      {"radial 90 full", M::Radial90, Image::TopRight, false, 1, 10000},
      {"empty", M::Radial360, Image::Bottom360, true, 0, 0},
  };
  Image* img = NewImage();
  img->type = Image::Type::Filled;
  UiMesh mesh;
  for (const FillCase& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->SetFillAmount(c.amount);
    // The same mesh is reused for every case, so PopulateMesh has to replace the old contents. If
    // it appended, the areas would add up and the empty case at the end could not give 0.
    img->PopulateMesh(mesh);
    EXPECT_NEAR(mesh.Area(), c.area, 0.5f) << c.name;
  }
}

TEST_F(UiImage, FillsStartAtTheirOriginAndTurnTheirWay) {
  Image* img = NewImage();
  img->type = Image::Type::Filled;
  UiMesh mesh;
  img->fillMethod = Image::FillMethod::Horizontal;
  img->fillOrigin = Image::Right;
  img->SetFillAmount(0.25f);
  img->PopulateMesh(mesh);
  Extent e = ExtentOf(mesh);
  // A quarter of 100 units measured from the right edge is 25 to 50. The texture is cut and not
  // squeezed, so the left edge of the piece shows u = 0.75.
  EXPECT_FLOAT_EQ(e.xMin, 25);
  EXPECT_FLOAT_EQ(e.xMax, 50);
  EXPECT_FLOAT_EQ(mesh.vertices[0].uv.x, 0.75f);

  // A quarter turn from the bottom: clockwise sweeps the lower left quarter, the other way the
  // lower right.
  img->fillMethod = Image::FillMethod::Radial360;
  img->fillOrigin = Image::Bottom360;
  img->fillClockwise = true;
  // The fill amount is still 0.25 from above, which makes a quarter turn. Both extents end at 0
  // because the sweep stays within one quadrant around the centre.
  img->PopulateMesh(mesh);
  e = ExtentOf(mesh);
  EXPECT_NEAR(e.xMax, 0, 1e-3f);
  EXPECT_NEAR(e.yMax, 0, 1e-3f);
  img->fillClockwise = false;
  img->PopulateMesh(mesh);
  e = ExtentOf(mesh);
  EXPECT_NEAR(e.xMin, 0, 1e-3f);
  EXPECT_NEAR(e.yMax, 0, 1e-3f);
}

TEST_F(UiImage, SlicedImagesKeepTheirBorders) {
  Image* img = NewImage({100, 60});
  img->sprite = SpriteOf(40, 40, {10, 10, 10, 10});
  img->type = Image::Type::Sliced;
  UiMesh mesh;
  img->PopulateMesh(mesh);
  // Three columns by three rows of pieces, with four vertices each and none shared.
  EXPECT_EQ(mesh.vertices.size(), 9u * 4);
  EXPECT_NEAR(mesh.Area(), 6000, 1e-2f);
  // The lower-left corner piece is 10 x 10 units and shows the sprite's 10-pixel corner.
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x, -40);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.y, -20);
  // Vertex 2 is the corner of the piece nearest the centre: 10 units in from (-50, -30), and 10 of
  // the sprite's 40 pixels make 0.25.
  EXPECT_FLOAT_EQ(mesh.vertices[2].uv.x, 0.25f);
  img->fillCenter = false;
  img->PopulateMesh(mesh);
  // Without the centre, the area loses what lies between the borders: 100 - 20 = 80 by 60 - 20 =
  // 40.
  EXPECT_NEAR(mesh.Area(), 6000 - 80 * 40, 1e-2f);
  img->rectTransform()->SetSizeDelta({10, 10});  // smaller than the borders: they shrink together
  img->PopulateMesh(mesh);
  // Two borders of 10 do not fit into 10 units. The outline must stay at the rect's own 5 units
  // either side, not spill out to 10.
  Extent e = ExtentOf(mesh);
  EXPECT_FLOAT_EQ(e.xMin, -5);
  EXPECT_FLOAT_EQ(e.xMax, 5);
}

TEST_F(UiImage, PreserveAspectAndNativeSizeFollowTheSprite) {
  Image* img = NewImage({100, 100});
  img->sprite = SpriteOf(200, 100);
  img->preserveAspect = true;
  UiMesh mesh;
  img->PopulateMesh(mesh);
  Extent e = ExtentOf(mesh);
  // The sprite is twice as wide as high, so in a 100 x 100 rect the width limits it: 100 x 50,
  // centred, which leaves 25 units above and below.
  EXPECT_FLOAT_EQ(e.yMin, -25);
  EXPECT_FLOAT_EQ(e.yMax, 25);
  EXPECT_FLOAT_EQ(e.xMax - e.xMin, 100);
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->size(), Vector2(200, 100));
  img->sprite->pixelsPerUnit = 200;  // twice as dense: half the size in canvas units
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->size(), Vector2(100, 50));
}

TEST_F(UiImage, TheDrawnColourCombinesColourTintAndGroupAlpha) {
  Image* img = NewImage();
  img->color = {1, 0.5f, 1, 0.8f};
  img->SetTint({0.5f, 1, 1, 0.5f});
  root->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // Channels are multiplied: red 1 * 0.5, green 0.5 * 1, and alpha 0.8 * 0.5 * 0.5 = 0.2, where
  // the last factor comes from the group on the parent.
  Color c = img->EffectiveColor();
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 0.2f);
  UiMesh mesh;
  img->PopulateMesh(mesh);
  // The vertices must carry the combined colour, not the image's own alpha of 0.8.
  EXPECT_FLOAT_EQ(mesh.vertices[0].color.a, 0.2f);
}
