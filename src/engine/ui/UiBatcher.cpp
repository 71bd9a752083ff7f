/*
 * Turns UI items into one shared vertex and index list, cut into runs that each need a single
 * texture and clip. Begin empties the lists, then Add works out the item's clip, drops it if
 * nothing would show, and passes it to AddText or AddGraphic. Both ask RunFor for a run and then
 * append their triangles, so the run being filled is the last in the list. Untextured shapes
 * borrow a white spot on whichever atlas page is in use, which lets them join the glyphs around
 * them.
 */
#include "engine/ui/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/UiAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Bad bytes read as U+FFFD and move on by one.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  // The lead byte's top bits give the number of bytes that follow: 110 means one, 1110 two, 11110
  // three. A stray continuation byte matches none of them and becomes -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return U'\uFFFD';
  }
  // Keeps the lead byte's payload bits, then six more from each following byte. C3 A9 gives 3,
  // then (3 << 6) | 0x29 = 0xE9.
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char n = byte(i + k);
    if ((n & 0xC0) != 0x80) {
      // Steps over the lead byte alone, so a good character right after a broken sequence is still
      // read.
      ++i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (n & 0x3F);
  }
  i += 1 + extra;
  return cp;
}

}  // namespace

void UiBatcher::Begin(UiViewport viewport) {
  viewport_ = viewport;
  vertices_.clear();
  indices_.clear();
  runs_.clear();
  counts_ = {};
  breakRun_ = false;
}

// Prefers the page of the open run, so a plain rect between glyphs doesn't end it. After a break,
// or after a run with its own texture, it falls back to page 0, which may not exist yet.
int UiBatcher::WhitePage() const {
  if (!runs_.empty() && runs_.back().atlasPage >= 0 && !breakRun_) return runs_.back().atlasPage;
  return 0;
}

// The caller must append its indices at once and add them to indexCount, because a run covers one
// unbroken stretch of indices_. The reference lasts only until the next call, which may grow
// runs_.
UiBatchRun& UiBatcher::RunFor(int page, const std::shared_ptr<Texture>& texture, const UiClip& clip) {
  if (!runs_.empty() && !breakRun_) {
    UiBatchRun& last = runs_.back();
    if (last.atlasPage == page && last.clip == clip && (page >= 0 || last.texture == texture)) return last;
  }
  breakRun_ = false;
  UiBatchRun r;
  r.atlasPage = page;
  if (page < 0) r.texture = texture;
  r.clip = clip;
  r.firstIndex = static_cast<uint32_t>(indices_.size());
  runs_.push_back(std::move(r));
  return runs_.back();
}

// Exact for overlay canvases; the least box around a tilted one otherwise.
UiClip UiBatcher::ClipOf(const UiDrawItem& item, const Matrix4& viewProj, bool& visible) const {
  visible = true;
  if (!item.clipped) return {};
  if (item.clip.width <= 0 || item.clip.height <= 0) {
    visible = false;
    return {};
  }
  // The mask rectangle is in the canvas's local space, so it goes through the canvas's matrix and
  // not the item's.
  Matrix4 toClip = viewProj * item.canvas->transform().localToWorldMatrix();
  const Vector2 corners[4] = {item.clip.min(),
                              {item.clip.xMin(), item.clip.yMax()},
                              item.clip.max(),
                              {item.clip.xMax(), item.clip.yMin()}};
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Vector2& c : corners) {
    Vector4 p = toClip * Vector4(c, 0, 1);
    if (p.w <= 1e-6f) return {};  // behind the camera: leave it unclipped rather than guess
    float x = viewport_.x + (p.x / p.w * 0.5f + 0.5f) * viewport_.width;
    float y = viewport_.y + (p.y / p.w * 0.5f + 0.5f) * viewport_.height;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  UiClip s;
  s.on = true;
  // Rounds the edges rather than the width, so masks that share an edge meet without a gap or
  // overlap. Edges at 10.4 and 20.6 become 10 and 21, a width of 11. A sliver from 10.1 to 10.4
  // rounds to zero width and hides the item.
  s.x = static_cast<int>(std::floor(x0 + 0.5f));
  s.y = static_cast<int>(std::floor(y0 + 0.5f));
  s.width = std::max(0, static_cast<int>(std::floor(x1 + 0.5f)) - s.x);
  s.height = std::max(0, static_cast<int>(std::floor(y1 + 0.5f)) - s.y);
  if (s.width == 0 || s.height == 0) visible = false;
  return s;
}

