/*
 * Keeps the renderers, cameras, lights and blob shadows that have joined, and turns the renderers
 * into a sorted draw list for one camera. Members hold a pointer back to the world and their slot
 * in its list, and both must change together with the list. CollectDrawList filters by layer and
 * view volume, picks a full or low-detail mesh, and pushes an item for each part that has a
 * material. A second pass then evens out the detail among renderers sharing a mesh, and the final
 * sort by packed key comes last because that pass relies on push order.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshDetail.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"

namespace engine {

RenderWorld::RenderWorld(Runtime& runtime) : runtime_(runtime), lowDetail_(std::make_unique<LowDetailCache>()) {
  // The kind's numeric value is the index, here and in DefaultMaterial, so a new kind needs this
  // bound raised too.
  for (int k = 0; k < 4; ++k) {
    const char* shader = DefaultShader(static_cast<RendererKind>(k));
    defaults_[k] = std::make_shared<Material>(shader, std::string("Default-") + shader);
  }
}

RenderWorld::~RenderWorld() {
  // Objects go before extensions, so normally nothing is left; whatever is must not call back here.
  for (Renderer* r : renderers_) r->world_ = nullptr;
  for (Camera* c : cameras_) c->world_ = nullptr;
  for (Light* l : lights_) l->world_ = nullptr;
  for (BlobShadow* b : shadows_) b->world_ = nullptr;
}

const char* RenderWorld::DefaultShader(RendererKind kind) {
  switch (kind) {
    case RendererKind::Mesh: return "Standard";
    case RendererKind::Sprite: return "Sprite";
    case RendererKind::Particles: return "Particle";
    case RendererKind::Text: return "Text";
  }
  return "Standard";
}

const Material& RenderWorld::DefaultMaterial(RendererKind kind) const {
  return *defaults_[static_cast<int>(kind)];
}

// ---- membership ------------------------------------------------------------------------------------

// Swap-remove keeps joining and leaving O(1); each member remembers its slot.
template <class T>
void RenderWorld::Join(std::vector<T*>& list, T* item) {
  // A member that already belongs to a world is left alone, so adding twice does not list it
  // twice.
  if (item->world_) return;
  item->world_ = this;
  item->worldSlot_ = static_cast<int>(list.size());
  list.push_back(item);
}

template <class T>
void RenderWorld::Leave(std::vector<T*>& list, T* item) {
  int slot = item->worldSlot_;
  // Checks that the slot really holds this item, so removing one that is not listed changes
  // nothing.
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[slot] != item) return;
  // Taking slot 1 out of [A, B, C] leaves [A, C] with C's slot now 1. The item's own slot is reset
  // last, since it may itself be the last element.
  list[slot] = list.back();
  list[slot]->worldSlot_ = slot;
  list.pop_back();
  item->world_ = nullptr;
  item->worldSlot_ = -1;
}

void RenderWorld::Add(Renderer* r) {
  // Must be tested before Join sets world_. Swap-remove shuffles the list, so this number is what
  // keeps equal items in joining order; leaving and rejoining gives a new one.
  if (!r->world_) r->joinOrder_ = ++nextJoin_;
  Join(renderers_, r);
}
void RenderWorld::Remove(Renderer* r) { Leave(renderers_, r); }
void RenderWorld::Add(Camera* c) {
  if (!c->world_) c->order_ = ++nextCameraOrder_;
  Join(cameras_, c);
}
void RenderWorld::Remove(Camera* c) { Leave(cameras_, c); }
void RenderWorld::Add(Light* l) { Join(lights_, l); }
void RenderWorld::Remove(Light* l) { Leave(lights_, l); }
void RenderWorld::Add(BlobShadow* s) { Join(shadows_, s); }
void RenderWorld::Remove(BlobShadow* s) { Leave(shadows_, s); }

std::vector<Camera*> RenderWorld::Cameras() const {
  // Sorts a copy, because the stored slots depend on the order of cameras_. Cameras with a target
  // texture come first, then lower depth, then the earlier joined.
  std::vector<Camera*> out = cameras_;
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
    if (at != bt) return at;
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->order_ < b->order_;
  });
  return out;
}

// ---- draw lists ------------------------------------------------------------------------------------

namespace {

// How much closer than the bound a renderer may be and still draw low with the rest of its mesh.
constexpr float kNearlyFar = 1.5f;

struct Plane {
  Vector3 n;
  float d;
};

// The six planes of the view volume, pointing inwards (from the rows of projection × view).
std::array<Plane, 6> FrustumPlanes(const Matrix4& m) {
  // glm matrices are indexed column first, so a row has to be gathered across the four columns.
  auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> planes;
  // The normals are not scaled to unit length. OutsideFrustum tests only the sign of the sum,
  // which scaling would not change.
  for (int i = 0; i < 6; ++i) planes[i] = {Vector3(raw[i]), raw[i].w};
  return planes;
}

bool OutsideFrustum(const std::array<Plane, 6>& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // How far the box extends along the plane's normal. A box is rejected only if it lies wholly
    // behind a single plane, so some boxes near the volume's corners pass although they are out of
    // view.
    float reach = glm::dot(b.extents, glm::abs(p.n));
    if (glm::dot(p.n, b.center) + p.d + reach < 0) return true;
  }
  return false;
}

// A float's bits as an unsigned number in the same order as the floats.
uint32_t Orderable(float f) {
  auto u = std::bit_cast<uint32_t>(f);
  // Negative floats grow in magnitude as their bits grow, so all bits are flipped; the others just
  // get the top bit. -1 becomes 0x407FFFFF and 1 becomes 0xBF800000, in the right order.
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Packs the order into one number, most significant first: bit 63 for transparent, bits 48 to 62
// for the queue, 32 to 47 for the sorting order, and the low 32 for depth. The clamps keep each
// field from spilling into the next. Opaque items ignore the sorting order.
uint64_t SortKey(bool transparent, int queue, int sortingOrder, float depth) {
  uint64_t key = transparent ? (1ull << 63) : 0;
  key |= static_cast<uint64_t>(std::clamp(queue, -16384, 16383) + 16384) << 48;
  if (transparent) {
    key |= static_cast<uint64_t>(std::clamp(sortingOrder, -32768, 32767) + 32768) << 32;
    key |= ~Orderable(depth);  // far first
  } else {
    key |= Orderable(depth);  // near first
  }
  return key;
}

}  // namespace

std::vector<DrawItem> RenderWorld::CollectDrawList(const Camera& camera) const {
  std::vector<DrawItem> out;
  CollectDrawList(camera, out);
  return out;
}

void RenderWorld::CollectDrawList(const Camera& camera, std::vector<DrawItem>& out) const {
  out.clear();
  Matrix4 view = camera.worldToCameraMatrix();
  auto planes = FrustumPlanes(camera.projectionMatrix() * view);
  // Screen pixels per world unit of size at one unit of depth (orthographic: at any depth).
  const float pixelsHigh = camera.pixelRect().w;
  // An orthographic size of 5 on 1080 pixels gives 108 pixels per unit. With a 60 degree field of
  // view it is about 935 at depth 1, and the division by depth below makes that 93.5 at depth 10.
  const float pixelsPerUnit = camera.orthographic
                                  ? pixelsHigh / (2.0f * std::max(camera.orthographicSize, 1e-6f))
                                  : pixelsHigh / (2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
  const float near = std::max(camera.nearClipPlane, 1e-4f);
  // Renderers a little closer than the bound, and the first item of each: they draw low too when
  // another renderer of their mesh does in this view, so one mesh is not split into two batches.
  struct Nearly {
    const MeshRenderer* renderer;
    size_t first;
  };
  std::vector<Nearly> nearly;
  std::vector<const Mesh*> drawnLow;
  const auto frame = static_cast<uint64_t>(runtime_.time.frameCount);
  for (Renderer* r : renderers_) {
    int layer = r->gameObject()->layer;
    if (!camera.DrawsLayer(layer)) continue;
    Matrix4 world = r->drawMatrix();
    Bounds bounds = r->localBounds().Transformed(world);
    if (bounds.empty) continue;
    if (frustumCulling && OutsideFrustum(planes, bounds)) continue;

    DrawItem item;
    item.renderer = r;
    item.kind = r->kind();
    item.world = world;
    item.joinOrder = r->joinOrder_;
    item.bounds = bounds;
    item.layer = layer;
    item.depth = (view * Vector4(bounds.center, 1.0f)).z;
    // No materials at all: the default. A slot set to none: that part is not drawn.
    auto slotMaterial = [&](size_t slot) -> const Material* {
      const auto& ms = r->sharedMaterials();
      if (ms.empty()) return &DefaultMaterial(r->kind());
      // Parts beyond the last slot share its material: with two materials, sub-mesh 2 uses slot 1.
      return ms[std::min(slot, ms.size() - 1)].get();
    };
    auto push = [&](const Material* m) {
      if (!m) return;
      item.material = m;
      item.transparent = m->renderMode() == RenderMode::Transparent;
      item.sortKey = SortKey(item.transparent, m->renderQueue, r->sortingOrder, item.depth);
      out.push_back(item);
    };
    switch (r->kind()) {
      case RendererKind::Mesh: {
        const auto* mr = static_cast<const MeshRenderer*>(r);
        const std::shared_ptr<Mesh>* shared = &mr->mesh;
        if (mr->lowDetail && lowDetailBelowPixels > 0) {
          float perUnit = camera.orthographic ? pixelsPerUnit : pixelsPerUnit / std::max(item.depth, near);
          // The diagonal of the world bounds in pixels, so it does not depend on which way a long
          // object points.
          float across = 2.0f * glm::length(bounds.extents) * perUnit;
          if (across < lowDetailBelowPixels && perUnit < lowDetailBelowPixelsPerUnit) {
            shared = &lowDetail_->For(mr->mesh, frame);
            // Recorded only when a real copy came back; For may hand out the source itself.
            if (shared->get() != mr->mesh.get()) drawnLow.push_back(mr->mesh.get());
          } else if (across < lowDetailBelowPixels && perUnit < kNearlyFar * lowDetailBelowPixelsPerUnit) {
            // Remembers where this renderer's items will start, before any is pushed.
            nearly.push_back({mr, out.size()});
          }
        }
        const Mesh* mesh = shared->get();
        item.mesh = mesh;
        item.sharedMesh = shared;
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
          if (mesh->GetTriangles(s).empty()) continue;
          item.subMesh = s;
          push(slotMaterial(static_cast<size_t>(s)));
        }
        break;
      }
      case RendererKind::Sprite:
        item.sprite = static_cast<const SpriteRenderer*>(r);
        push(slotMaterial(0));
        break;
      case RendererKind::Particles:
        item.particles = static_cast<const ParticleSystem*>(r);
        push(slotMaterial(0));
        break;
      case RendererKind::Text:
        item.text = static_cast<const TextMesh*>(r);
        push(slotMaterial(0));
        break;
    }
  }
  if (!nearly.empty() && !drawnLow.empty()) {
    std::sort(drawnLow.begin(), drawnLow.end());
    for (const Nearly& n : nearly) {
      if (!std::binary_search(drawnLow.begin(), drawnLow.end(), n.renderer->mesh.get())) continue;
      const std::shared_ptr<Mesh>* low = &lowDetail_->For(n.renderer->mesh, frame);
      // The items of one renderer lie next to each other until the sort. If it pushed none, the
      // first test of the renderer fails and nothing changes. The sub-mesh numbers still fit,
      // since a copy keeps their count and order.
      for (size_t i = n.first; i < out.size() && out[i].renderer == n.renderer; ++i) {
        out[i].mesh = low->get();
        out[i].sharedMesh = low;
      }
    }
  }
  // std::sort is not stable, so join order and sub-mesh settle equal keys and the list comes out
  // the same way each time.
  std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
    if (a.joinOrder != b.joinOrder) return a.joinOrder < b.joinOrder;
    return a.subMesh < b.subMesh;
  });
}

}  // namespace engine
