// The UI's shared texture: glyphs and small made-in-code sprites packed into a few square pages, so
// a screen of text, panels and icons draws from one texture and batches into a few draw calls.
//
//   engine::UiAtlas atlas({.pageSize = 1024, .maxPages = 4});
//   atlas.BeginFrame(frame);
//   const AtlasEntry* e = atlas.Find(key);            // marks its page used this frame
//   if (!e) e = atlas.Add(key, w, h, pixels, ...);    // null: no room even after eviction
//
// Pages. RGBA8, rows from the bottom like every made-in-code texture. The atlas keeps no page
// pixels (the GPU texture is the only copy): each change is kept as upload work for the back end,
// which takes it with TakeUploads and applies it in order. An emptied page is "cleared" (every
// pixel white with no alpha, so filtering at a glyph's edge never darkens its colour) and drops
// the rects still pending on it; an add is its padded rect with its pixels. `version` moves with
// every change. Each page keeps a small white block at its origin (WhiteUv), sent as the first
// rect after each clear, so untextured quads share the page's batch.
// Pending work is bounded without anyone taking it: the rects since a page's last clear are
// disjoint places of its packer, so they never hold more than one page of pixels. A back end that
// never draws (headless) makes the atlas with keepUploads off and none are kept at all.
// Packing. Shelves: a rect goes on the first shelf it fits (height within 1/4 of the shelf's, or the
// last open shelf); otherwise a new shelf starts below the last. Entries are padded so filtering
// never reads a neighbour: glyphs get a clear border, sprites their own edge pixels repeated.
// Growth and eviction. When no page has room a new page is made, up to maxPages; then the page used
// least recently, and not in this frame, is emptied (its entries are forgotten, its version moves)
// and reused. When every page was used this frame the add fails: what was already batched this
// frame keeps its pixels; the caller skips the piece and asks again next frame, which starts by
// emptying the least recently used page, so stale entries scattered over pages that each still hold
// something visible never keep a new piece out for more than a frame (what was on that page is
// packed again as it is drawn).
// Main thread only; no graphics API here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Texture;

struct AtlasRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

class ShelfPacker {
 public:
  ShelfPacker(int width = 0, int height = 0) { Reset(width, height); }
  void Reset(int width, int height);
  // Where a w x h rect goes; none when it does not fit.
  std::optional<AtlasRect> Insert(int w, int h);
  int width() const { return width_; }
  int height() const { return height_; }
  int64_t usedArea() const { return used_; }

 private:
  struct Shelf {
    int y = 0, height = 0, x = 0;
  };
  std::vector<Shelf> shelves_;
  int width_ = 0, height_ = 0, top_ = 0;
  int64_t used_ = 0;
};

// What a page's texture needs to catch up with the atlas, in order: cleared first when `clear`,
// then each rect set to its pixels.
struct AtlasUploads {
  static constexpr uint8_t kClear[4] = {255, 255, 255, 0};  // every pixel of a cleared page
  bool clear = false;
  std::vector<AtlasRect> rects;  // padded places, in page pixels
  std::vector<uint8_t> rgba;     // each rect's width * height * 4 bytes in turn, rows from the bottom
  bool empty() const { return !clear && rects.empty(); }
  void Reset() {
    clear = false;
    rects.clear();
    rgba.clear();
  }
};

struct AtlasPage {
  int size = 0;
  uint64_t version = 1;
  uint64_t lastUsed = 0;
  ShelfPacker packer;
  AtlasUploads pending;  // not yet taken by the back end
};

struct AtlasEntry {
  int page = 0;
  AtlasRect rect;          // the pixels, padding left out
  Vector4 uv{0, 0, 0, 0};  // u0, v0, u1, v1 of `rect` in its page
  // Where a texture-space coordinate of the stored picture lands in the page.
  Vector2 Map(Vector2 st) const { return {uv.x + st.x * (uv.z - uv.x), uv.y + st.y * (uv.w - uv.y)}; }
};

struct UiAtlasDesc {
  int pageSize = 0;         // 0: 1024
  int maxPages = 0;         // 0: 4
  bool keepUploads = true;  // false: nothing shows the pages, their pixels are never kept
};

struct UiAtlasStats {
  int adds = 0;       // entries packed since the atlas was made
  int evictions = 0;  // pages emptied to make room
  int refused = 0;    // adds that found no room this frame
};

class UiAtlas {
 public:
  explicit UiAtlas(UiAtlasDesc desc = {});

  // Calls within one frame after the first change nothing. When the last frame refused an add, the
  // least recently used page is emptied now, before anything of this frame is batched from it.
  void BeginFrame(uint64_t frame);
  uint64_t frame() const { return frame_; }
  int pageSize() const { return pageSize_; }
  int maxPages() const { return maxPages_; }

