// The look of figures and items: a dark line round what is outlined, a soft shadow under each
// figure, on the desktop's GL and the phone's GLES alike. Checked on pixels read back from the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SdlTestScene.h"
#include "SdlTestSupport.h"
#include "characters/CharacterFigure.h"
#include "engine/render/BlobShadow.h"

using namespace engine;
using sdltest::At;
using sdltest::Pixel;
using sdltest::Project;
using sdltest::Rgb;

namespace {

// Both the camera's clear colour and the key that SilhouetteOf cuts the figure out with, so the
// two have to stay the same value.
const Color kBackground{0.45f, 0.5f, 0.6f, 1};

// The weights add up to 10, so the result stays in 0..255; the background (115, 128, 153) gives
// 1266 / 10 = 126.
int Luma(const Rgb& c) { return (c.r * 3 + c.g * 6 + c.b) / 10; }

// The parameter picks the dialect: true forces GLES. A test opens the window first, then calls
// Stage, adds its objects, and reads pixels and stats after Draw.
class SdlShading : public sdltest::WindowTest, public testing::WithParamInterface<bool> {
 protected:
  // Null until Stage has run; Project needs it to find where a world point lands in the image.
  Camera* camera = nullptr;

  void Stage(Vector3 eye, Vector3 target) {
    SceneObject* cam = rt.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition(eye);
    cam->transform().LookAt(target);
    camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 40;
    camera->backgroundColor = kBackground;
    SceneObject* sun = rt.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>(LightType::Directional);
  }

  FigureParts Figure(Vector3 at) {
    FigureParts p = BuildFigureBody(rt, {.kind = FigureKind::Display, .name = "Model", .position = at});
    p.root->SetActive(true);
    return p;
  }

  // Renders a single frame and reads it back, so stats read right afterwards are compared as the
  // counts of that frame.
  RgbaImage Draw() {
    rt.Frame(1.0f / 60);
    return backend->Capture();
  }
};

// The figure's pixels: those that differ from the background.
struct Silhouette {
  int width = 0, height = 0;
  std::vector<int> inside;  // per pixel: 0 outside, else how many pixels in from the edge (capped)

  // Outside the image counts as background, so the peeling can ask for neighbours without bounds
  // checks, and a figure cut off by the image border has an edge there.
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return inside[static_cast<size_t>(y * width + x)];
  }
};

// Works by colour alone: whatever is more than the tolerance away from the background counts as
// figure, so nothing else may be in the picture.
Silhouette SilhouetteOf(const RgbaImage& img) {
  // Adding 0.5 rounds to the nearest level instead of cutting off: 0.45 * 255 = 114.75 becomes
  // 115.
  Rgb back{static_cast<int>(kBackground.r * 255 + 0.5f), static_cast<int>(kBackground.g * 255 + 0.5f),
           static_cast<int>(kBackground.b * 255 + 0.5f)};
  Silhouette s{img.width, img.height, std::vector<int>(static_cast<size_t>(img.width * img.height))};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      s.inside[static_cast<size_t>(y * img.width + x)] = sdltest::Near(At(img, x, y), back, 6) ? 0 : 1;
  // Peel layer after layer: a pixel is one deeper when all four neighbours are at least as deep.
  for (int depth = 1; depth < 6; ++depth) {
    // A row across a shape 5 pixels wide goes from 1 1 1 1 1 to 1 2 2 2 1, then to 1 2 3 2 1, and
    // stays there. Five passes make 6 the deepest value, which means six or more pixels in.
    std::vector<int> next = s.inside;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (s.At(x, y) == depth && s.At(x - 1, y) >= depth && s.At(x + 1, y) >= depth &&
            s.At(x, y - 1) >= depth && s.At(x, y + 1) >= depth)
          next[static_cast<size_t>(y * img.width + x)] = depth + 1;
    s.inside = std::move(next);
  }
  return s;
}

// Mean brightness of the pixels of `img` at depth [from, to] in the silhouette.
double MeanLuma(const RgbaImage& img, const Silhouette& s, int from, int to) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (int d = s.At(x, y); d >= from && d <= to) {
        sum += Luma(At(img, x, y));
        ++n;
      }
  // With no pixel in the range the mean is 0, so a figure that was not drawn fails the check on
  // the fill's brightness.
  return n ? sum / n : 0;
}

}  // namespace

