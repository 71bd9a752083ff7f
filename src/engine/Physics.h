// Collision queries without dynamics: box, sphere and capsule colliders, trigger events, ray casts and
// overlap tests against layer masks. Nothing here moves anything; objects go where their transforms
// put them.
//
//   auto* ring = shelf->AddComponent<engine::BoxCollider>(engine::Vector3(1.2f, 0.2f, 1.2f));
//   ring->isTrigger = true;
//   auto& physics = runtime.Extension<engine::PhysicsWorld>();
//   int walls = engine::LayerMask::GetMask("Wall");
//   auto hit = physics.Raycast(from, to - from, glm::length(to - from), walls);
//   bool blocked = hit && hit->transform() == &wall->transform();
//
// Membership. A collider is in its runtime's collision world while it is enabled on an active object:
// it joins in OnEnable (at its pose of that moment) and leaves in OnDisable, so deactivating or
// destroying its object, disabling it or destroying it takes it out. Templates never join.
//
// Poses. The world reads each collider's pose (position, rotation, lossyScale, center) and shape
// fields at the start of every fixed step, and when SyncTransforms() is called; between those, queries
// see colliders where they were then (a collider that just joined is seen where it joined). Layers and
// isTrigger are read by queries as they are at the moment of asking.
//
// Scale. A box scales per axis with the lossy scale. A sphere takes the largest axis of the scale; a
// capsule's height takes the scale of its own axis and its radius the larger of the other two.
//
// Triggers. Every fixed step, after FixedUpdate: the poses are read, then every pair of colliders on
// different objects that overlap with at least one of them a trigger is compared with the step before.
// A new pair sends OnTriggerEnter, a pair that still overlaps OnTriggerStay (not on the step it
// entered), a pair that no longer overlaps OnTriggerExit; exits of a step go first, then enters, then
// stays, pairs in the order their colliders joined. Each hook goes to every active and enabled
// component of both objects (the earlier-joined collider's object first), each side receiving the
// other collider. A hook that deactivates or destroys objects is safe: the step's events are
// collected before any is delivered, and each one is checked again before it is sent. With the time
// scale at 0 there are no fixed steps, so no trigger hooks at all.
//
// Leaving. A collider that leaves the world ends its pairs at once: OnTriggerExit goes to the other
// objects' components, and to those of its own object too unless that object is being destroyed (a
// deactivated object hears its exits as part of going away, like OnDisable). Later events of that
// step for those pairs are dropped; back in the world, overlaps begin again with OnTriggerEnter.
//
// Queries. Raycast finds the nearest collider along a ray on a layer of the mask (bit i = layer i);
// a ray that starts inside a collider does not hit it. Hits hold the collider through a handle, so a
// hit kept across frames reads as no collider once it is destroyed. Main thread only, like the layer
// name table.
#pragma once

#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct PhysicsBody;
}

// Layer names and masks. Layers 0 "Default", 2 "Ignore Raycast" and 5 "UI" are named from the start;
// the game names the others at start-up (RegisterLayer(8, "Wall")).
class LayerMask {
 public:
  static constexpr int kAllLayers = ~0;
  // What ray casts test when given no mask: every layer but "Ignore Raycast".
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);

  // The layer of a name, -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  // The name of a layer, empty when it has none (or is out of range).
  static std::string LayerToName(int layer);
  // Names or renames a layer other than the built-in ones. Out of range (0-31), a built-in layer, an
  // empty name or a name another layer has: an error is logged and nothing changes.
  static bool RegisterLayer(int layer, std::string name);
  // The mask of the named layers; an unknown name adds nothing and logs a warning.
  template <class... Names>
  static int GetMask(const Names&... names) {
    return MaskOf({std::string_view(names)...});
  }

 private:
  static int MaskOf(std::initializer_list<std::string_view> names);
};

// UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Collider;

struct RaycastHit {
  Handle<Collider> collider;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // unit, facing the ray
  float distance = 0;       // from the ray's origin

  // The hit collider's transform; null when there was no hit or the collider is gone.
  Transform* transform() const;
};

namespace detail {
// A collider's shape in world units, after scaling.
struct ScaledShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 halfExtents{0, 0, 0};  // box
  float radius = 0;              // sphere, capsule
  float height = 0;              // capsule, end to end
  int direction = 1;             // capsule axis: 0 x, 1 y, 2 z
  friend bool operator==(const ScaledShape&, const ScaledShape&) = default;
};
}  // namespace detail

// What every shape shares: the trigger flag, the centre offset and membership in the world. Layer and
// tag are its object's.
class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  Vector3 center{0, 0, 0};  // offset of the shape in the object's local space

  bool CompareTag(const std::string& tag) const;
  // True while the collider is in the collision world (enabled on an active object).
  bool inWorld() const { return body_ != nullptr; }
  // The shape this collider has under the given lossy scale.
  virtual detail::ScaledShape Scaled(const Vector3& lossyScale) const = 0;

 protected:
  Collider() = default;
  // A copy starts outside the world; it joins when its object becomes active.
  Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), center(other.center) {}

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  detail::PhysicsBody* body_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(const Vector3& boxSize) : size(boxSize) {}
  Vector3 size{1, 1, 1};
  detail::ScaledShape Scaled(const Vector3& lossyScale) const override;
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float sphereRadius) : radius(sphereRadius) {}
  float radius = 0.5f;
  detail::ScaledShape Scaled(const Vector3& lossyScale) const override;
};

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() = default;
  CapsuleCollider(float capsuleRadius, float capsuleHeight, int axis = 1)
      : radius(capsuleRadius), height(capsuleHeight), direction(axis) {}
  float radius = 0.5f;
  float height = 2;   // end to end, caps included; below 2 × radius it is a sphere
  int direction = 1;  // 0 x, 1 y, 2 z; anything else is taken as y, with an error
  detail::ScaledShape Scaled(const Vector3& lossyScale) const override;
};

// The collision world of one runtime: runtime.Extension<PhysicsWorld>(). Its fixed-step hook runs
// the trigger pass described above.
class PhysicsWorld {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Whether ray casts and overlap tests see triggers when asked with UseGlobal.
  bool queriesHitTriggers = true;

  // The nearest hit within maxDistance along `direction` (need not be unit length). A zero or
  // non-finite direction, or a negative distance, hits nothing.
  std::optional<RaycastHit> Raycast(
      const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
      int layerMask = LayerMask::kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Every hit, nearest first (one per collider).
  std::vector<RaycastHit> RaycastAll(
      const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
      int layerMask = LayerMask::kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Colliders that overlap or touch the sphere, in the order they joined. The pointers are good until
  // the end of the frame.
  std::vector<Collider*> OverlapSphere(
      const Vector3& center, float radius, int layerMask = LayerMask::kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

  // Reads every collider's pose and shape now, for queries that must see this frame's moves.
  void SyncTransforms();

  int colliderCount() const;
  // Pairs that overlapped at the last fixed step (the ones that will get OnTriggerStay or Exit).
  int triggerPairCount() const;

 private:
  friend class Collider;
  struct Impl;

  void Join(Collider& collider);
  void Leave(Collider& collider, bool sendExits);
  void Step();

  Runtime& runtime_;
  std::unique_ptr<Impl> impl_;
  int hookId_ = 0;
};

}  // namespace engine
