/*
 * Serves the game scene with look-ups by item type and loads stage maps on request. Awake prepares
 * the materials and the Hair2 sample, while LoadConfigData fills the catalogue slots; a look-up
 * through an empty slot gives null. Wearables and materials are found by going from type to record
 * to loaded template, and a null at one step is passed on to the caller. Maps arrive later through
 * a callback, which stores them in the slots that stageMapSlots returns.
 */
#include "catalogue/GameConfig.h"

#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/ScriptableData.h"
#include "catalogue/StageMap.h"
#include "engine/Content.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/Log.h"
#include "services/GameSettings.h"

void GameConfig::Awake() {
  rmtConfig = Vemko::GameSettings::Instance();
  // Skin tones by skin colour code; faces share the tone.
  const engine::Color tones[] = {{1.0f, 0.86f, 0.76f, 1}, {0.94f, 0.76f, 0.62f, 1}, {0.78f, 0.58f, 0.43f, 1},
                                 {0.55f, 0.38f, 0.27f, 1}};
  // Emptied first so that a second run does not append the tones again and leave the lists twice
  // as long.
  listSkinMat.clear();
  listFaceMat.clear();
  for (const engine::Color& c : tones) {
    // Skin and face get separate material objects, so a later change to one does not show on the
    // other. Both lists grow in step, and the position in tones is the skin colour code:
    // reordering the tones changes what each code means.
    auto skin = std::make_shared<engine::Material>("Standard", "Skin");
    skin->SetColor(c);
    listSkinMat.push_back(skin);
    auto face = std::make_shared<engine::Material>("Standard", "Face");
    face->SetColor(c);
    listFaceMat.push_back(face);
  }
  baseHead = BuildPlainFace();
  // A sample that is already set is kept.
  if (!hair2Sample) hair2Sample = BuildHair2Sample(runtime());
}

void GameConfig::LoadConfigData() {
  ScriptableData* data = ScriptableData::ins();
  if (!data) {
    engine::Log::Error("GameConfig:LoadConfigData: there is no ScriptableData with the catalogues");
    return;
  }
  // Copies the shared pointers, not the catalogues, so both objects refer to the same records and
  // the Init calls below also act on what ScriptableData holds.
  static_cast<CatalogueSlots&>(*this) = *data;
  ForEachSlot([](auto& slot, const char*) {
    if (slot) slot->Init();
  });
}

// ---- wearable copies and materials -------------------------------------------------------------

template <class Record>
Item* GameConfig::LoadedItem(const Record* record) const {
  // Value 0 is None, which has a record in the catalogue but nothing to wear, so it is stopped
  // before the template is asked for.
  if (!record || static_cast<int>(record->type) == 0) return nullptr;
  return record->GetItem();
}

template <class Record>
engine::SceneObject* GameConfig::CopyOf(const Record* record) {
  Item* item = LoadedItem(record);
  return item ? runtime().Instantiate(*item->gameObject()) : nullptr;
}

engine::SceneObject* GameConfig::EnumToItem(HatType t) { return CopyOf(GetHatData(t)); }
engine::SceneObject* GameConfig::EnumToItem(SkirtType t) { return CopyOf(GetSkirtData(t)); }
engine::SceneObject* GameConfig::EnumToItem(ShirtType t) { return CopyOf(GetShirtData(t)); }
engine::SceneObject* GameConfig::EnumToItem(ShoeType t) { return CopyOf(GetShoeData(t)); }
engine::SceneObject* GameConfig::EnumToItem(FullDressType t) { return CopyOf(GetDressData(t)); }
engine::SceneObject* GameConfig::EnumToItem(GlassType t) { return CopyOf(GetGlassData(t)); }
engine::SceneObject* GameConfig::EnumToItem(BagType t) { return CopyOf(GetBagData(t)); }
engine::SceneObject* GameConfig::EnumToItem(WingType t) { return CopyOf(GetWingData(t)); }
engine::SceneObject* GameConfig::EnumToItem(NeckType t) { return CopyOf(GetNeckData(t)); }

engine::SceneObject* GameConfig::EnumToItem(HairType t) {
  // Does not consult the catalogue, so Hair2 can be copied even while the hair slot is empty or
  // its template is not loaded.
  if (t == HairType::Hair2) {
    Item* sample = hair2Sample.get();
    return sample ? runtime().Instantiate(*sample->gameObject()) : nullptr;
  }
  return CopyOf(GetHairData(t));
}

