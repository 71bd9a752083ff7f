// The renderer draws what the scene holds where it must be: checked on pixels read back from the
// window (under Xvfb with Mesa's software renderer in CI).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "SdlTestScene.h"
#include "SdlTestSupport.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TextMesh.h"

using namespace engine;
using sdltest::At;
using sdltest::Near;
using sdltest::Pixel;
using sdltest::Project;
using sdltest::Rgb;

namespace {

bool Bright(const Rgb& c) { return c.r > 150 && c.g > 150 && c.b > 150; }

// An overlay element's box in image pixels (rows from the top): x0, y0 (top), x1, y1 (bottom).
struct Box {
  int x0, y0, x1, y1;
};
Box BoxOf(const ui::RectTransform& rect, const RgbaImage& img) {
  auto c = rect.GetWorldCorners();  // screen pixels of an overlay canvas, origin bottom left
  return {static_cast<int>(c[0].x), img.height - static_cast<int>(c[1].y), static_cast<int>(c[2].x),
          img.height - static_cast<int>(c[0].y)};
}
Pixel Centre(const Box& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }

// Rows of the topmost and bottommost bright pixel in columns [x0, x1) of rows [y0, y1); -1 when none.
std::pair<int, int> BrightRows(const RgbaImage& img, int x0, int x1, int y0, int y1) {
  int top = -1, bottom = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (Bright(At(img, x, y))) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return {top, bottom};
}

int CountBright(const RgbaImage& img, const Box& b) {
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) n += Bright(At(img, x, y));
  return n;
}

class SdlRender : public sdltest::WindowTest {
 protected:
  RgbaImage Draw() {
    rt.Frame(1.0f / 60);
    return backend->Capture();
  }
};

}  // namespace

TEST_F(SdlRender, TestSceneShowsLitMeshesAndTheRingArc) {
  OPEN_WINDOW_OR_SKIP();
  sdltest::TestScene s = sdltest::BuildTestScene(rt);
  RgbaImage img = Draw();
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  if (const char* dir = std::getenv("RUNWAY_SCREENSHOT_DIR"))
    WritePng((std::filesystem::path(dir) / "screenshot-test-scene.png").string(), img);

  Rgb background{31, 36, 56};
  Pixel topAt = Project(*s.camera, s.cube + Vector3(0, 0.49f, 0), img);
  Rgb cubeTop = At(img, topAt.x, topAt.y);
  Pixel frontAt = Project(*s.camera, s.cube + Vector3(0, 0, -0.49f), img);
  Rgb cubeFront = At(img, frontAt.x, frontAt.y);
  EXPECT_GT(cubeTop.r, 200) << "the light falls on the top: " << cubeTop;
  EXPECT_LT(cubeTop.g, 60) << cubeTop;
  EXPECT_GT(cubeFront.r, 50) << "ambient light on the side: " << cubeFront;
  EXPECT_GT(cubeTop.r, cubeFront.r + 60) << "the side faces away from the light: " << cubeFront;

  Pixel sphereAt = Project(*s.camera, s.sphere, img);
  Rgb sphere = At(img, sphereAt.x, sphereAt.y);
  EXPECT_GT(sphere.b, sphere.r + 40) << sphere;

  // The ring keeps 0..90 degrees: from +z clockwise (seen from above) to +x.
  struct Probe {
    float degrees;
    bool drawn;
  };
  Rgb yellow{255, 217, 0};
  for (Probe p : {Probe{20, true}, Probe{45, true}, Probe{80, true}, Probe{135, false}, Probe{225, false},
                  Probe{315, false}}) {
    float a = glm::radians(p.degrees);
    Vector3 onRing = s.ring + Vector3(std::sin(a), 0, std::cos(a)) * 0.85f;
    Pixel px = Project(*s.camera, onRing, img);
    Rgb c = At(img, px.x, px.y);
    if (p.drawn)
      EXPECT_TRUE(Near(c, yellow, 20)) << p.degrees << " degrees: " << c;
    else
      EXPECT_TRUE(Near(c, background, 20)) << p.degrees << " degrees: " << c;
  }
  Pixel middle = Project(*s.camera, s.ring, img);
  EXPECT_TRUE(Near(At(img, middle.x, middle.y), background, 20)) << "the hole of the ring";
}

