// Renderers: components that put something on screen. The back end draws every renderer that is
// enabled on an active object, through RenderWorld's draw list; nothing else is needed to show one.
//
// A renderer joins its runtime's RenderWorld in OnEnable and leaves it in OnDisable, so disabling it
// (enabled = false), deactivating its object or destroying it takes it off screen at once, and
// collecting a draw list never walks the scene. Subclasses that override OnEnable or OnDisable must
// call the base.
//
// Materials: slot i draws sub-mesh i (sprites, particles and text use slot 0). `sharedMaterial` is
// the asset as given, shared with every other holder; `material()` gives this renderer a copy of its
// own on first use (later calls return the same copy) so that changing it touches nothing else.
// Setting a shared material drops the copy. A renderer given no material at all draws with the
// world's default for its kind (RenderWorld::DefaultMaterial); a slot set to none (null) draws
// nothing, as a garment slot that was cleared. Sub-meshes past the last slot use the last slot.
// Instantiate copies a renderer with its materials shared, never with another renderer's own copy:
// the clone makes its own on its first material().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderWorld;

enum class RendererKind { Mesh, Sprite, Particles, Text };

class Renderer : public Component {
 public:
  Renderer(const Renderer& other);
  ~Renderer() override;

  RendererKind kind() const { return kind_; }
  bool castShadows = true;
  bool receiveShadows = true;
  // Among transparent renderers, lower orders draw first (under higher ones) whatever their depth.
  int sortingOrder = 0;

  // Slot 0; empty when no material is set.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // This renderer's own copy of slot 0: made from the shared material on first use, or a new material
  // of the kind's default shader when the slot is empty.
  Material& material();
  // Own copies of every slot (at least one).
  std::vector<Material*> materials();

  // Bounds in the object's own space, and in world space (carried by the object's transform).
  virtual Bounds localBounds() const = 0;
  Bounds bounds() const;
  // Where the local bounds are drawn from: the object's matrix (particles in world space use identity).
  virtual Matrix4 drawMatrix() const;

 protected:
  explicit Renderer(RendererKind kind);
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  Material& OwnCopy(size_t slot);

  RendererKind kind_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> ownCopy_;  // per slot: the material is this renderer's own copy
  RenderWorld* world_ = nullptr;
  int worldSlot_ = -1;
  uint64_t joinOrder_ = 0;  // breaks ties in draw order
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() : Renderer(RendererKind::Mesh) {}
  explicit MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> material = nullptr);

  std::shared_ptr<Mesh> mesh;
  // Small on screen, draw a low-detail copy of the mesh (RenderWorld); off for what must keep every
  // triangle at any size.
  bool lowDetail = true;

  Bounds localBounds() const override { return mesh ? mesh->bounds() : Bounds(); }
};

// A sprite in the object's xy plane, facing -z, placed by the sprite's pivot; its size in world units
// is its pixel size divided by pixelsPerUnit (one unit square when the texture's size is not known
// yet, as for a texture still to be loaded from content).
class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() : Renderer(RendererKind::Sprite) {}
  explicit SpriteRenderer(std::shared_ptr<Sprite> s) : Renderer(RendererKind::Sprite), sprite(std::move(s)) {}

  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();  // multiplies the sprite and the material colour
  bool flipX = false;            // mirrored about the pivot
  bool flipY = false;

  Vector2 size() const;
  Bounds localBounds() const override;
};

// Target key: the renderer; owner: the renderer.
Tween DOColor(SpriteRenderer& renderer, const Color& to, float duration);
Tween DOFade(SpriteRenderer& renderer, float alpha, float duration);

}  // namespace engine
