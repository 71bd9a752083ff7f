// Builds the level's screens into the game scene and registers them with the screen manager.
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class CanvasGameplay;
class CanvasHairSalon;
class CanvasSkinSalon;
class CanvasCabin;
class DataManager;
class GameConfig;

namespace screens {

// Under the popups and notices, above the store's own world-space labels.
constexpr int kGameplayOrder = 10;
// The salons and the cabin cover the overlay; popups and notices stay above them.
constexpr int kSalonOrder = 14;

CanvasGameplay* BuildCanvasGameplay(engine::Runtime& rt, DataManager* data, GameConfig* config);
CanvasHairSalon* BuildCanvasHairSalon(engine::Runtime& rt);
CanvasSkinSalon* BuildCanvasSkinSalon(engine::Runtime& rt, GameConfig* config);
CanvasCabin* BuildCanvasCabin(engine::Runtime& rt, DataManager* data);
// Every screen of a running level, registered with `ui`.
void BuildLevelScreens(engine::Runtime& rt, UIManager& ui, DataManager* data, GameConfig* config);

}  // namespace screens
