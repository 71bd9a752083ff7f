// The dance stage preview as a scene of its own (runway --dance-stage): a round stage with a preview
// figure wearing a few of the game's animated garments (all present, one of each kind shown), three
// dancers, the stage's timeline and songs, a free camera on the keyboard, and a panel to type an item
// id, set the speed, pick a song, turn, pause and reset.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace game {

constexpr int kDanceStageScene = 2;

// The wearable templates the preview figure carries, by content key; the first of each kind shows.
const std::vector<std::string>& DanceStageGarments();

void BuildDanceStage(engine::Runtime& runtime);

}  // namespace game
