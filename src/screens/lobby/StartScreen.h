// Builds the start screen into the game scene and registers it with the screen manager.
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class CanvasStart;
class DataManager;

namespace screens {

constexpr int kStartOrder = 12;

CanvasStart* BuildCanvasStart(engine::Runtime& rt, UIManager& ui, DataManager* data);

}  // namespace screens
