// One shelf of the store: the display copy of the level's item for it, the floor ring in front (its
// stepping stone) and the price or ad icon. Standing on the ring animates it; the player controller
// does the buying when its own ring completes (the shelf never touches gold or ownership).
//
// The ring's arc ("_Arc2" on radialMat, degrees) runs from 360 down in 1.5 s while the player stays;
// 9999 marks a finished visit until the player leaves. A shelf taken out of play for the level
// (Clear) has no item, no ring and no trigger.
#pragma once

#include <memory>

#include "core/Enums.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class PhysicsWorld;
class Material;
class MeshRenderer;
class SpriteRenderer;
class TextMesh;
class Transform;
class SceneObject;
struct Sprite;
}  // namespace engine
class Item;

// Draw layers (renderer sorting orders) of the see-through pieces on a stepping stone. They lie flat
// on the floor, one over the other and never over another shelf's, so they draw by layer before
// anything else see-through: the same piece of every shelf then shares a draw instead of alternating
// with the others by distance. White and pink base circles, gold and ad icons take layers of their own.
namespace floor_layer {
constexpr int kWhiteCircle = -9, kPinkCircle = -8, kActiveCircle = -7, kRing = -6, kGoldIcon = -5, kAdIcon = -4,
              kPriceText = -3;
}  // namespace floor_layer

class Shelf : public engine::Component {
 public:
  static constexpr float kRingSeconds = 1.5f;
  static constexpr engine::Color kPink{250 / 255.f, 56 / 255.f, 209 / 255.f, 1};  // "#FA38D1"
  static constexpr engine::Color kGreen{79 / 255.f, 1, 0, 1};                      // "#4FFF00"

  engine::Handle<Item> itemPrefab;
  engine::Handle<engine::SceneObject> itemHold;
  engine::Handle<engine::SceneObject> steppingStone;
  engine::Handle<engine::MeshRenderer> cubeDeco;
  std::shared_ptr<engine::Material> radialMat;
  engine::Handle<engine::SpriteRenderer> backupCircle;
  engine::Handle<engine::SceneObject> adIcon, goldIcon;
  engine::Handle<engine::TextMesh> priceTxt;
  engine::Handle<engine::SpriteRenderer> activeCircle;
  std::shared_ptr<engine::Sprite> whiteCircle, pinkCircle;
  float curtime = 360;
  Currency currency = Currency::FREE;
  int price = 0;
  bool isPinkCir = false;
  int raycastBlockLayer = 1024;

  void Setup(Item* item, engine::SceneObject* deco, Currency currency, int price);
  void SetupSteppingStone();
  void Culling();
  // Takes the shelf out of play for this level: no item, no display copy, no ring, no trigger.
  void Clear();
  bool InPlay() const;

  // The item's score for the level's theme; full dresses count 5 less.
  static int GetItemPoint(const Item& item);

  std::string TypeName() const override { return "Shelf"; }

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  friend class MapManager;
  // One culling test toward `eye`; the map finds the camera and the collision world once per frame.
  void CullToward(const engine::PhysicsWorld& physics, const engine::Vector3& eye);
  void SetTriggersEnabled(bool enabled);
  bool outOfPlay_ = false;
};