TEST_F(SdlRender, UiTextShowsInEnglishAndVietnameseWithItsDiacritics) {
  OPEN_WINDOW_OR_SKIP();
  sdltest::TestScene s = sdltest::BuildTestScene(rt);
  RgbaImage img = Draw();

  // The lit pixels sit where layout put the text: measured with the fonts it is drawn with.
  Box english = BoxOf(*s.english->rectTransform(), img);
  float scale = s.canvas->scaleFactor();
  float width = s.english->preferredWidth() * scale;
  int left = (english.x0 + english.x1) / 2 - static_cast<int>(width / 2);
  EXPECT_GT(CountBright(img, english), 400);
  int firstColumn = -1, lastColumn = -1;
  for (int x = english.x0; x < english.x1; ++x)
    if (BrightRows(img, x, x + 1, english.y0, english.y1).first >= 0) {
      if (firstColumn < 0) firstColumn = x;
      lastColumn = x;
    }
  EXPECT_NEAR(firstColumn, left, 4);
  EXPECT_NEAR(lastColumn, left + width, 6);

  // "Tiếng Việt": the accents of ế reach above the T's cap height, the dot of ệ under the baseline.
  Box viet = BoxOf(*s.vietnamese->rectTransform(), img);
  float px = s.vietnamese->fontSize * scale;
  auto advance = [&](const char* prefix) { return backend->text().Measure(prefix, px, false).width; };
  float vw = s.vietnamese->preferredWidth() * scale;
  int x0 = (viet.x0 + viet.x1) / 2 - static_cast<int>(vw / 2);
  auto columns = [&](const char* before, const char* through) {
    return std::pair<int, int>(x0 + static_cast<int>(advance(before)) + 2,
                               x0 + static_cast<int>(advance(through)) - 2);
  };
  auto [tA, tB] = columns("", "T");
  auto [eA, eB] = columns("Ti", "Tiế");
  auto [dA, dB] = columns("Tiếng Vi", "Tiếng Việ");
  auto t = BrightRows(img, tA, tB, viet.y0 - 20, viet.y1 + 20);
  auto e = BrightRows(img, eA, eB, viet.y0 - 20, viet.y1 + 20);
  auto d = BrightRows(img, dA, dB, viet.y0 - 20, viet.y1 + 20);
  ASSERT_GE(t.first, 0) << "the T is drawn";
  ASSERT_GE(e.first, 0) << "the ế is drawn";
  ASSERT_GE(d.first, 0) << "the ệ is drawn";
  EXPECT_LT(e.first, t.first - 2) << "the stacked accents rise above the capital";
  EXPECT_GT(d.second, t.second + 2) << "the dot below hangs under the baseline";
}

TEST_F(SdlRender, RenderTextureFilledFadedAndClippedImages) {
  OPEN_WINDOW_OR_SKIP();
  sdltest::TestScene s = sdltest::BuildTestScene(rt);
  RgbaImage img = Draw();

  // The preview camera's picture: the green box in the middle, its black background at the corner.
  Box preview = BoxOf(*s.preview->rectTransform(), img);
  Pixel c = Centre(preview);
  EXPECT_TRUE(Near(At(img, c.x, c.y), {26, 230, 51}, 20)) << At(img, c.x, c.y);
  EXPECT_TRUE(Near(At(img, preview.x0 + 3, preview.y0 + 3), {0, 0, 0}, 8))
      << At(img, preview.x0 + 3, preview.y0 + 3);

  // A quarter of a radial fill from the top, clockwise: the top right quadrant only.
  Box fill = BoxOf(*s.fill->rectTransform(), img);
  int qx = (fill.x1 - fill.x0) / 4, qy = (fill.y1 - fill.y0) / 4;
  Pixel fc = Centre(fill);
  Rgb background{31, 36, 56};
  EXPECT_TRUE(Near(At(img, fc.x + qx, fc.y - qy), {255, 255, 255}, 4)) << "top right";
  for (Pixel p : {Pixel{fc.x - qx, fc.y - qy}, Pixel{fc.x - qx, fc.y + qy}, Pixel{fc.x + qx, fc.y + qy}})
    EXPECT_TRUE(Near(At(img, p.x, p.y), background, 20)) << p.x << "," << p.y << ": " << At(img, p.x, p.y);

  // Half of white over the background.
  Pixel faded = Centre(BoxOf(*s.faded->rectTransform(), img));
  Rgb half{(255 + 31) / 2, (255 + 36) / 2, (255 + 56) / 2};
  EXPECT_TRUE(Near(At(img, faded.x, faded.y), half, 6)) << At(img, faded.x, faded.y);

  // The red image is cut at its mask's right edge.
  Box mask = BoxOf(*s.mask, img);
  int midY = (mask.y0 + mask.y1) / 2;
  EXPECT_GT(At(img, mask.x1 - 4, midY).r, 200);
  EXPECT_TRUE(Near(At(img, mask.x1 + 4, midY), background, 20)) << At(img, mask.x1 + 4, midY);
  EXPECT_TRUE(Near(At(img, mask.x1 + 100, midY), background, 20));
}