TEST_P(SdlShading, AFigureIsRingedByADarkLineOfOneDrawWhileItsFillKeepsItsColours) {
  OPEN_WINDOW_OR_SKIP({.forceGles = GetParam()});
  ASSERT_TRUE(backend->renderer().ok()) << "every program compiles and links in this dialect";
  Stage({0, 1.0f, -3.4f}, {0, 0.82f, 0});
  FigureParts figure = Figure({0, 0, 0});
  figure.root->GetComponent<BlobShadow>()->SetEnabled(false);  // only the figure differs from the background

  // The plain frame comes first as the reference for the silhouette, the colours and the draw
  // count.
  backend->renderer().SetOutlines(false);
  RgbaImage plain = Draw();
  EXPECT_EQ(backend->stats().outlinePasses, 0);
  int plainCalls = backend->stats().drawCalls;
  backend->renderer().SetOutlines(true);
  RgbaImage outlined = Draw();
  // Saved only when the variable is set; the dialect is in the name so that one run does not
  // overwrite the other's picture.
  if (const char* dir = std::getenv("RUNWAY_SCREENSHOT_DIR"))
    WritePng((std::filesystem::path(dir) /
              (std::string("shading-figure-") + (GetParam() ? "gles3" : "gl33") + ".png"))
                 .string(),
             outlined);
  EXPECT_EQ(backend->stats().outlinePasses, 1);
  EXPECT_EQ(backend->stats().drawCalls, plainCalls + 1) << "the outline costs one draw";

  // Cut from the plain frame, so the line cannot shift the mask. Depths are then looked up in both
  // frames, which relies on the figure standing in the same place in each.
  Silhouette s = SilhouetteOf(plain);
  // Depth 1 is the outermost pixel, 5 and 6 the interior; the band from 2 to 4, where line and
  // fill may mix, is left out of both means.
  double ring = MeanLuma(outlined, s, 1, 1), fill = MeanLuma(outlined, s, 5, 6);
  double plainRing = MeanLuma(plain, s, 1, 1), plainFill = MeanLuma(plain, s, 5, 6);
  ASSERT_GT(fill, 60) << "the figure is drawn and lit";
  EXPECT_LT(ring, fill * 0.7) << "the edge is a dark line: ring " << ring << ", fill " << fill;
  EXPECT_LT(ring, plainRing * 0.75) << "the line is the outline's, not the light's: " << ring << " vs "
                                    << plainRing;
  EXPECT_NEAR(fill, plainFill, plainFill * 0.12) << "inside the line the colours stay";

  // Outside the silhouette nothing is drawn over the background.
  int spilled = 0;
  for (int y = 0; y < outlined.height; ++y)
    for (int x = 0; x < outlined.width; ++x)
      if (s.At(x, y) == 0 && !sdltest::Near(At(outlined, x, y), At(plain, x, y), 6)) ++spilled;
  EXPECT_EQ(spilled, 0);
}

TEST_P(SdlShading, SurfacesThatOptOutAreNotOutlined) {
  OPEN_WINDOW_OR_SKIP({.forceGles = GetParam()});
  Stage({0, 4, -6}, {0, 0, 0});
  SceneObject* box = rt.CreateObject("Wall");
  auto wall = sdltest::Colored("Standard", {0.9f, 0.8f, 0.3f, 1});
  // The setting under test: the box is lit like other "Standard" meshes but must not cause an
  // outline pass.
  wall->SetSurfaceLook();
  box->AddComponent<MeshRenderer>(MeshBuilder::Box({2, 1, 1}), wall);
  RgbaImage img = Draw();
  EXPECT_EQ(backend->stats().outlinePasses, 0) << "nothing outlined, no outline pass";
  Pixel top = Project(*camera, {0, 0.5f, 0}, img);
  EXPECT_GT(At(img, top.x, top.y).r, 150) << "still lit";
}

TEST_P(SdlShading, EachFigureStandsOnASoftShadowAndAllShadowsAreOneDraw) {
  OPEN_WINDOW_OR_SKIP({.forceGles = GetParam()});
  Stage({0, 4.5f, -7}, {0, 0.4f, 0});
  SceneObject* floor = rt.CreateObject("Floor");
  auto paint = sdltest::Colored("Standard", {0.95f, 0.9f, 0.92f, 1});
  paint->SetSurfaceLook();
  // The slab is 0.1 thick, so its upper face lies at y = 0, where the figures stand and the probes
  // are taken.
  floor->transform().SetPosition({0, -0.05f, 0});
  floor->AddComponent<MeshRenderer>(MeshBuilder::Box({12, 0.1f, 12}), paint);
  std::vector<FigureParts> figures;
  for (float x : {-1.2f, 0.0f, 1.2f}) figures.push_back(Figure({x, 0, 0}));

  RgbaImage shaded = Draw();
  const RenderStats& st = backend->stats();
  EXPECT_EQ(st.shadows, 3);
  // Kept as a number of its own, since the second Draw changes the backend's counts.
  int withShadows = st.drawCalls;
  // The second frame differs only in the shadows, so subtracting the two shows their darkening
  // alone.
  for (FigureParts& f : figures) f.root->GetComponent<BlobShadow>()->SetEnabled(false);
  RgbaImage bare = Draw();
  EXPECT_EQ(backend->stats().shadows, 0);
  EXPECT_EQ(withShadows, backend->stats().drawCalls + 1) << "three shadows, one draw";

  // Beside the feet the floor is darker; the shadow fades out before its rim and is gone far off.
  struct Probe {
    Vector3 at;
    // Drop in Luma from the bare to the shaded floor, both bounds included; a lower bound of 0
    // means the shadow may not brighten the floor.
    int darkerAtLeast, darkerAtMost;
  };
  // Two probes lie 0.17 outside the outer figures, one halfway between two neighbours (0.6 of
  // 1.2), and the last 1.5 in front of the row.
  for (const Probe& p :
       {Probe{{1.2f + 0.17f, 0, -0.05f}, 18, 120}, Probe{{-1.2f - 0.17f, 0, -0.05f}, 18, 120},
        Probe{{0.6f, 0, -0.3f}, 0, 4}, Probe{{1.5f, 0, -1.5f}, 0, 1}}) {
    Pixel px = Project(*camera, p.at, shaded);
    int darker = Luma(At(bare, px.x, px.y)) - Luma(At(shaded, px.x, px.y));
    EXPECT_GE(darker, p.darkerAtLeast) << p.at.x << "," << p.at.z;
    EXPECT_LE(darker, p.darkerAtMost) << p.at.x << "," << p.at.z;
  }
}

INSTANTIATE_TEST_SUITE_P(GlAndGles, SdlShading, testing::Bool(),
                         [](const auto& info) { return info.param ? "Gles3" : "Gl33"; });
