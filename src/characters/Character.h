// A dressed figure: the player, each opponent and the lobby's display model. It owns the figure's
// holders and body meshes, remembers what is worn in each of the eleven categories, wears any item by
// its category, loads a catalogue entry's templates and then wears it (ie_WearPreset), restarts the
// body and garment animations in step, and blinks every 5 s.
//
// Wearing in a category first destroys every child of that category's holders. A full dress excludes
// shirt and skirt and the other way round. Each figure counts its preset generations: a new preset or
// a reset cancels that figure's pending wear tasks, and a wear task whose templates have not arrived
// after 5 s of real time gives up, logs, and leaves the category as it was.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ItemTypes.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/ui/UiCommon.h"

namespace engine {
class Runtime;
class SceneObject;
class Animator;
class Material;
class MeshRenderer;
class Transform;
}  // namespace engine
class Item;
class GameConfig;
struct StyleData;

class Character : public engine::Component {
 public:
  static constexpr float kWearWaitSeconds = 5.f;
  static constexpr float kBlinkPeriod = 5.f;
  static constexpr float kBlinkClosed = 0.2f;

  engine::Handle<engine::Animator> anim;
  engine::Handle<engine::SceneObject> leftFoot, rightFoot;
  engine::Handle<engine::SceneObject> hatHolder, shirtHolder, skirtHolder, hairHolder, neckHolder, wingHolder,
      glassHolder, bagHolder;
  engine::Handle<engine::SceneObject> advancedShirt, advancedDress, advancedSkirt, advancedShoe,
      advancedScarf;
  engine::Handle<engine::MeshRenderer> headMesh;
  engine::Handle<engine::MeshRenderer> bodyTopMesh;  // slot 0 upper body, slot 1 lower body
  engine::Handle<engine::MeshRenderer> rightArmUpMesh, rightArmDownMesh, leftArmUpMesh, leftArmDownMesh;
  engine::Handle<engine::MeshRenderer> leftLegUpMesh, leftLegDownMesh, rightLegUpMesh, rightLegDownMesh;
  // 0 torso skin, 1 and 7 upper-arm skins, 2 and 8 lower-arm skins.
  std::vector<engine::Handle<engine::MeshRenderer>> listSkinMesh;

  HatType hatType = HatType::None;
  ShoeType shoeType = ShoeType::None;
  ShirtType shirtType = ShirtType::None;
  SkirtType skirtType = SkirtType::None;
  HairType hairType = HairType::None;
  EmotionType emotionType = EmotionType::None;
  FullDressType dressType = FullDressType::None;
  BagType bagType = BagType::None;
  WingType wingType = WingType::None;
  GlassType glassType = GlassType::None;
  NeckType neckType = NeckType::None;

  std::shared_ptr<engine::Material> eyeCloseMatCurrent;
  std::shared_ptr<engine::Material> eyeMatCurrent;
  engine::Handle<Item> itemHair;
  engine::Handle<Item> itemAdvancedShirt, itemDress, itemAdvancedSkirt, itemAdvancedShoe, itemAdvancedScarf;
  engine::ui::Event<> OnChooseClothesSuccess;

  void WearClothes(HatType type);
  void WearClothes(GlassType type);
  void WearClothes(BagType type);
  void WearClothes(WingType type);
  virtual void WearClothes(HairType type);
  void WearClothes(NeckType type);
  void WearClothes(ShoeType type);
  void WearClothes(ShirtType type, Item* item);
  void WearClothes(SkirtType type, Item* item);
  void WearClothes(FullDressType type, Item* item);
  void WearClothes(EmotionType type);

  void ChooseClothesType(Item& item);
  virtual void HideUpperArm(bool hide);
  virtual void HideLowerArm(bool hide);
  virtual void HideBody(bool hide);
  void RefreshAnim(const std::string& name);
  void PlayAnimationWear();
  std::string ChooseFunAnim();

