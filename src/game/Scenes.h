// The game's scenes, registered by build index.
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class DataManager;
class GameManager;

namespace game {

constexpr int kFirstLoadingScene = 0;
constexpr int kGameScene = 1;

void RegisterScenes(engine::Runtime& runtime);

// Builds the rating and reward screens and joins the runway walks' calls to the rating screen and
// the reward screen's reload to `gm` (null: no reload). Part of the game scene; tests build it alone.
void BuildRatingScreens(engine::Runtime& rt, UIManager& ui, DataManager& data, GameManager* gm);

}  // namespace game
