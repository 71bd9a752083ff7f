// The UI part of GlRenderer: canvases as streamed triangles (one draw per run of graphics that share
// a texture and a clip), text through the rasteriser, and the debug overlay.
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

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

const Camera* RenderCameraOf(const ui::Canvas& canvas) {
  return dynamic_cast<const Camera*>(canvas.worldCamera.get());
}

}  // namespace

bool DrawsCanvasIn(const ui::UiDrawItem& item, const Camera* camera) {
  const ui::Canvas& c = *item.canvas;
  if (c.renderMode == ui::RenderMode::WorldSpace)
    return camera->DrawsLayer(item.graphic->gameObject()->layer);
  if (c.renderMode == ui::RenderMode::ScreenSpaceCamera) return RenderCameraOf(c) == camera;
  return false;
}

bool DrawsCanvasOnTop(const ui::UiDrawItem& item, const Camera*) {
  const ui::Canvas& c = *item.canvas;
  if (c.renderMode == ui::RenderMode::ScreenSpaceOverlay) return true;
  return c.renderMode == ui::RenderMode::ScreenSpaceCamera && !RenderCameraOf(c);
}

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

// The clip of the masks above an item as a window rectangle: its corners carried to the screen, and
// the box around them (exact for overlay canvases, the least box around a tilted one otherwise).
Scissor GlRenderer::Impl::ClipScissor(const ui::UiDrawItem& item, const Matrix4& viewProj,
                                      bool& visible) const {
  visible = true;
  if (!item.clipped) return {};
  if (item.clip.width <= 0 || item.clip.height <= 0) {
    visible = false;
    return {};
  }
  Matrix4 toClip = viewProj * item.canvas->transform().localToWorldMatrix();
  const Vector2 corners[4] = {item.clip.min(),
                              {item.clip.xMin(), item.clip.yMax()},
                              item.clip.max(),
                              {item.clip.xMax(), item.clip.yMin()}};
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Vector2& c : corners) {
    Vector4 p = toClip * Vector4(c, 0, 1);
    if (p.w <= 1e-6f) return {};  // behind the camera: leave it unclipped rather than guess
    float x = viewportX + (p.x / p.w * 0.5f + 0.5f) * viewportW;
    float y = viewportY + (p.y / p.w * 0.5f + 0.5f) * viewportH;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  Scissor s;
  s.on = true;
  s.x = static_cast<int>(std::floor(x0 + 0.5f));
  s.y = static_cast<int>(std::floor(y0 + 0.5f));
  s.width = std::max(0, static_cast<int>(std::floor(x1 + 0.5f)) - s.x);
  s.height = std::max(0, static_cast<int>(std::floor(y1 + 0.5f)) - s.y);
  if (s.width == 0 || s.height == 0) visible = false;
  return s;
}

void GlRenderer::Impl::AddCanvases(const std::vector<ui::UiDrawItem>& ui, const Matrix4& viewProj,
                                   CanvasFilter take, const Camera* camera, bool depthTest) {
  int vp = -1;
  for (const ui::UiDrawItem& item : ui) {
    if (!item.graphic || !item.canvas || !take(item, camera)) continue;
    if (vp < 0) vp = AddViewProj(viewProj);
    if (dynamic_cast<const ui::Text*>(item.graphic)) {
      bool visible = true;
      Scissor s = ClipScissor(item, viewProj, visible);
      if (visible) AddText(item, viewProj, vp, s, depthTest);
    } else {
      AddGraphic(item, viewProj, vp, depthTest);
    }
    ++stats.uiGraphics;
  }
}

void GlRenderer::Impl::AddGraphic(const ui::UiDrawItem& item, const Matrix4& viewProj, int vp,
                                  bool depthTest) {
  bool visible = true;
  Scissor scissor = ClipScissor(item, viewProj, visible);
  if (!visible) return;
  const ui::Graphic& g = *item.graphic;
  g.PopulateMesh(uiMesh);
  if (uiMesh.indices.empty()) return;
  std::shared_ptr<Texture> texture;
  Color tint = Color::White();
  if (auto* image = dynamic_cast<const ui::Image*>(&g); image && image->sprite)
    texture = image->sprite->texture;
  if (g.material) {
    if (!texture) texture = g.material->mainTexture();
    tint = g.material->color();
  }
  Batch& b = StreamBatch(resources.Texture(texture), scissor, vp, depthTest);
  auto base = static_cast<uint32_t>(vertices.size());
  for (const ui::UiVertex& v : uiMesh.vertices) {
    Vector4 p = item.localToWorld * Vector4(v.position, 1.0f);
    Color c = Mul(v.color, tint);
    vertices.push_back({{p.x, p.y, p.z}, {v.uv.x, v.uv.y}, {c.r, c.g, c.b, c.a}});
  }
  for (uint32_t i : uiMesh.indices) indices.push_back(base + i);
  b.indexCount += static_cast<uint32_t>(uiMesh.indices.size());
}

