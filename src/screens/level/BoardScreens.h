// Builds the result screens of a level's end and the lobby's achievements into the game scene and
// registers them with the screen manager.
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class CanvasLeaderBoard;
class CanvasAchievement;
class DataManager;

namespace screens {

// The leaderboard sits under the curtain, which opens over it; the achievements over the start screen.
constexpr int kBoardOrder = 20;

CanvasLeaderBoard* BuildCanvasLeaderBoard(engine::Runtime& rt, DataManager* data);
// With its display figure and the camera that draws it, in a small studio far from the store.
CanvasAchievement* BuildCanvasAchievement(engine::Runtime& rt, DataManager* data);
void BuildBoardScreens(engine::Runtime& rt, UIManager& ui, DataManager* data);

}  // namespace screens
