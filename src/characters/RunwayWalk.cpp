#include "characters/RunwayWalk.h"

#include <cstdio>
#include <glm/geometric.hpp>
#include <string>

#include "core/Timer.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

void PlaceFigure(engine::NavMeshAgent* agent, engine::SceneObject& figure, const engine::Vector3& position) {
  bool wasEnabled = agent && agent->enabled();
  if (wasEnabled) agent->SetEnabled(false);
  figure.transform().SetPosition(position);
  if (wasEnabled) agent->SetEnabled(true);
}

namespace {
// One frame of walking toward `target`; true once the figure is there (or has been put there).
bool Reached(RunwayWalk& w, const engine::Vector3& target, float dt) {
  if (!w.figure) return true;  // nothing left to walk
  // Sent again only when the target changes or the path was lost (the agent re-enabled): planning a
  // whole path every frame would cost more than the rest of the show.
  if (w.agent && w.agent->isActiveAndEnabled() && (!w.sent || w.sentTo != target || !w.agent->hasPath())) {
    w.sent = w.agent->SetDestination(target);
    w.sentTo = target;
  }
  float distance = glm::distance(w.figure->transform().position(), target);
  if (distance < RunwayWalk::kReach) {
    w.NextLeg();
    return true;
  }
  // The ones who walked before stand at the runway's end and keep the next walker off the point:
  // close by and no longer getting closer, it is there as far as they let it.
  if (distance < w.closest - RunwayWalk::kProgress) {
    w.closest = distance;
    w.stallTime = 0;
  } else {
    w.stallTime += dt;
  }
  // Only others can hold it off a point its path reaches; a point off the floor is for the bound.
  bool heldOff = w.agent && w.agent->isActiveAndEnabled() && w.agent->isOnNavMesh() && w.agent->hasPath() &&
                 glm::distance(w.agent->destination(), target) < RunwayWalk::kReach;
  if (heldOff && distance < RunwayWalk::kCrowdedReach && w.stallTime >= RunwayWalk::kStallSeconds) {
    w.NextLeg();
    return true;
  }
  w.legTime += dt;
  if (w.legTime < RunwayWalk::kLegBound) return false;
  char where[128];
  std::snprintf(where, sizeof where, "(%.2f, %.2f, %.2f) in 15 s (%.2f m away); put there", target.x,
                target.y, target.z, distance);
  engine::Log::Warning("RunwayWalk: " + w.figure->name + " did not reach " + where);
  PlaceFigure(w.agent.get(), *w.figure, target);
  w.NextLeg();
  return true;
}
}  // namespace

engine::Task RunRunwayWalk(engine::Component& host, std::shared_ptr<RunwayWalk> w) {
  w->phase = 0;
  w->NextLeg();
  for (;;) {
    if (w->eachFrame) w->eachFrame();
    float dt = host.time().deltaTime;
    switch (w->phase) {
      case 0:
        if (Reached(*w, w->performPos, dt)) {
          w->phase = 1;
          if (w->onArrive) w->onArrive();
        }
        break;
      case 1: {
        RunwayWalk::Hold hold = w->atPoint ? w->atPoint() : RunwayWalk::Hold{};
        w->phase = 5;
        Timer::Schedule(&host, hold.seconds, [w, then = std::move(hold.then)] {
          if (then) then();
          w->phase = 2;
        });
        break;
      }
      case 2:
        if (Reached(*w, w->endPos, dt)) {
          // Standing on, not walking to, the end: the next walker may push it aside to arrive there.
          if (w->agent && w->agent->isActiveAndEnabled()) w->agent->ResetPath();
          if (w->onEnd) w->onEnd();
          co_return;
        }
        break;
      default: break;
    }
    if (w->atEndOfFrame)
      co_await engine::EndOfFrame();
    else
      co_await engine::NextFrame();
  }
}
