// Draws a runtime's frame with OpenGL 3.3 core / OpenGL ES 3.0 (the context must be current).
//
// A frame: the layout pass of the UI, then every camera of the RenderWorld in its order (render-
// texture cameras first, into their own framebuffers, so a screen can show a character preview),
// then the overlay canvases in their order, then the debug overlay. UI glyphs and small sprites come
// from one atlas (UiAtlas.h), so a screen of text and panels is a few draws (UiBatcher.h).
//
// A camera pass clears by its flags, then draws its draw list:
//   opaque items grouped by mesh, sub-mesh, texture and look (materials that differ only in colour
//   look the same: the colour rides in each instance's tint), each group one instanced draw;
//   transparent items back to front as listed, neighbours that share everything merged the same way;
//   particles as camera-facing quads; world text through the text rasteriser;
//   then the world-space canvases its culling mask takes, and the camera canvases placed before it.
// Lighting: the strongest enabled directional light (for the layers it lights) and the world's
// ambient, through a toon ramp (shade, half-tone, light) with a soft rim light on Standard materials.
// Outlines: when a camera's opaque items include outlined materials (_Outline), its opaque pass is
// drawn off screen and copied back by one full-viewport draw that darkens the pixels along
// silhouettes, depth steps and the seams between differently marked surfaces (GlOutlinePass.cpp).
// Blob shadows (BlobShadow.h) follow the opaque pass, all in one instanced draw.
// Shaders: Standard is lit; Unlit, Sprite, Particle and Text are not; Ring keeps the part of its flat
// ring from _Arc1 to _Arc2 degrees (0 at the object's +z, clockwise seen from above through +x).
//
// Texture rows: made-in-code textures list rows from the bottom, as GL does; image files are turned
// to match when read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/GlResources.h"
#include "engine/render/UiAtlas.h"

namespace engine {

class Runtime;

struct RenderStats {
  int drawCalls = 0;  // every glDraw* of the frame, the overlay's included
  int cameras = 0;
  int drawItems = 0;          // 3D items of every camera
  int instances = 0;          // mesh, sprite and text instances drawn
  int64_t triangles = 0;      // of every draw call, instances counted each
  int uiGraphics = 0;         // UI graphics drawn
  int uiGlyphs = 0;           // glyph quads of UI text
  int atlasPages = 0;         // pages of the UI atlas
  int outlinePasses = 0;      // cameras whose opaque pass was outlined (one draw each)
  int shadows = 0;            // blob shadows drawn (one draw per camera that has any)
  double glMilliseconds = 0;  // of the frame's drawing, the part spent in the GL calls that draw
  ResourceCounts uploads;
};

class GlRenderer {
 public:
  // `es`: the context is OpenGL ES 3.0, so shaders get that prelude. ok() is false when a shader does
  // not build (logged).
  explicit GlRenderer(bool es);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool ok() const;
  GlResources& resources();

  // Draws the frame into the default framebuffer of `width` x `height` pixels (not presented).
  void Render(Runtime& runtime, int width, int height);
  const RenderStats& stats() const;

  // Where UI glyphs come from (the back end's fonts); until set, boxes are estimated and nothing shows.
  void SetGlyphSource(GlyphSource source);
  const UiAtlas& atlas() const;

  // Outlines round figures and items (on by default); off, opaque passes draw straight to their
  // target. They also stay off where the GL cannot make their off-screen target (logged once).
  void SetOutlines(bool on);
  bool outlines() const;

  // Lines drawn over everything at the top left (the F3 overlay); empty: none.
  void SetOverlayLines(std::vector<std::string> lines);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
