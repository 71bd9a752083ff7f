// The lobby screens' display figure: wears a style preset (hair with a colour on one shared hair
// material) and plays a fun animation half a second of real time after a change.
#pragma once

#include "characters/Character.h"
#include "engine/Math.h"
#include "engine/Task.h"

struct StyleData;

class AchieModel : public Character {
 public:
  static constexpr float kAnimDelay = 0.5f;

  std::shared_ptr<engine::Material> hairMaterial;
  engine::Handle<engine::MeshRenderer> currentHair;
  engine::Handle<Item> hairItem;

  using Character::WearClothes;
  void WearClothes(HairType type, const engine::Color& colour);
  engine::Task ie_WearPreset(HairType type, engine::Color colour);
  using Character::ie_WearPreset;
  void WearPlayerPreset(const StyleData* data);
  void ChangeSelf(const StyleData* data);
  void ChangeAnim();

  std::string TypeName() const override { return "AchieModel"; }

 protected:
  void OnRemap(const engine::Remap& remap) override;

 private:
  void PlayLater(std::string state);
  engine::Task ie_PlayLater(std::string state);
  // The one pending delayed animation; a copy of the figure starts without one.
  struct Pending {
    engine::TaskHandle task;
    Pending() = default;
    Pending(const Pending&) {}
    Pending& operator=(const Pending&) { return *this; }
  };
  Pending pendingAnim_;
};
