// Builds the level's screens into the game scene and registers them with the screen manager.
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class CanvasGameplay;
class DataManager;
class GameConfig;

namespace screens {

// Under the popups and notices, above the store's own world-space labels.
constexpr int kGameplayOrder = 10;

CanvasGameplay* BuildCanvasGameplay(engine::Runtime& rt, DataManager* data, GameConfig* config);
void BuildLevelScreens(engine::Runtime& rt, UIManager& ui, DataManager* data, GameConfig* config);

}  // namespace screens
