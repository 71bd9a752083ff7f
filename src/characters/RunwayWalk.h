// One contestant's walk of the runway, the same for the opponents and the player: to the performance
// point, a hold there, on to the runway's end. The figures fill in what differs (the pose, the
// sounds, what the end starts) and run it inside their own ie_DoCatwalk, so its scheduled steps
// belong to the figure and end when the figure is deactivated, as skipping needs.
//
// Phases: 0 walking to the point, 1 arrived, 5 holding the pose, 2 walking to the end. A figure has
// arrived within kReach of its target, or, when those who walked before stand there, as close as they
// let it (kCrowdedReach). One that has walked kLegBound seconds of game time toward one target
// without arriving is put there and the walk goes on, so one stuck agent cannot stop the show.
#pragma once

#include <functional>
#include <memory>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Task.h"

namespace engine {
class Component;
class NavMeshAgent;
class SceneObject;
}  // namespace engine

struct RunwayWalk {
  static constexpr float kReach = 0.2f;
  static constexpr float kLegBound = 15.f;
  // A walker held off its target by figures standing there has arrived once it is this close and
  // has not come kProgress closer for kStallSeconds.
  static constexpr float kCrowdedReach = 2.f;
  static constexpr float kProgress = 0.02f;
  static constexpr float kStallSeconds = 0.5f;

  // What the figure does at the point, and how long it stays before walking on.
  struct Hold {
    float seconds = 0;
    std::function<void()> then;  // at the end of the hold, before the walk on
  };

  engine::Handle<engine::NavMeshAgent> agent;
  engine::Handle<engine::SceneObject> figure;  // what the agent moves; measured and placed
  engine::Vector3 performPos{0, 0, 0};
  engine::Vector3 endPos{0, 0, 0};
  bool atEndOfFrame = false;  // step after rendering instead of after the updates

  std::function<void()> eachFrame;  // before the phase's step
  std::function<void()> onArrive;   // the performance point is reached
  std::function<Hold()> atPoint;    // phase 1: strike the pose
  std::function<void()> onEnd;      // the runway's end is reached; the walk is over

  int phase = 0;
  float legTime = 0;      // game seconds walked toward the current target
  float closest = 1e30f;  // the nearest it has come to the current target
  float stallTime = 0;    // game seconds since it last came closer
  bool sent = false;      // the agent was sent to sentTo and still has that path
  engine::Vector3 sentTo{0, 0, 0};

  void NextLeg() {
    legTime = 0;
    closest = 1e30f;
    stallTime = 0;
  }
};

// The walk as a frame task of `host`; awaited inline by the figure's ie_DoCatwalk.
engine::Task RunRunwayWalk(engine::Component& host, std::shared_ptr<RunwayWalk> walk);

// Puts a walking figure at `position`: its agent is disabled while the object moves and enabled
// again, so it starts from there with no path.
void PlaceFigure(engine::NavMeshAgent* agent, engine::SceneObject& figure, const engine::Vector3& position);
