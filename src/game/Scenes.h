// The game's scenes, registered by build index.
#pragma once

namespace engine {
class Runtime;
}

namespace game {

constexpr int kFirstLoadingScene = 0;
constexpr int kGameScene = 1;

void RegisterScenes(engine::Runtime& runtime);

}  // namespace game
