/*
 * Decides afresh in each Update whether the wall is shown, so it returns once neither the distance
 * nor the camera test holds.
 */
#include "world/Wall.h"

#include "characters/PlayerController.h"
#include "engine/SceneObject.h"
#include "engine/render/Renderer.h"
#include "world/CameraController.h"

void Wall::Update() {
  bool hide = false;
  if (PlayerController* player = PlayerController::ins())
    hide = glm::distance(transform().position(), player->transform().position()) < kHideDistance;
  if (!hide)
    if (CameraController* rig = CameraController::ins())
      hide = rig->HitTransform() == &transform() || rig->BlocksSight(&transform());
  // Only the renderer is switched, not the wall's own object, so Update can show it again.
  if (engine::MeshRenderer* r = render.get()) r->SetEnabled(!hide);
  for (const auto& child : listChildRen)
    if (engine::SceneObject* o = child.get()) o->SetActive(!hide);
}

void Wall::OnRemap(const engine::Remap& remap) {
  remap(render);
  for (auto& child : listChildRen) remap(child);
}