void UiBatcher::Add(const UiDrawItem& item, const Matrix4& viewProj) {
  if (!item.graphic || !item.canvas) return;
  bool visible = true;
  UiClip clip = ClipOf(item, viewProj, visible);
  if (!visible) return;
  if (dynamic_cast<const Text*>(item.graphic))
    AddText(item, viewProj, clip);
  else
    AddGraphic(item, clip);
  ++counts_.graphics;
}

void UiBatcher::AddGraphic(const UiDrawItem& item, const UiClip& clip) {
  const Graphic& g = *item.graphic;
  g.PopulateMesh(mesh_);
  if (mesh_.indices.empty()) return;
  std::shared_ptr<Texture> texture;
  Color tint = Color::White();
  if (auto* image = dynamic_cast<const Image*>(&g); image && image->sprite) texture = image->sprite->texture;
  if (g.material) {
    // The sprite's picture wins over the material's, while the material's colour tints the mesh in
    // either case.
    if (!texture) texture = g.material->mainTexture();
    tint = g.material->color();
  }
  const AtlasEntry* entry = nullptr;
  int page = -1;
  if (!texture) {
    page = WhitePage();
    if (static_cast<int>(atlas_.pages().size()) <= page) {
      // The first white of the run: pack anything to make page 0.
      static const uint8_t kClear[4] = {255, 255, 255, 0};
      // WhiteUv needs a page to point into, and one exists only after something has been packed.
      atlas_.Add(kTextureKeyBit, 1, 1, kClear);
    }
  } else if ((entry = atlas_.TextureEntry(texture))) {
    page = entry->page;
  }
  if (atlas_.pages().empty() && page >= 0) return;  // an atlas that cannot hold even its white
  UiBatchRun& run = RunFor(page, texture, clip);
  const Vector2 white = atlas_.WhiteUv(page < 0 ? 0 : page);
  auto base = static_cast<uint32_t>(vertices_.size());
  for (const UiVertex& v : mesh_.vertices) {
    Vector4 p = item.localToWorld * Vector4(v.position, 1.0f);
    Color c = Mul(v.color, tint);
    // There are three cases: no texture samples the page's white spot, an atlas picture has its
    // 0..1 coordinates mapped into its entry, and a separate texture uses them as they are.
    Vector2 uv = !texture ? white : entry ? entry->Map(v.uv) : v.uv;
    vertices_.push_back({{p.x, p.y, p.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}});
  }
  // Mesh indices count from the mesh's own first vertex. With 8 vertices already stored, index 2
  // becomes 10.
  for (uint32_t i : mesh_.indices) indices_.push_back(base + i);
  run.indexCount += static_cast<uint32_t>(mesh_.indices.size());
}