  const AtlasEntry* Find(uint64_t key);
  // Packs a w x h picture under `key` (replacing nothing: Find first). `rgba` is w * h * 4 bytes,
  // rows from the bottom unless `topFirst`; `alphaOnly` reads one coverage byte a pixel instead and
  // stores white with that alpha (glyphs). Null when the picture is larger than a page or there is
  // no room this frame.
  const AtlasEntry* Add(uint64_t key, int w, int h, const uint8_t* pixels, bool topFirst = false,
                        bool alphaOnly = false);
  // Forgets every entry and page.
  void Clear();

  // The centre of the page's white block.
  Vector2 WhiteUv(int page) const;
  const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return pages_; }
  // Moves what page `page` has pending into `out` (emptied first, its buffers reused); false when
  // there was nothing.
  bool TakeUploads(int page, AtlasUploads& out);
  // Bytes of pixels pending on every page.
  size_t pendingBytes() const;
  size_t entryCount() const { return entries_.size(); }
  const UiAtlasStats& stats() const { return stats_; }

  // A made-in-code texture small enough to share the atlas (a sprite's picture), packed on first use
  // and again when its version moves; null for others (render targets, content files, large ones).
  const AtlasEntry* TextureEntry(const std::shared_ptr<Texture>& texture);
  // The largest side a texture may have to be packed.
  int maxTextureSide() const { return pageSize_ / 4; }

 private:
  static constexpr int kWhite = 4;  // the white block's side, in pixels
  AtlasPage& NewPage();
  void EmptyPage(int index);
  std::optional<std::pair<int, AtlasRect>> Place(int w, int h);

  int pageSize_, maxPages_;
  bool keepUploads_;
  uint64_t frame_ = 0;
  int refusedThisFrame_ = 0;
  std::vector<std::unique_ptr<AtlasPage>> pages_;
  std::unordered_map<uint64_t, AtlasEntry> entries_;
  struct TextureSlot {
    std::weak_ptr<Texture> owner;
    uint64_t version = 0;
    uint64_t key = 0;
  };
  std::unordered_map<const Texture*, TextureSlot> textures_;
  uint64_t nextTextureKey_ = 1;
  UiAtlasStats stats_;
};

// Keys of the atlas: glyphs by code point, pixel size and style; sprites by a running number.
constexpr uint64_t GlyphKey(char32_t codePoint, int pixelSize, bool bold, bool italic) {
  return (static_cast<uint64_t>(codePoint) & 0x1FFFFF) | (static_cast<uint64_t>(pixelSize & 0x3FF) << 21) |
         (static_cast<uint64_t>(bold) << 31) | (static_cast<uint64_t>(italic) << 32);
}
constexpr uint64_t kTextureKeyBit = 1ull << 63;

// One glyph as the font draws it: coverage rows top first, placed from the pen on the baseline.
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0;                // from the pen to the bitmap's left column, pixels
  int top = 0;                 // from the baseline up to the bitmap's top row
  float advance = 0;           // pen move, pixels
  std::vector<uint8_t> alpha;  // width * height
};

struct FontLine {
  float ascent = 0;   // pixels above the baseline
  float descent = 0;  // pixels below it (positive)
};

// What fonts give the glyph cache; a back end fills it (SdlText), headless runs estimate.
struct GlyphSource {
  std::function<bool(char32_t, int pixelSize, bool bold, bool italic, GlyphBitmap& out)> raster;
  std::function<float(char32_t left, char32_t right, int pixelSize, bool bold, bool italic)> kerning;
  std::function<FontLine(int pixelSize, bool bold, bool italic)> line;
  // Boxes without pixels, advancing half the size as the UI's default measure does, so a run with no
  // fonts packs and batches as a real one would.
  static GlyphSource Estimate();
};

struct Glyph {
  bool drawable = false;  // has pixels (spaces do not)
  int width = 0, height = 0, left = 0, top = 0;
  float advance = 0;
};

// Glyph metrics kept for good; their pixels live in the atlas and are set again after an eviction.
class GlyphCache {
 public:
  GlyphCache(UiAtlas& atlas, GlyphSource source) : atlas_(atlas), source_(std::move(source)) {}
  // The glyph's metrics, and in `entry` where its pixels are (null: not drawable, or no room).
  const Glyph& Get(char32_t codePoint, int pixelSize, bool bold, bool italic, const AtlasEntry** entry);
  float Kerning(char32_t left, char32_t right, int pixelSize, bool bold, bool italic) const;
  // Other fonts: what was learnt of the old ones is forgotten (empty the atlas too).
  void SetSource(GlyphSource source) {
    source_ = std::move(source);
    glyphs_.clear();
    lines_.clear();
  }
  FontLine Line(int pixelSize, bool bold, bool italic);
  int rasterised() const { return rasterised_; }
  UiAtlas& atlas() { return atlas_; }

 private:
  UiAtlas& atlas_;
  GlyphSource source_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, FontLine> lines_;
  int rasterised_ = 0;
};

}  // namespace engine
