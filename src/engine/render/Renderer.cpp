/*
 * Keeps each renderer's place in the render world and its list of materials, and works out the
 * extents of sprites. A material slot starts out shared and turns private when it is first asked
 * for through material() or materials(), both of which go through OwnCopy. The flags in ownCopy_
 * run parallel to materials_, so code that changes one must change the other in step.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Renderer::Renderer(RendererKind kind) : kind_(kind) {}

// The world pointer, slot and join order are left at their defaults, so a clone is in no world
// until its own OnEnable. Its flags all start false, so its first material() makes a fresh copy.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      sortingOrder(o.sortingOrder),
      kind_(o.kind_),
      materials_(o.materials_),
      ownCopy_(o.materials_.size(), false) {}

Renderer::~Renderer() {
  // Normally gone in OnDisable; this covers a runtime torn down with its objects still enabled.
  if (world_) world_->Remove(this);
}

void Renderer::OnEnable() { runtime().Extension<RenderWorld>().Add(this); }

void Renderer::OnDisable() {
  if (world_) world_->Remove(this);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  // Passing null here still creates a slot, and a null slot draws nothing, unlike an empty list,
  // which draws with the default.
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    ownCopy_.push_back(false);
    return;
  }
  materials_[0] = std::move(material);
  // Without this reset, material() would hand out the new shared asset itself and edits would
  // reach its other holders.
  ownCopy_[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  ownCopy_.assign(materials_.size(), false);
}

Material& Renderer::OwnCopy(size_t slot) {
  if (slot >= materials_.size()) {
    materials_.resize(slot + 1);
    ownCopy_.resize(slot + 1, false);
  }
  if (!ownCopy_[slot]) {
    // An empty slot gets a new default material, so asking for it makes a slot that drew nothing
    // draw.
    materials_[slot] = materials_[slot] ? std::make_shared<Material>(*materials_[slot])
                                        : std::make_shared<Material>(RenderWorld::DefaultShader(kind_));
    ownCopy_[slot] = true;
  }
  return *materials_[slot];
}

Material& Renderer::material() { return OwnCopy(0); }

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  size_t n = std::max<size_t>(1, materials_.size());
  for (size_t i = 0; i < n; ++i) out.push_back(&OwnCopy(i));
  return out;
}

Bounds Renderer::bounds() const { return localBounds().Transformed(drawMatrix()); }

Matrix4 Renderer::drawMatrix() const { return transform().localToWorldMatrix(); }

// ---- MeshRenderer, SpriteRenderer ------------------------------------------------------------------

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> material)
    : Renderer(RendererKind::Mesh), mesh(std::move(m)) {
  // A null material must not be set, or the mesh would vanish instead of using the world's
  // default.
  if (material) SetSharedMaterial(std::move(material));
}

Vector2 SpriteRenderer::size() const {
  if (!sprite) return Vector2(0);
  float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
  const Texture* t = sprite->texture.get();
  if (!t || t->width <= 0 || t->height <= 0) return Vector2(1);
  // The rect holds fractions of the texture: a width of 0.5 on 256 pixels at 100 per unit gives
  // 1.28 units.
  return Vector2(sprite->rect.z * static_cast<float>(t->width),
                 sprite->rect.w * static_cast<float>(t->height)) /
         ppu;
}

Bounds SpriteRenderer::localBounds() const {
  if (!sprite) return {};
  Vector2 s = size();
  Vector2 pivot = sprite->pivot;
  // Mirroring moves the extents to the pivot's other side: with width 2 and pivot 0.25, -0.5 to
  // 1.5 becomes -1.5 to 0.5.
  if (flipX) pivot.x = 1.0f - pivot.x;
  if (flipY) pivot.y = 1.0f - pivot.y;
  Vector2 lo = -pivot * s, hi = (Vector2(1) - pivot) * s;
  return Bounds::FromMinMax(Vector3(lo, 0), Vector3(hi, 0));
}

Tween DOColor(SpriteRenderer& r, const Color& to, float duration) {
  // The callbacks hold a handle, not the reference, and test it on each call because the tween may
  // outlast the renderer.
  Handle<SpriteRenderer> h(&r);
  return r.runtime().tweens().ToColor([h] { return h ? h->color : Color::White(); },
                                      [h](const Color& c) {
                                        if (h) h->color = c;
                                      },
                                      to, duration, &r, &r);
}

Tween DOFade(SpriteRenderer& r, float alpha, float duration) {
  Handle<SpriteRenderer> h(&r);
  return r.runtime().tweens().ToFloat([h] { return h ? h->color.a : 1.0f; },
                                      [h](float a) {
                                        if (h) h->color.a = a;
                                      },
                                      alpha, duration, &r, &r);
}

}  // namespace engine
