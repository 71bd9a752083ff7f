// Builds the level's screens into the game scene and registers them with the screen manager.
#pragma once

#include <string>

namespace engine {
class Runtime;
struct Color;
namespace ui {
class RectTransform;
class Text;
struct Place;
}  // namespace ui
}  // namespace engine
namespace style {
enum class Icon;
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

// A white rounded band with an icon at its left and a number beside it (gold, countdown); the number's text.
engine::ui::Text* Counter(engine::ui::RectTransform& parent, const std::string& name, style::Icon icon,
                          const engine::ui::Place& place, engine::Color iconColor);

CanvasGameplay* BuildCanvasGameplay(engine::Runtime& rt, DataManager* data, GameConfig* config);
CanvasHairSalon* BuildCanvasHairSalon(engine::Runtime& rt);
CanvasSkinSalon* BuildCanvasSkinSalon(engine::Runtime& rt, GameConfig* config);
CanvasCabin* BuildCanvasCabin(engine::Runtime& rt, DataManager* data);
// Every screen of a running level, registered with `ui`.
void BuildLevelScreens(engine::Runtime& rt, UIManager& ui, DataManager* data, GameConfig* config);

}  // namespace screens