TEST_F(SdlRender, SpritesParticlesWorldTextAndWorldCanvasesAreDrawn) {
  OPEN_WINDOW_OR_SKIP();
  SceneObject* cam = rt.CreateObject("Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = Color::Black();

  SceneObject* sprite = rt.CreateObject("Sprite");
  sprite->transform().SetPosition({-1.5f, 3, 0});
  auto* sr =
      sprite->AddComponent<SpriteRenderer>(Sprite::FromTexture(Texture::Solid("white", Color::White())));
  sr->sprite->pixelsPerUnit = 4;  // a 4-pixel texture: one unit square
  sr->color = {0.2f, 1, 0.2f, 1};

  SceneObject* fx = rt.CreateObject("Particles");
  fx->transform().SetPosition({1.5f, 3, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->startSpeed = 0.0f;
  ps->startSize = 1.0f;
  ps->startColor = {1, 0.3f, 0.1f, 1};
  ps->shape.type = ParticleShapeType::Point;

  SceneObject* label = rt.CreateObject("Label");
  label->transform().SetPosition({0, -3, 0});
  auto* tm = label->AddComponent<TextMesh>("PRICE 120");
  tm->fontSize = 10;
  tm->anchor = TextAnchor::MiddleCenter;
  tm->alignment = TextAlignment::Center;

  ui::Canvas* sign = ui::CreateCanvas(rt, "Sign", ui::RenderMode::WorldSpace);
  sign->transform().SetPosition({0, 1, 0});
  sign->transform().SetLocalScale(Vector3(0.01f));  // 100 units: one metre
  ui::CanvasRect(*sign)->SetSizeDelta({100, 100});
  ui::CreateImage("Panel", *ui::CanvasRect(*sign), {.size = {100, 100}}, {0.1f, 0.2f, 0.9f, 1});

  rt.Frame(1.0f / 60);
  ps->Emit(5);
  RgbaImage img = backend->Capture();

  Pixel w = Project(*camera, sign->transform().position(), img);
  EXPECT_TRUE(Near(At(img, w.x, w.y), {26, 51, 230}, 6)) << At(img, w.x, w.y);

  Pixel s = Project(*camera, sprite->transform().position(), img);
  EXPECT_TRUE(Near(At(img, s.x, s.y), {51, 255, 51}, 6)) << At(img, s.x, s.y);
  Pixel p = Project(*camera, fx->transform().position(), img);
  EXPECT_TRUE(Near(At(img, p.x, p.y), {255, 77, 26}, 6)) << At(img, p.x, p.y);
  Pixel l = Project(*camera, label->transform().position(), img);
  int lit = 0;
  for (int y = l.y - 70; y < l.y + 70; ++y)
    for (int x = 0; x < img.width; ++x) lit += Bright(At(img, x, y));
  EXPECT_GT(lit, 200) << "the world text is drawn around its anchor";
  EXPECT_EQ(lit, [&] {
    int all = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) all += Bright(At(img, x, y));
    return all;
  }()) << "and nowhere else";
}

TEST_F(SdlRender, ShelvesOfOneMeshAndMaterialShareADrawCall) {
  OPEN_WINDOW_OR_SKIP();
  SceneObject* cam = rt.CreateObject("Camera");
  cam->transform().SetPosition({0, 25, -30});
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<Camera>();
  auto box = MeshBuilder::Box({1, 2, 0.5f});
  auto wood = sdltest::Colored("Standard", {0.6f, 0.4f, 0.2f, 1});
  for (int i = 0; i < 120; ++i) {
    SceneObject* shelf = rt.CreateObject("Shelf");
    shelf->transform().SetPosition(
        {static_cast<float>(i % 12) * 1.5f - 8, 0, static_cast<float>(i / 12) * 1.5f - 7});
    shelf->AddComponent<MeshRenderer>(box, wood);
  }
  rt.Frame(1.0f / 60);
  backend->Capture();
  const RenderStats& st = backend->stats();
  EXPECT_EQ(st.instances, 120);
  EXPECT_EQ(st.outlinePasses, 1);
  EXPECT_EQ(st.drawCalls, 2) << "one instanced draw, and the outline pass";

  // A second frame uploads nothing again.
  rt.Frame(1.0f / 60);
  backend->Capture();
  EXPECT_EQ(backend->stats().uploads.meshUploads, 0);
  box->SetColors(std::vector<Color>(box->vertexCount(), Color{1, 0, 0, 1}));
  rt.Frame(1.0f / 60);
  backend->Capture();
  EXPECT_EQ(backend->stats().uploads.meshUploads, 1) << "an edited mesh is uploaded again";
}

// Materials that differ only in colour (one per shelf line, say) still draw their mesh in one call.
TEST_F(SdlRender, OneMeshInMaterialsOfManyColoursIsOneDrawAndEachKeepsItsColour) {
  OPEN_WINDOW_OR_SKIP();
  SceneObject* cam = rt.CreateObject("Camera");
  cam->transform().SetPosition({0, 12, -0.01f});
  cam->transform().LookAt({0, 0, 0});
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = Color::Black();
  auto box = MeshBuilder::Box({1, 1, 1});
  const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  std::vector<Vector3> places;
  for (int i = 0; i < 30; ++i) {
    SceneObject* shelf = rt.CreateObject("Shelf");
    places.push_back({static_cast<float>(i % 6) * 1.5f - 3.75f, 0, static_cast<float>(i / 6) * 1.5f - 3});
    shelf->transform().SetPosition(places.back());
    shelf->AddComponent<MeshRenderer>(box, sdltest::Colored("Unlit", colours[i % 3]));
  }
  RgbaImage img = Draw();
  EXPECT_EQ(backend->stats().drawCalls, 1);
  for (int i = 0; i < 6; ++i) {
    Pixel px = Project(*camera, places[static_cast<size_t>(i)] + Vector3(0, 0.5f, 0), img);
    const Color& c = colours[i % 3];
    EXPECT_TRUE(Near(At(img, px.x, px.y),
                     {static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255)},
                     3))
        << i << ": " << At(img, px.x, px.y);
  }
}

// The phone's dialect: the same shader sources compiled as GLSL ES 3.00 draw the same scene.
TEST_F(SdlRender, ShadersBuildAsGlslEsAndDrawTheSameScene) {
  OPEN_WINDOW_OR_SKIP({.forceGles = true});
  ASSERT_TRUE(backend->isGles());
  sdltest::TestScene s = sdltest::BuildTestScene(rt);
  RgbaImage img = Draw();
  Pixel top = Project(*s.camera, s.cube + Vector3(0, 0.49f, 0), img);
  EXPECT_GT(At(img, top.x, top.y).r, 200);
  Vector3 onRing = s.ring + Vector3(std::sin(glm::radians(45.0f)), 0, std::cos(glm::radians(45.0f))) * 0.85f;
  Pixel r = Project(*s.camera, onRing, img);
  EXPECT_TRUE(Near(At(img, r.x, r.y), {255, 217, 0}, 20)) << At(img, r.x, r.y);
  EXPECT_GT(CountBright(img, BoxOf(*s.english->rectTransform(), img)), 400);
}

// A screen of text, plain panels and small made-in-code sprites draws from the UI atlas in one call,
// on the desktop's GL and the phone's GLES alike; a still screen uploads nothing, new text one page.
class SdlRenderDialects : public SdlRender, public testing::WithParamInterface<bool> {};

TEST_P(SdlRenderDialects, AScreenOfTextAndPanelsIsOneDrawFromTheAtlas) {
  {
    OPEN_WINDOW_OR_SKIP({.forceGles = GetParam()});
    ui::RectTransform& root = *ui::CanvasRect(*ui::CreateCanvas(rt, "Canvas"));
    ui::CreateImage("Back", root, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}},
                    {0.1f, 0.1f, 0.2f, 1});
    auto badge = Sprite::FromTexture(Texture::Solid("badge", {1, 0.8f, 0, 1}, 16));
    std::vector<ui::Text*> texts;
    for (int i = 0; i < 24; ++i) {
      float y = 860 - 72.0f * static_cast<float>(i);
      ui::CreateImage("Badge", root, {.position = {-420, y}, .size = {48, 48}})->sprite = badge;
      texts.push_back(ui::CreateText("Line", root, "Dòng " + std::to_string(i) + ": Vestido rosa, 120 gold",
                                     {.position = {60, y}, .size = {860, 64}}, 44));
    }
    RgbaImage img = Draw();
    const RenderStats& st = backend->stats();
    EXPECT_EQ(st.drawCalls, 1);
    EXPECT_EQ(st.uiGraphics, 49);
    EXPECT_GT(st.uiGlyphs, 24 * 20);
    EXPECT_GT(CountBright(img, BoxOf(*texts[3]->rectTransform(), img)), 300);
    Draw();
    EXPECT_EQ(backend->stats().uploads.atlasUploads, 0);
    texts[0]->SetText("Zwölf Äpfel");
    Draw();
    EXPECT_EQ(backend->stats().uploads.atlasUploads, 1);
    // Only the new glyphs travel, not the page.
    const int page = backend->renderer().atlas().pageSize();
    EXPECT_GT(backend->stats().uploads.atlasBytes, 0);
    EXPECT_LT(backend->stats().uploads.atlasBytes, int64_t{page} * page * 4 / 16);
  }
}

