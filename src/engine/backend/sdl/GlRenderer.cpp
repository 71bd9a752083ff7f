/*
 * Draws a frame with OpenGL: Render clears the window, runs RenderCamera for each camera and lays
 * the overlay canvases on top. RenderCamera turns draw items into units, GroupUnits turns units
 * into instanced batches, and Flush uploads the rows and draws the batches in the order they were
 * queued. Particles are built as plain triangles and go into stream batches instead. The queues,
 * viewProjs and the light belong to one camera at a time, so a camera must flush before the next
 * one starts.
 */
#include "engine/backend/sdl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Runtime.h"
#include "engine/backend/sdl/GlRendererImpl.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

GlProgramKind ProgramFor(const std::string& shader) {
  if (shader == "Ring") return GlProgramKind::Ring;
  if (shader == "Unlit" || shader == "Sprite" || shader == "Particle" || shader == "Text")
    return GlProgramKind::Unlit;
  return GlProgramKind::Lit;  // Standard, and unknown names (the material logged them)
}

// glm keeps matrices by column, and Flush reads each column as one vertex attribute, so the floats
// are copied as they lie. The inverse transpose keeps normals at right angles to the surface under
// uneven scale: a scale of (2, 1, 1) becomes (0.5, 1, 1).
void FillRow(InstanceRow& row, const Matrix4& model, const Color& tint) {
  std::memcpy(row.model, glm::value_ptr(model), sizeof row.model);
  glm::mat3 m(model);
  // A flattened object has no inverse; its normals only need to stay finite.
  glm::mat3 n = std::abs(glm::determinant(m)) > 1e-12f ? glm::transpose(glm::inverse(m)) : m;
  std::memcpy(row.normal, glm::value_ptr(n), sizeof row.normal);
  row.tint[0] = tint.r;
  row.tint[1] = tint.g;
  row.tint[2] = tint.b;
  row.tint[3] = tint.a;
}

// 0: no culling; 1: back faces; 2: front faces (the model mirrors, so its winding turns over).
int CullFor(bool cull, const Matrix4& model) {
  if (!cull) return 0;
  return glm::determinant(glm::mat3(model)) < 0 ? 2 : 1;
}

// Compares what Flush sets once per batch. A value that is new to the batches must be compared
// here or be part of the look, or units would be drawn with their neighbour's. Colour is left out
// because it travels in the row's tint.
bool SameBatch(const Unit& a, const Unit& b) {
  return a.geometry == b.geometry && a.subMesh == b.subMesh && a.material->look == b.material->look &&
         a.texture == b.texture && a.uvRect == b.uvRect && a.lit == b.lit &&
         CullFor(a.cull, a.model) == CullFor(b.cull, b.model);
}

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// ---- materials -------------------------------------------------------------------------------------

const MaterialState& GlRenderer::Impl::StateOf(const Material& m) {
  // Filled again only when the material's version has changed. Units keep pointers to these
  // entries, so an entry has to outlive the flush that draws them.
  MaterialState& s = materials[m.id()];
  if (s.version != m.version()) {
    s.version = m.version();
    s.program = ProgramFor(m.shader());
    s.color = m.color();
    s.emission = m.GetColor("_EmissionColor");
    s.arc = {m.GetFloat("_Arc1"), m.HasFloat("_Arc2") ? m.GetFloat("_Arc2") : 360.0f};
    // Only opaque surfaces are in the picture the outline pass reads.
    bool outlined = m.GetFloat("_Outline") > 0 && m.renderMode() == RenderMode::Opaque;
    s.mark = outlined ? 1.0f : 0.0f;
    s.rim = std::clamp(m.GetFloat("_Rim"), 0.0f, 4.0f);
    // Materials that differ only in colour draw together: the colour goes in each instance's tint.
    auto key = std::make_tuple(static_cast<int>(s.program), s.emission.r, s.emission.g, s.emission.b, s.arc.x,
                               s.arc.y, s.mark, s.rim);
    // looks.size() is read before the insert: the first key gets 1, the next new key 2, and a key
    // seen before keeps the number it has. Comparing two looks is then one test instead of eight.
    auto [look, added] = looks.try_emplace(key, looks.size() + 1);
    s.look = look->second;
    auto tex = m.mainTexture();
    s.texture = tex;
    s.hasTexture = tex != nullptr;
  }
  return s;
}

