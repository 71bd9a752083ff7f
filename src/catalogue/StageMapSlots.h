// Where loaded stage maps go: the zone they hang under and one slot per map. The map manager owns
// these; the configuration only fills them, so it reaches them through the function it is given.
#pragma once

#include <functional>

#include "engine/Handle.h"
#include "engine/SceneObject.h"

struct StageMapSlots {
  engine::Handle<engine::SceneObject> stageZone;
  engine::Handle<engine::SceneObject> classRoom, beach, dreamWorld, city, noel;
  // Called with each map copy once it is placed, before it is hidden: the world puts its moving
  // scenery on it.
  std::function<void(engine::SceneObject&)> onMapPlaced;
};
