/*
 * Moves the camera between the player view, close-ups, the stage and the ceremony, and casts rays
 * each frame to find walls near the view. The rig has two parts: a holder, attached to the player
 * or set free in the world, and a camera placed in local coordinates. Camera moves go through Rig
 * first, which finds both parts and ends their running tweens. Close-ups leave the holder's parent
 * alone, while the stage and ceremony shots detach it, so SetCamMainPos is needed to attach it to
 * the player again.
 */
#include "world/CameraController.h"

#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/render/Camera.h"
#include "engine/ui/Joystick.h"
#include "screens/framework/StringLocalKey.h"
#include "screens/framework/UIManager.h"
#include "world/LevelCalls.h"

namespace {
// Shared by the holder's turn and the camera's glide, so both parts of a close-up end together.
constexpr float kCloseUpSeconds = 1;
constexpr float kStageDelay = 0.5f;
constexpr float kStageSeconds = 3;
constexpr float kCeremonyDelay = 0.5f;
constexpr float kCeremonySeconds = 2;
constexpr float kViewRayLift = 0.3f;
constexpr float kViewRayLength = 6;

void PlaceLocal(engine::Transform& t, const CameraPos& at) {
  t.SetLocalPosition(at.pos);
  t.SetLocalEulerAngles(at.rot);
}
}  // namespace

// Without a player the old hits are cleared, so BlocksSight does not answer from an earlier frame.
void CameraController::Update() {
  PlayerController* player = PlayerController::ins();
  if (!player) {
    hit.reset();
    sightHits.clear();
    return;
  }
  const engine::Transform& p = player->transform();
  auto& physics = runtime().Extension<engine::PhysicsWorld>();
  // Lifted along the player's own up: an upright player at height 0 gives rays starting at height
  // 0.3.
  const engine::Vector3 from = p.position() + p.up() * kViewRayLift;
  hit = physics.Raycast(from, -p.forward(), kViewRayLength, wallLayer);
  // Cleared before the camera is checked, so a missing camera leaves no old hits behind.
  sightHits.clear();
  if (engine::Camera* c = cam.get()) {
    const engine::Vector3 toCamera = c->transform().position() - from;
    // The length ends the ray at the camera, so walls beyond it do not count as blocking.
    sightHits = physics.RaycastAll(from, toCamera, glm::length(toCamera), wallLayer);
  }
}

// Answers from the hits of the last Update; it casts no ray itself.
bool CameraController::BlocksSight(const engine::Transform* t) const {
  for (const auto& h : sightHits)
    if (h.transform() == t) return true;
  return false;
}

// Both pointers are written even when this returns false, and then at least one is null, so
// callers must return at once. The operation text only names the caller in the log.
bool CameraController::Rig(engine::Transform*& holder, engine::Transform*& camera, const char* operation) {
  holder = camHolder ? &camHolder->transform() : nullptr;
  camera = cam ? &cam->transform() : nullptr;
  if (!holder || !camera) {
    engine::Log::Warning(std::string("CameraController:") + operation + ": no camera or holder");
    return false;
  }
  // A move still running (a stage glide when the level reloads) would pull against this one.
  engine::DOKill(*holder);
  engine::DOKill(*camera);
  return true;
}

void CameraController::ClearJoystick() {
  if (engine::ui::Joystick* j = moveJoystick.get()) j->input = {0, 0};
}

void CameraController::SetCamMainPos() {
  engine::Transform *holder, *camera;
  if (!Rig(holder, camera, "SetCamMainPos")) return;
  PlayerController* player = PlayerController::ins();
  // Rig has already ended any running move, so without a player the camera stays where that move
  // had brought it.
  if (!player) {
    engine::Log::Warning("CameraController:SetCamMainPos: no player to follow");
    return;
  }
  holder->SetParent(&player->transform(), false);
  holder->SetLocalPosition({0, 0, 0});
  holder->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  PlaceLocal(*camera, mainCamStat);
}

// Expects Rig to have run first, since it does not end earlier tweens itself.
void CameraController::GlideCamera(engine::Transform& camera, const CameraPos& to) {
  engine::DOLocalMove(camera, to.pos, kCloseUpSeconds);
  engine::DOLocalRotate(camera, to.rot, kCloseUpSeconds);
}

// A missing player or model only drops the holder's turn; the camera still glides to its cabin
// place.
void CameraController::SetCamCabin() {
  engine::Transform *holder, *camera;
  if (!Rig(holder, camera, "SetCamCabin")) return;
  ClearJoystick();
  PlayerController* player = PlayerController::ins();
  engine::SceneObject* model = player ? player->model.get() : nullptr;
  if (!model) {
    engine::Log::Warning("CameraController:SetCamCabin: no player model to face");
  } else {
    // Facing the figure: its turn, half a turn round.
    engine::Quaternion facing = engine::math::Euler({0, 180, 0}) * model->transform().rotation();
    // A model turned 30 degrees about the vertical axis gives a holder turn of 210.
    engine::DORotate(*holder, engine::math::ToEuler(facing), kCloseUpSeconds);
  }
  GlideCamera(*camera, mainCamCabinStat);
}

