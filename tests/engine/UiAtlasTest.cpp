#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <vector>

#include "engine/AtlasPageModel.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/render/Texture.h"
#include "engine/render/UiAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;

namespace {

bool Overlap(const AtlasRect& a, const AtlasRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(ShelfPacker, PlacesRectsInsideWithoutOverlapUntilFull) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> sizes;
    int fits;  // how many of them go in, in order
  };
  const Case cases[] = {
      {"same height fills shelves", std::vector<std::pair<int, int>>(16, {16, 16}), 16},
      {"mixed heights", {{20, 10}, {12, 30}, {30, 8}, {64, 20}, {5, 5}, {40, 12}}, 6},
      {"too wide", {{65, 4}}, 0},
      {"one more than fits", std::vector<std::pair<int, int>>(17, {16, 16}), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShelfPacker p(64, 64);
    std::vector<AtlasRect> placed;
    int fitted = 0;
    for (auto [w, h] : c.sizes) {
      auto r = p.Insert(w, h);
      if (!r) continue;
      ++fitted;
      EXPECT_EQ(r->width, w);
      EXPECT_GE(r->x, 0);
      EXPECT_GE(r->y, 0);
      EXPECT_LE(r->x + w, 64);
      EXPECT_LE(r->y + h, 64);
      for (const AtlasRect& o : placed) EXPECT_FALSE(Overlap(*r, o));
      placed.push_back(*r);
    }
    EXPECT_EQ(fitted, c.fits);
  }
}

std::vector<uint8_t> Filled(int w, int h, uint8_t v) {
  return std::vector<uint8_t>(static_cast<size_t>(w) * h, v);
}

TEST(UiAtlas, GrowsByPagesThenEmptiesTheLeastRecentlyUsedOne) {
  UiAtlas atlas({.pageSize = 64, .maxPages = 2});
  auto pixels = Filled(30, 30, 200);
  auto add = [&](uint64_t key) { return atlas.Add(key, 30, 30, pixels.data(), true, true); };
  atlas.BeginFrame(1);
  // 32 x 32 with padding: below the white block there is room for two on a page.
  ASSERT_NE(add(0), nullptr);
  ASSERT_NE(add(1), nullptr);
  EXPECT_EQ(atlas.pages().size(), 1u);
  atlas.BeginFrame(2);
  ASSERT_NE(add(2), nullptr);
  ASSERT_NE(add(3), nullptr);
  EXPECT_EQ(atlas.pages().size(), 2u);
  EXPECT_EQ(atlas.Find(2)->page, 1);

  // Page 1 was used last; page 0 goes when room is needed.
  atlas.BeginFrame(3);
  ASSERT_NE(atlas.Find(2), nullptr);
  const AtlasEntry* e = add(4);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->page, 0);
  EXPECT_EQ(atlas.stats().evictions, 1);
  EXPECT_EQ(atlas.Find(0), nullptr);
  EXPECT_EQ(atlas.Find(1), nullptr);
  EXPECT_NE(atlas.Find(3), nullptr);

  // Both pages used in this frame: nothing already batched may lose its pixels.
  atlas.BeginFrame(4);
  ASSERT_NE(atlas.Find(4), nullptr);
  ASSERT_NE(atlas.Find(2), nullptr);
  ASSERT_NE(add(5), nullptr);  // the last free place
  EXPECT_EQ(add(6), nullptr);
  EXPECT_EQ(atlas.stats().refused, 1);
  EXPECT_NE(atlas.Find(4), nullptr);
  EXPECT_NE(atlas.Find(2), nullptr);
}

