// Lights for the back end's lit shaders. A light shines along its object's forward (directional and
// spot) or from its position (point and spot), on the objects whose layer is in its cullingMask.
// Like renderers it joins the runtime's RenderWorld in OnEnable and leaves in OnDisable, so a
// disabled light, or one on an inactive object, lights nothing.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RenderWorld;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  Light() = default;
  explicit Light(LightType t) : type(t) {}
  Light(const Light& other);
  ~Light() override;

  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;      // point and spot
  float spotAngle = 30;  // spot: the full cone angle in degrees
  LightShadows shadows = LightShadows::None;
  uint32_t cullingMask = 0xFFFFFFFFu;

  Vector3 direction() const;  // world forward
  bool LightsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  RenderWorld* world_ = nullptr;
  int worldSlot_ = -1;
};

}  // namespace engine
