// An AI opponent: strolls by the entrance before the level, then goes shelf to shelf, stands 2 s at
// each and wears its item for free; at the end of shopping it fills what it still lacks from the
// level's shelves. Its runway walk and its score are the show's and the judging's.
#pragma once

#include <string>
#include <vector>

#include "characters/Character.h"
#include "core/Enums.h"
#include "engine/Math.h"

namespace engine {
class SceneObject;
class NavMeshAgent;
class TextMesh;
}  // namespace engine
class Shelf;

class Enemy : public Character {
 public:
  static constexpr float kWearSeconds = 2.f;
  static constexpr float kReachShelf = 0.4f;
  static constexpr float kReachWander = 0.3f;
  // A shelf not reached within this many seconds of walking (blocked, or its ring off the walkable
  // floor) is given up for another, so no opponent stands still for the rest of the level.
  static constexpr float kShelfWalkSeconds = 20.f;

  engine::Handle<engine::NavMeshAgent> agent;
  EnemyState curState = EnemyState::Idle;
  engine::Handle<engine::SceneObject> model;
  engine::Handle<engine::TextMesh> nameTxt, titTxt;
  engine::Handle<engine::SceneObject> textHolder;
  bool isActive = false;
  std::string candidateName;
  int playerRated = 0;
  int totalScore = 0;
  engine::Handle<Shelf> chosenShelf;
  float motionSmoothTime = 0.1f;
  float wearingTime = 0;
  engine::Vector3 wanderPos{0, 0, 0};
  float wanderWait = 0;
  engine::TaskHandle catwalkRou;

  void Setup(const std::string& name);
  void SetupIdentity();
  void Activate();
  void ChooseShelf();
  void WearAllClothes();
  void ResetEnemy(const std::string& name);

  // Judging and the runway walk.
  void CalculateScore();
  void DoCatwalk();
  void StopCatwalk();
  engine::Task ie_DoCatwalk();

  void HideUpperArm(bool hide) override;
  void HideLowerArm(bool hide) override;
  void HideBody(bool hide) override;

  std::string TypeName() const override { return "Enemy"; }

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  using ShelfLine = std::vector<engine::Handle<Shelf>>;
  // The lines of a drawn category (0 skirts ... 10 glasses) in the order to try them: hats and necks
  // draw which of their lines comes first, the others follow.
  std::vector<const ShelfLine*> DrawLines(int category);
  // A uniformly drawn shelf of `line` among those in play this level; null when there is none.
  Shelf* DrawShelf(const ShelfLine& line);
  // Wears the item of a drawn shelf of `line`; false when the line offers nothing.
  bool WearFrom(const ShelfLine& line);
  // initPos + right x [rightMin, rightMax] + forward x [forwardMin, forwardMax], drawn in that order.
  engine::Vector3 AroundEntrance(float rightMin, float rightMax, float forwardMin, float forwardMax);
  void SetDestination(const engine::Vector3& target);
  float AnimationSpeed() const;

  float shelfWalkTime_ = 0;
  bool warnedNoShelf_ = false;
};
