// Loads the eleven item catalogues while the first-loading scene shows its bar, and keeps them for the
// game scene (its object survives the change of scene). Loads complete in any order; a failed load
// leaves its slot empty, and Retry asks again for the slots whose load failed. A load that is still
// running is never restarted: a slow device would otherwise never finish.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "catalogue/CatalogueSlots.h"
#include "core/SingletonComponent.h"

class ScriptableData : public SingletonComponent<ScriptableData>, public CatalogueSlots {
 public:
  ScriptableData();

  std::string hatRef, shirtRef, shoeRef, skirtRef, hairRef, emoRef, dressRef, wingRef, neckRef, glassRef, bagRef;

  enum class SlotState { Idle, Loading, Failed, Loaded };

  // Registers the catalogue content types unless the loader knows them already, then requests all
  // eleven.
  void StartLoading();
  // Requests again every catalogue whose last load failed (its failed request is released).
  void Retry();
  // In the order the first-loading scene tests them: hat, shirt, shoe, skirt, hair, emotion, full
  // dress, wing, neck, glass, bag.
  bool AllLoaded() const;
  // The category names of the slots in `state`, in slot order, for what the first-loading scene shows.
  std::string NamesOf(SlotState state) const;
  int FailedCount() const;

 private:
  static constexpr int kSlots = 11;
  template <ItemType C>
  void Load(int index, const std::string& key, std::shared_ptr<ScriptableCatalogue<C>>& slot,
            const char* doneText, bool first);
  void LoadAll(bool first);
  std::array<SlotState, kSlots> states_{};
};
