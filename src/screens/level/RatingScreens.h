// Builds the runway show's rating screen and the end-of-level reward screen into the game scene and
// registers them with the screen manager.
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class DataManager;
class CanvasRatePerformance;
class CanvasEnd;

namespace screens {

// The pose states the rating screen offers, as the figures' animation controller names them.
inline constexpr const char* kPoseNames[] = {"Dance", "Excited", "Jump", "Cheer", "Cute"};

CanvasRatePerformance* BuildCanvasRatePerformance(engine::Runtime& rt, DataManager* data);
CanvasEnd* BuildCanvasEnd(engine::Runtime& rt, DataManager* data);
void BuildRatingScreens(engine::Runtime& rt, UIManager& ui, DataManager* data);

}  // namespace screens
