/*
 * Runs one opponent as a state machine stepped once per frame: it strolls by the entrance, walks
 * to a drawn shelf, stands there, wears the item and draws again. Setup starts the stroll and
 * Activate the shopping, while Update does nothing as long as isActive is false. ChooseShelf
 * leaves its decision in chosenShelf, which Update reads afresh each frame, so a shelf that has
 * gone simply leads to a new draw. Shelf lists come from MapManager, starting outfits from
 * EnemyManager.
 */
#include "characters/Enemy.h"

#include <glm/geometric.hpp>

#include "catalogue/Item.h"
#include "characters/EnemyManager.h"
#include "characters/Titles.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Text.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/Shelf.h"

namespace {

// Must match the cases 0 to 10 of DrawLines. A number without a case there yields no lines, so
// ChooseShelf would pass over it.
constexpr int kCategories =
    11;  // skirts, shoes, shirts, hats, hair, emotions, dresses, bags, wings, neck, glasses

void SetMeshActive(const engine::Handle<engine::MeshRenderer>& mesh, bool active) {
  if (mesh) mesh->gameObject()->SetActive(active);
}

// Draws one preset and starts its wear on the manager: the manager's object stays active while an
// opponent's may be switched off between levels.
template <class Type>
void StartIdentityPreset(EnemyManager& manager, Enemy& enemy, const std::vector<Type>& presets) {
  // With no presets there is nothing to index, so the slot keeps what it has.
  if (presets.empty()) return;
  Type type = presets[static_cast<size_t>(enemy.runtime().random.Range(0, static_cast<int>(presets.size())))];
  if (manager.gameObject()->activeInHierarchy()) manager.StartTask(enemy.ie_WearPreset(type));
}

}  // namespace

// ---- identity and start -------------------------------------------------------------------------

void Enemy::Setup(const std::string& name) {
  isActive = true;
  curState = EnemyState::Wandering;
  // The target is kept as well as sent to the agent, because Update measures arrival against it.
  wanderPos = AroundEntrance(0, 3, -5, 5);
  SetDestination(wanderPos);
  candidateName = name;
  if (nameTxt) nameTxt->SetText(name);
  SetupIdentity();
}

void Enemy::SetupIdentity() {
  engine::Random& random = runtime().random;
  const TitleEntry& title = kTitles[static_cast<size_t>(random.Range(0, static_cast<int>(kTitles.size())))];
  if (titTxt) {
    titTxt->SetText(title.text);
    // A colour text that cannot be parsed leaves the label in its present colour.
    if (auto colour = engine::ui::ParseColor(title.colour)) titTxt->color = *colour;
  }
  // A new identity replaces whatever the last one (or the last level) still had on its way.
  CancelPendingWear();
  // The starting outfits are the manager's; a figure without one keeps what it wears.
  EnemyManager* manager = EnemyManager::ins();
  if (!manager) return;
  // These starts have to follow CancelPendingWear, or the new outfit would be cancelled with the
  // old one.
  StartIdentityPreset(*manager, *this, manager->presetEmo);
  StartIdentityPreset(*manager, *this, manager->presetShirt);
  StartIdentityPreset(*manager, *this, manager->presetSkirt);
  StartIdentityPreset(*manager, *this, manager->presetShoe);
  StartIdentityPreset(*manager, *this, manager->presetHair);
}

// If no shelf is found the state is still Shopping, and Update tries again on the next frame.
void Enemy::Activate() {
  isActive = true;
  curState = EnemyState::Shopping;
  ChooseShelf();
}

// ---- shopping -----------------------------------------------------------------------------------

std::vector<const Enemy::ShelfLine*> Enemy::DrawLines(int category) {
  // Without a map each category looks empty, which callers handle like a category with nothing in
  // play. The pointers returned below refer to the map's own lists, so they are for immediate use.
  MapManager* map = MapManager::ins();
  if (!map) return {};
  engine::Random& random = runtime().random;
  switch (category) {
    case 0: return {&map->skirtShelfList};
    case 1: return {&map->shoeShelkList};
    case 2: return {&map->shirtShelfList};
    case 3: {
      const ShelfLine* hats[] = {&map->headphoneShelfList, &map->muShelfList, &map->noShelfList};
      // Only the starting point is random and the rest follow cyclically: drawn = 2 gives
      // noShelfList, headphoneShelfList, muShelfList.
      const int drawn = random.Range(0, 3);
      return {hats[drawn], hats[(drawn + 1) % 3], hats[(drawn + 2) % 3]};
    }
    case 4: return {&map->hairShelfList};
    case 5: return {&map->emotionShelfList};
    case 6: return {&map->dressShelfList};
    case 7: return {&map->bagShelfList};
    case 8: return {&map->wingShelfList};
    case 9:
      if (random.Value() < 0.5f) return {&map->necklaceShelfList, &map->scarfShelfList};
      return {&map->scarfShelfList, &map->necklaceShelfList};
    case 10: return {&map->glassShelfList};
    default: return {};
  }
}

