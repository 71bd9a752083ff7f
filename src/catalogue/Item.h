// The wearable side of an item: `Item` sits on the root of every wearable template (and so on every
// copy a character wears), `ItemAttachment` beside it says where a wearer hangs the copy.
//
// Per frame, an Item whose wearType is AdvancedType passes `speed` to its animator's float "Speed"
// (damped over 0.1 s); the wearer sets `speed` every frame. Without an animator it logs
// "<object name> is no avilable anim" each frame, so a broken animated garment shows in the log at
// once. Items of the other wear kinds do nothing per frame.
//
// Copies (Instantiate) keep every field; `anim` is remapped to the copy's own animator, while the
// materials and the hair texture stay shared with the template.
#pragma once

#include <memory>
#include <string>

#include "core/Enums.h"
#include "core/ItemTypes.h"
#include "engine/Animation.h"
#include "engine/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

class Item : public engine::Component {
 public:
  ItemType itemType = ItemType::Hat;
  WearType wearType = WearType::ModelType;
  int itemId = 0;

  HatType hatType = HatType::None;
  SkirtType skirtType = SkirtType::None;
  ShirtType shirtType = ShirtType::None;
  ShoeType shoeType = ShoeType::None;
  EmotionType emotionType = EmotionType::None;
  HairType hairType = HairType::None;
  FullDressType dressType = FullDressType::None;

  bool isHideBody = false;
  bool isHideUpperArm = false;
  bool isHideLowerArm = false;
  // A shoe worn with this set hides the wearer's feet: the sole of a raised-heel shoe rises off the
  // ground, and the flat foot would show under it.
  bool isHideFeet = false;

  GlassType glassType = GlassType::None;
  NeckType neckType = NeckType::None;
  BagType bagType = BagType::None;
  WingType wingType = WingType::None;

  // The garment's own animator (animated garments): its object is the one a wearer deactivates and
  // reactivates to restart it in step with the body.
  engine::Handle<engine::Animator> anim;
  // Body material (MaterialType shirts and skirts) or face material (emotions).
  std::shared_ptr<engine::Material> mate;
  // Emotions: the face with closed eyes.
  std::shared_ptr<engine::Material> mateClose;
  // Hairs: the texture a wearer puts on its own hair material.
  std::shared_ptr<engine::Texture> hairTex;
  int typeGroup = 0;
  float speed = 0;

  // The item's own type value in its category (hatType for a hat, ...), as a number.
  int TypeValue() const;
  // Sets the type field of `itemType` to `value`; the others keep theirs.
  void SetTypeValue(int value);

  std::string TypeName() const override { return "Item"; }

 protected:
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;
};

// Where a wearer hangs a copy of the template. `holder` names the wearer's holder (the Character
// field: "hatHolder", "advancedDress", ...; empty for items that are worn as materials only), `bone`
// the figure bone that holder follows ("Head", "Chest", ...; empty for animated garments, whose root
// stands on the figure's origin and carries its own copy of the bones). Rigid models are built in the
// space of that bone: their root goes on the holder with zero position and identity rotation.
class ItemAttachment : public engine::Component {
 public:
  std::string holder;
  std::string bone;

  std::string TypeName() const override { return "ItemAttachment"; }
};
