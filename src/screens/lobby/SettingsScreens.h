// Builds the settings screen and the language screen into the game scene and registers them with the
// screen manager. The switches start from `start`: the scene's values, the same on every run.
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class CanvasSetting;
class CanvasLocaleSelector;

namespace screens {

struct SettingStart {
  bool haptic = true, music = true, sound = true, light = true;
};

CanvasSetting* BuildCanvasSetting(engine::Runtime& rt, const SettingStart& start = {});
CanvasLocaleSelector* BuildCanvasLocaleSelector(engine::Runtime& rt);
// Both, registered with `ui`.
void BuildSettingsScreens(engine::Runtime& rt, UIManager& ui);

}  // namespace screens
