// Loads the eleven item catalogues while the first-loading scene shows its bar, and keeps them for the
// game scene (its object survives the change of scene). Loads complete in any order; a failed load
// leaves its slot empty, and Retry asks again for every empty slot.
#pragma once

#include <memory>
#include <string>

#include "catalogue/CatalogueSlots.h"
#include "core/SingletonComponent.h"

class ScriptableData : public SingletonComponent<ScriptableData>, public CatalogueSlots {
 public:
  ScriptableData();

  std::string hatRef, shirtRef, shoeRef, skirtRef, hairRef, emoRef, dressRef, wingRef, neckRef, glassRef, bagRef;

  void StartLoading();
  // Requests again every catalogue whose slot is still empty (its earlier request is released).
  void Retry();
  // In the order the first-loading scene tests them: hat, shirt, shoe, skirt, hair, emotion, full
  // dress, wing, neck, glass, bag.
  bool AllLoaded() const;
  // The category names of the empty slots, for the error the first-loading scene shows.
  std::string MissingNames() const;
  // Slots whose last request answered with nothing (missing or broken file).
  int FailedCount() const { return failed_; }

 private:
  template <ItemType C>
  void Load(const std::string& key, std::shared_ptr<ScriptableCatalogue<C>>& slot, const char* doneText, int order);
  int failed_ = 0;
};