// Corners must go round the quad in order, since the two triangles are 0-1-2 and 2-3-0. The run
// has to be the one RunFor returned last.
void UiBatcher::AddQuad(UiBatchRun& run, const Matrix4& toWorld, const Vector2 (&corners)[4],
                        const Vector2 (&uvs)[4], const Color& c) {
  auto first = static_cast<uint32_t>(vertices_.size());
  for (int k = 0; k < 4; ++k) {
    Vector4 p = toWorld * Vector4(corners[k], 0, 1);
    vertices_.push_back({{p.x, p.y, p.z}, {uvs[k].x, uvs[k].y}, {c.r, c.g, c.b, c.a}});
  }
  indices_.insert(indices_.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
  run.indexCount += 6;
}

void UiBatcher::AddRect(const Matrix4& toWorld, const Rect& r, const Color& c, const UiClip& clip) {
  int page = WhitePage();
  if (static_cast<int>(atlas_.pages().size()) <= page) return;
  UiBatchRun& run = RunFor(page, nullptr, clip);
  Vector2 w = atlas_.WhiteUv(page);
  const Vector2 corners[4] = {
      {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  const Vector2 uvs[4] = {w, w, w, w};
  AddQuad(run, toWorld, corners, uvs, c);
}

void UiBatcher::AddText(const UiDrawItem& item, const Matrix4& viewProj, const UiClip& clip) {
  const auto& text = static_cast<const Text&>(*item.graphic);
  const TextLayout& layout = text.layout();
  if (layout.pieces.empty()) return;
  const RichText& rich = text.parsed();

  Matrix4 toClip = viewProj * item.localToWorld;
  // Leaves out the viewport's origin, because only the distance between two points is used.
  auto toPixels = [&](const Vector4& p) {
    return Vector2((p.x / p.w * 0.5f + 0.5f) * viewport_.width, (p.y / p.w * 0.5f + 0.5f) * viewport_.height);
  };
  Vector4 o = toClip * Vector4(0, 0, 0, 1), up = toClip * Vector4(0, 1, 0, 1);
  // Projects one local unit upwards to find its length on screen. The fallback of 1 covers points
  // behind the camera and degenerate matrices.
  float pixelsPerUnit = (o.w > 1e-6f && up.w > 1e-6f) ? glm::length(toPixels(up) - toPixels(o)) : 1.0f;
  if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0) pixelsPerUnit = 1;

  Color base = text.EffectiveColor();
  float groupAlpha = ResolveGroups(*text.gameObject()).alpha;
  for (const TextPiece& piece : layout.pieces) {
    if (piece.run < 0 || piece.run >= static_cast<int>(rich.runs.size())) continue;
    const TextRun& tr = rich.runs[piece.run];
    float size = tr.size > 0 ? tr.size : text.fontSize * tr.sizeScale;
    int pixels = static_cast<int>(std::lround(size * pixelsPerUnit));
    if (pixels < 3) continue;
    pixels = std::min(pixels, 512);
    // Converts glyph pixels back to local units. Size 20 at 1.5 pixels per unit is set at 30
    // pixels, so k is 2/3 and an advance of 15 pixels moves 10 units. Past the 512 cap, k grows
    // instead and the text keeps its size on screen.
    float k = size / static_cast<float>(pixels);
    FontLine line = glyphs_.Line(pixels, tr.bold, tr.italic);
    float ascent = line.ascent * k, descent = line.descent * k;
    // The font's line box for the line's own size, centred in the line box the layout gave.
    float lineSize = piece.height / (text.lineSpacing > 0 ? text.lineSpacing : 1.0f);
    // Scaling by lineSize / size gives smaller pieces the baseline of the line's main size. In a
    // box 20 high from y = 0, ascent 15 and descent 5 put it at 5; a half-size piece has 7.5 and
    // 2.5, doubled back to the same 5.
    float baseline = piece.y + piece.height * 0.5f - (ascent - descent) * 0.5f * (lineSize / size);
    Color c = base;
    if (tr.color) {
      // A run's own colour replaces base, so the tint and the group's alpha have to be applied
      // again here.
      c = Mul(*tr.color, text.tint());
      c.a *= groupAlpha;
    }
    float pen = 0;  // pixels from the piece's left
    char32_t previous = 0;
    for (size_t i = 0; i < piece.text.size();) {
      char32_t cp = NextCodePoint(piece.text, i);
      if (previous) pen += glyphs_.Kerning(previous, cp, pixels, tr.bold, tr.italic);
      previous = cp;
      const AtlasEntry* entry = nullptr;
      const Glyph& g = glyphs_.Get(cp, pixels, tr.bold, tr.italic, &entry);
      // A glyph without room in the atlas is counted but still advances the pen, so the rest of
      // the piece stays in place.
      if (g.drawable && !entry) ++counts_.skipped;
      if (entry) {
        float x0 = piece.x + (pen + static_cast<float>(g.left)) * k;
        float x1 = x0 + static_cast<float>(g.width) * k;
        float y1 = baseline + static_cast<float>(g.top) * k;
        float y0 = y1 - static_cast<float>(g.height) * k;
        UiBatchRun& run = RunFor(entry->page, nullptr, clip);
        const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        const Vector2 uvs[4] = {{entry->uv.x, entry->uv.y},
                                {entry->uv.x, entry->uv.w},
                                {entry->uv.z, entry->uv.w},
                                {entry->uv.z, entry->uv.y}};
        AddQuad(run, item.localToWorld, corners, uvs, c);
        ++counts_.glyphs;
      }
      pen += g.advance;
    }
    if (tr.underline) {
      // At least one screen pixel thick, so it doesn't vanish at small scales: size 10 at one
      // pixel per unit would give 0.6 and gets 1.
      float thick = std::max(size * 0.06f, 1.0f / pixelsPerUnit), top = baseline - size * 0.08f;
      AddRect(item.localToWorld, {piece.x, top - thick, pen * k, thick}, c, clip);
    }
  }
}

}  // namespace engine::ui
