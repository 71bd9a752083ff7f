/*
 * Keeps a light's entry in its runtime's RenderWorld in step with whether the light is enabled.
 */
#include "engine/render/Light.h"

#include "engine/Runtime.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// world_ and worldSlot_ keep their defaults, so a copy starts outside the RenderWorld.
Light::Light(const Light& o)
    : Component(o),
      type(o.type),
      color(o.color),
      intensity(o.intensity),
      range(o.range),
      spotAngle(o.spotAngle),
      shadows(o.shadows),
      cullingMask(o.cullingMask) {}

Light::~Light() {
  if (world_) world_->Remove(this);
}

Vector3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() { runtime().Extension<RenderWorld>().Add(this); }

void Light::OnDisable() {
  if (world_) world_->Remove(this);
}

}  // namespace engine
