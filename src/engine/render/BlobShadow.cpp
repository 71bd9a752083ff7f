/*
 * Keeps a ground disc registered with the runtime's RenderWorld while enabled, and derives its
 * world placement from the transform on demand.
 */
#include "engine/render/BlobShadow.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// The registration is not copied; a copy joins through its own OnEnable.
BlobShadow::BlobShadow(const BlobShadow& o)
    : Component(o), radius(o.radius), opacity(o.opacity), lift(o.lift) {}

BlobShadow::~BlobShadow() {
  if (world_) world_->Remove(this);
}

Vector3 BlobShadow::centre() const { return transform().position() + Vector3(0, lift, 0); }

// The larger horizontal scale wins: radius 0.34 at scale (2, 1, 3) gives 1.02.
float BlobShadow::worldRadius() const {
  Vector3 s = transform().lossyScale();
  return radius * std::max(std::abs(s.x), std::abs(s.z));
}

void BlobShadow::OnEnable() { runtime().Extension<RenderWorld>().Add(this); }

void BlobShadow::OnDisable() {
  if (world_) world_->Remove(this);
}

}  // namespace engine
