// Styles: titles, complete outfits and visual effects the player can own and wear, found by styleId
// in CustomStyleManager's list. The field order is the order the save record stores snapshots in.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/ItemTypes.h"
#include "core/SingletonComponent.h"
#include "engine/Math.h"
#include "engine/render/Texture.h"

struct StyleData {
  StyleType type = StyleType::Title;
  int styleId = 0;
  Currency currency = Currency::FREE;
  std::shared_ptr<engine::Sprite> icon;
  std::string name;
  int starRequired = 0;
  std::string titTxt;
  engine::Handle<engine::SceneObject> effectPrefab;  // a template
  int skinColorCode = 0;
  EmotionType emoType = EmotionType::None;
  ShirtType shirtType = ShirtType::None;
  SkirtType skirtType = SkirtType::None;
  HairType hairType = HairType::None;
  bool isUseDefaultHair = true;
  engine::Color hairColor{1, 1, 1, 1};
  ShoeType shoeType = ShoeType::None;
  FullDressType dressType = FullDressType::None;
  GlassType glassType = GlassType::None;
  NeckType neckType = NeckType::None;
  HatType hatType = HatType::None;
};

class CustomStyleManager : public SingletonComponent<CustomStyleManager> {
 public:
  std::vector<StyleData> styleList;

  // The first style with this id, in list order.
  const StyleData* GetStyleData(int id) const;
};
