// The store's two stations beside the shelves: hair-salon desks (a player wearing a hair sits down to
// recolour it) and skin-salon capsules (the player steps in to change skin colour). Both use the
// shelves' floor ring: 1.5 s on it fires the station once per visit.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Tween.h"

namespace engine {
class Material;
class SceneObject;
class Transform;
}  // namespace engine

class SalonStation : public engine::Component {
 public:
  static constexpr float kRingSeconds = 1.5f;

  engine::Handle<engine::SceneObject> steppingStone;
  std::shared_ptr<engine::Material> radialMat;
  engine::Handle<engine::SceneObject> backupCircle;
  float curtime = 360;
  bool isSit = false;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnRemap(const engine::Remap& remap) override;
  // The ring has completed this visit.
  virtual void Fire() = 0;
};

class HairSalon : public SalonStation {
 public:
  std::string TypeName() const override { return "HairSalon"; }

 protected:
  void Fire() override;
};

class SkinSalon : public SalonStation {
 public:
  engine::Handle<engine::SceneObject> glass;
  engine::Tween rotTw;

  void RotateDoor(bool isBack);
  std::string TypeName() const override { return "SkinSalon"; }

 protected:
  void Fire() override;
  void OnRemap(const engine::Remap& remap) override;
};
