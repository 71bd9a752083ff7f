// A soft dark disc on the ground under its object (a figure): figures built from primitives look
// grounded without a shadow map. The disc lies flat at the object's origin (a figure's feet), its
// radius scaled by the object's horizontal scale, and fades from `opacity` at the middle to nothing
// at the rim. Like lights it joins the runtime's RenderWorld in OnEnable and leaves in OnDisable; a
// camera draws the discs of the layers it draws, all of them in one instanced draw.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RenderWorld;

class BlobShadow : public Component {
 public:
  BlobShadow() = default;
  explicit BlobShadow(float r, float o = 0.38f) : radius(r), opacity(o) {}
  BlobShadow(const BlobShadow& other);
  ~BlobShadow() override;

  float radius = 0.34f;   // metres, before the object's scale
  float opacity = 0.38f;  // at the middle
  float lift = 0.012f;    // above the origin, clear of the floor it lies on

  // The disc's centre and radius in world space.
  Vector3 centre() const;
  float worldRadius() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  RenderWorld* world_ = nullptr;
  int worldSlot_ = -1;
};

}  // namespace engine