uint32_t GlRenderer::Impl::TextureOf(const MaterialState& m) {
  // hasTexture tells a material set up without a texture, drawn white, from one whose texture has
  // gone since; the state holds it weakly and so does not keep it alive.
  if (!m.hasTexture) return resources.White();
  return resources.Texture(m.texture.lock());
}

int GlRenderer::Impl::AddViewProj(const Matrix4& m) {
  viewProjs.push_back(m);
  return static_cast<int>(viewProjs.size()) - 1;
}

// ---- the 3D pass -----------------------------------------------------------------------------------

void GlRenderer::Impl::RenderCamera(Runtime& runtime, Camera& camera, const std::vector<ui::UiDrawItem>& ui) {
  GLuint fbo = 0;
  if (camera.targetTexture) {
    const GpuTarget* target = resources.Target(camera.targetTexture);
    // Going on without the target would leave fbo at 0 and paint this camera over the window.
    if (!target) return;
    fbo = target->fbo;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  Vector4 r = camera.pixelRect();
  viewportX = static_cast<int>(std::lround(r.x));
  viewportY = static_cast<int>(std::lround(r.y));
  viewportW = std::max(1, static_cast<int>(std::lround(r.z)));
  viewportH = std::max(1, static_cast<int>(std::lround(r.w)));
  glViewport(viewportX, viewportY, viewportW, viewportH);

  GLbitfield clear = 0;
  if (camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox) {
    const Color& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (camera.clearFlags == CameraClearFlags::Depth) {
    clear = GL_DEPTH_BUFFER_BIT;
  }
  if (clear) {
    // glClear ignores the viewport but obeys the scissor box and the depth mask, so the box keeps
    // the clear inside this camera's rectangle, and the mask must be on for depth to be cleared.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewportX, viewportY, viewportW, viewportH);
    glDepthMask(GL_TRUE);
    glClear(clear);
    glDisable(GL_SCISSOR_TEST);
  }

  RenderWorld& world = runtime.Extension<RenderWorld>();
  Matrix4 view = camera.worldToCameraMatrix();
  Matrix4 viewProj = camera.projectionMatrix() * view;
  // The camera's own matrix has to be entry 0: GroupUnits writes that index into its batches
  // without being told.
  viewProjs.clear();
  int vp = AddViewProj(viewProj);
  world.CollectDrawList(camera, drawList);
  stats.drawItems += static_cast<int>(drawList.size());

  // One directional light: the strongest, so which one wins does not hang on the order lights joined.
  const Light* light = nullptr;
  for (const Light* l : world.lights())
    if (l->type == LightType::Directional && (!light || l->intensity > light->intensity)) light = l;
  lightDir = light ? glm::normalize(light->direction()) : Vector3(0, -1, 0);
  lightColor =
      light ? Vector3(light->color.r, light->color.g, light->color.b) * light->intensity : Vector3(0);
  ambient = Vector3(world.ambientLight.r, world.ambientLight.g, world.ambientLight.b);
  // w follows the homogeneous rule: 1 for a point, the perspective camera's place, and 0 for a
  // direction, since all view rays of an orthographic camera run the same way.
  eye = camera.orthographic ? Vector4(camera.transform().forward(), 0)
                            : Vector4(camera.transform().position(), 1);

  // Opaque: grouped freely, the depth test keeps the picture right.
  units.clear();
  // Both opaque loops rely on the list having its opaque items first. i stops at the first
  // transparent item, and the transparent loop goes on from there.
  size_t i = 0;
  for (; i < drawList.size() && !drawList[i].transparent; ++i)
    if (drawList[i].kind != RendererKind::Particles) AddUnits(drawList[i], light);
  GroupUnits(0, true, false);
  for (size_t k = 0; k < i; ++k)
    if (drawList[k].kind == RendererKind::Particles)
      AddParticles(drawList[k], StateOf(*drawList[k].material), view, vp, false);
  // BeginOutline looks for marked batches, so the opaque units must be grouped by now. If it binds
  // its target, the flush draws the opaque batches there and empties the queue, and DrawOutline
  // brings the picture back to fbo; otherwise they stay queued for the flush at the end.
  if (const OutlineTarget* outline = BeginOutline(camera)) {
    Flush();
    DrawOutline(*outline, camera, fbo);
  }
  AddShadows(world, camera, vp);

  // Transparent: in the list's order; neighbours that match still share a draw.
  for (; i < drawList.size(); ++i) {
    const DrawItem& item = drawList[i];
    if (item.kind == RendererKind::Particles) {
      AddParticles(item, StateOf(*item.material), view, vp, true);
      continue;
    }
    size_t from = units.size();
    AddUnits(item, light);
    GroupUnits(from, false, true);
  }

  AddCanvases(ui, viewProj, &DrawsCanvasIn, &camera, true);
  Flush();
}

void GlRenderer::Impl::AddShadows(const RenderWorld& world, const Camera& camera, int vp) {
  Batch b;
  b.program = GlProgramKind::Shadow;
  b.geometry = &resources.Quad();
  b.firstInstance = static_cast<uint32_t>(rows.size());
  b.texture = resources.White();
  b.blend = true;
  b.depthWrite = false;
  b.cull = 0;
  b.viewProj = vp;
  for (const BlobShadow* shadow : world.shadows()) {
    if (!camera.DrawsLayer(shadow->gameObject()->layer) || shadow->opacity <= 0) continue;
    float r = shadow->worldRadius();
    if (!(r > 0)) continue;
    Vector3 c = shadow->centre();
    // The unit quad (x, y in 0..1) laid flat: x along world x, y along world z, centred on c.
    Matrix4 model(1.0f);
    // With r = 0.5 and c.x = 3 the quad's x runs from 2.5 to 3.5. The third column has no part in
    // the flat quad's corners but keeps the matrix invertible for FillRow.
    model[0] = Vector4(2 * r, 0, 0, 0);
    model[1] = Vector4(0, 0, 2 * r, 0);
    model[2] = Vector4(0, 1, 0, 0);
    model[3] = Vector4(c.x - r, c.y, c.z - r, 1);
    rows.emplace_back();
    FillRow(rows.back(), model, Color{1, 1, 1, std::min(shadow->opacity, 1.0f)});
    ++b.instanceCount;
  }
  if (b.instanceCount == 0) return;
  stats.shadows += static_cast<int>(b.instanceCount);
  batches.push_back(b);
  // The last opaque unit would otherwise still be the one compared, and as the shadow batch is
  // blended, a transparent unit that matches it would be added to the shadows.
  lastUnit = -1;  // nothing joins the shadows
}

void GlRenderer::Impl::AddUnits(const DrawItem& item, const Light* light) {
  const MaterialState& m = StateOf(*item.material);
  bool lit = m.program == GlProgramKind::Lit && light && light->LightsLayer(item.layer);
  Unit u;
  u.material = &m;
  u.materialId = item.material->id();
  u.lit = lit;
  u.queue = item.material->renderQueue;
  u.model = item.world;
  u.tint = m.color;
  switch (item.kind) {
    case RendererKind::Mesh: {
      const GpuMesh* g = item.sharedMesh ? resources.Mesh(*item.sharedMesh) : nullptr;
      if (!g || item.subMesh >= static_cast<int>(g->subMeshes.size()) ||
          g->subMeshes[item.subMesh].count == 0)
        return;
      u.geometry = g;
      u.subMesh = item.subMesh;
      u.texture = TextureOf(m);
      units.push_back(u);
      return;
    }
    case RendererKind::Sprite: {
      const SpriteRenderer& s = *item.sprite;
      if (!s.sprite) return;
      Vector2 size = s.size();
      Vector2 pivot = s.sprite->pivot;
      // Read from right to left: the unit quad is stretched to the sprite's size, shifted to put
      // the pivot at the origin, then flipped around it. A width of 2 with pivot 0.25 spans -0.5
      // to 1.5, and flipped -1.5 to 0.5.
      u.model = item.world * glm::scale(Matrix4(1.0f), Vector3(s.flipX ? -1 : 1, s.flipY ? -1 : 1, 1)) *
                glm::translate(Matrix4(1.0f), Vector3(-pivot * size, 0)) *
                glm::scale(Matrix4(1.0f), Vector3(size, 1));
      u.geometry = &resources.Quad();
      u.texture = s.sprite->texture ? resources.Texture(s.sprite->texture) : TextureOf(m);
      u.uvRect = s.sprite->rect;
      u.tint = Mul(m.color, s.color);
      u.cull = false;
      units.push_back(u);
      return;
    }
    case RendererKind::Text: AddWorldText(item, m, lit); return;
    case RendererKind::Particles: return;
  }
}

// World text: one quad per styled run of each line, set at a fixed pixel size and scaled to the
// line height, placed by the anchor and lined up by the alignment.
void GlRenderer::Impl::AddWorldText(const DrawItem& item, const MaterialState& m, bool lit) {
  const TextMesh& tm = *item.text;
  if (!resources.HasTextRasteriser() || tm.text().empty()) return;
  constexpr int kPixels = 64;
  ui::RichText rich = tm.richText ? ui::ParseRichText(tm.text()) : ui::PlainText(tm.text());
  struct Piece {
    const GpuText* text;
    Color color;
    float width, ascent, descent;  // world units
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0;
    float boxShift = 0;  // from the line's middle down to its baseline, for the base size
  };
  std::vector<Line> lines(1);
  float unit = tm.lineHeight();  // world units per em
  for (const ui::TextRun& run : rich.runs) {
    // A run's own size counts relative to the base font size, or to 13 when that is not positive:
    // 26 on a base of 13 gives 2, which is rasterised at 128 pixels.
    float scale =
        run.size > 0 ? run.size / static_cast<float>(tm.fontSize > 0 ? tm.fontSize : 13) : run.sizeScale;
    int pixels = std::clamp(static_cast<int>(std::lround(kPixels * scale)), 4, 256);
    size_t start = 0;
    // start may equal the length: after a trailing line break that last round finds nothing to add
    // and leaves. A run without a break stays on the line that is open, so one line can mix
    // styles.
    while (start <= run.text.size()) {
      size_t end = run.text.find('\n', start);
      std::string_view part(run.text.data() + start,
                            (end == std::string::npos ? run.text.size() : end) - start);
      if (const GpuText* g = part.empty() ? nullptr : resources.Text(part, pixels, run.bold, run.italic)) {
        // Divides by the clamped pixel size, so the clamp costs sharpness but not size: scale 8 is
        // rasterised at 256 instead of 512, and k is unit / 32, which still makes the em 8 times
        // unit.
        float k = unit * scale / static_cast<float>(pixels);
        Piece p{g, run.color ? *run.color : Color::White(), g->width * k, g->ascent * k,
                (g->height - g->ascent) * k};
        Line& line = lines.back();
        // The font's line box centred on the em box; the ratios are the same at every size.
        if (line.pieces.empty()) line.boxShift = (p.ascent - p.descent) * 0.5f / scale;
        line.pieces.push_back(p);
        line.width += p.width;
      }
      if (end == std::string::npos) break;
      lines.emplace_back();
      start = end + 1;
    }
  }
  float lineStep = unit * tm.lineSpacing;
  float blockW = 0;
  for (const Line& l : lines) blockW = std::max(blockW, l.width);
  float blockH = unit + static_cast<float>(lines.size() - 1) * lineStep;
  // The anchor counts in rows of three, from the left and from the top: a % 3 is the column, a / 3
  // the row. Anchor 4 on a block 4 wide and 2 high gives left = -2 and top = 1, so the origin is
  // in the middle.
  int a = static_cast<int>(tm.anchor);
  float left = -blockW * static_cast<float>(a % 3) * 0.5f;
  float top = blockH * static_cast<float>(a / 3) * 0.5f;
  float align = tm.alignment == TextAlignment::Left     ? 0.0f
                : tm.alignment == TextAlignment::Center ? 0.5f
                                                        : 1.0f;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float x = left + (blockW - l.width) * align;
    // From the line's top down half an em to its middle, then boxShift to the baseline. With top
    // 0, unit 1 and boxShift 0.3 the first baseline is at -0.8. Pieces of different sizes in a
    // line share it.
    float baseline = top - static_cast<float>(li) * lineStep - unit * 0.5f - l.boxShift;
    for (const Piece& p : l.pieces) {
      Unit u;
      u.material = &m;
      u.materialId = item.material->id();
      u.lit = lit;
      u.queue = item.material->renderQueue;
      u.geometry = &resources.Quad();
      u.texture = p.text->texture;
      u.uvRect = {0, 1, 1, -1};  // bitmap rows run from the top
      u.cull = false;
      u.tint = Mul(m.color, Mul(p.color, tm.color));
      u.model = item.world * glm::translate(Matrix4(1.0f), Vector3(x, baseline - p.descent, 0)) *
                glm::scale(Matrix4(1.0f), Vector3(p.width, p.ascent + p.descent, 1));
      units.push_back(u);
      x += p.width;
    }
  }
}

void GlRenderer::Impl::AddParticles(const DrawItem& item, const MaterialState& m, const Matrix4& view, int vp,
                                    bool transparent) {
  const ParticleSystem& ps = *item.particles;
  if (ps.particles().empty()) return;
  // The first two rows of the view matrix are the camera's right and up in world space, which
  // makes the quads face the camera. item.world moves only the centres, so the object's scale does
  // not change a particle's size.
  Vector3 right(view[0][0], view[1][0], view[2][0]);
  Vector3 up(view[0][1], view[1][1], view[2][1]);
  Batch& b = StreamBatch(TextureOf(m), Scissor{}, vp, true, transparent, !transparent);
  for (const Particle& p : ps.particles()) {
    Vector3 c = Vector3(item.world * Vector4(p.position, 1.0f));
    float h = p.size * 0.5f;
    Color col = Mul(p.color, m.color);
    // Taken before the corners are added, as indices count from the start of the shared vertex
    // array: a quad that starts at 4 gets 4, 5, 6, 6, 7, 4. Seen from the camera the corners run
    // clockwise, the front side set in Flush.
    auto base = static_cast<uint32_t>(vertices.size());
    const Vector3 corners[4] = {c - right * h - up * h, c - right * h + up * h, c + right * h + up * h,
                                c + right * h - up * h};
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k)
      vertices.push_back(
          {{corners[k].x, corners[k].y, corners[k].z}, {uvs[k][0], uvs[k][1]}, {col.r, col.g, col.b, col.a}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    b.indexCount += 6;
  }
}

// Turns units[from..] into instanced batches; a unit joins the last batch when nothing but its
// matrix and tint differ.
void GlRenderer::Impl::GroupUnits(size_t from, bool sortFirst, bool transparent) {
  order.clear();
  for (size_t i = from; i < units.size(); ++i) order.push_back(static_cast<uint32_t>(i));
  if (sortFirst)
    std::stable_sort(order.begin(), order.end(), [&](uint32_t ia, uint32_t ib) {
      // The queue comes first since it is an asked-for drawing order; the rest brings equal units
      // together, and the stable sort keeps the list's order among equals. lit, uvRect and culling
      // are not sorted by, but SameBatch still keeps units apart that differ in them.
      const Unit& a = units[ia];
      const Unit& b = units[ib];
      if (a.queue != b.queue) return a.queue < b.queue;
      if (a.material->program != b.material->program) return a.material->program < b.material->program;
      if (a.geometry != b.geometry) return a.geometry < b.geometry;
      if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
      if (a.texture != b.texture) return a.texture < b.texture;
      return a.material->look < b.material->look;
    });
  for (uint32_t index : order) {
    // Only the last batch can be joined, because its rows end where the next row goes. After a
    // flush or the shadows lastUnit is -1 and a new batch starts.
    const Unit& u = units[index];
    bool join = !batches.empty() && !batches.back().stream && lastUnit >= 0 &&
                SameBatch(units[lastUnit], u) && batches.back().blend == transparent;
    if (!join) {
      Batch b;
      b.program = u.material->program;
      b.geometry = u.geometry;
      b.subMesh = u.subMesh;
      b.firstInstance = static_cast<uint32_t>(rows.size());
      b.texture = u.texture;
      b.color = Color::White();  // in the instances' tints
      b.emission = u.material->emission;
      b.arc = u.material->arc;
      b.mark = u.material->mark;
      b.rim = u.material->rim;
      b.uvRect = u.uvRect;
      b.lit = u.lit;
      b.blend = transparent;
      b.depthWrite = !transparent;
      b.cull = CullFor(u.cull, u.model);
      b.viewProj = 0;
      batches.push_back(b);
    }
    rows.emplace_back();
    FillRow(rows.back(), u.model, u.tint);
    ++batches.back().instanceCount;
    ++stats.instances;
    lastUnit = static_cast<int>(index);
  }
}

void GlRenderer::Impl::Flush() {
  if (batches.empty()) {
    lastUnit = -1;
    return;
  }
  auto start = std::chrono::steady_clock::now();
  if (!rows.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, resources.instanceVbo());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rows.size() * sizeof(InstanceRow)), rows.data(),
                 GL_STREAM_DRAW);
  }
  if (!vertices.empty()) {
    // The element buffer binding belongs to the bound vertex array, so the stream's has to be
    // bound first, or another mesh's would lose its indices.
    glBindVertexArray(resources.streamVao());
    glBindBuffer(GL_ARRAY_BUFFER, resources.streamVbo());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(StreamVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, resources.streamIbo());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
  }

  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0);
  uint32_t program = 0;
  for (const Batch& b : batches) {
    if (b.stream ? b.indexCount == 0 : b.instanceCount == 0) continue;
    if (b.blend) {
      glEnable(GL_BLEND);
      // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
      // 0.75, where the colour factors would give 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    if (b.depthTest) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(b.depthWrite ? GL_TRUE : GL_FALSE);
    if (b.cull) {
      glEnable(GL_CULL_FACE);
      glCullFace(b.cull == 2 ? GL_FRONT : GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
    if (b.scissor.on) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(b.scissor.x, b.scissor.y, b.scissor.width, b.scissor.height);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    const GlProgram& p = shaders.Get(b.stream ? GlProgramKind::Ui : b.program);
    if (p.id != program) {
      glUseProgram(p.id);
      program = p.id;
    }
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjs[b.viewProj]));
    glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : resources.White());
    if (b.stream) {
      glBindVertexArray(resources.streamVao());
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
      ++stats.drawCalls;
      stats.triangles += b.indexCount / 3;
      continue;
    }
    if (p.color >= 0) glUniform4f(p.color, b.color.r, b.color.g, b.color.b, b.color.a);
    if (p.uvRect >= 0) glUniform4f(p.uvRect, b.uvRect.x, b.uvRect.y, b.uvRect.z, b.uvRect.w);
    if (p.lightDir >= 0) glUniform3f(p.lightDir, lightDir.x, lightDir.y, lightDir.z);
    if (p.lightColor >= 0) {
      Vector3 c = b.lit ? lightColor : Vector3(0);
      glUniform3f(p.lightColor, c.x, c.y, c.z);
    }
    if (p.ambient >= 0) glUniform3f(p.ambient, ambient.x, ambient.y, ambient.z);
    if (p.emission >= 0) glUniform3f(p.emission, b.emission.r, b.emission.g, b.emission.b);
    if (p.arc >= 0) glUniform2f(p.arc, b.arc.x, b.arc.y);
    if (p.mark >= 0) glUniform1f(p.mark, b.mark);
    if (p.rim >= 0) glUniform1f(p.rim, b.lit ? b.rim : 0.0f);
    if (p.eye >= 0) glUniform4f(p.eye, eye.x, eye.y, eye.z, eye.w);

    glBindVertexArray(b.geometry->vao);
    glBindBuffer(GL_ARRAY_BUFFER, resources.instanceVbo());
    const auto stride = static_cast<GLsizei>(sizeof(InstanceRow));
    // glDrawElementsInstanced has no argument for a first instance, so the attribute pointers
    // themselves start at the batch's first row. They are recorded against the array buffer bound
    // just above; attributes 4 to 7 take the model, 8 to 10 the normal matrix and 11 the tint.
    uintptr_t base = static_cast<uintptr_t>(b.firstInstance) * sizeof(InstanceRow);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + offsetof(InstanceRow, model) + c * 16));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + offsetof(InstanceRow, normal) + c * 12));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceRow, tint)));
    const GpuMesh::Range& range = b.geometry->subMeshes[b.subMesh];
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.count), b.geometry->indexType,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(range.first) * b.geometry->indexSize),
                            static_cast<GLsizei>(b.instanceCount));
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(range.count / 3) * b.instanceCount;
  }
  glBindVertexArray(0);
  // Leaves the state that the next clear depends on: scissor off and depth writes on. viewProjs
  // stays, because after the outline flush the shadows and transparent batches of the same camera
  // still use entry 0.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  batches.clear();
  rows.clear();
  vertices.clear();
  indices.clear();
  lastUnit = -1;
  stats.glMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// ---- the frame -------------------------------------------------------------------------------------

