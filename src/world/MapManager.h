// The store map's manager. It registers itself when the game scene is built. It holds the stage zone
// and the five stage maps once they are loaded; the level set-up, shelves and the rest of the store
// are added by the shop-world code.
#pragma once

#include "catalogue/StageMapSlots.h"
#include "core/SingletonComponent.h"

class MapManager : public SingletonComponent<MapManager>, public StageMapSlots {

 protected:
  void OnRemap(const engine::Remap& remap) override {
    remap(stageZone);
    remap(classRoom);
    remap(beach);
    remap(dreamWorld);
    remap(city);
    remap(noel);
  }
};
