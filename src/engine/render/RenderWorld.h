// What the back end asks each frame, in its render phase (runtime.Extension<RenderWorld>()):
//
//   for (Camera* cam : world.Cameras())          // render-texture cameras first, then by depth
//     for (const DrawItem& item : world.CollectDrawList(*cam)) draw(item);
//
// Renderers, cameras, lights and blob shadows join the world in their OnEnable and leave it in their
// OnDisable (or when destroyed), so the world holds exactly the active and enabled ones and
// collecting never walks the scene. A draw list holds one item per drawn sub-mesh (one for sprites,
// particles and text), for the renderers whose object's layer is in the camera's culling mask and
// whose world bounds touch the camera's view (unless `frustumCulling` is off); renderers with
// nothing to draw (no mesh, an empty mesh, no sprite, no particle, no text, a material slot set to
// none) give no item for it.
//
// Order: opaque items first, front to back; then transparent ones, back to front. Within each group a
// lower material renderQueue comes first; among transparent items a lower renderer sortingOrder comes
// first whatever the depth. Depth is the distance of the item's bounds centre along the camera's
// forward. Equal keys keep the order in which the renderers last joined.
//
// Detail: a mesh renderer whose world bounds are less than `lowDetailBelowPixels` across on the
// camera's screen (the bounding sphere's projected diameter), where a world unit covers fewer than
// `lowDetailBelowPixelsPerUnit` pixels, draws a low-detail copy of its mesh (MeshDetail.h), made once
// per source mesh and kept while the source lives. The second bound keeps close views whole: there,
// layers a few millimetres apart (cloth over skin) would show the simplification. One up to 1.5
// times closer than that draws the copy too when another renderer of its mesh does in the same
// view, so a mesh seen near and far is not split into two batches. Meshes of few triangles and
// renderers with `lowDetail` off always draw in full. Item bounds and depth stay the renderer's.
//
// Pointers in a draw list are valid until the scene changes (the end of the frame at the latest).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

class Runtime;
class Camera;
class Light;
class BlobShadow;
class Mesh;
class SpriteRenderer;
class ParticleSystem;
class TextMesh;
class LowDetailCache;

struct DrawItem {
  const Renderer* renderer = nullptr;
  RendererKind kind = RendererKind::Mesh;
  const Mesh* mesh = nullptr;  // Mesh: the mesh drawn (the renderer's or its low-detail copy)
  const std::shared_ptr<Mesh>* sharedMesh = nullptr;  // its owner, for GPU copies kept by owner
  int subMesh = 0;
  const SpriteRenderer* sprite = nullptr;     // Sprite
  const ParticleSystem* particles = nullptr;  // Particles: positions in the space of `world`
  const TextMesh* text = nullptr;             // Text
  const Material* material = nullptr;         // never null: the renderer's or the world's default
  Matrix4 world{1.0f};
  Bounds bounds;  // world space
  float depth = 0;
  uint64_t sortKey = 0;
  int layer = 0;
  bool transparent = false;
  uint64_t joinOrder = 0;  // when the renderer joined: breaks ties
};

class RenderWorld {
 public:
  explicit RenderWorld(Runtime& runtime);
  ~RenderWorld();
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  std::vector<DrawItem> CollectDrawList(const Camera& camera) const;
  // The same into a list the caller keeps between frames (cleared first), to spare allocations.
  void CollectDrawList(const Camera& camera, std::vector<DrawItem>& out) const;

  // Active and enabled cameras in drawing order.
  std::vector<Camera*> Cameras() const;
  // Active and enabled renderers and lights, in no particular order.
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<BlobShadow*>& shadows() const { return shadows_; }

  Color ambientLight{0.4f, 0.4f, 0.4f, 1};
  bool frustumCulling = true;
  // Mesh renderers smaller than this on screen (pixels), where a unit is fewer pixels than the
  // second, draw low-detail meshes; 0 turns that off. From the store's camera a unit is 60 to 135
  // pixels, on the podium 120 to 140, in the cast's line-up about 175.
  float lowDetailBelowPixels = 120;
  float lowDetailBelowPixelsPerUnit = 100;
  // The copies made so far, for tests and statistics.
  const LowDetailCache& lowDetailCache() const { return *lowDetail_; }

  static const char* DefaultShader(RendererKind kind);
  // What a renderer with an empty material slot draws with.
  const Material& DefaultMaterial(RendererKind kind) const;

 private:
  friend class Renderer;
  friend class Camera;
  friend class Light;
  friend class BlobShadow;
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(BlobShadow* s);
  void Remove(BlobShadow* s);
  template <class T>
  void Join(std::vector<T*>& list, T* item);
  template <class T>
  static void Leave(std::vector<T*>& list, T* item);

  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<BlobShadow*> shadows_;
  std::array<std::shared_ptr<Material>, 4> defaults_;
  Runtime& runtime_;
  std::unique_ptr<LowDetailCache> lowDetail_;  // filled while collecting, so mutable in effect
  uint64_t nextCameraOrder_ = 0;
  uint64_t nextJoin_ = 0;
};

}  // namespace engine
