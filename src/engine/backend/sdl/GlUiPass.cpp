// The UI part of GlRenderer: canvases batched by ui::UiBatcher into streamed triangles (one draw per
// run that shares an atlas page or texture and a clip), and the debug overlay.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/SceneObject.h"
#include "engine/backend/sdl/GlRendererImpl.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

// Null both when the canvas has no camera and when the one it names is not a render Camera.
const Camera* RenderCameraOf(const ui::Canvas& canvas) {
  return dynamic_cast<const Camera*>(canvas.worldCamera.get());
}

}  // namespace

// The filter for a camera's own pass. World-space items go by the layer of the graphic's object,
// so several cameras may draw them, and both the camera and the graphic must be non-null. Overlay
// canvases are refused.
bool DrawsCanvasIn(const ui::UiDrawItem& item, const Camera* camera) {
  const ui::Canvas& c = *item.canvas;
  if (c.renderMode == ui::RenderMode::WorldSpace)
    return camera->DrawsLayer(item.graphic->gameObject()->layer);
  if (c.renderMode == ui::RenderMode::ScreenSpaceCamera) return RenderCameraOf(c) == camera;
  return false;
}

// The filter for the pass over the finished screen. A camera canvas without a usable camera lands
// here, so it is still shown.
bool DrawsCanvasOnTop(const ui::UiDrawItem& item, const Camera*) {
  const ui::Canvas& c = *item.canvas;
  if (c.renderMode == ui::RenderMode::ScreenSpaceOverlay) return true;
  return c.renderMode == ui::RenderMode::ScreenSpaceCamera && !RenderCameraOf(c);
}

// Returns the last batch if its state matches, otherwise a new one. Only the last is compared,
// since joining an earlier one would change the draw order. The caller must append its indices at
// once, because a batch is one unbroken range of `indices`, and the reference holds only until the
// next batch is added.
Batch& GlRenderer::Impl::StreamBatch(uint32_t texture, const Scissor& scissor, int viewProj, bool depthTest,
                                     bool blend, bool depthWrite) {
  if (!batches.empty()) {
    Batch& last = batches.back();
    if (last.stream && last.texture == texture && last.scissor == scissor && last.viewProj == viewProj &&
        last.depthTest == depthTest && last.blend == blend && last.depthWrite == depthWrite)
      return last;
  }
  Batch b;
  b.stream = true;
  b.program = GlProgramKind::Ui;
  b.texture = texture;
  b.scissor = scissor;
  b.viewProj = viewProj;
  b.depthTest = depthTest;
  b.depthWrite = depthWrite;
  b.blend = blend;
  b.cull = 0;
  b.firstIndex = static_cast<uint32_t>(indices.size());
  batches.push_back(b);
  return batches.back();
}

void GlRenderer::Impl::AddCanvases(const std::vector<ui::UiDrawItem>& ui, const Matrix4& viewProj,
                                   CanvasFilter take, const Camera* camera, bool depthTest) {
  atlas.BeginFrame(frame);
  batcher.Begin({viewportX, viewportY, viewportW, viewportH});
  for (const ui::UiDrawItem& item : ui)
    if (item.graphic && item.canvas && take(item, camera)) batcher.Add(item, viewProj);
  // Pages are brought up to date after the whole pass is batched, so glyphs added late still show.
  resources.SyncAtlas(atlas);
  // This return comes after SyncAtlas, so pending atlas changes reach the textures even when
  // nothing is drawn.
  if (batcher.runs().empty()) return;
  int vp = AddViewProj(viewProj);
  // The batcher numbers its vertices from 0, while the stream may already hold others. With 100
  // vertices present, index 3 becomes 103.
  auto base = static_cast<uint32_t>(vertices.size());
  for (const ui::UiBatchVertex& v : batcher.vertices())
    vertices.push_back({{v.position[0], v.position[1], v.position[2]},
                        {v.uv[0], v.uv[1]},
                        {v.color[0], v.color[1], v.color[2], v.color[3]}});
  const std::vector<uint32_t>& from = batcher.indices();
  for (const ui::UiBatchRun& run : batcher.runs()) {
    if (run.indexCount == 0) continue;
    // A negative page means the run samples its own texture. AtlasPage answers as of the last
    // SyncAtlas, so the sync has to come first.
    uint32_t texture =
        run.atlasPage >= 0 ? resources.AtlasPage(run.atlasPage) : resources.Texture(run.texture);
    Scissor scissor{run.clip.x, run.clip.y, run.clip.width, run.clip.height, run.clip.on};
    Batch& b = StreamBatch(texture, scissor, vp, depthTest);
    for (uint32_t i = 0; i < run.indexCount; ++i) indices.push_back(base + from[run.firstIndex + i]);
    b.indexCount += run.indexCount;
  }
  stats.uiGraphics += batcher.counts().graphics;
  stats.uiGlyphs += batcher.counts().glyphs;
}