Shelf* Enemy::DrawShelf(const ShelfLine& line) {
  // Shelves the set-up left out of play (or that are gone) offer nothing; the draw is among the rest.
  std::vector<Shelf*> usable;
  usable.reserve(line.size());
  for (const engine::Handle<Shelf>& h : line)
    if (Shelf* s = h.get(); s && s->InPlay() && s->itemPrefab) usable.push_back(s);
  if (usable.empty()) return nullptr;
  return usable[static_cast<size_t>(runtime().random.Range(0, static_cast<int>(usable.size())))];
}

void Enemy::ChooseShelf() {
  shelfWalkTime_ = 0;
  // The draw is among categories, not shelves, so a category with many shelves is no likelier to
  // come first than one with few. The search wraps round: first = 9 tries 9, 10, 0, 1 and so on,
  // each category once.
  const int first = runtime().random.Range(0, kCategories);
  // A line that offers nothing this level is passed over for the category's other lines, then for
  // the next category, in order.
  for (int k = 0; k < kCategories; ++k) {
    Shelf* shelf = nullptr;
    for (const ShelfLine* line : DrawLines((first + k) % kCategories))
      if ((shelf = DrawShelf(*line))) break;
    if (!shelf) continue;
    chosenShelf = shelf;
    engine::SceneObject* stone = shelf->steppingStone.get();
    // Update must measure against this same point, the stepping stone if there is one and the
    // shelf itself otherwise, or arrival would not be noticed.
    SetDestination(stone ? stone->transform().position() : shelf->transform().position());
    warnedNoShelf_ = false;
    return;
  }
  // The empty handle makes Update call this method again every frame, so the flag limits the log
  // to one warning until a shelf is found again.
  chosenShelf.Reset();
  if (!warnedNoShelf_) {
    engine::Log::Warning("Enemy: " + candidateName + " finds no shelf in play");
    warnedNoShelf_ = true;
  }
}

