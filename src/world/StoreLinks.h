// What the store's own code reads from the game's base: the configuration (records, theme scores) and
// the save record (owned items, play count). Both sit on the game manager's object, which this layer
// may not include, so they are found once per runtime by type and kept by handle; a scene or a test can
// also set them. Absent until such a component exists.
#pragma once

#include <memory>

#include "catalogue/CatalogueSlots.h"
#include "engine/Handle.h"
#include "engine/SceneObject.h"

namespace engine {
class Runtime;
class Transform;
}
class GameConfig;
class DataManager;
class Item;
struct PlayerData;

// The catalogue slot of one category.
template <ItemType C>
const std::shared_ptr<ScriptableCatalogue<C>>& CatalogueOf(const CatalogueSlots& slots);
// clang-format off
template <> inline const std::shared_ptr<ScriptableHat>& CatalogueOf<ItemType::Hat>(const CatalogueSlots& s) { return s.scriptableHat; }
template <> inline const std::shared_ptr<ScriptableSkirt>& CatalogueOf<ItemType::Skirt>(const CatalogueSlots& s) { return s.scriptableSkirt; }
template <> inline const std::shared_ptr<ScriptableShirt>& CatalogueOf<ItemType::Shirt>(const CatalogueSlots& s) { return s.scriptableShirt; }
template <> inline const std::shared_ptr<ScriptableShoe>& CatalogueOf<ItemType::Shoe>(const CatalogueSlots& s) { return s.scriptableShoe; }
template <> inline const std::shared_ptr<ScriptableEmotion>& CatalogueOf<ItemType::Emotion>(const CatalogueSlots& s) { return s.scriptableEmotion; }
template <> inline const std::shared_ptr<ScriptableHair>& CatalogueOf<ItemType::Hair>(const CatalogueSlots& s) { return s.scriptableHair; }
template <> inline const std::shared_ptr<ScriptableDress>& CatalogueOf<ItemType::FullDress>(const CatalogueSlots& s) { return s.scriptableFullDress; }
template <> inline const std::shared_ptr<ScriptableGlass>& CatalogueOf<ItemType::Glass>(const CatalogueSlots& s) { return s.scriptableGlass; }
template <> inline const std::shared_ptr<ScriptableBag>& CatalogueOf<ItemType::Bag>(const CatalogueSlots& s) { return s.scriptableBag; }
template <> inline const std::shared_ptr<ScriptableWing>& CatalogueOf<ItemType::Wing>(const CatalogueSlots& s) { return s.scriptableWing; }
template <> inline const std::shared_ptr<ScriptableNeck>& CatalogueOf<ItemType::Neck>(const CatalogueSlots& s) { return s.scriptableNeck; }
// clang-format on

// Activates or deactivates an object that may be absent.
inline void SetShown(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.get()) o->SetActive(shown);
}

// What shelf culling casts toward: the camera rig's camera, else the main camera; null without one.
const engine::Transform* CullingEye(engine::Runtime& runtime);

class StoreLinks {
 public:
  explicit StoreLinks(engine::Runtime& runtime) : runtime_(runtime) {}

  engine::Handle<GameConfig> config;
  engine::Handle<DataManager> data;

  GameConfig* Config();
  DataManager* Data();
  PlayerData* Record();

  // The theme score of the record of `item`'s type in its category; 0 without a record or a
  // configuration, or for a category outside ItemType.
  int ScoreOf(const Item& item, ThemePool theme);
  // Whether `itemId` is in the save record's owned list (false without a record).
  bool Owns(int itemId);

 private:
  engine::Runtime& runtime_;
};