// The F3 overlay: stb's vector font, so it needs no font file and shows even when text cannot.
void GlRenderer::Impl::AddOverlayText(int screenW, int screenH) {
  if (overlayLines.empty()) return;
  constexpr float kScale = 2, kMargin = 8, kLine = 12;
  std::string joined;
  float width = 0;
  for (const std::string& line : overlayLines) {
    joined += line;
    joined += '\n';
    width = std::max(width, static_cast<float>(stb_easy_font_width(const_cast<char*>(line.c_str()))));
  }
  int vp = AddViewProj(
      glm::ortho(0.0f, static_cast<float>(screenW), 0.0f, static_cast<float>(screenH), -1.0f, 1.0f));
  // White texels leave the vertex colour unchanged, which gives solid quads. The lambda below
  // keeps this reference, so no other batch may be started until the text is done.
  Batch& b = StreamBatch(resources.White(), Scissor{}, vp, false);
  auto quad = [&](float x0, float y0, float x1, float y1, const Color& c) {
    // From top-left pixels to the bottom-left origin of the projection.
    auto first = static_cast<uint32_t>(vertices.size());
    const float pts[4][2] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
    for (const auto& p : pts)
      vertices.push_back({{p[0], static_cast<float>(screenH) - p[1], 0}, {0, 0}, {c.r, c.g, c.b, c.a}});
    // Two triangles share the diagonal from the first to the third corner. On a 600 pixel high
    // screen, a y of 8 from the top becomes 592.
    indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    b.indexCount += 6;
  };
  // The line step of 12 is the font's own, doubled by the scale: three lines take 72 pixels. The
  // dark panel is added first, so the text is drawn over it.
  float h = static_cast<float>(overlayLines.size()) * kLine * kScale;
  quad(kMargin - 4, kMargin - 4, kMargin + width * kScale + 4, kMargin + h + 4, {0, 0, 0, 0.6f});
  // Scratch space kept between calls. A quad takes four 16-byte vertices, so 131072 bytes hold
  // 2048 quads, and text beyond that is left out.
  static thread_local std::vector<char> buffer(1 << 17);
  int quads =
      stb_easy_font_print(0, 0, joined.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
  struct EasyVertex {
    float x, y, z;
    unsigned char color[4];
  };
  // Corners 0 and 2 of each quad are opposite ones, enough to rebuild the rectangle at the larger
  // scale.
  const auto* v = reinterpret_cast<const EasyVertex*>(buffer.data());
  for (int q = 0; q < quads; ++q, v += 4)
    quad(kMargin + v[0].x * kScale, kMargin + v[0].y * kScale, kMargin + v[2].x * kScale,
         kMargin + v[2].y * kScale, {1, 1, 0.6f, 1});
}

void GlRenderer::Impl::RenderOverlayCanvases(const std::vector<ui::UiDrawItem>& ui, int screenW,
                                             int screenH) {
  // Batches refer to matrices by index into this list, so none may still be waiting when it is
  // cleared.
  viewProjs.clear();
  // One unit is one pixel, with the origin at the bottom left. The deep z range keeps elements
  // moved or tilted in depth from being clipped.
  Matrix4 pixels =
      glm::ortho(0.0f, static_cast<float>(screenW), 0.0f, static_cast<float>(screenH), -10000.0f, 10000.0f);
  AddCanvases(ui, pixels, &DrawsCanvasOnTop, nullptr, false);
  AddOverlayText(screenW, screenH);
  Flush();
}

}  // namespace engine