// Each laid-out piece is set at the pixel size it has on screen, so text stays sharp at any canvas
// scale, and centred in its line box.
void GlRenderer::Impl::AddText(const ui::UiDrawItem& item, const Matrix4& viewProj, int vp,
                               const Scissor& scissor, bool depthTest) {
  if (!resources.HasTextRasteriser()) return;
  const auto& text = static_cast<const ui::Text&>(*item.graphic);
  const ui::TextLayout& layout = text.layout();
  if (layout.pieces.empty()) return;
  const ui::RichText& rich = text.parsed();

  Matrix4 toClip = viewProj * item.localToWorld;
  auto toPixels = [&](const Vector4& p) {
    return Vector2((p.x / p.w * 0.5f + 0.5f) * viewportW, (p.y / p.w * 0.5f + 0.5f) * viewportH);
  };
  Vector4 o = toClip * Vector4(0, 0, 0, 1), up = toClip * Vector4(0, 1, 0, 1);
  float pixelsPerUnit = (o.w > 1e-6f && up.w > 1e-6f) ? glm::length(toPixels(up) - toPixels(o)) : 1.0f;
  if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0) pixelsPerUnit = 1;

  Color base = text.EffectiveColor();
  float groupAlpha = ui::ResolveGroups(*text.gameObject()).alpha;
  for (const ui::TextPiece& piece : layout.pieces) {
    if (piece.run < 0 || piece.run >= static_cast<int>(rich.runs.size())) continue;
    const ui::TextRun& run = rich.runs[piece.run];
    float size = run.size > 0 ? run.size : text.fontSize * run.sizeScale;
    int pixels = static_cast<int>(std::lround(size * pixelsPerUnit));
    if (pixels < 3) continue;
    pixels = std::min(pixels, 512);
    const GpuText* g = resources.Text(piece.text, pixels, run.bold, run.italic);
    if (!g) continue;
    float k = size / static_cast<float>(pixels);
    float ascent = g->ascent * k, descent = (g->height - g->ascent) * k;
    // The font's line box for the line's own size, centred in the line box the layout gave; pieces
    // of other sizes on the line sit on the same baseline.
    float lineSize = piece.height / (text.lineSpacing > 0 ? text.lineSpacing : 1.0f);
    float baseline = piece.y + piece.height * 0.5f - (ascent - descent) * 0.5f * (lineSize / size);
    float x0 = piece.x, x1 = piece.x + g->width * k;
    float y0 = baseline - descent, y1 = baseline + ascent;
    Color c = base;
    if (run.color) {
      c = Mul(*run.color, text.tint());
      c.a *= groupAlpha;
    }
    Batch& b = StreamBatch(g->texture, scissor, vp, depthTest);
    auto first = static_cast<uint32_t>(vertices.size());
    const float corners[4][4] = {{x0, y0, 0, 1}, {x0, y1, 0, 0}, {x1, y1, 1, 0}, {x1, y0, 1, 1}};
    for (const auto& q : corners) {
      Vector4 p = item.localToWorld * Vector4(q[0], q[1], 0, 1);
      vertices.push_back({{p.x, p.y, p.z}, {q[2], q[3]}, {c.r, c.g, c.b, c.a}});
    }
    indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    b.indexCount += 6;
    if (run.underline) {
      float thick = std::max(size * 0.06f, 1.0f / pixelsPerUnit), top = baseline - size * 0.08f;
      AddRect(item.localToWorld, {x0, top - thick, x1 - x0, thick}, c, scissor, vp, depthTest);
    }
  }
}

void GlRenderer::Impl::AddRect(const Matrix4& toWorld, const ui::Rect& r, const Color& c,
                               const Scissor& scissor, int vp, bool depthTest) {
  Batch& b = StreamBatch(resources.White(), scissor, vp, depthTest);
  auto first = static_cast<uint32_t>(vertices.size());
  const float corners[4][2] = {
      {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  for (const auto& q : corners) {
    Vector4 p = toWorld * Vector4(q[0], q[1], 0, 1);
    vertices.push_back({{p.x, p.y, p.z}, {0, 0}, {c.r, c.g, c.b, c.a}});
  }
  indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
  b.indexCount += 6;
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
  Batch& b = StreamBatch(resources.White(), Scissor{}, vp, false);
  auto quad = [&](float x0, float y0, float x1, float y1, const Color& c) {
    // From top-left pixels to the bottom-left origin of the projection.
    auto first = static_cast<uint32_t>(vertices.size());
    const float pts[4][2] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
    for (const auto& p : pts)
      vertices.push_back({{p[0], static_cast<float>(screenH) - p[1], 0}, {0, 0}, {c.r, c.g, c.b, c.a}});
    indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    b.indexCount += 6;
  };
  float h = static_cast<float>(overlayLines.size()) * kLine * kScale;
  quad(kMargin - 4, kMargin - 4, kMargin + width * kScale + 4, kMargin + h + 4, {0, 0, 0, 0.6f});
  static thread_local std::vector<char> buffer(1 << 17);
  int quads =
      stb_easy_font_print(0, 0, joined.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
  struct EasyVertex {
    float x, y, z;
    unsigned char color[4];
  };
  const auto* v = reinterpret_cast<const EasyVertex*>(buffer.data());
  for (int q = 0; q < quads; ++q, v += 4)
    quad(kMargin + v[0].x * kScale, kMargin + v[0].y * kScale, kMargin + v[2].x * kScale,
         kMargin + v[2].y * kScale, {1, 1, 0.6f, 1});
}

void GlRenderer::Impl::RenderOverlayCanvases(const std::vector<ui::UiDrawItem>& ui, int screenW,
                                             int screenH) {
  viewProjs.clear();
  Matrix4 pixels =
      glm::ortho(0.0f, static_cast<float>(screenW), 0.0f, static_cast<float>(screenH), -10000.0f, 10000.0f);
  AddCanvases(ui, pixels, &DrawsCanvasOnTop, nullptr, false);
  AddOverlayText(screenW, screenH);
  Flush();
}

}  // namespace engine
