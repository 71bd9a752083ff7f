/*
 * Packs small pictures into square pages and remembers by key where each one lies. Callers start a
 * frame, look a key up and add it on a miss; placing tries the existing pages, then a new one,
 * then empties one not used in this frame. Pixel changes queue on their page until a back end
 * takes them. Glyph and texture lookups sit on top and pack again when an eviction has dropped
 * their entry. Entry pointers die with the emptying of their page, so an add can invalidate older
 * ones.
 */
#include "engine/render/UiAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/render/Texture.h"

namespace engine {

// ---- ShelfPacker -----------------------------------------------------------------------------------

void ShelfPacker::Reset(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  shelves_.clear();
  top_ = 0;
  used_ = 0;
}

// Tries in turn the tightest suitable shelf, growing the open shelf, a new shelf, and last any
// shelf with room. Places are not given back singly; only Reset frees space.
std::optional<AtlasRect> ShelfPacker::Insert(int w, int h) {
  if (w <= 0 || h <= 0 || w > width_ || h > height_) return std::nullopt;
  // The best shelf wastes least height; a shelf much taller than the rect would waste a strip.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_) {
    if (s.x + w > width_ || h > s.height) continue;
    bool last = &s == &shelves_.back();
    // A closed shelf 20 high takes rects 15 high but not 14.
    if (!last && h * 4 < s.height * 3) continue;
    if (!best || s.height < best->height) best = &s;
  }
  if (!best && !shelves_.empty()) {
    // The open shelf grows to the rect while nothing below it exists yet.
    Shelf& s = shelves_.back();
    // Growth is held to a third: a shelf 12 high can become 16, not 17. Moving top_ along keeps
    // the next shelf from overlapping it.
    if (s.x + w <= width_ && s.y + h <= height_ && h > s.height && s.x > 0 && h * 3 <= s.height * 4) {
      top_ = s.y + h;
      s.height = h;
      best = &s;
    }
  }
  if (!best && top_ + h > height_) {
    // No new shelf fits: any shelf with room will do, however much height it wastes.
    for (Shelf& s : shelves_)
      if (s.x + w <= width_ && h <= s.height && (!best || s.height < best->height)) best = &s;
    if (!best) return std::nullopt;
  }
  if (!best) {
    shelves_.push_back({top_, h, 0});
    top_ += h;
    best = &shelves_.back();
  }
  AtlasRect r{best->x, best->y, w, h};
  best->x += w;
  used_ += static_cast<int64_t>(w) * h;
  return r;
}

// ---- UiAtlas ---------------------------------------------------------------------------------------

UiAtlas::UiAtlas(UiAtlasDesc desc)
    : pageSize_(desc.pageSize > 0 ? std::max(desc.pageSize, 16) : 1024),
      maxPages_(desc.maxPages > 0 ? desc.maxPages : 4),
      keepUploads_(desc.keepUploads) {}

void UiAtlas::BeginFrame(uint64_t frame) {
  if (frame == frame_) return;
  frame_ = frame;
  if (refusedThisFrame_ == 0 || pages_.empty()) return;
  refusedThisFrame_ = 0;
  size_t oldest = 0;
  for (size_t i = 1; i < pages_.size(); ++i)
    if (pages_[i]->lastUsed < pages_[oldest]->lastUsed) oldest = i;
  EmptyPage(static_cast<int>(oldest));
  ++stats_.evictions;
}

AtlasPage& UiAtlas::NewPage() {
  auto page = std::make_unique<AtlasPage>();
  page->size = pageSize_;
  pages_.push_back(std::move(page));
  EmptyPage(static_cast<int>(pages_.size()) - 1);
  return *pages_.back();
}

void UiAtlas::EmptyPage(int index) {
  AtlasPage& p = *pages_[static_cast<size_t>(index)];
  p.packer.Reset(p.size, p.size);
  // The first rect after a reset lands at the origin, which WhiteUv relies on. It fits because a
  // page is at least 16 pixels wide.
  const auto white = p.packer.Insert(kWhite, kWhite);
  p.pending.Reset();
  if (keepUploads_) {
    // What was pending lay on the old contents: the clear covers it.
    p.pending.clear = true;
    p.pending.rects.push_back(*white);
    p.pending.rgba.assign(static_cast<size_t>(kWhite) * kWhite * 4, 255);
  }
  ++p.version;
  // Dropping the entries makes the next Find miss, so callers pack again instead of drawing from
  // reused places.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.page == index ? entries_.erase(it) : std::next(it);
}