void CameraController::SetCamHairSalon(engine::Transform& desk) {
  engine::Transform *holder, *camera;
  if (!Rig(holder, camera, "SetCamHairSalon")) return;
  ClearJoystick();
  // The desk's turn is read once, at the call; the holder does not follow a desk that turns later.
  engine::DORotate(*holder, desk.eulerAngles(), kCloseUpSeconds);
  GlideCamera(*camera, mainCamSalonStat);
}

void CameraController::SetCamSkinSalon(engine::Transform& desk) {
  engine::Transform *holder, *camera;
  if (!Rig(holder, camera, "SetCamSkinSalon")) return;
  ClearJoystick();
  engine::DORotate(*holder, desk.eulerAngles(), kCloseUpSeconds);
  GlideCamera(*camera, mainCamSkinSalonStat);
}

// Undoes a close-up only: the holder's parent and position are not touched, so this does not bring
// the camera back from the stage or ceremony.
void CameraController::SetCamGameplayBack() {
  engine::Transform *holder, *camera;
  if (!Rig(holder, camera, "SetCamGameplayBack")) return;
  // Back to the world's turn, whatever the holder had before the close-up.
  engine::DORotate(*holder, {0, 0, 0}, kCloseUpSeconds);
  GlideCamera(*camera, mainCamStat);
}

// The message and the joystick reset come before the Rig check, so they happen even when there is
// no camera to move.
void CameraController::SetCamStage() {
  if (UIManager* ui = UIManager::ins()) ui->ShowMsg(StringLocalKey::keyMessageCamera, "");
  ClearJoystick();
  engine::Transform *holder, *camera;
  if (!Rig(holder, camera, "SetCamStage")) return;
  PlaceLocal(*camera, mainCamStat);
  // Detached first, so the player's movement cannot carry the holder along during the glide. With
  // no parent, the local rotation tween below works in world terms.
  holder->SetParent(nullptr, true);
  holder->SetPosition(preStageCamHolderStat.pos);
  holder->SetEulerAngles(preStageCamHolderStat.rot);
  engine::DOMove(*holder, stageCamHolderStat.pos, kStageSeconds).SetDelay(kStageDelay);
  // The completion captures the runtime and not this, so it does not need the controller to exist
  // when the glide ends, 3.5 seconds after the call.
  engine::Runtime* rt = &runtime();
  engine::DOLocalRotate(*holder, stageCamHolderStat.rot, kStageSeconds)
      .SetDelay(kStageDelay)
      .OnComplete([rt] {
        // The opponents walk once the rating screen is ready to be skipped.
        if (!rt->Extension<LevelCalls>().RateSkipClickable()) return;
        if (EnemyManager* enemies = EnemyManager::ins()) enemies->PerformSignal();
      });
}

// Jumps to the ceremony's starting pose without a tween; SetCamCeremony glides on from there.
void CameraController::SetCamPreCeremony() {
  engine::Transform *holder, *camera;
  if (!Rig(holder, camera, "SetCamPreCeremony")) return;
  holder->SetParent(nullptr, true);
  holder->SetPosition(preCeremonyCamHolderStat.pos);
  holder->SetEulerAngles(preCeremonyCamHolderStat.rot);
  PlaceLocal(*camera, preCeremonyMainCamStat);
}

// If the camera or holder is missing, no tween is made and the callback is not called.
void CameraController::SetCamCeremony(std::function<void()> callback) {
  SetCamPreCeremony();
  // Looked up directly because SetCamPreCeremony has already run Rig; a second call would only
  // repeat its warning.
  engine::Transform* holder = camHolder ? &camHolder->transform() : nullptr;
  engine::Transform* camera = cam ? &cam->transform() : nullptr;
  if (!holder || !camera) return;  // told by SetCamPreCeremony
  engine::DOMove(*holder, ceremonyCamHolderStat.pos, kCeremonySeconds)
      .SetDelay(kCeremonyDelay)
      .SetEase(engine::Ease::InOutCubic);
  engine::DOLocalRotate(*camera, ceremonyMainCamStat.rot, kCeremonySeconds)
      .SetDelay(kCeremonyDelay)
      .SetEase(engine::Ease::Linear);
  // The three tweens share delay and length, so the callback on this one marks the end of the
  // whole move, 2.5 seconds after the call. The holder keeps its starting turn; only the camera
  // rotates.
  engine::DOLocalMove(*camera, ceremonyMainCamStat.pos, kCeremonySeconds)
      .SetDelay(kCeremonyDelay)
      .SetEase(engine::Ease::Linear)
      .OnComplete([callback = std::move(callback)] {
        if (callback) callback();
      });
}

void CameraController::OnRemap(const engine::Remap& remap) {
  remap(cam);
  remap(camHolder);
  remap(moveJoystick);
}
