// The game scene's configuration: the catalogues taken over from ScriptableData, the remote settings
// record every game Part reads through `rmtConfig`, and the look-ups by item type.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueSlots.h"
#include "catalogue/StageMapSlots.h"
#include "engine/Runtime.h"

namespace Vemko {
class GameSettings;
}
namespace engine {
class Material;
struct Sprite;
}
class Item;

class GameConfig : public engine::Component, public CatalogueSlots {
 public:
  Vemko::GameSettings* rmtConfig = nullptr;

  // Skin and face materials by skin colour code, and the plain head for a face without emotion.
  std::shared_ptr<engine::Material> baseHead;
  std::vector<std::shared_ptr<engine::Material>> listSkinMat;
  std::vector<std::shared_ptr<engine::Material>> listFaceMat;
  // A wearable hair template always present, used for Hair2.
  engine::Handle<Item> hair2Sample;
  // The instant verdict's pictures: one per category, and the PERFECT and GOOD backgrounds.
  std::shared_ptr<engine::Sprite> hatIcon, hairIcon, dressIcon, shirtIcon, neckIcon, skirtIcon, glassIcon,
      wingIcon, bagIcon, shoeIcon, emoIcon;
  std::shared_ptr<engine::Sprite> perBg, nbBg;
  // Scene-set body materials that no logic reads.
  std::shared_ptr<engine::Material> baseTop, baseBot;

  std::string classroomRef = "maps/classroom", beachRef = "maps/beach", dreaWorlRef = "maps/dreamworld",
              cityRef = "maps/city", noelRef = "maps/noel";

  // Takes the catalogues over from ScriptableData and builds every record's score table, in the order
  // hat, shirt, shoe, skirt, hair, emotion, full dress, wing, neck, glass, bag.
  void LoadConfigData();

  // The first record of that type, in list order, or null.
  const HatData* GetHatData(HatType t) const { return Find(scriptableHat, t); }
  const ShirtData* GetShirtData(ShirtType t) const { return Find(scriptableShirt, t); }
  const SkirtData* GetSkirtData(SkirtType t) const { return Find(scriptableSkirt, t); }
  const ShoeData* GetShoeData(ShoeType t) const { return Find(scriptableShoe, t); }
  const HairData* GetHairData(HairType t) const { return Find(scriptableHair, t); }
  const EmotionData* GetEmotionData(EmotionType t) const { return Find(scriptableEmotion, t); }
  const DressData* GetDressData(FullDressType t) const { return Find(scriptableFullDress, t); }
  const WingData* GetWingData(WingType t) const { return Find(scriptableWing, t); }
  const BagData* GetBagData(BagType t) const { return Find(scriptableBag, t); }
  const NeckData* GetNeckData(NeckType t) const { return Find(scriptableNeck, t); }
  const GlassData* GetGlassData(GlassType t) const { return Find(scriptableGlass, t); }

  // The verdict picture of a category; null when the scene set none.
  std::shared_ptr<engine::Sprite> CategoryIcon(ItemType category) const;

  // A new copy of the loaded wearable template, owned by the caller; null for None or when the
  // template is not loaded. Hair2 is always copied from hair2Sample.
  engine::SceneObject* EnumToItem(HatType t);
  engine::SceneObject* EnumToItem(SkirtType t);
  engine::SceneObject* EnumToItem(ShirtType t);
  engine::SceneObject* EnumToItem(ShoeType t);
  engine::SceneObject* EnumToItem(HairType t);
  engine::SceneObject* EnumToItem(FullDressType t);
  engine::SceneObject* EnumToItem(GlassType t);
  engine::SceneObject* EnumToItem(BagType t);
  engine::SceneObject* EnumToItem(WingType t);
  engine::SceneObject* EnumToItem(NeckType t);
  // The loaded template's material (not a copy); null for None or when not loaded.
  std::shared_ptr<engine::Material> EnumToMaterial(ShirtType t) const;
  std::shared_ptr<engine::Material> EnumToMaterial(SkirtType t) const;
  std::shared_ptr<engine::Material> EnumToMaterial(EmotionType t) const;
  std::shared_ptr<engine::Material> GetMaterialEyeClose(EmotionType t) const;

  // Start loading a stage map; on arrival a copy goes under the slots' stage zone, placed, stored in
  // its slot and deactivated. A map that is already there is not requested again.
  // The game scene points this at the map manager; without it there is nowhere to put a map.
  std::function<StageMapSlots*()> stageMapSlots;
  void LoadClassroomMap();
  void LoadBeachMap();
  void LoadDreamMap();
  void LoadCityMap();
  void LoadNoelMap();

 protected:
  void Awake() override;

 private:
  void OnRemap(const engine::Remap& remap) override { remap(hair2Sample); }
  struct MapPlacement;
  void LoadMap(const std::string& key, const MapPlacement& placement);
  template <class Record>
  engine::SceneObject* CopyOf(const Record* record);
  template <class Record>
  Item* LoadedItem(const Record* record) const;

  template <class Catalogue, class Type>
  static const typename Catalogue::Record* Find(const std::shared_ptr<Catalogue>& c, Type t) {
    return c ? c->Find(t) : nullptr;
  }
};
