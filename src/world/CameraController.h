// The game camera on its holder. While shopping the holder hangs on the player, so the camera follows
// from mainCamStat; the cabin and salon views glide the camera to close-ups (1 s, shortest turns); the
// stage and ceremony detach the holder and move it through fixed stations. Each frame it casts the
// view ray behind the player (0.3 up, 6 units, wallLayer) that the walls read.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/SingletonComponent.h"
#include "engine/Math.h"
#include "engine/Physics.h"

namespace engine {
class SceneObject;
class Camera;
class Transform;
namespace ui {
class Joystick;
}
}  // namespace engine

struct CameraPos {
  engine::Vector3 pos{0, 0, 0};
  engine::Vector3 rot{0, 0, 0};
  float timeSwitch = 1;
};

class CameraController : public SingletonComponent<CameraController> {
 public:
  engine::Handle<engine::Camera> cam;
  engine::Handle<engine::SceneObject> camHolder;
  engine::Handle<engine::ui::Joystick> moveJoystick;
  std::optional<engine::RaycastHit> hit;
  CameraPos mainCamStat, mainCamCabinStat, mainCamSalonStat, mainCamSkinSalonStat;
  CameraPos preStageCamHolderStat, stageCamHolderStat;
  CameraPos preCeremonyCamHolderStat, ceremonyCamHolderStat;
  CameraPos preCeremonyMainCamStat, ceremonyMainCamStat;
  int wallLayer = 64;
  std::vector<engine::RaycastHit> sightHits;  // on the line from the player up to the camera

  void SetCamMainPos();
  void SetCamCabin();
  void SetCamHairSalon(engine::Transform& desk);
  void SetCamSkinSalon(engine::Transform& desk);
  void SetCamGameplayBack();
  void SetCamStage();
  void SetCamCeremony(std::function<void()> callback);
  void SetCamPreCeremony();

  // The transform the last view ray hit, or null.
  engine::Transform* HitTransform() const { return hit ? hit->transform() : nullptr; }
  // Whether `t` stood between the player and the camera at the last frame: the view ray behind the
  // player misses walls by the camera whenever the player faces sideways or toward it.
  bool BlocksSight(const engine::Transform* t) const;

  std::string TypeName() const override { return "CameraController"; }

 protected:
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  // The holder and camera transforms with their running moves stopped; false (logged) when either
  // is missing.
  bool Rig(engine::Transform*& holder, engine::Transform*& camera, const char* operation);
  void ClearJoystick();
  void GlideCamera(engine::Transform& camera, const CameraPos& to);
};