bool UiAtlas::TakeUploads(int page, AtlasUploads& out) {
  out.Reset();
  if (page < 0 || static_cast<size_t>(page) >= pages_.size()) return false;
  // The swap hands the caller's old buffers to the page, so their capacity is reused for the next
  // uploads.
  std::swap(out, pages_[static_cast<size_t>(page)]->pending);
  return !out.empty();
}

size_t UiAtlas::pendingBytes() const {
  size_t n = 0;
  for (const auto& p : pages_) n += p->pending.rgba.size();
  return n;
}

Vector2 UiAtlas::WhiteUv(int page) const {
  (void)page;
  float c = (kWhite * 0.5f) / static_cast<float>(pageSize_);
  return {c, c};
}

void UiAtlas::Clear() {
  pages_.clear();
  entries_.clear();
  textures_.clear();
}

const AtlasEntry* UiAtlas::Find(uint64_t key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  pages_[static_cast<size_t>(it->second.page)]->lastUsed = frame_;
  return &it->second;
}

std::optional<std::pair<int, AtlasRect>> UiAtlas::Place(int w, int h) {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (auto r = pages_[i]->packer.Insert(w, h)) return std::pair{static_cast<int>(i), *r};
  if (static_cast<int>(pages_.size()) < maxPages_) {
    NewPage();
    if (auto r = pages_.back()->packer.Insert(w, h))
      return std::pair{static_cast<int>(pages_.size()) - 1, *r};
    // A rect can fail on a fresh page too: the white block's shelf takes 4 rows, so on a 1024 page
    // a rect 1021 high finds no room.
    return std::nullopt;
  }
  int oldest = -1;
  for (size_t i = 0; i < pages_.size(); ++i) {
    const AtlasPage& p = *pages_[i];
    // While frame_ is 0 no page is protected, since a mark of 0 is also what an unused page has.
    if (p.lastUsed >= frame_ && frame_ != 0) continue;
    if (oldest < 0 || p.lastUsed < pages_[static_cast<size_t>(oldest)]->lastUsed)
      oldest = static_cast<int>(i);
  }
  if (oldest < 0) return std::nullopt;
  EmptyPage(oldest);
  ++stats_.evictions;
  if (auto r = pages_[static_cast<size_t>(oldest)]->packer.Insert(w, h)) return std::pair{oldest, *r};
  return std::nullopt;
}

const AtlasEntry* UiAtlas::Add(uint64_t key, int w, int h, const uint8_t* pixels, bool topFirst,
                               bool alphaOnly) {
  constexpr int kPad = 1;
  if (w <= 0 || h <= 0 || w + 2 * kPad > pageSize_ || h + 2 * kPad > pageSize_) return nullptr;
  auto placed = Place(w + 2 * kPad, h + 2 * kPad);
  if (!placed) {
    ++stats_.refused;
    ++refusedThisFrame_;
    return nullptr;
  }
  auto [index, outer] = *placed;
  AtlasPage& page = *pages_[static_cast<size_t>(index)];
  AtlasRect inner{outer.x + kPad, outer.y + kPad, w, h};
  if (keepUploads_) {
    // The whole padded rect: sprites repeat their edge pixels into the padding, glyphs leave it clear.
    AtlasUploads& up = page.pending;
    const size_t at = up.rgba.size();
    up.rects.push_back(outer);
    up.rgba.resize(at + static_cast<size_t>(outer.width) * outer.height * 4);
    uint8_t* out = &up.rgba[at];
    for (int y = -kPad; y < h + kPad; ++y) {
      const bool padRow = y < 0 || y >= h;
      // Clamping makes the padding read the nearest edge pixel: y = -1 reads row 0. With topFirst
      // and h = 10 that is source row 9.
      const int sy = std::clamp(y, 0, h - 1);
      const int row = topFirst ? h - 1 - sy : sy;
      for (int x = -kPad; x < w + kPad; ++x, out += 4) {
        const int sx = std::clamp(x, 0, w - 1);
        // x != sx holds just in the padding columns. Null pixels clear the whole rect.
        if (!pixels || (alphaOnly && (padRow || x != sx))) {
          std::memcpy(out, AtlasUploads::kClear, 4);
        } else if (alphaOnly) {
          out[0] = out[1] = out[2] = 255;
          out[3] = pixels[static_cast<size_t>(row) * w + sx];
        } else {
          std::memcpy(out, &pixels[(static_cast<size_t>(row) * w + sx) * 4], 4);
        }
      }
    }
  }
  ++page.version;
  page.lastUsed = frame_;
  ++stats_.adds;
  const float s = static_cast<float>(pageSize_);
  AtlasEntry e;
  e.page = index;
  e.rect = inner;
  // On a 1024 page, a picture 30 wide whose padded rect starts at x = 4 gets u from 5/1024 to
  // 35/1024.
  e.uv = {inner.x / s, inner.y / s, (inner.x + w) / s, (inner.y + h) / s};
  return &(entries_[key] = e);
}