GlRenderer::GlRenderer(bool es) : impl_(std::make_unique<Impl>(es)) {}
// Deletes GL objects, so the context must still be current.
GlRenderer::~GlRenderer() { impl_->FreeOutlineTargets(); }

bool GlRenderer::ok() const { return impl_->shaders.ok(); }
GlResources& GlRenderer::resources() { return impl_->resources; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }
void GlRenderer::SetGlyphSource(GlyphSource source) {
  impl_->atlas.Clear();
  impl_->glyphs.SetSource(std::move(source));
}
const UiAtlas& GlRenderer::atlas() const { return impl_->atlas; }
void GlRenderer::SetOutlines(bool on) { impl_->outlines = on; }
// Also false once the off-screen target has failed, even while outlines are switched on.
bool GlRenderer::outlines() const { return impl_->outlines && !impl_->outlinesBroken; }
void GlRenderer::SetOverlayLines(std::vector<std::string> lines) { impl_->overlayLines = std::move(lines); }

void GlRenderer::Render(Runtime& runtime, int width, int height) {
  Impl& s = *impl_;
  s.stats = {};
  ++s.frame;
  s.resources.BeginFrame(s.frame);
  s.resources.SetContentFolder(runtime.application.contentPath.empty() ? std::string(RUNWAY_CONTENT_DIR)
                                                                       : runtime.application.contentPath);
  width = std::max(1, width);
  height = std::max(1, height);

  std::vector<ui::UiDrawItem> ui = ui::CollectDrawList(runtime);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(s.clearColor.r, s.clearColor.g, s.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  for (Camera* camera : runtime.Extension<RenderWorld>().Cameras()) {
    s.RenderCamera(runtime, *camera, ui);
    ++s.stats.cameras;
  }

  // The last camera may have left a texture's framebuffer and its own viewport bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  s.viewportX = s.viewportY = 0;
  s.viewportW = width;
  s.viewportH = height;
  s.RenderOverlayCanvases(ui, width, height);
  s.stats.uploads = s.resources.counts();
  s.stats.atlasPages = static_cast<int>(s.atlas.pages().size());

  if (s.frame % 120 == 0) {
    s.resources.Sweep(s.frame);
    s.SweepOutlineTargets();
    // Cleared here because the flushes are done and nothing more is drawn from the units that
    // point into materials. Both maps have to go together: look numbers start again at 1, and a
    // state kept from before could share its old number with a different new look.
    s.materials.clear();
    s.looks.clear();  // a tweened emission leaves a trail of looks
  }
}

}  // namespace engine