  engine::Task ie_WearPreset(EmotionType type);
  engine::Task ie_WearPreset(ShirtType type);
  engine::Task ie_WearPreset(SkirtType type);
  engine::Task ie_WearPreset(ShoeType type);
  engine::Task ie_WearPreset(HairType type);
  engine::Task ie_WearPreset(FullDressType type);
  engine::Task ie_WearPreset(GlassType type);
  engine::Task ie_WearPreset(NeckType type);
  engine::Task ie_WearPreset(HatType type);

  void EyeCloseOneShot();
  void EyeOpenOneShot();

  // Cancels every pending wear task of this figure (a new preset, a reset).
  void CancelPendingWear();
  int presetGeneration() const { return presetGeneration_; }
  // Wears None in every category, in the order hat, shoe, shirt, skirt, emotion, hair, wing, glasses,
  // neck, bag.
  void WearNothing();

  // The game scene's configuration, found once per runtime and remembered; null when there is none.
  static GameConfig* Config(engine::Runtime& runtime);
  // listSkinMat[colorCode]; a code outside the list is logged and reads as 0 (null for an empty list).
  static std::shared_ptr<engine::Material> SkinMaterial(const GameConfig& config, int colorCode);

  std::string TypeName() const override { return "Character"; }

 protected:
  // Derived figures that override these call them first: Awake takes the open-eye face and starts
  // the blink, OnEnable starts it again after a deactivation stopped it.
  void Awake() override;
  void OnEnable() override;
  void OnRemap(const engine::Remap& remap) override;

  // Starts a wear task on this figure and remembers it, so that CancelPendingWear stops it.
  engine::TaskHandle StartWearTask(engine::Task task);
  // The wait of every wear task: loads the hair entry of `type`, waits for both its templates (at most
  // kWearWaitSeconds of real time), then calls `wear` on this figure, unless the figure is gone or a
  // newer preset or a reset came in the meantime.
  engine::Task ie_WearWhenLoaded(HairType type, std::function<void(Character&)> wear);
  // The preset steps the display figure and the player share. Cancels the older wear tasks, then
  // starts one task per category the preset sets. `shoeForNone` starts the shoe task for None too;
  // `tintedHair` makes the hair-with-colour task. Returns false (nothing worn) for a missing preset or
  // a Title.
  bool StartPreset(const StyleData* data, bool shoeForNone,
                   const std::function<engine::Task(HairType, engine::Color)>& tintedHair);
  // Hair tinted on a shared hair material (the display figure's and the player's): wears the hair and
  // fills the three fields the wearer keeps for it.
  void WearTintedHair(HairType type, const engine::Color& colour,
                      std::shared_ptr<engine::Material>& hairMaterial,
                      engine::Handle<engine::MeshRenderer>& currentHair, engine::Handle<Item>& hairItem);

  int presetGeneration_ = 0;

 private:
  // Task handles belong to the figure that started them; a copy starts with none.
  struct OwnTasks {
    std::vector<engine::TaskHandle> list;
    OwnTasks() = default;
    OwnTasks(const OwnTasks&) {}
    OwnTasks& operator=(const OwnTasks&) { return *this; }
  };
  void Place(engine::SceneObject& instance, engine::SceneObject& holder) const;
  void RestartInStep(Item* garment);
  void ForgetDestroyedGarments();
  // Puts the hat holder where the worn hair seats hats (its template's "HatSeat" node), or back on the
  // head (hats are made for the hairs that keep within a cap's size), and hides what stands up from
  // the hair's crown (its "Crest…" parts) under a hat that covers it (one with a "CoversCrest" node).
  void FitHatToHair();
  void PaintSlot(size_t slot, const std::shared_ptr<engine::Material>& material);
  std::shared_ptr<engine::Material> BareSkin() const;
  void StartBlink();
  engine::Task ie_Blink();

  OwnTasks wearTasks_;
  OwnTasks blink_;
};
