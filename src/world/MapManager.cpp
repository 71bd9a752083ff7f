#include "world/MapManager.h"

void MapManager::Update() {}

void MapManager::OnRemap(const engine::Remap& remap) {
  remap(stageZone);
  remap(classRoom);
  remap(beach);
  remap(dreamWorld);
  remap(city);
  remap(noel);
}