// Hands out the template's own material, so a change made to it also shows on the template; the
// overloads below do the same.
std::shared_ptr<engine::Material> GameConfig::EnumToMaterial(ShirtType t) const {
  Item* i = LoadedItem(GetShirtData(t));
  return i ? i->mate : nullptr;
}
std::shared_ptr<engine::Material> GameConfig::EnumToMaterial(SkirtType t) const {
  Item* i = LoadedItem(GetSkirtData(t));
  return i ? i->mate : nullptr;
}
std::shared_ptr<engine::Material> GameConfig::EnumToMaterial(EmotionType t) const {
  Item* i = LoadedItem(GetEmotionData(t));
  return i ? i->mate : nullptr;
}
std::shared_ptr<engine::Material> GameConfig::GetMaterialEyeClose(EmotionType t) const {
  Item* i = LoadedItem(GetEmotionData(t));
  return i ? i->mateClose : nullptr;
}

std::shared_ptr<engine::Sprite> GameConfig::CategoryIcon(ItemType category) const {
  switch (category) {
    case ItemType::Hat: return hatIcon;
    case ItemType::Skirt: return skirtIcon;
    case ItemType::Shirt: return shirtIcon;
    case ItemType::Shoe: return shoeIcon;
    case ItemType::Emotion: return emoIcon;
    case ItemType::Hair: return hairIcon;
    case ItemType::FullDress: return dressIcon;
    case ItemType::Glass: return glassIcon;
    case ItemType::Bag: return bagIcon;
    case ItemType::Wing: return wingIcon;
    case ItemType::Neck: return neckIcon;
  }
  // Reached only by a value outside the enumeration. Leaving out a default case lets the compiler
  // warn when a new category has no picture here.
  return nullptr;
}

// ---- stage maps -------------------------------------------------------------------------------

struct GameConfig::MapPlacement {
  // The pointer to member names the slot without a particular StageMapSlots, so the same placement
  // works on the slots looked up now and on those looked up when the load ends.
  StageMapPlacement at;
  engine::Handle<engine::SceneObject> StageMapSlots::*field;
};

void GameConfig::LoadMap(const std::string& key, const MapPlacement& placement) {
  StageMapSlots* map = stageMapSlots ? stageMapSlots() : nullptr;
  if (!map) {
    engine::Log::Error("GameConfig: there is no map manager for the stage map " + key);
    return;
  }
  engine::Runtime& rt = runtime();
  // Stops a second copy of a map that is already placed, and a second request while the first is
  // under way.
  if ((map->*placement.field) || rt.content().IsLoading(key)) return;
  RegisterStageMapAssets(rt);
  // Key, placement and slot function are captured by value because the load can outlast this call
  // and the temporary placement passed to it. The callback does not use this object, but the
  // runtime must still exist when it runs.
  rt.content().LoadAsync<StageMapAsset>(key, [key, placement, slots = stageMapSlots, &rt](std::shared_ptr<StageMapAsset> asset) {
    StageMapSlots* m = slots ? slots() : nullptr;
    if (!m || !asset || !asset->root()) return;  // a failed load was logged by the loader
    // The slot was free at the request but may have been filled since; the map already there
    // stays.
    if (m->*placement.field) return;
    engine::Transform* zone = m->stageZone ? &m->stageZone->transform() : nullptr;
    engine::SceneObject* copy = rt.Instantiate(*asset->root(), zone);
    copy->transform().SetLocalScale(engine::Vector3(placement.at.scale));
    copy->transform().SetLocalEulerAngles(placement.at.euler);
    copy->transform().SetLocalPosition(placement.at.position);
    // Stored before the hook runs, so onMapPlaced can already find the map in its slot. The hook
    // sees the map before it is deactivated, and activating it there would be undone by the next
    // step.
    m->*placement.field = copy;
    if (m->onMapPlaced) m->onMapPlaced(*copy);
    copy->SetActive(false);
    // The copy is the game's for the rest of the run; the template can go.
    rt.content().Release(key);
  });
}

// Key, placement and slot must belong to the same map in each of these calls: with the wrong slot,
// the check in LoadMap would look at another map and the copy would land in its place.
void GameConfig::LoadClassroomMap() { LoadMap(classroomRef, {StageMapPlacementOf(StageMapId::Classroom), &StageMapSlots::classRoom}); }
void GameConfig::LoadBeachMap() { LoadMap(beachRef, {StageMapPlacementOf(StageMapId::Beach), &StageMapSlots::beach}); }
void GameConfig::LoadDreamMap() { LoadMap(dreaWorlRef, {StageMapPlacementOf(StageMapId::DreamWorld), &StageMapSlots::dreamWorld}); }
void GameConfig::LoadCityMap() { LoadMap(cityRef, {StageMapPlacementOf(StageMapId::City), &StageMapSlots::city}); }
void GameConfig::LoadNoelMap() { LoadMap(noelRef, {StageMapPlacementOf(StageMapId::Noel), &StageMapSlots::noel}); }