const AtlasEntry* UiAtlas::TextureEntry(const std::shared_ptr<Texture>& texture) {
  if (!texture || texture->renderTarget || texture->rgba.empty()) return nullptr;
  const int w = texture->width, h = texture->height;
  if (w <= 0 || h <= 0 || w > maxTextureSide() || h > maxTextureSide() ||
      texture->rgba.size() != static_cast<size_t>(w) * h * 4)
    return nullptr;
  TextureSlot& slot = textures_[texture.get()];
  // The map is keyed by address, and a new texture can get a dead one's address; the weak pointer
  // tells them apart. Key 0 marks a slot not packed yet.
  if (slot.owner.lock() != texture) slot = {texture, 0, 0};
  if (slot.key && slot.version == texture->version)
    if (const AtlasEntry* e = Find(slot.key)) return e;
  if (slot.key) entries_.erase(slot.key);  // its old pixels stay until the page is emptied
  // Bit 63 keeps these apart from glyph keys, which end at bit 32. If the add is refused the key
  // has no entry, so the next call misses and tries again.
  slot.key = kTextureKeyBit | nextTextureKey_++;
  slot.version = texture->version;
  return Add(slot.key, w, h, texture->rgba.data());
}

// ---- glyphs ----------------------------------------------------------------------------------------

GlyphSource GlyphSource::Estimate() {
  GlyphSource s;
  // At px = 20 a letter is 9 wide and 14 high and advances 10. The zeroed alpha has the full size,
  // so Get counts the glyph as drawable and it takes room in the atlas.
  s.raster = [](char32_t cp, int px, bool, bool, GlyphBitmap& out) {
    out = {};
    out.advance = 0.5f * static_cast<float>(px);
    if (cp == U' ' || cp == U'\t') return true;
    out.width = std::max(1, px / 2 - 1);
    out.height = std::max(1, px * 7 / 10);
    out.top = out.height;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    return true;
  };
  s.line = [](int px, bool, bool) {
    return FontLine{0.8f * static_cast<float>(px), 0.2f * static_cast<float>(px)};
  };
  return s;
}

const Glyph& GlyphCache::Get(char32_t cp, int px, bool bold, bool italic, const AtlasEntry** entry) {
  const uint64_t key = GlyphKey(cp, px, bold, italic);
  *entry = nullptr;
  auto it = glyphs_.find(key);
  // A glyph without pixels, or one the source failed on, is answered from here and not rasterised
  // again until SetSource clears the map.
  if (it != glyphs_.end() && !it->second.drawable) return it->second;
  if (it != glyphs_.end())
    if ((*entry = atlas_.Find(key))) return it->second;
  // First sight, or its pixels went with an emptied page.
  GlyphBitmap bitmap;
  bool ok = source_.raster && source_.raster(cp, px, bold, italic, bitmap);
  ++rasterised_;
  Glyph g;
  if (ok) {
    g.width = bitmap.width;
    g.height = bitmap.height;
    g.left = bitmap.left;
    g.top = bitmap.top;
    g.advance = bitmap.advance;
    g.drawable = bitmap.width > 0 && bitmap.height > 0 &&
                 bitmap.alpha.size() == static_cast<size_t>(bitmap.width) * bitmap.height;
  }
  // If the add is refused the metrics are still stored and the entry is null, so text keeps its
  // advance and the next call rasterises again.
  if (g.drawable) *entry = atlas_.Add(key, g.width, g.height, bitmap.alpha.data(), true, true);
  return glyphs_[key] = g;
}

float GlyphCache::Kerning(char32_t left, char32_t right, int px, bool bold, bool italic) const {
  return source_.kerning ? source_.kerning(left, right, px, bold, italic) : 0.0f;
}

FontLine GlyphCache::Line(int px, bool bold, bool italic) {
  // Code point 0 serves for the whole style; lines_ is its own map, so no glyph can clash with it.
  const uint64_t key = GlyphKey(0, px, bold, italic);
  if (auto it = lines_.find(key); it != lines_.end()) return it->second;
  FontLine l = source_.line ? source_.line(px, bold, italic)
                            : FontLine{0.8f * static_cast<float>(px), 0.2f * static_cast<float>(px)};
  return lines_[key] = l;
}

}  // namespace engine
