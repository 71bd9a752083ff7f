// A store wall that hides itself (and the objects listed with it) while the player is within 2.5 units
// of it or the camera rig's view ray behind the player hits it.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class MeshRenderer;
class SceneObject;
}  // namespace engine

class Wall : public engine::Component {
 public:
  static constexpr float kHideDistance = 2.5f;

  engine::Handle<engine::MeshRenderer> render;
  std::vector<engine::Handle<engine::SceneObject>> listChildRen;

  std::string TypeName() const override { return "Wall"; }

 protected:
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;
};