// Text and a plain panel drawn again after every atlas page was emptied and refilled look exactly as
// the first time: the emptied pages' textures were cleared, the white block set again, and the
// glyphs sent back to their new places.
TEST_P(SdlRenderDialects, TextDrawnAgainAfterThePagesWereEmptiedLooksTheSame) {
  {
    OPEN_WINDOW_OR_SKIP({.forceGles = GetParam()});
    ui::RectTransform& root = *ui::CanvasRect(*ui::CreateCanvas(rt, "Canvas"));
    ui::RectTransform* shown =
        ui::CreateRect("Shown", root, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}});
    ui::Image* panel =
        ui::CreateImage("Panel", *shown, {.position = {0, 300}, .size = {800, 300}}, {0.2f, 0.5f, 0.3f, 1});
    ui::Text* title = ui::CreateText("Title", *shown, "Vestido rosa, 120 gold",
                                     {.position = {0, 300}, .size = {900, 100}}, 64);
    ui::CreateText("Line", *shown, "Dòng 7: Zwölf Äpfel", {.position = {0, -200}, .size = {900, 100}}, 44);
    RgbaImage before = Draw();
    ASSERT_GT(CountBright(before, BoxOf(*title->rectTransform(), before)), 300);
    const Box p = BoxOf(*panel->rectTransform(), before);
    const Rgb plain = At(before, p.x0 + 10, p.y1 - 10);  // below the title, untextured
    ASSERT_TRUE(std::abs(plain.r - 51) < 8 && std::abs(plain.g - 128) < 8 && std::abs(plain.b - 77) < 8)
        << plain;

    // Other text, in sizes none of it shares, until every page was emptied at least once.
    shown->gameObject()->SetActive(false);
    ui::Text* churn = ui::CreateText("Churn", root, "", {.size = {1000, 1800}}, 300);
    const UiAtlas& atlas = backend->renderer().atlas();
    const int need = atlas.maxPages() + 1;
    for (int i = 0; i < 200 && atlas.stats().evictions < need; ++i) {
      churn->fontSize = static_cast<float>(300 + 20 * i);
      churn->SetText("QWERTYUIOP ASDFGHJKL ZXCVBNM");
      Draw();
    }
    ASSERT_GE(atlas.stats().evictions, need);
    churn->gameObject()->SetActive(false);
    shown->gameObject()->SetActive(true);
    RgbaImage after = Draw();
    Draw();
    after = Draw();  // anything skipped for room the first frame is drawn by now

    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    int differing = 0;
    for (int y = 0; y < before.height; ++y)
      for (int x = 0; x < before.width; ++x) {
        Rgb a = At(before, x, y), b = At(after, x, y);
        // Filtering may round a level differently at a new place; a stale or missing texel is far off.
        differing += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
      }
    EXPECT_EQ(differing, 0);
  }
}
INSTANTIATE_TEST_SUITE_P(GlAndGles, SdlRenderDialects, testing::Bool(),
                         [](const auto& info) { return info.param ? "Gles3" : "Gl33"; });
