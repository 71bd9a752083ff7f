/*
 * Fills, empties and animates one shelf. Setup stores the offer, puts a copy of the display object
 * on the holder and picks the circle colours; Clear undoes this and switches the triggers off.
 * Between the two, the trigger callbacks run the ring's countdown in curtime, and InPlay keeps it
 * from starting on a shelf with nothing to offer. SetupSteppingStone derives the icon and price
 * from currency, price and ownership, so it must run again whenever one of these changes.
 */
#include "world/Shelf.h"

#include <string>

#include "catalogue/Item.h"
#include "characters/PlayerController.h"
#include "core/GameHelper.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "world/MapManager.h"
#include "world/StoreLinks.h"

namespace {
constexpr const char* kArc = "_Arc2";
constexpr float kFullTurn = 360;
constexpr float kVisitDone = 9999;
constexpr float kCullRaise = 0.5f;
constexpr engine::Vector3 kRingOnFloor{0, 0.001f, 0};
constexpr engine::Vector3 kRingAtRest{0, 0.005f, 0};
}  // namespace

void Shelf::Setup(Item* item, engine::SceneObject* deco, Currency itemCurrency, int itemPrice) {
  itemPrefab = item;
  outOfPlay_ = false;
  SetTriggersEnabled(true);
  if (engine::SceneObject* hold = itemHold.get()) {
    // Setup may run again on a filled shelf, so the previous display copy goes first.
    GameHelper::RemoveAllChild(hold->transform());
    if (deco) {
      engine::SceneObject* copy = runtime().Instantiate(*deco, &hold->transform());
      copy->transform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
      copy->transform().SetLocalPosition({0, 0, 0});
    }
  }
  currency = itemCurrency;
  price = itemPrice;
  // Reads itemPrefab, currency and price, so it has to follow their assignment.
  SetupSteppingStone();

  isPinkCir = item && GetItemPoint(*item) > 2;
  if (engine::SpriteRenderer* base = backupCircle.get()) {
    base->sprite = isPinkCir ? pinkCircle : whiteCircle;
    base->sortingOrder = isPinkCir ? floor_layer::kPinkCircle : floor_layer::kWhiteCircle;
  }
  if (engine::SpriteRenderer* ring = activeCircle.get()) ring->color = isPinkCir ? kPink : kGreen;
}

// Returns 0 without a map, which makes the item a plain green one. The 5 taken off means a full
// dress needs 8 to pass Setup's test for pink (8 - 5 = 3), where another item needs 3.
int Shelf::GetItemPoint(const Item& item) {
  MapManager* map = MapManager::ins();
  engine::Runtime* rt = map ? &map->runtime() : nullptr;
  if (!rt) return 0;
  int score = rt->Extension<StoreLinks>().ScoreOf(item, map->currentTheme.theme);
  return item.itemType == ItemType::FullDress ? score - 5 : score;
}

// Hides everything first and then shows at most one icon, so free and owned items end up with a
// bare ring.
void Shelf::SetupSteppingStone() {
  SetShown(adIcon, false);
  SetShown(goldIcon, false);
  if (engine::TextMesh* text = priceTxt.get()) text->SetText("");
  if (currency == Currency::FREE) return;
  Item* item = itemPrefab.get();
  if (item && runtime().Extension<StoreLinks>().Owns(item->itemId)) return;
  if (currency == Currency::ADS) {
    SetShown(adIcon, true);
  } else if (currency == Currency::COIN) {
    SetShown(goldIcon, true);
    if (engine::TextMesh* text = priceTxt.get()) text->SetText(std::to_string(price));
  }
}

void Shelf::Culling() {
  if (const engine::Transform* eye = CullingEye(runtime()))
    CullToward(runtime().Extension<engine::PhysicsWorld>(), eye->position());
}

void Shelf::CullToward(const engine::PhysicsWorld& physics, const engine::Vector3& eye) {
  engine::SceneObject* hold = itemHold.get();
  if (!hold) return;
  engine::Vector3 from = hold->transform().position() + engine::Vector3(0, kCullRaise, 0);
  // The ray is as long as the distance to the eye, so something behind the camera does not hide
  // the item.
  engine::Vector3 toward = eye - from;
  hold->SetActive(!physics.Raycast(from, toward, glm::length(toward), raycastBlockLayer).has_value());
}

void Shelf::Clear() {
  itemPrefab = {};
  outOfPlay_ = true;
  if (engine::SceneObject* hold = itemHold.get()) GameHelper::RemoveAllChild(hold->transform());
  SetShown(steppingStone, false);
  SetShown(adIcon, false);
  SetShown(goldIcon, false);
  if (engine::TextMesh* text = priceTxt.get()) text->SetText("");
  currency = Currency::FREE;
  price = 0;
  isPinkCir = false;
  curtime = kFullTurn;
  SetTriggersEnabled(false);
}

// A shelf that was never set up has no item, and a cleared one has the flag as well; either keeps
// the ring idle.
bool Shelf::InPlay() const { return !outOfPlay_ && itemPrefab; }

void Shelf::SetTriggersEnabled(bool enabled) {
  // Only triggers are switched; a solid collider on the same object keeps its state.
  for (engine::Collider* c : gameObject()->GetComponents<engine::Collider>())
    if (c->isTrigger) c->SetEnabled(enabled);
}

void Shelf::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag("Player") || !InPlay()) return;
  SetShown(steppingStone, true);
  if (engine::SpriteRenderer* base = backupCircle.get()) base->transform().SetLocalPosition(kRingOnFloor);
  if (PlayerController* player = PlayerController::ins())
    if (engine::ui::Image* ring = player->mainCircle.get()) ring->color = isPinkCir ? kPink : kGreen;
  curtime = kFullTurn;
}

void Shelf::OnTriggerStay(engine::Collider& other) {
  // curtime above 360 is the 9999 of a finished visit, so the ring stays still until
  // OnTriggerEnter refills it.
  if (!other.CompareTag("Player") || !InPlay() || curtime > kFullTurn) return;
  curtime -= time().deltaTime * kFullTurn / kRingSeconds;
  if (curtime < 0) {
    curtime = kVisitDone;
    if (radialMat) radialMat->SetFloat(kArc, kFullTurn);
    // The player controller's purchase at 1.4 s may have changed what the shelf shows.
    SetupSteppingStone();
    return;
  }
  if (radialMat) radialMat->SetFloat(kArc, curtime);
}

// No InPlay test here: a circle lowered on entry must come back up even if the shelf was cleared
// in between.
void Shelf::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (engine::SpriteRenderer* base = backupCircle.get()) {
    base->transform().SetLocalPosition(kRingAtRest);
    base->gameObject()->SetActive(true);
    base->SetEnabled(true);
  }
}

void Shelf::OnRemap(const engine::Remap& remap) {
  // Shelves copied from one template would share one ring and turn every ring at once: each copy
  // draws its own arc, on every renderer of its tree that drew the template's.
  if (radialMat) {
    // The old pointer is kept to recognise the slots that still draw the template's material.
    std::shared_ptr<engine::Material> source = radialMat;
    radialMat = std::make_shared<engine::Material>(*source);
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
      std::vector<std::shared_ptr<engine::Material>> slots = r->sharedMaterials();
      bool changed = false;
      for (auto& m : slots)
        if (m == source) m = radialMat, changed = true;
      if (changed) r->SetSharedMaterials(std::move(slots));
    }
  }
  remap(itemPrefab);
  remap(itemHold);
  remap(steppingStone);
  remap(cubeDeco);
  remap(backupCircle);
  remap(adIcon);
  remap(goldIcon);
  remap(priceTxt);
  remap(activeCircle);
}