void Enemy::Update() {
  if (!isActive) return;
  const float dt = time().deltaTime;
  const float v = AnimationSpeed();
  // Garments with an Item of their own get the same speed value as the body's animator below.
  for (const engine::Handle<Item>* garment :
       {&itemDress, &itemAdvancedShirt, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
    if (Item* item = garment->get()) item->speed = v;
  if (anim) anim->SetFloat("Speed", v, motionSmoothTime, dt);

  const engine::Vector3 here = transform().position();
  switch (curState) {
    case EnemyState::Wandering:
      // wanderWait limits the length of one walk and is not a pause: arriving draws a new target
      // at once, and a target not reached within the drawn 3 to 9 seconds is dropped.
      if (glm::distance(here, wanderPos) < kReachWander || wanderWait < 0) {
        wanderPos = AroundEntrance(-9, 3, -6, 6);
        SetDestination(wanderPos);
        wanderWait = runtime().random.Range(3.f, 9.f);
      }
      wanderWait -= dt;
      break;
    case EnemyState::Shopping: {
      Shelf* shelf = chosenShelf.get();
      if (!shelf) {
        ChooseShelf();
        break;
      }
      engine::SceneObject* stone = shelf->steppingStone.get();
      const engine::Vector3 target = stone ? stone->transform().position() : shelf->transform().position();
      // The distance is three-dimensional, so a height difference between the figure and the
      // target counts towards the 0.4 limit too.
      if (glm::distance(here, target) < kReachShelf) {
        curState = EnemyState::WearingClothes;
        wearingTime = 0;
        break;
      }
      // Counts walking time towards the current shelf only, since ChooseShelf sets it back to
      // zero. The new draw may return the same shelf.
      shelfWalkTime_ += dt;
      if (shelfWalkTime_ > kShelfWalkSeconds) {
        engine::Log::Warning("Enemy: " + candidateName + " did not reach shelf " + shelf->gameObject()->name +
                             " in time; choosing another");
        ChooseShelf();
      }
      break;
    }
    case EnemyState::WearingClothes:
      wearingTime += dt;
      if (wearingTime > kWearSeconds) {
        // The item has to be worn before ChooseShelf overwrites chosenShelf. If the shelf vanished
        // during the wait, nothing is worn and shopping goes on.
        if (Shelf* shelf = chosenShelf.get())
          if (Item* item = shelf->itemPrefab.get()) ChooseClothesType(*item);
        ChooseShelf();
        curState = EnemyState::Shopping;
        wearingTime = 0;
      }
      break;
    // Nothing is steered in these states, but the speed values above are still updated.
    case EnemyState::Idle:
    case EnemyState::Performance: break;
  }
}

// Current speed as a share of the agent's top speed: moving at 1.5 with a top speed of 3 gives
// 0.5. A missing agent or a top speed of zero counts as standing still, which also avoids dividing
// by zero.
float Enemy::AnimationSpeed() const {
  engine::NavMeshAgent* a = agent.get();
  if (!a || a->speed <= 0) return 0;
  return glm::length(a->velocity()) / a->speed;
}

// ---- end of shopping and reset ------------------------------------------------------------------

bool Enemy::WearFrom(const ShelfLine& line) {
  Shelf* shelf = DrawShelf(line);
  Item* item = shelf ? shelf->itemPrefab.get() : nullptr;
  if (!item) return false;
  ChooseClothesType(*item);
  return true;
}

// Fills empty slots only, so whatever was picked while shopping stays. A full dress counts as both
// skirt and shirt, hence the double test on those two.
void Enemy::WearAllClothes() {
  MapManager* map = MapManager::ins();
  if (!map) return;
  if (hatType == HatType::None) WearFrom(map->muShelfList);
  if (dressType == FullDressType::None && skirtType == SkirtType::None) WearFrom(map->skirtShelfList);
  if (dressType == FullDressType::None && shirtType == ShirtType::None) WearFrom(map->shirtShelfList);
  if (shoeType == ShoeType::None) WearFrom(map->shoeShelkList);
  if (hairType == HairType::None) WearFrom(map->hairShelfList);
  // One accessory at most, and none when the drawn kind is already worn.
  const float r = runtime().random.Value();
  // One draw picks the kind: 0.5 means the neck, and if something is already worn there, wings and
  // bags are not tried instead.
  if (r < 0.33f) {
    if (wingType == WingType::None) WearFrom(map->wingShelfList);
  } else if (r < 0.66f) {
    if (neckType == NeckType::None) WearFrom(map->scarfShelfList);
  } else if (bagType == BagType::None) {
    WearFrom(map->bagShelfList);
  }
  if (glassType == GlassType::None) WearFrom(map->glassShelfList);
}

void Enemy::ResetEnemy(const std::string& name) {
  WearNothing();
  engine::NavMeshAgent* a = agent.get();
  // The agent is off while the figure is placed, and must be on again before Setup, because
  // SetDestination ignores a disabled agent and the first stroll target would be lost.
  if (a) a->SetEnabled(false);
  transform().SetPosition(AroundEntrance(0, 3, -5, 5));
  transform().SetLocalRotation(engine::math::Identity());
  if (model) model->transform().SetRotation(engine::math::Identity());
  if (a) a->SetEnabled(true);
  wearingTime = 0;
  // Comes after WearNothing so that the starting outfit this begins is not taken off again.
  Setup(name);
  if (anim) {
    anim->Play("Move");
    // Sets the speed directly, without the smoothing time Update passes, so no leftover walking
    // speed shows after the reset.
    anim->SetFloat("Speed", 0);
  }
}

// ---- small helpers ------------------------------------------------------------------------------

engine::Vector3 Enemy::AroundEntrance(float rightMin, float rightMax, float forwardMin, float forwardMax) {
  engine::Random& random = runtime().random;
  MapManager* map = MapManager::ins();
  engine::SceneObject* init = map ? map->initPos.get() : nullptr;
  // Both numbers are drawn before the entrance is checked, so the random sequence advances equally
  // with or without one.
  const float alongRight = random.Range(rightMin, rightMax);
  const float alongForward = random.Range(forwardMin, forwardMax);
  // Without an entrance the figure's own position is the answer, so it stays where it is.
  if (!init) return transform().position();
  const engine::Transform& t = init->transform();
  // The offsets follow the entrance's own axes, so turning the entrance object turns the whole
  // area with it.
  return t.position() + t.right() * alongRight + t.forward() * alongForward;
}

// A request made while the agent is missing or disabled is dropped, not remembered for later.
void Enemy::SetDestination(const engine::Vector3& target) {
  if (engine::NavMeshAgent* a = agent.get(); a && a->isActiveAndEnabled()) a->SetDestination(target);
}

void Enemy::HideUpperArm(bool hide) {
  SetMeshActive(rightArmUpMesh, !hide);
  SetMeshActive(leftArmUpMesh, !hide);
}

void Enemy::HideLowerArm(bool hide) {
  SetMeshActive(rightArmDownMesh, !hide);
  SetMeshActive(leftArmDownMesh, !hide);
}

void Enemy::HideBody(bool hide) { SetMeshActive(bodyTopMesh, !hide); }

// Does not test isActive, so the labels of a paused opponent keep turning to the camera.
void Enemy::LateUpdate() {
  engine::SceneObject* holder = textHolder.get();
  if (!holder) return;
  // The rig's camera; a scene without the rig (a lobby preview) uses its main camera.
  CameraController* rig = CameraController::ins();
  engine::Camera* cam = rig && rig->cam ? rig->cam.get() : engine::Camera::main(runtime());
  if (!cam) return;
  engine::Transform& t = holder->transform();
  t.LookAt(cam->transform().position());
  // The texts face -z; turning half a turn shows their front to the camera.
  t.SetRotation(t.rotation() * engine::math::AngleAxis(180, engine::math::Up));
}

// Handles are passed on one by one after the base class has dealt with its own, so a new handle
// field in Enemy needs a line here.
void Enemy::OnRemap(const engine::Remap& remap) {
  Character::OnRemap(remap);
  remap(agent);
  remap(model);
  remap(nameTxt);
  remap(titTxt);
  remap(textHolder);
  remap(chosenShelf);
}
