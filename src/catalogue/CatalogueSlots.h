// The eleven catalogue slots, as both the loader of the first scene and the game configuration hold
// them (the configuration takes the loader's slots over whole).
#pragma once

#include <memory>

#include "catalogue/Catalogues.h"

struct CatalogueSlots {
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

  // Calls f(slot, name) in the order hat, shirt, shoe, skirt, hair, emotion, full dress, wing, neck,
  // glass, bag: the order the catalogues are loaded, tested and initialised in.
  template <class F>
  void ForEachSlot(F&& f) {
    f(scriptableHat, "hats");
    f(scriptableShirt, "shirts");
    f(scriptableShoe, "shoes");
    f(scriptableSkirt, "skirts");
    f(scriptableHair, "hairs");
    f(scriptableEmotion, "emotions");
    f(scriptableFullDress, "dresses");
    f(scriptableWing, "wings");
    f(scriptableNeck, "necks");
    f(scriptableGlass, "glasses");
    f(scriptableBag, "bags");
  }
  template <class F>
  void ForEachSlot(F&& f) const {
    const_cast<CatalogueSlots*>(this)->ForEachSlot([&](const auto& slot, const char* name) { f(slot, name); });
  }
};
