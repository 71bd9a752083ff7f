/*
 * Reuses scene objects per template: Spawn takes the most recently despawned instance or
 * instantiates one, and Despawn files it back under its template. owners_ remembers which template
 * each instance came from, and both maps live in the runtime's extension, keyed by anchors.
 */
#include "core/SimplePool.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"

engine::SceneObject* SimplePool::Spawn(const engine::SceneObject& original, const engine::Vector3& position,
                                       const engine::Quaternion& rotation) {
  SimplePool& self = original.runtime().Extension<SimplePool>();
  const AnchorKey& key = original.anchor();
  Pool& pool = self.pools_[key];
  while (!pool.free.empty()) {
    engine::SceneObject* o = pool.free.back().get();
    pool.free.pop_back();
    // A scene load or a destroy may have taken a waiting instance; its entry is already popped, so
    // it is just skipped.
    if (!o || o->IsDestroyPending()) continue;
    o->transform().SetPosition(position);
    o->transform().SetRotation(rotation);
    o->SetActive(true);
    return o;
  }
  engine::SceneObject* o = self.runtime_.Instantiate(original, position, rotation);
  o->name = original.name + " (" + std::to_string(++pool.made) + ")";
  self.owners_[o->anchor()] = key;
  // Instances are forgotten with their anchors; drop owners whose instance is gone now and then.
  if (self.owners_.size() > 64 && self.owners_.size() % 64 == 0) {
    // The first sweep comes at 128 entries, as 64 itself fails the first test.
    for (auto it = self.owners_.begin(); it != self.owners_.end();) {
      it = it->first->target ? std::next(it) : self.owners_.erase(it);
    }
  }
  return o;
}

void SimplePool::Despawn(engine::SceneObject* object) {
  if (!object) return;
  SimplePool& self = object->runtime().Extension<SimplePool>();
  auto owner = self.owners_.find(object->anchor());
  if (owner == self.owners_.end()) {
    engine::Log::Warning("SimplePool:Despawn: '" + object->name + "' was not spawned by a pool; destroying it");
    object->runtime().Destroy(object);
    return;
  }
  if (!object->activeSelf()) return;  // already back in its pool
  object->SetActive(false);
  self.pools_[owner->second].free.emplace_back(object);
}

int SimplePool::FreeCount(const engine::SceneObject& original) {
  SimplePool& self = original.runtime().Extension<SimplePool>();
  auto it = self.pools_.find(original.anchor());
  if (it == self.pools_.end()) return 0;
  // Counts only handles that still lead to an object, since dead ones stay listed until Spawn pops
  // them.
  return static_cast<int>(std::count_if(it->second.free.begin(), it->second.free.end(),
                                        [](auto& h) { return static_cast<bool>(h); }));
}