TEST(UiAtlas, StoresPicturesBottomRowFirstWithTheirEdgesRepeated) {
  UiAtlas atlas({.pageSize = 64, .maxPages = 1});
  atlastest::PageModel page;
  // A 2 x 2 coverage glyph, top row first: 10 20 / 30 40.
  const uint8_t glyph[4] = {10, 20, 30, 40};
  const AtlasEntry* g = atlas.Add(1, 2, 2, glyph, true, true);
  ASSERT_NE(g, nullptr);
  // A sprite: red, with a blue pixel at its bottom-left corner.
  auto tex = Texture::Solid("red", {1, 0, 0, 1}, 4);
  tex->rgba[0] = 0, tex->rgba[2] = 255;
  const AtlasEntry* s = atlas.TextureEntry(tex);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(page.Take(atlas, 0));
  EXPECT_EQ(page.clears, 1);

  struct Case {
    const char* name;
    const AtlasEntry* entry;
    int dx, dy;  // from the entry's bottom-left pixel; -1 or its size is the padding
    uint8_t rgba[4];
  };
  const Case cases[] = {
      {"glyph bottom left", g, 0, 0, {255, 255, 255, 30}},
      {"glyph top right", g, 1, 1, {255, 255, 255, 20}},
      {"glyph padding left", g, -1, 0, {255, 255, 255, 0}},
      {"glyph padding corner", g, 2, 2, {255, 255, 255, 0}},
      {"glyph padding below", g, 1, -1, {255, 255, 255, 0}},
      // A sprite's padding repeats its edge, so filtering at the border reads its own colour.
      {"sprite inside", s, 1, 1, {255, 0, 0, 255}},
      {"sprite bottom left", s, 0, 0, {0, 0, 255, 255}},
      {"sprite padding corner", s, -1, -1, {0, 0, 255, 255}},
      {"sprite padding left", s, -1, 1, {255, 0, 0, 255}},
      {"sprite padding right", s, 4, 3, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* px = page.At(c.entry->rect.x + c.dx, c.entry->rect.y + c.dy);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), std::vector<uint8_t>(c.rgba, c.rgba + 4));
  }
  // The white block under WhiteUv is opaque white; the rest of the page is clear.
  Vector2 w = atlas.WhiteUv(0);
  const uint8_t* white = page.At(static_cast<int>(w.x * 64), static_cast<int>(w.y * 64));
  EXPECT_EQ(std::vector<uint8_t>(white, white + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(page.At(0, 0)[3], 255);
  EXPECT_EQ(page.At(63, 63)[3], 0);
  EXPECT_EQ(page.At(63, 63)[0], 255);

  // The same texture is packed once; a new version packs it again, and only it is sent.
  EXPECT_EQ(atlas.TextureEntry(tex), s);
  EXPECT_EQ(atlas.pendingBytes(), 0u);
  int adds = atlas.stats().adds;
  ++tex->version;
  EXPECT_NE(atlas.TextureEntry(tex), nullptr);
  EXPECT_EQ(atlas.stats().adds, adds + 1);
  EXPECT_EQ(atlas.pendingBytes(), 6u * 6 * 4);
  // Pictures the atlas does not take: made from files, drawn into, too large.
  auto file = std::make_shared<Texture>();
  file->contentKey = "ui/x.png";
  EXPECT_EQ(atlas.TextureEntry(file), nullptr);
  EXPECT_EQ(atlas.TextureEntry(Texture::Solid("big", Color::White(), 17)), nullptr);
}

// An emptied page is cleared for its texture, and what was pending on it is dropped with it, whether
// or not the back end had taken it before.
TEST(UiAtlas, EmptyingAPageClearsItAndDropsWhatWasPendingOnIt) {
  for (bool takenBefore : {false, true}) {
    SCOPED_TRACE(takenBefore ? "taken before" : "never taken");
    UiAtlas atlas({.pageSize = 64, .maxPages = 1});
    atlastest::PageModel page;
    auto dark = Filled(30, 30, 200);
    atlas.BeginFrame(1);
    const AtlasRect first = atlas.Add(0, 30, 30, dark.data(), true, true)->rect;
    const AtlasRect second = atlas.Add(1, 30, 30, dark.data(), true, true)->rect;
    if (takenBefore) ASSERT_TRUE(page.Take(atlas, 0));
    atlas.BeginFrame(2);
    auto light = Filled(30, 30, 90);
    const AtlasEntry* e = atlas.Add(2, 30, 30, light.data(), true, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(atlas.stats().evictions, 1);
    EXPECT_EQ(e->rect, first);
    // The clear, the white block and the new glyph: nothing of the two forgotten ones.
    const AtlasPage& p = *atlas.pages()[0];
    EXPECT_TRUE(p.pending.clear);
    EXPECT_EQ(p.pending.rects.size(), 2u);
    EXPECT_EQ(atlas.pendingBytes(), (4u * 4 + 32u * 32) * 4);
    ASSERT_TRUE(page.Take(atlas, 0));
    EXPECT_EQ(page.At(first.x, first.y)[3], 90);
    EXPECT_EQ(page.At(second.x + 10, second.y + 10)[3], 0);
    EXPECT_EQ(page.At(second.x + 10, second.y + 10)[0], 255);
    EXPECT_EQ(page.At(0, 0)[3], 255);
    EXPECT_FALSE(page.Take(atlas, 0));
  }
}

// Churn over many frames: an atlas that keeps uploads no one takes never holds more than its pages'
// pixels, one that keeps none holds nothing, and both pack, evict and refuse alike.
TEST(UiAtlas, PendingPixelsStayBoundedWhenNoOneTakesThem) {
  UiAtlas kept({.pageSize = 64, .maxPages = 2});
  UiAtlas none({.pageSize = 64, .maxPages = 2, .keepUploads = false});
  auto pixels = Filled(14, 14, 255);
  size_t most = 0;
  for (uint64_t frame = 1; frame <= 400; ++frame) {
    kept.BeginFrame(frame);
    none.BeginFrame(frame);
    for (uint64_t k = 0; k < 5; ++k) {
      const uint64_t key = frame * 5 + k;
      const AtlasEntry* a = kept.Add(key, 14, 14, pixels.data(), true, true);
      const AtlasEntry* b = none.Add(key, 14, 14, pixels.data(), true, true);
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (a) EXPECT_TRUE(a->page == b->page && a->rect == b->rect);
    }
    most = std::max(most, kept.pendingBytes());
    ASSERT_EQ(none.pendingBytes(), 0u);
  }
  EXPECT_GT(kept.stats().evictions, 10);
  EXPECT_EQ(kept.stats().evictions, none.stats().evictions);
  EXPECT_EQ(kept.stats().refused, none.stats().refused);
  EXPECT_LE(most, 2u * 64 * 64 * 4);
  EXPECT_GT(most, 0u);
}

TEST(GlyphCache, RasterisesAGlyphOnceAndAgainOnlyAfterItsPageWasEmptied) {
  UiAtlas atlas({.pageSize = 32, .maxPages = 1});
  int calls = 0;
  GlyphSource source = GlyphSource::Estimate();
  auto estimate = source.raster;
  source.raster = [&](char32_t cp, int px, bool b, bool i, GlyphBitmap& out) {
    ++calls;
    return estimate(cp, px, b, i, out);
  };
  GlyphCache cache(atlas, source);
  const AtlasEntry* a = nullptr;
  const AtlasEntry* b = nullptr;
  atlas.BeginFrame(1);
  cache.Get(U'A', 20, false, false, &a);
  const Glyph& g = cache.Get(U'A', 20, false, false, &b);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(g.drawable);
  // Another size or style is another glyph.
  cache.Get(U'A', 20, true, false, &b);
  EXPECT_EQ(calls, 2);
  // Spaces advance and are never packed.
  const AtlasEntry* none = nullptr;
  EXPECT_GT(cache.Get(U' ', 20, false, false, &none).advance, 0);
  EXPECT_EQ(none, nullptr);
  // A later frame needing room empties the only page; 'A' is set again when next asked for.
  atlas.BeginFrame(2);
  cache.Get(U'W', 28, false, false, &b);
  ASSERT_NE(b, nullptr);
  int before = calls;
  atlas.BeginFrame(3);
  cache.Get(U'A', 20, false, false, &a);
  EXPECT_EQ(calls, before + 1);
  EXPECT_NE(a, nullptr);
}

class UiBatching : public testing::Test {
 protected:
  UiBatching() { root = ui::CanvasRect(*ui::CreateCanvas(rt, "Canvas")); }

  const ui::UiBatcher& Batch() {
    rt.Frame(1.0f / 60);
    ui::Canvas::UpdateCanvases(rt);
    atlas.BeginFrame(++frame);
    batcher.Begin({0, 0, 540, 960});
    Matrix4 pixels = glm::ortho(0.0f, 540.0f, 0.0f, 960.0f, -100.0f, 100.0f);
    for (const ui::UiDrawItem& item : ui::CollectDrawList(rt)) batcher.Add(item, pixels);
    return batcher;
  }
  static int Runs(const ui::UiBatcher& b) {
    int n = 0;
    for (const auto& r : b.runs()) n += r.indexCount > 0;
    return n;
  }

  Runtime rt{1};
  ui::RectTransform* root;
  UiAtlas atlas;
  GlyphCache glyphs{atlas, GlyphSource::Estimate()};
  ui::UiBatcher batcher{atlas, glyphs};
  uint64_t frame = 0;
};

TEST_F(UiBatching, TextPlainRectsAndSmallSpritesShareOneRun) {
  auto icon = Sprite::FromTexture(Texture::Solid("icon", {0, 1, 0, 1}, 8));
  ui::CreateImage("back", *root, {.size = {900, 1400}}, {0.1f, 0.1f, 0.1f, 1});
  for (int i = 0; i < 6; ++i) {
    ui::CreateText("label" + std::to_string(i), *root, "Music volume",
                   {.position = {0, i * 100.0f}, .size = {600, 80}});
    ui::CreateImage("icon" + std::to_string(i), *root, {.position = {400, i * 100.0f}})->sprite = icon;
  }
  const ui::UiBatcher& b = Batch();
  EXPECT_EQ(Runs(b), 1);
  EXPECT_EQ(b.counts().graphics, 13);
  EXPECT_EQ(b.counts().glyphs, 6 * 11);  // the space has no quad
  // The same glyphs again next frame are found, not set again.
  int set = glyphs.rasterised();
  Batch();
  EXPECT_EQ(glyphs.rasterised(), set);
}

TEST_F(UiBatching, ATextureOfItsOwnOrAClipStartsANewRun) {
  auto photo = std::make_shared<Texture>();
  photo->contentKey = "photo.png";
  photo->width = photo->height = 512;
  ui::CreateText("a", *root, "One", {.size = {300, 80}});
  ui::CreateImage("photo", *root)->sprite = Sprite::FromTexture(photo);
  ui::CreateText("b", *root, "Two", {.size = {300, 80}});
  ui::RectTransform* clipped = ui::CreateRect("mask", *root, {.size = {200, 200}});
  clipped->gameObject()->AddComponent<ui::RectMask2D>();
  ui::CreateText("c", *clipped, "Three", {.size = {300, 80}});
  const ui::UiBatcher& b = Batch();
  ASSERT_EQ(Runs(b), 4);
  EXPECT_EQ(b.runs()[1].atlasPage, -1);
  EXPECT_EQ(b.runs()[1].texture, photo);
  EXPECT_TRUE(b.runs()[3].clip.on);
  EXPECT_EQ(b.runs()[0].atlasPage, b.runs()[2].atlasPage);
}

// A nine-sliced sprite from the atlas: its pieces keep their borders in canvas units and sample the
// border pixels of its own place in the page.
TEST_F(UiBatching, NineSlicedSpritesMapTheirBordersIntoTheAtlas) {
  struct Case {
    Vector2 size;
    float pixelsPerUnit;
    float corner;  // the corner piece's side on the canvas
  };
  const Case cases[] = {{{300, 120}, 100, 16}, {{300, 120}, 50, 32}, {{20, 20}, 100, 10}};
  auto tex = Texture::Solid("panel", Color::White(), 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelsPerUnit);
    auto sprite = Sprite::FromTexture(tex);
    sprite->border = {16, 16, 16, 16};
    sprite->pixelsPerUnit = c.pixelsPerUnit;
    ui::Image* img = ui::CreateImage("panel", *root, {.size = c.size});
    img->sprite = sprite;
    img->type = ui::Image::Type::Sliced;
    const ui::UiBatcher& b = Batch();
    const AtlasEntry* e = atlas.TextureEntry(tex);
    ASSERT_NE(e, nullptr);
    ASSERT_GE(b.vertices().size(), 4u);
    // The first piece is the lower-left corner: bl, tl, tr, br.
    const ui::UiBatchVertex& bl = b.vertices()[0];
    const ui::UiBatchVertex& tr = b.vertices()[2];
    // The 540-pixel window shows the 1080-unit canvas at half size.
    EXPECT_NEAR(tr.position[0] - bl.position[0], c.corner * 0.5f, 1e-3f);
    EXPECT_NEAR(tr.position[1] - bl.position[1], c.corner * 0.5f, 1e-3f);
    EXPECT_NEAR(bl.uv[0], e->uv.x, 1e-6f);
    EXPECT_NEAR(bl.uv[1], e->uv.y, 1e-6f);
    EXPECT_NEAR(tr.uv[0], e->uv.x + (e->uv.z - e->uv.x) / 3, 1e-6f);
    EXPECT_NEAR(tr.uv[1], e->uv.y + (e->uv.w - e->uv.y) / 3, 1e-6f);
    EXPECT_EQ(b.vertices().size(), c.size.x < 32 ? 4u * 4 : 9u * 4);
    img->gameObject()->SetActive(false);
    rt.Destroy(img->gameObject());
  }
}

}  // namespace

