// The game scene's configuration: the catalogues taken over from ScriptableData, the remote settings
// record every game Part reads through `rmtConfig`, and the look-ups by item type.
#pragma once

#include <memory>

#include "catalogue/Catalogues.h"
#include "engine/Runtime.h"

namespace Vemko {
class GameSettings;
}

class GameConfig : public engine::Component {
 public:
  std::shared_ptr<ScriptableHat> scriptableHat;
  std::shared_ptr<ScriptableShirt> scriptableShirt;
  std::shared_ptr<ScriptableShoe> scriptableShoe;
  std::shared_ptr<ScriptableSkirt> scriptableSkirt;
  std::shared_ptr<ScriptableHair> scriptableHair;
  std::shared_ptr<ScriptableEmotion> scriptableEmotion;
  std::shared_ptr<ScriptableDress> scriptableFullDress;
  std::shared_ptr<ScriptableWing> scriptableWing;
  std::shared_ptr<ScriptableNeck> scriptableNeck;
  std::shared_ptr<ScriptableGlass> scriptableGlass;
  std::shared_ptr<ScriptableBag> scriptableBag;

  Vemko::GameSettings* rmtConfig = nullptr;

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

 protected:
  void Awake() override;

 private:
  template <class Catalogue, class Type>
  static const typename Catalogue::Record* Find(const std::shared_ptr<Catalogue>& c, Type t) {
    return c ? c->Find(t) : nullptr;
  }
};
