/*
 * Reads and writes an item's type as a plain number, and feeds the animator of animated garments
 * each frame. Both switches go by itemType, so that field has to be set before either method is
 * used.
 */
#include "catalogue/Item.h"

#include "engine/AnimationStandard.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

constexpr float kSpeedDampTime = 0.1f;

}  // namespace

int Item::TypeValue() const {
  switch (itemType) {
    case ItemType::Hat: return static_cast<int>(hatType);
    case ItemType::Skirt: return static_cast<int>(skirtType);
    case ItemType::Shirt: return static_cast<int>(shirtType);
    case ItemType::Shoe: return static_cast<int>(shoeType);
    case ItemType::Emotion: return static_cast<int>(emotionType);
    case ItemType::Hair: return static_cast<int>(hairType);
    case ItemType::FullDress: return static_cast<int>(dressType);
    case ItemType::Glass: return static_cast<int>(glassType);
    case ItemType::Bag: return static_cast<int>(bagType);
    case ItemType::Wing: return static_cast<int>(wingType);
    case ItemType::Neck: return static_cast<int>(neckType);
  }
  // Reached only if itemType holds none of the values above.
  return 0;
}

// The number is cast without a range check, so a value with no enumerator is stored as given.
void Item::SetTypeValue(int value) {
  switch (itemType) {
    case ItemType::Hat: hatType = static_cast<HatType>(value); break;
    case ItemType::Skirt: skirtType = static_cast<SkirtType>(value); break;
    case ItemType::Shirt: shirtType = static_cast<ShirtType>(value); break;
    case ItemType::Shoe: shoeType = static_cast<ShoeType>(value); break;
    case ItemType::Emotion: emotionType = static_cast<EmotionType>(value); break;
    case ItemType::Hair: hairType = static_cast<HairType>(value); break;
    case ItemType::FullDress: dressType = static_cast<FullDressType>(value); break;
    case ItemType::Glass: glassType = static_cast<GlassType>(value); break;
    case ItemType::Bag: bagType = static_cast<BagType>(value); break;
    case ItemType::Wing: wingType = static_cast<WingType>(value); break;
    case ItemType::Neck: neckType = static_cast<NeckType>(value); break;
  }
}

void Item::Update() {
  // Item templates get an animator only for this wear type; without the return, other items would
  // log the error below every frame.
  if (wearType != WearType::AdvancedType) return;
  if (engine::Animator* animator = anim.get()) {
    animator->SetFloat(engine::StandardAnimations::kSpeed, speed, kSpeedDampTime, time().deltaTime);
  } else {
    engine::Log::Error(gameObject()->name + " is no avilable anim");
  }
}

// Without this, a copy's Update would go on driving the template's animator instead of its own.
void Item::OnRemap(const engine::Remap& remap) { remap(anim); }
