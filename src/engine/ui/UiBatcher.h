// Turns the UI draw list into streamed triangles and the runs a back end draws each with one call.
// Both back ends use it, so the headless counters are the window's.
//
//   ui::UiBatcher batcher(atlas, glyphs);
//   batcher.Begin({0, 0, width, height});
//   for (const UiDrawItem& item : items) batcher.Add(item, viewProj);
//   // batcher.vertices(), indices(), runs(): upload, then one draw per run
//
// Textures. Glyphs, plain rects and sprites whose pictures are made in code and small (see
// UiAtlas::TextureEntry) all come from the atlas, so they share a run while they share a page and a
// clip; any other texture (content files, render targets, large pictures) gets runs of its own.
// A run ends where the texture or the clip changes: items are never reordered, so what is drawn over
// what is the draw list's order.
// Text. Each laid-out piece is set glyph by glyph at the pixel size it has on screen (so it stays
// sharp at any canvas scale) and centred in its line box; pieces of other sizes on one line share a
// baseline; kerning comes from the font. Underlines are rects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {
class UiAtlas;
class GlyphCache;
struct Texture;
}  // namespace engine

namespace engine::ui {

struct UiBatchVertex {
  float position[3];
  float uv[2];
  float color[4];
};

// A window-pixel rectangle (origin bottom left) drawing is cut to.
struct UiClip {
  int x = 0, y = 0, width = 0, height = 0;
  bool on = false;
  friend bool operator==(const UiClip&, const UiClip&) = default;
};

struct UiBatchRun {
  int atlasPage = -1;                // the atlas page drawn from, or -1 for `texture`
  std::shared_ptr<Texture> texture;  // when not from the atlas; null: the back end's white
  UiClip clip;
  uint32_t firstIndex = 0, indexCount = 0;
};

struct UiViewport {
  int x = 0, y = 0, width = 1, height = 1;
};

struct UiBatchCounts {
  int graphics = 0;  // items drawn
  int glyphs = 0;    // glyph quads
  int skipped = 0;   // glyphs the atlas had no room for this frame
};

class UiBatcher {
 public:
  UiBatcher(UiAtlas& atlas, GlyphCache& glyphs) : atlas_(atlas), glyphs_(glyphs) {}

  // Forgets the last frame's triangles; `viewport` is the pass's, in pixels of its target.
  void Begin(UiViewport viewport);
  // Appends one item seen through `viewProj` (its canvas's camera, or window pixels).
  void Add(const UiDrawItem& item, const Matrix4& viewProj);
  // Breaks the run, so what comes next starts a new one (a new pass, a new camera).
  void Break() { breakRun_ = true; }

  const std::vector<UiBatchVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiBatchRun>& runs() const { return runs_; }
  const UiBatchCounts& counts() const { return counts_; }

  // The clip of the masks above an item in window pixels; `visible` false when nothing shows.
  UiClip ClipOf(const UiDrawItem& item, const Matrix4& viewProj, bool& visible) const;

 private:
  UiBatchRun& RunFor(int page, const std::shared_ptr<Texture>& texture, const UiClip& clip);
  void AddGraphic(const UiDrawItem& item, const UiClip& clip);
  void AddText(const UiDrawItem& item, const Matrix4& viewProj, const UiClip& clip);
  void AddQuad(UiBatchRun& run, const Matrix4& toWorld, const Vector2 (&corners)[4], const Vector2 (&uvs)[4],
               const Color& c);
  void AddRect(const Matrix4& toWorld, const Rect& r, const Color& c, const UiClip& clip);
  int WhitePage() const;

  UiAtlas& atlas_;
  GlyphCache& glyphs_;
  UiViewport viewport_;
  std::vector<UiBatchVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiBatchRun> runs_;
  UiBatchCounts counts_;
  UiMesh mesh_;
  bool breakRun_ = false;
};

}  // namespace engine::ui