namespace {

// More glyphs than the atlas holds in one frame: what fits is drawn, the rest is skipped (never
// drawn from an emptied page), and the next frame makes room for it even though the only page
// still holds a glyph it shows.
TEST(UiBatchingFullAtlas, SkipsWhatDoesNotFitThisFrameAndDrawsItNext) {
  Runtime rt{1};
  ui::RectTransform* root = ui::CanvasRect(*ui::CreateCanvas(rt, "Canvas"));
  UiAtlas atlas({.pageSize = 128, .maxPages = 1});
  GlyphCache glyphs{atlas, GlyphSource::Estimate()};
  ui::UiBatcher batcher{atlas, glyphs};
  ui::Text* text = ui::CreateText("t", *root, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {.size = {1000, 200}}, 80);
  uint64_t frame = 0;
  auto batch = [&] {
    rt.Frame(1.0f / 60);
    atlas.BeginFrame(++frame);
    batcher.Begin({0, 0, 540, 960});
    Matrix4 pixels = glm::ortho(0.0f, 540.0f, 0.0f, 960.0f, -100.0f, 100.0f);
    for (const ui::UiDrawItem& item : ui::CollectDrawList(rt)) batcher.Add(item, pixels);
  };
  batch();
  int drawn = batcher.counts().glyphs;
  EXPECT_GT(drawn, 0);
  EXPECT_GT(batcher.counts().skipped, 0);
  EXPECT_EQ(drawn + batcher.counts().skipped, 26);
  EXPECT_EQ(atlas.stats().evictions, 0);
  // Every quad samples inside the one page.
  for (const ui::UiBatchVertex& v : batcher.vertices()) {
    EXPECT_GE(v.uv[0], 0);
    EXPECT_LE(v.uv[0], 1);
  }
  text->SetText("XYZ");
  batch();
  EXPECT_EQ(batcher.counts().glyphs, 3);
  EXPECT_EQ(batcher.counts().skipped, 0);
  EXPECT_EQ(atlas.stats().evictions, 1);
}

}  // namespace

namespace {

// The headless back end batches the UI to count it, and keeps none of the atlas's pixels however
// much text comes and goes.
TEST(HeadlessUiCount, KeepsNoAtlasPixelsOverManyFrames) {
  Runtime rt{1};
  HeadlessBackend headless;
  AttachBackend(rt, headless);
  headless.CountUi(true);
  ui::RectTransform* root = ui::CanvasRect(*ui::CreateCanvas(rt, "Canvas"));
  ui::Text* text = ui::CreateText("t", *root, "", {.size = {1000, 400}}, 60);
  int pagesSeen = 0;
  for (int frame = 0; frame < 300; ++frame) {
    // New glyph sizes every frame, so pages fill and are emptied.
    text->fontSize = 20 + frame % 120;
    text->SetText("Frame " + std::to_string(frame) + " ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    rt.Frame(1.0f / 60);
    ASSERT_EQ(headless.uiStats().atlasPendingBytes, 0u);
    pagesSeen = std::max(pagesSeen, headless.uiStats().atlasPages);
  }
  EXPECT_GT(headless.uiStats().glyphs, 0);
  EXPECT_GT(pagesSeen, 1);
}

}  // namespace
