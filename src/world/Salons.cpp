/*
 * Runs the floor-ring countdown shared by the salon stations and what each does when it completes.
 * Entering refills the arc, each stay callback takes some off, and once it falls below zero Fire
 * runs and isSit blocks another run until the player leaves. Hair desks seat the player or show a
 * message; skin capsules take the player in and turn the glass. PlayerController, FeelingManager
 * and UIManager are reached through ins(), with null checked each time.
 */
#include "world/Salons.h"

#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "screens/framework/StringLocalKey.h"
#include "screens/framework/UIManager.h"
#include "world/Shelf.h"

namespace {
constexpr float kFullArc = 360;
// Parked out of reach of the countdown until the player leaves.
constexpr float kDoneArc = 9999;
constexpr const char* kArcProperty = "_Arc2";
constexpr float kDoorSeconds = 1;

bool IsPlayer(const engine::Collider& other) { return other.CompareTag("Player"); }

void PlayOneShot(SoundInfor FeelingManager::*sound) {
  if (FeelingManager* fm = FeelingManager::ins()) fm->PlaySoundOneShot(fm->*sound);
}
}  // namespace

void SalonStation::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  if (steppingStone) steppingStone->SetActive(true);
  if (backupCircle) backupCircle->transform().SetLocalPosition({0, 0.001f, 0});
  // A refill on entry means that time from a visit broken off early does not count.
  curtime = kFullArc;
  if (PlayerController* player = PlayerController::ins())
    if (engine::ui::Image* ring = player->mainCircle.get()) ring->color = Shelf::kGreen;
}

void SalonStation::OnTriggerStay(engine::Collider& other) {
  if (!IsPlayer(other) || isSit) return;
  // Drains 360 degrees in 1.5 s, or 240 a second: a fixed step of 0.02 s takes off 4.8.
  curtime -= time().fixedDeltaTime * kFullArc / kRingSeconds;
  if (radialMat) radialMat->SetFloat(kArcProperty, curtime);
  if (curtime >= 0) return;
  curtime = kDoneArc;
  // The arc is drawn full again, while curtime holds the parked value.
  if (radialMat) radialMat->SetFloat(kArcProperty, kFullArc);
  Fire();
  // Once per visit, whatever the station made of it.
  isSit = true;
}

void SalonStation::OnTriggerExit(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  if (backupCircle) {
    backupCircle->transform().SetLocalPosition({0, 0.005f, 0});
    backupCircle->SetActive(true);
  }
  isSit = false;
}

void SalonStation::OnRemap(const engine::Remap& remap) {
  remap(steppingStone);
  remap(backupCircle);
}

void HairSalon::Fire() {
  PlayerController* player = PlayerController::ins();
  if (!player) return;
  if (player->hairType != HairType::None) {
    PlayOneShot(&FeelingManager::circleSound);
    player->SitDown(transform());
  } else {
    // Nothing to recolour.
    PlayOneShot(&FeelingManager::wearFailSound);
    if (UIManager* ui = UIManager::ins()) ui->ShowMsg(StringLocalKey::keyMessageHairSalon, "");
  }
}

void SkinSalon::Fire() {
  PlayOneShot(&FeelingManager::circleSound);
  if (PlayerController* player = PlayerController::ins()) player->EnterSkinCapsule(transform());
  RotateDoor(true);
}

void SkinSalon::RotateDoor(bool isBack) {
  // A swing still running would pull the glass against the new one.
  if (rotTw) rotTw.Kill();
  if (!glass) return;
  engine::Vector3 to = isBack ? engine::Vector3(0, 180, 0) : engine::Vector3(0, 0, 0);
  rotTw = engine::DOLocalRotate(glass->transform(), to, kDoorSeconds).SetEase(engine::Ease::Linear);
}

void SkinSalon::OnRemap(const engine::Remap& remap) {
  SalonStation::OnRemap(remap);
  remap(glass);
  rotTw = {};  // the original's door tween is not the copy's
}
