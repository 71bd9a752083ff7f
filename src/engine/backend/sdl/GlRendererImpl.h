// GlRenderer's insides, shared by its 3D pass (GlRenderer.cpp) and its UI pass (GlUiPass.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/GlShaders.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/UiAtlas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiBatcher.h"

namespace engine {

class Camera;
class Material;

struct InstanceRow {
  float model[16];
  float normal[9];
  float tint[4];
};

struct StreamVertex {
  float position[3];
  float uv[2];
  float color[4];
};

// How a material draws, read from it once per version.
struct MaterialState {
  uint64_t version = 0;
  GlProgramKind program = GlProgramKind::Lit;
  Color color;
  Color emission{0, 0, 0, 1};
  Vector2 arc{0, 360};
  float mark = 0;  // 1: outlined, written to the outline pass's mark target
  float rim = 0;
  uint64_t look = 0;  // equal for materials that differ in nothing but colour and texture
  std::weak_ptr<Texture> texture;
  bool hasTexture = false;
};

// A window-pixel rectangle (origin bottom left) drawing is cut to.
struct Scissor {
  int x = 0, y = 0, width = 0, height = 0;
  bool on = false;
  friend bool operator==(const Scissor&, const Scissor&) = default;
};

// One draw call's worth.
struct Batch {
  bool stream = false;  // streamed vertices (UI, particles) rather than instances of a mesh
  GlProgramKind program = GlProgramKind::Unlit;
  const GpuMesh* geometry = nullptr;
  int subMesh = 0;
  uint32_t firstInstance = 0, instanceCount = 0;
  uint32_t firstIndex = 0, indexCount = 0;  // stream
  uint32_t texture = 0;
  Color color;  // streams: white; instances carry their material's colour in their tints
  Color emission{0, 0, 0, 1};
  Vector2 arc{0, 360};
  Vector4 uvRect{0, 0, 1, 1};
  float mark = 0;
  float rim = 0;
  bool lit = false;
  bool blend = false;
  bool depthTest = true;
  bool depthWrite = true;
  int cull = 1;  // 0 none, 1 back faces, 2 front faces
  Scissor scissor;
  int viewProj = 0;  // index into Impl::viewProjs
};

// One instance before grouping.
struct Unit {
  const GpuMesh* geometry = nullptr;
  int subMesh = 0;
  const MaterialState* material = nullptr;
  uint64_t materialId = 0;
  uint32_t texture = 0;
  Vector4 uvRect{0, 0, 1, 1};
  bool lit = false;
  bool cull = true;
  int queue = 0;
  Matrix4 model{1.0f};
  Color tint;
};

// The off-screen picture of a camera's opaque pass that the outline pass reads: colour, outline
// marks and depth, at the camera's viewport size.
struct OutlineTarget {
  uint32_t fbo = 0, color = 0, mark = 0, depth = 0;
  int width = 0, height = 0;
  uint64_t lastUsed = 0;
};

struct GlRenderer::Impl {
  explicit Impl(bool es) : shaders(es) {}

  GlShaders shaders;
  GlResources resources;
  RenderStats stats;
  uint64_t frame = 0;
  std::vector<std::string> overlayLines;
  Color clearColor{0.07f, 0.07f, 0.09f, 1};  // where no camera draws

  // Per pass; kept between frames to spare allocations.
  std::vector<DrawItem> drawList;
  std::vector<Unit> units;
  std::vector<uint32_t> order;
  std::vector<Batch> batches;
  std::vector<InstanceRow> rows;
  std::vector<StreamVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Matrix4> viewProjs;
  std::unordered_map<uint64_t, MaterialState> materials;
  std::map<std::tuple<int, float, float, float, float, float, float, float>, uint64_t> looks;
  // The UI's glyphs and small sprites, one texture per page.
  UiAtlas atlas;
  GlyphCache glyphs{atlas, GlyphSource::Estimate()};
  ui::UiBatcher batcher{atlas, glyphs};

  // The pass being built: its viewport in pixels of its target, its light, the unit that started the
  // last instanced batch (an index into `units`, -1: none).
  int viewportX = 0, viewportY = 0, viewportW = 1, viewportH = 1;
  Vector3 lightDir{0, -1, 0};
  Vector3 lightColor{0, 0, 0};
  Vector3 ambient{0, 0, 0};
  Vector4 eye{0, 0, 0, 1};
  int lastUnit = -1;

  // Outlines: off-screen targets by size, and whether they work here (false once one fails).
  bool outlines = true;
  bool outlinesBroken = false;
  std::vector<OutlineTarget> outlineTargets;
  uint32_t emptyVao = 0;

  const MaterialState& StateOf(const Material& m);
  uint32_t TextureOf(const MaterialState& m);

  // 3D (GlRenderer.cpp).
  void RenderCamera(Runtime& runtime, Camera& camera, const std::vector<ui::UiDrawItem>& ui);
  void AddUnits(const DrawItem& item, const Light* light);
  void AddWorldText(const DrawItem& item, const MaterialState& m, bool lit);
  void AddParticles(const DrawItem& item, const MaterialState& m, const Matrix4& view, int viewProj,
                    bool transparent);
  void GroupUnits(size_t from, bool sortFirst, bool transparent);
  // Uploads what the batches read and draws them, in order; then forgets them.
  void Flush();
  // One batch of the blob shadows `camera` sees.
  void AddShadows(const RenderWorld& world, const Camera& camera, int viewProj);

  // Outlines (GlOutlinePass.cpp). The target to draw the opaque pass of `camera` into, bound and
  // cleared, when its batches hold outlined surfaces; null to draw straight to the camera's target.
  const OutlineTarget* BeginOutline(const Camera& camera);
  // Copies the off-screen picture into `fbo` (the camera's viewport) with its outlines.
  void DrawOutline(const OutlineTarget& target, const Camera& camera, uint32_t fbo);
  void SweepOutlineTargets();
  void FreeOutlineTargets();

  // UI (GlUiPass.cpp): the items of `ui` that `take` accepts for `camera`, seen through `viewProj`.
  using CanvasFilter = bool (*)(const ui::UiDrawItem& item, const Camera* camera);
  void AddCanvases(const std::vector<ui::UiDrawItem>& ui, const Matrix4& viewProj, CanvasFilter take,
                   const Camera* camera, bool depthTest);
  void AddOverlayText(int screenW, int screenH);
  // The last batch when it streams with the same state, else a new one.
  Batch& StreamBatch(uint32_t texture, const Scissor& scissor, int viewProj, bool depthTest,
                     bool blend = true, bool depthWrite = false);
  int AddViewProj(const Matrix4& m);
  void RenderOverlayCanvases(const std::vector<ui::UiDrawItem>& ui, int screenW, int screenH);
};

// The part of the UI that belongs to the 3D pass of `camera`: world-space canvases on layers it
// draws and camera canvases placed before it.
bool DrawsCanvasIn(const ui::UiDrawItem& item, const Camera* camera);
// The part drawn over everything: overlay canvases and camera canvases without a camera.
bool DrawsCanvasOnTop(const ui::UiDrawItem& item, const Camera* unused);

}  // namespace engine
