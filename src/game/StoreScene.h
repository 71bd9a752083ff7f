// The store in the game scene: the layout of content/scenes/store.json instantiated and wired into the
// map manager, the camera holder with the main camera and its rig, the move joystick, the lights, and
// the navigation mesh of the store's floors.
#pragma once

#include <filesystem>

#include "world/StoreLayout.h"

namespace engine {
class Runtime;
}
class MapManager;

namespace game {

// Builds everything above under the scene root; a layout that does not load is logged and leaves an
// empty store (the lobby still runs). `contentRoot` holds scenes/store.json.
BuiltStore BuildStore(engine::Runtime& runtime, MapManager& map, const std::filesystem::path& contentRoot);

}  // namespace game
