// A pool of reusable scene objects per template, for short-lived effects (flying coins, stars,
// emoji, tutorial arrows). Spawn hands out an active instance, reusing one that was despawned
// earlier; Despawn deactivates it at once and keeps it for the next Spawn. Callers set parent, scale
// and opacity after every Spawn and never rely on a fresh instance. Instances are scene objects, so
// a scene load destroys them and their pool simply forgets them.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

class SimplePool {
 public:
  static engine::SceneObject* Spawn(const engine::SceneObject& original, const engine::Vector3& position,
                                    const engine::Quaternion& rotation);
  // An object that no pool handed out is destroyed instead, with a warning.
  static void Despawn(engine::SceneObject* object);
  // Instances of `original` waiting for reuse.
  static int FreeCount(const engine::SceneObject& original);

  // Per-runtime state; reached through Runtime::Extension.
  explicit SimplePool(engine::Runtime& runtime) : runtime_(runtime) {}

 private:
  struct Pool {
    std::vector<engine::Handle<engine::SceneObject>> free;
    int made = 0;
  };
  engine::Runtime& runtime_;
  using AnchorKey = std::shared_ptr<engine::detail::Anchor>;  // held, so an address is never reused
  std::map<AnchorKey, Pool> pools_;            // by the original
  std::map<AnchorKey, AnchorKey> owners_;      // instance -> original
};
