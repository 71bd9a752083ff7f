// The ceremony the end screen opens on: the store and the stage give way to the ceremony zone, the
// three best contestants stand on the podium facing the camera in a celebration, the camera moves to
// the ceremony view and the curtains draw apart.
#pragma once

#include <functional>
#include <vector>

#include "engine/Handle.h"

namespace engine {
class SceneObject;
}

struct CeremonyStage {
  std::vector<engine::Handle<engine::SceneObject>> standList;  // podium places of ranks 1, 2, 3
  engine::Handle<engine::SceneObject> curtainLeft, curtainRight;
  std::function<void()> onCameraArrived;  // the end screen's SetupUI
};

// Reads the ranking the judging left in MapManager::candidateList; a rank whose place is missing, or
// whose contestant cannot be found, stays empty. Plays the winners' clap; the end screen shows its gold
// and hides its reward panel itself. Without a camera rig the screen's call comes at once.
void StageCeremony(const CeremonyStage& stage);
