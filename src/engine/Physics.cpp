/*
 * Keeps a Bullet collision world in step with the collider components and draws trigger events,
 * ray casts and sphere overlaps from it. A collider joins when enabled and leaves when disabled;
 * in between, a step re-reads its pose, lets the broadphase propose pairs, confirms them on exact
 * shapes and compares the sorted result with the pairs of the step before to tell enter, stay and
 * exit. Queries also take candidates from the broadphase and then test exact shapes, at the poses
 * last read, so a transform moved since then counts only after the next step or SyncTransforms.
 * Trigger hooks run user code that can make colliders leave, so pair state is settled before hooks
 * run and looked up again between them. The layer names are one table shared by the whole process.
 */
#include "engine/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

// ---- layers ----------------------------------------------------------------------------------------

namespace {

// One layer per bit of a 32-bit mask.
constexpr int kLayerCount = 32;
constexpr std::array<int, 3> kBuiltInLayers{0, 2, 5};

// Built on first use, so it does not depend on the order in which static objects are initialised.
// Slots without a name hold an empty string.
std::array<std::string, kLayerCount>& LayerNames() {
  static std::array<std::string, kLayerCount> names = [] {
    std::array<std::string, kLayerCount> n;
    n[0] = "Default";
    n[2] = "Ignore Raycast";
    n[5] = "UI";
    return n;
  }();
  return names;
}

// The range check comes first because shifting by a negative count or by 32 and more is undefined.
// The cast to unsigned makes a mask with bit 31 set shift in zeros. With mask 36 (bits 2 and 5),
// layer 5 gives 36 >> 5 = 1 and is in; layer 3 gives 4, whose low bit is 0, and is out.
bool InMask(int layerMask, int layer) {
  return layer >= 0 && layer < kLayerCount && ((static_cast<uint32_t>(layerMask) >> layer) & 1u) != 0;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so without this check an empty name would match the first
  // unnamed layer.
  if (name.empty()) return -1;
  auto& names = LayerNames();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

// An empty result stands both for a layer out of range and for one that has no name yet.
std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return LayerNames()[layer];
}

// Nothing changes unless all checks pass. The range check has to stay first, since the later
// messages and the final assignment index the table with the layer.
bool LayerMask::RegisterLayer(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("LayerMask:RegisterLayer: layer " + std::to_string(layer) + " is outside 0-31");
    return false;
  }
  if (std::find(kBuiltInLayers.begin(), kBuiltInLayers.end(), layer) != kBuiltInLayers.end()) {
    Log::Error("LayerMask:RegisterLayer: layer " + std::to_string(layer) + " is built in as '" +
               LayerNames()[layer] + "' and keeps its name");
    return false;
  }
  if (name.empty()) {
    Log::Error("LayerMask:RegisterLayer: layer " + std::to_string(layer) + " needs a name");
    return false;
  }
  int owner = NameToLayer(name);
  // Finding the name on the same layer is no conflict, so registering a layer twice under one name
  // succeeds.
  if (owner >= 0 && owner != layer) {
    Log::Error("LayerMask:RegisterLayer: '" + name + "' already names layer " + std::to_string(owner));
    return false;
  }
  LayerNames()[layer] = std::move(name);
  return true;
}

// Unknown names are warned about and left out, so the mask may come back as 0, which matches no
// layer. {"Default", "UI"} gives 1 | 32 = 33.
int LayerMask::MaskOf(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view name : names) {
    int layer = NameToLayer(name);
    if (layer < 0) {
      Log::Warning("LayerMask:GetMask: no layer is named '" + std::string(name) +
                   "'; name it first with LayerMask::RegisterLayer");
      continue;
    }
    // The shift is done unsigned because layer 31 lands on the sign bit of an int.
    mask |= static_cast<int>(1u << layer);
  }
  return mask;
}

// ---- shapes ----------------------------------------------------------------------------------------

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

detail::ScaledShape BoxCollider::Scaled(const Vector3& lossyScale) const {
  detail::ScaledShape s;
  s.kind = detail::ScaledShape::Kind::Box;
  // A mirrored (negative) scale or size must not yield negative extents: size (2, 1, 1) under
  // scale (-3, 1, 1) gives half extents (3, 0.5, 0.5).
  s.halfExtents = glm::abs(size * lossyScale) * 0.5f;
  return s;
}

detail::ScaledShape SphereCollider::Scaled(const Vector3& lossyScale) const {
  detail::ScaledShape s;
  s.kind = detail::ScaledShape::Kind::Sphere;
  // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 under scale
  // (1, -4, 2) becomes 2.
  s.radius = std::fabs(radius) * std::max(MaxAbs(lossyScale.x, lossyScale.y), std::fabs(lossyScale.z));
  return s;
}

// The radius grows with the larger scale across the axis, the height with the scale along it.
// Radius 0.5 and height 2 along y under scale (2, 3, 1) become radius 1 and height 6.
detail::ScaledShape CapsuleCollider::Scaled(const Vector3& lossyScale) const {
  detail::ScaledShape s;
  s.kind = detail::ScaledShape::Kind::Capsule;
  s.direction = direction;  // kept as given so that the world can report a bad axis once
  // A bad axis counts as y here, in MakeShape and in PhysicsWorld::Impl::Read; the three must
  // agree or the ray tests and the Bullet shape would describe different capsules.
  int axis = direction >= 0 && direction <= 2 ? direction : 1;
  float across = axis == 0   ? MaxAbs(lossyScale.y, lossyScale.z)
                 : axis == 1 ? MaxAbs(lossyScale.x, lossyScale.z)
                             : MaxAbs(lossyScale.x, lossyScale.y);
  s.radius = std::fabs(radius) * across;
  s.height = std::fabs(height * lossyScale[axis]);
  return s;
}

// Null once the collider handle no longer resolves, so a stored hit has to be checked before use.
Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

// ---- the world -------------------------------------------------------------------------------------

namespace detail {

// What the world keeps per joined collider. It is held through a unique_ptr, so its address stays
// put while the list is reordered; the Bullet user pointer and Collider::body_ both rely on that.
struct PhysicsBody {
  Collider* collider = nullptr;
  uint32_t id = 0;   // new on every join, so pairs from an earlier membership never match
  size_t index = 0;  // in the world's body list
  btCollisionObject object;
  // The collision object refers to this shape by raw pointer, so replacing it must go together
  // with setCollisionShape.
  std::unique_ptr<btConvexShape> shape;
  // The ray tests read these sizes, while the overlap tests use the Bullet shape built from them.
  ScaledShape scaled;
  // The pose inputs last read; an unchanged collider costs one comparison per step.
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  Vector3 center{0, 0, 0};
  bool trigger = false;
  bool badPoseReported = false;
  uint32_t poseVersion = 0;  // the transform's world version the pose was read at
  bool poseRead = false;
  // Where the shape is in the world, for the ray tests.
  Vector3 worldCenter{0, 0, 0};
  Vector3 capsuleAxis{0, 1, 0};  // world direction of a capsule's segment
  float halfSegment = 0;         // half the length of a capsule's segment
};

}  // namespace detail

namespace {

using detail::PhysicsBody;
using detail::ScaledShape;

// Triggers pair with everything, solid colliders only with triggers: the broadphase never even
// records a pair of two solid ones.
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kSolidGroup = btBroadphaseProxy::DefaultFilter;

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) { return std::isfinite(q.w) && Finite(Vector3(q.x, q.y, q.z)); }

// The smaller id goes in the high half, so both orders give one key: (7, 3) and (3, 7) are both 3
// << 32 | 7. Leave takes the key apart again to find the pairs of an id.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// The user pointer is set in PhysicsWorld::Join.
PhysicsBody* BodyOf(const btCollisionObject* object) {
  return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}
PhysicsBody* BodyOf(const btBroadphaseProxy* proxy) {
  return BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

std::unique_ptr<btConvexShape> MakeShape(const ScaledShape& s, const Collider& owner) {
  switch (s.kind) {
    case ScaledShape::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
      box->setMargin(0);  // exact corners, and thin boxes (floors) keep their size
      return box;
    }
    case ScaledShape::Kind::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case ScaledShape::Kind::Capsule: {
      int axis = s.direction;
      if (axis < 0 || axis > 2) {
        // Logged when a shape is built, not on each read, so an unchanged collider does not repeat
        // the message.
        Log::Error("CapsuleCollider on '" + owner.gameObject()->name + "': direction " +
                   std::to_string(axis) + " is not 0 (x), 1 (y) or 2 (z); taking y");
        axis = 1;
      }
      // Bullet takes the distance between the cap centres, not the full height: height 2 with
      // radius 0.5 gives 1. A height below the diameter gives 0, which leaves a sphere.
      float cylinder = std::max(0.0f, s.height - 2 * s.radius);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
      return std::make_unique<btCapsuleShape>(s.radius, cylinder);
    }
  }
  return std::make_unique<btSphereShape>(0);
}

// Do the two shapes overlap? Distance works on the shapes' cores; spheres and capsules keep their
// radius in the margin, boxes have none.
bool ShapesOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb, bool touchCounts) {
  btGjkEpaSolver2::sResults r;
  btVector3 guess = tb.getOrigin() - ta.getOrigin();
  // Shapes with coinciding origins would hand the solver a zero search direction; any non-zero one
  // will do.
  if (guess.length2() < SIMD_EPSILON) guess = btVector3(1, 0, 0);
  if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, r)) {
    // For spheres of radius 1 and 0.5 the measured distance is the one between centres and the
    // reach is 1.5. Centres exactly 1.5 apart therefore overlap only if touching counts.
    btScalar reach = a.getMarginNonVirtual() + b.getMarginNonVirtual();
    return touchCounts ? r.distance <= reach : r.distance < reach;
  }
  // The cores meet, or the solver could not separate them (touching at best).
  return true;
}

bool HitsTriggers(QueryTriggerInteraction q, bool global) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

// Reads the trigger flag and the layer from the live components rather than from the cached body,
// so changes to them show in queries without a sync.
bool SeenBy(const PhysicsBody& body, int layerMask, bool triggers) {
  const Collider* c = body.collider;
  if (!c || (c->isTrigger && !triggers)) return false;
  return InMask(layerMask, c->gameObject()->layer);
}

// The world position, rotation and lossy scale in one walk up the parents (the transform's own
// accessors walk once each).
void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale) {
  position = t.localPosition();
  rotation = t.localRotation();
  scale = t.localScale();
  // Each parent applies scale, then rotation, then translation: a child at x = 1 under an
  // unrotated parent at x = 10 with scale 2 ends at 12. The scale is a plain product per axis, so
  // shear from rotated, unevenly scaled parents is not represented.
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    position = p->localPosition() + p->localRotation() * (p->localScale() * position);
    rotation = p->localRotation() * rotation;
    scale = p->localScale() * scale;
  }
  // Multiplying quaternions gathers rounding error, which would creep into the shape's transform.
  // A root's rotation is passed on as it is.
  if (t.parent()) rotation = glm::normalize(rotation);
}

// Holds a raw body pointer, so it must not outlive the query that made it.
struct RayHitRecord {
  PhysicsBody* body;
  float distance;
  Vector3 normal;
};

// Where a unit ray enters a shape, for an origin outside it (a ray from inside hits nothing).
bool RaySphere(const Vector3& origin, const Vector3& dir, const Vector3& center, float radius, float& t,
               Vector3& normal) {
  // Solves t² + 2bt + c = 0, which holds only for a unit direction. From (0, 0, -5) along +z at a
  // sphere of radius 1 around the origin: c = 24, b = -5, disc = 1, so t = 4.
  Vector3 oc = origin - center;
  float c = glm::dot(oc, oc) - radius * radius;
  if (c < 0) return false;
  float b = glm::dot(oc, dir);
  float disc = b * b - c;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  // The entry lies behind the origin. An origin exactly on the surface gives t = 0 when heading
  // inwards and is dropped here when heading outwards.
  if (t < 0) return false;
  // A sphere of radius 0 has no surface direction to divide out, so its normal points back along
  // the ray.
  normal = radius > 0 ? (origin + dir * t - center) / radius : -dir;
  return true;
}

// Turns the ray into the box's own frame and intersects the three slabs; the ray is inside the box
// from the last slab entered to the first one left. Rotation keeps lengths, so t is also the world
// distance. The rotation must be of unit length for its conjugate to be its inverse.
bool RayBox(const Vector3& origin, const Vector3& dir, const Vector3& center, const Quaternion& rotation,
            const Vector3& halfExtents, float& t, Vector3& normal) {
  Quaternion inverse = glm::conjugate(rotation);
  Vector3 o = inverse * (origin - center), d = inverse * dir;
  float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
  int face = -1;
  for (int i = 0; i < 3; ++i) {
    // Nearly parallel to this pair of faces: dividing would blow up, so the ray either runs
    // between them throughout or misses.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -halfExtents[i] || o[i] > halfExtents[i]) return false;
      continue;
    }
    float tNear = (-halfExtents[i] - o[i]) / d[i], tFar = (halfExtents[i] - o[i]) / d[i];
    // A ray heading in the negative direction meets the positive face first.
    if (tNear > tFar) std::swap(tNear, tFar);
    // The slab entered last decides the face that is hit. From x = -5 along +x at half extent 1,
    // the near plane is at 4 and the far one at 6, so the hit is at 4 with normal -x.
    if (tNear > enter) {
      enter = tNear;
      face = i;
    }
    leave = std::min(leave, tFar);
    if (enter > leave) return false;
  }
  if (face < 0 || enter < 0) return false;  // behind the ray, or the origin is inside
  Vector3 n(0);
  n[face] = d[face] > 0 ? -1.0f : 1.0f;
  t = enter;
  normal = rotation * n;
  return true;
}

bool RayCapsule(const Vector3& origin, const Vector3& dir, const Vector3& center, const Vector3& axis,
                float half, float radius, float& t, Vector3& normal) {
  Vector3 a = center - axis * half, b = center + axis * half;
  // Inside: nearer to the segment than the radius.
  float along = std::clamp(glm::dot(origin - a, axis), 0.0f, 2 * half);
  // The offset from the nearest point of the segment; its length against the radius covers
  // cylinder and caps in one test.
  Vector3 fromAxis = origin - (a + axis * along);
  if (glm::dot(fromAxis, fromAxis) < radius * radius) return false;
  // A capsule is a cylinder and two spheres; the first of them the ray enters is where it enters.
  bool hit = false;
  float best = std::numeric_limits<float>::infinity();
  Vector3 ao = origin - a;
  float dAxis = glm::dot(dir, axis), oAxis = glm::dot(ao, axis);
  // With the parts along the axis taken out, the cylinder is a circle and its entry a quadratic.
  // For half 1, radius 0.5 and a ray from x = -5 along +x at mid height of an upright capsule: qa
  // = 1, qb = -5, qc = 24.75, disc = 0.25, side = 4.5.
  Vector3 dPerp = dir - axis * dAxis, oPerp = ao - axis * oAxis;
  float qa = glm::dot(dPerp, dPerp);
  // A ray parallel to the axis can enter only through a cap, and dividing by qa would fail.
  if (qa > 1e-12f) {
    float qb = glm::dot(oPerp, dPerp), qc = glm::dot(oPerp, oPerp) - radius * radius;
    float disc = qb * qb - qa * qc;
    if (disc >= 0) {
      float side = (-qb - std::sqrt(disc)) / qa;
      float y = oAxis + side * dAxis;
      // The quadratic describes an endless cylinder; beyond the cap centres the surface belongs to
      // the spheres. In the example y is 1, within 0 to 2.
      if (side >= 0 && y >= 0 && y <= 2 * half) {
        hit = true;
        best = side;
        normal = (oPerp + dPerp * side) / radius;
      }
    }
  }
  for (const Vector3& cap : {a, b}) {
    float tc;
    Vector3 nc;
    // The strict comparison keeps the cylinder's result where both surfaces are met at the same
    // distance.
    if (RaySphere(origin, dir, cap, radius, tc, nc) && tc < best) {
      hit = true;
      best = tc;
      normal = nc;
    }
  }
  // Infinity on a miss, so it has meaning only when the function returns true.
  t = best;
  return hit;
}

// Uses the pose and sizes stored by the last read, not the live transform.
bool RayShape(const PhysicsBody& body, const Vector3& origin, const Vector3& dir, float& t, Vector3& normal) {
  const ScaledShape& s = body.scaled;
  switch (s.kind) {
    case ScaledShape::Kind::Box:
      return RayBox(origin, dir, body.worldCenter, body.rotation, s.halfExtents, t, normal);
    case ScaledShape::Kind::Sphere: return RaySphere(origin, dir, body.worldCenter, s.radius, t, normal);
    case ScaledShape::Kind::Capsule:
      return RayCapsule(origin, dir, body.worldCenter, body.capsuleAxis, body.halfSegment, s.radius, t,
                        normal);
  }
  return false;
}

// Takes the colliders whose bounds the broadphase finds along the ray and tests their exact shapes.
class RayWalker final : public btBroadphaseRayCallback {
 public:
  // The three m_ members belong to Bullet's callback base and steer its walk through the tree, so
  // they must be filled in before rayTest is called.
  RayWalker(const Vector3& origin, const Vector3& unit, float length, int layerMask, bool triggers, bool all)
      : origin_(origin), unit_(unit), length_(length), mask_(layerMask), triggers_(triggers), all_(all) {
    for (int i = 0; i < 3; ++i) {
      // The large finite value for a zero component keeps infinities out of Bullet's box test.
      m_rayDirectionInverse[i] = unit[i] == 0 ? BT_LARGE_FLOAT : 1 / unit[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  // Holds every hit when all_ is set, otherwise at most one, the nearest so far.
  std::vector<RayHitRecord> hits;

  bool process(const btBroadphaseProxy* proxy) override {
    PhysicsBody* body = BodyOf(proxy);
    if (!body || !SeenBy(*body, mask_, triggers_)) return true;
    float t;
    Vector3 normal;
    // The broadphase works on bounds, so a candidate may be missed by the ray or be hit only
    // beyond its end.
    if (!RayShape(*body, origin_, unit_, t, normal) || t > length_) return true;
    // Candidates do not arrive in order of distance, so a single hit has to be compared with each
    // later one. Equal distances go to the lower id, which keeps the result independent of the
    // tree and equal to the first entry of RaycastAll.
    if (all_ || hits.empty())
      hits.push_back({body, t, normal});
    else if (t < hits[0].distance || (t == hits[0].distance && body->id < hits[0].body->id))
      hits[0] = {body, t, normal};
    return true;
  }

 private:
  Vector3 origin_, unit_;
  float length_;
  int mask_;
  bool triggers_;
  bool all_;
};

// Gathers bodies by bounds alone; the caller still has to apply the mask and the exact shape test.
class AabbCollector final : public btBroadphaseAabbCallback {
 public:
  std::vector<PhysicsBody*> bodies;
  bool process(const btBroadphaseProxy* proxy) override {
    if (PhysicsBody* body = BodyOf(proxy)) bodies.push_back(body);
    return true;
  }
};

enum class TriggerKind { Enter, Stay, Exit };

const char* HookName(TriggerKind kind) {
  switch (kind) {
    case TriggerKind::Enter: return "OnTriggerEnter";
    case TriggerKind::Stay: return "OnTriggerStay";
    case TriggerKind::Exit: return "OnTriggerExit";
  }
  return "";
}

// Exceptions stop here, so one failing hook does not keep the event from other components or break
// off the step.
void Send(Component* c, TriggerKind kind, Collider& other) {
  try {
    switch (kind) {
      case TriggerKind::Enter: c->SendTriggerEnter(other); break;
      case TriggerKind::Stay: c->SendTriggerStay(other); break;
      case TriggerKind::Exit: c->SendTriggerExit(other); break;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string(HookName(kind)) + " of " + c->TypeName() + " on '" + c->gameObject()->name +
               "' threw: " + e.what());
  } catch (...) {
    Log::Error(std::string(HookName(kind)) + " of " + c->TypeName() + " threw");
  }
}

// Sends the hook to the components of `self`'s object. A leaving collider's own object may already be
// inactive (it is being deactivated); its enabled components still hear the exit.
void SendToSide(const Handle<Collider>& self, const Handle<Collider>& other, TriggerKind kind, bool leaving) {
  Collider* c = self.get();
  if (!c || !other) return;
  // Handles are used throughout because a hook may bring about the end of the object or of either
  // collider.
  Handle<SceneObject> object(c->gameObject());
  if (leaving) {
    if (object->IsDestroyPending()) return;
    // The receivers are fixed before the first hook runs. Only their own enabled flag is asked,
    // since isActiveAndEnabled would silence everything on an object being deactivated.
    std::vector<Handle<Component>> receivers;
    for (Component* r : object->GetComponents<Component>())
      if (r->enabled()) receivers.emplace_back(r);
    for (auto& r : receivers) {
      if (!object || !other) return;
      if (Component* live = r.get()) Send(live, kind, *other);
    }
    return;
  }
  // Hooks may add components (they wait for the next event) but none goes away before the frame ends.
  size_t count = object->components().size();
  // Walks by index up to the old count, because a hook that adds components may reallocate the
  // list under an iterator.
  for (size_t i = 0; i < count; ++i) {
    SceneObject* o = object.get();
    if (!o || !other || i >= o->components().size()) return;
    Component* r = o->components()[i].get();
    // Asked right before the call, so a component disabled by an earlier hook of this event is
    // skipped.
    if (r->isActiveAndEnabled()) Send(r, kind, *other);
  }
}

}  // namespace

struct PhysicsWorld::Impl {
  // One overlapping pair as remembered between steps. Side a is the collider with the lower id,
  // matching the high half of the key.
  struct Pair {
    uint64_t key;
    Handle<Collider> a, b;
    // Whether each side has been sent its enter: a pair ended halfway through its first delivery
    // sends exits only to the sides that heard it begin.
    bool enteredA = false, enteredB = false;
  };
  // A copy of the pair's handles, so that delivery can go on while hooks remove entries from the
  // pair list.
  struct Event {
    uint64_t key;
    Handle<Collider> a, b;
  };
  // Raw body pointers are enough here, since candidates are turned into handles before any hook
  // runs.
  struct Candidate {
    uint64_t key;
    PhysicsBody* a;
    PhysicsBody* b;
  };

  static btDefaultCollisionConstructionInfo SmallPools() {
    // Manifolds and algorithms serve dynamics and contact tests, neither of which runs here.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return info;
  }

  // The order of these four matters: the dispatcher and the world are built on the members above
  // them and are destroyed before them.
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  uint32_t nextId = 1;
  std::vector<Pair> pairs;  // overlapping at the last step, by key
  // Scratch of the step, kept to spare allocations.
  std::vector<Candidate> current;
  std::vector<Pair> nextPairs;
  std::vector<Event> exits, enters, stays;

  // Binary search, so the list must stay sorted by key. Null means that the pair has ended. The
  // pointer holds only until the next hook, which may erase pairs and shift the rest.
  Pair* FindPair(uint64_t key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
  }

  void AddToWorld(PhysicsBody& body) {
    // Bullet records a pair only if each side's group is in the other's mask. Two solids give 1 &
    // 16 = 0 and are dropped; a trigger's mask has all bits set, so it meets both kinds.
    world.addCollisionObject(&body.object, body.trigger ? kTriggerGroup : kSolidGroup,
                             body.trigger ? btBroadphaseProxy::AllFilter : kTriggerGroup);
  }

  // Reads the collider's pose and shape; returns whether anything changed.
  bool Read(PhysicsBody& body, bool joining) {
    Collider& c = *body.collider;
    uint32_t version = c.transform().worldVersion();
    // The size is recomputed with the old scale because a collider's own fields can change without
    // its transform taking a new version.
    if (!joining && body.poseRead && version == body.poseVersion && c.center == body.center &&
        c.isTrigger == body.trigger && c.Scaled(body.scale) == body.scaled)
      return false;  // nothing moved and the collider's own values stand
    body.poseVersion = version;
    body.poseRead = true;
    Vector3 position, scale;
    Quaternion rotation;
    WorldPose(c.transform(), position, rotation, scale);
    Vector3 center = c.center;
    ScaledShape scaled = c.Scaled(scale);
    bool trigger = c.isTrigger;
    // A new version need not bring a new pose; equal values end here and spare the bounds update.
    // A NaN compares unequal to everything and so goes on to the check below.
    if (!joining && position == body.position && rotation == body.rotation && scale == body.scale &&
        center == body.center && scaled == body.scaled && trigger == body.trigger)
      return false;
    bool finite = Finite(position) && Finite(rotation) && Finite(scale) && Finite(center) &&
                  Finite(scaled.halfExtents) && std::isfinite(scaled.radius) && std::isfinite(scaled.height);
    if (!finite) {
      if (!body.badPoseReported)
        Log::Warning("PhysicsWorld: the collider on '" + c.gameObject()->name +
                     "' has a non-finite pose or size; it stays where it was");
      // Holds back further warnings until a finite change has been applied.
      body.badPoseReported = true;
      // A body already in the world keeps its last good pose. A joining one has none, so it gets a
      // sphere at the world origin.
      if (!joining) return false;
      position = center = Vector3(0);
      rotation = Quaternion(1, 0, 0, 0);
      scale = Vector3(1);
      scaled = ScaledShape{};
      scaled.kind = ScaledShape::Kind::Sphere;
    } else {
      body.badPoseReported = false;
    }
    // Movement alone keeps the shape; only changed sizes build a new one.
    if (joining || !(scaled == body.scaled) || !body.shape) {
      body.shape = MakeShape(scaled, c);
      body.object.setCollisionShape(body.shape.get());
    }
    // The offset is scaled and rotated with the object: centre (0, 1, 0) under scale 2 at position
    // (5, 0, 0), unrotated, lands at (5, 2, 0).
    body.worldCenter = position + rotation * (center * scale);
    if (scaled.kind == ScaledShape::Kind::Capsule) {
      int axis = scaled.direction >= 0 && scaled.direction <= 2 ? scaled.direction : 1;
      Vector3 local(0);
      local[axis] = 1;
      body.capsuleAxis = rotation * local;
      // Half of the cylinder length given to Bullet in MakeShape: height 2 and radius 0.5 give 0.5
      // here and 1 there.
      body.halfSegment = std::max(0.0f, scaled.height * 0.5f - scaled.radius);
    }
    btTransform pose;
    // Bullet takes w last, while the Quaternion constructor used here takes it first.
    pose.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    pose.setOrigin(ToBt(body.worldCenter));
    body.object.setWorldTransform(pose);
    // Compared before body.trigger is overwritten below; AddToWorld then picks the group from the
    // new value.
    bool triggerChanged = trigger != body.trigger;
    body.position = position;
    body.rotation = rotation;
    body.scale = scale;
    body.center = center;
    body.scaled = scaled;
    body.trigger = trigger;
    // A joining body is not in the Bullet world yet, so there are no bounds to refresh; Join adds
    // it next.
    if (joining) return true;
    // The id survives the change of group, so a pair that still has a trigger on one side keeps
    // its key and continues as a stay.
    if (triggerChanged) {
      // The pair filter lives in the broadphase proxy, so the body goes in again under its new group.
      world.removeCollisionObject(&body.object);
      AddToWorld(body);
    } else {
      world.updateSingleAabb(&body.object);
    }
    return true;
  }

  void SyncAll() {
    for (auto& body : bodies) Read(*body, false);
  }
};

// The hook captures this, so it has to be removed before the world goes away.
PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<Impl>()) {
  hookId_ = runtime_.AddHook(HookSlot::Physics, [this] { Step(); });
}

// Sends no exits. The objects are taken out by hand because Impl destroys its bodies before the
// Bullet world, whose destructor still visits objects left in it. Clearing the back pointers keeps
// colliders that live longer from calling Leave on a dead world.
PhysicsWorld::~PhysicsWorld() {
  runtime_.RemoveHook(hookId_);
  for (auto& body : impl_->bodies) {
    impl_->world.removeCollisionObject(&body->object);
    body->collider->body_ = nullptr;
    body->collider->world_ = nullptr;
  }
  impl_->bodies.clear();
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::triggerPairCount() const { return static_cast<int>(impl_->pairs.size()); }

// Lets queries see moves made since the last step. It sends no trigger events; those wait for the
// next step.
void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

// Does nothing for a collider that has already joined. Overlaps with the new body are found at the
// next step.
void PhysicsWorld::Join(Collider& collider) {
  if (collider.body_) return;
  auto body = std::make_unique<PhysicsBody>();
  body->collider = &collider;
  body->id = impl_->nextId++;
  body->index = impl_->bodies.size();
  body->object.setUserPointer(body.get());
  // Must come before AddToWorld, which needs the shape and transform for the bounds and the
  // trigger flag for the group.
  impl_->Read(*body, true);
  impl_->AddToWorld(*body);
  collider.body_ = body.get();
  collider.world_ = this;
  impl_->bodies.push_back(std::move(body));
}

// Takes the collider out first and tells the hooks afterwards, so they see it already gone. A
// second call returns at once because body_ is null.
void PhysicsWorld::Leave(Collider& collider, bool sendExits) {
  PhysicsBody* body = collider.body_;
  if (!body) return;
  // Copied because the body is freed below, while its id is still needed to find its pairs.
  uint32_t id = body->id;
  impl_->world.removeCollisionObject(&body->object);
  collider.body_ = nullptr;
  collider.world_ = nullptr;
  auto& bodies = impl_->bodies;
  size_t index = body->index;
  // The last body fills the gap: when index 1 of 4 leaves, the body from 3 moves to 1 and learns
  // its new index. The list is therefore not in join order, and results are sorted by id instead.
  if (index + 1 != bodies.size()) {
    std::swap(bodies[index], bodies.back());
    bodies[index]->index = index;
  }
  bodies.pop_back();  // `body` is gone from here on

  // The pairs end before any hook runs, so a hook that makes more colliders leave finds them ended.
  std::vector<Impl::Pair> ended;
  auto& pairs = impl_->pairs;
  auto involves = [&](const Impl::Pair& p) {
    return static_cast<uint32_t>(p.key >> 32) == id || static_cast<uint32_t>(p.key) == id;
  };
  for (auto& p : pairs)
    if (involves(p)) ended.push_back(p);
  // remove_if keeps the order of the remaining pairs, which FindPair depends on.
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), involves), pairs.end());
  if (!sendExits) return;
  // A handle, because an exit hook may lead to the end of this collider while others are still to
  // be told.
  Handle<Collider> self(&collider);
  for (auto& p : ended) {
    bool selfIsA = p.a == self;
    Handle<Collider> other = selfIsA ? p.b : p.a;
    // The other side hears first, under the normal active check; the leaving side follows under
    // the looser rule for objects being deactivated.
    if (selfIsA ? p.enteredB : p.enteredA) SendToSide(other, self, TriggerKind::Exit, false);
    if (selfIsA ? p.enteredA : p.enteredB) SendToSide(self, other, TriggerKind::Exit, true);
  }
}

// Finds the current overlaps, compares them with the last step's and only then runs hooks. The
// pair list is complete before the first hook, so Leave can be called from any of them.
void PhysicsWorld::Step() {
  Impl& m = *impl_;
  m.SyncAll();
  m.broadphase.calculateOverlappingPairs(&m.dispatcher);

  m.current.clear();
  btBroadphasePairArray& candidates = m.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < candidates.size(); ++i) {
    const btBroadphasePair& pair = candidates[i];
    PhysicsBody* a = BodyOf(pair.m_pProxy0);
    PhysicsBody* b = BodyOf(pair.m_pProxy1);
    if (!a || !b || (!a->trigger && !b->trigger)) continue;
    // Colliders on one object do not trigger each other.
    if (a->collider->gameObject() == b->collider->gameObject()) continue;
    // The broadphase drops pairs that drifted apart a few at a time; their boxes no longer meet.
    if (!TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax, pair.m_pProxy1->m_aabbMin,
                              pair.m_pProxy1->m_aabbMax))
      continue;
    // A measured distance that only equals the reach starts no pair here, while OverlapSphere
    // counts it.
    if (!ShapesOverlap(*a->shape, a->object.getWorldTransform(), *b->shape, b->object.getWorldTransform(),
                       false))
      continue;
    // Side a must be the lower id, as in PairKey, because Leave and the delivery below tell the
    // sides apart by it.
    if (a->id > b->id) std::swap(a, b);
    m.current.push_back({PairKey(a->id, b->id), a, b});
  }
  // The comparison below walks two lists sorted by key.
  std::sort(m.current.begin(), m.current.end(),
            [](const Impl::Candidate& x, const Impl::Candidate& y) { return x.key < y.key; });

  m.exits.clear();
  m.enters.clear();
  m.stays.clear();
  m.nextPairs.clear();
  size_t i = 0, j = 0;
  // Merges old and new pairs: with old keys {3, 5} and current keys {5, 8}, 3 is an exit, 5 a stay
  // and 8 an enter. Keys reach nextPairs in rising order, so it needs no sort of its own.
  while (i < m.pairs.size() || j < m.current.size()) {
    if (j == m.current.size() || (i < m.pairs.size() && m.pairs[i].key < m.current[j].key)) {
      m.exits.push_back({m.pairs[i].key, m.pairs[i].a, m.pairs[i].b});
      ++i;
    } else if (i == m.pairs.size() || m.current[j].key < m.pairs[i].key) {
      Handle<Collider> a(m.current[j].a->collider), b(m.current[j].b->collider);
      m.enters.push_back({m.current[j].key, a, b});
      m.nextPairs.push_back({m.current[j].key, a, b, false, false});
      ++j;
    } else {
      m.stays.push_back({m.pairs[i].key, m.pairs[i].a, m.pairs[i].b});
      // Moving the old entry carries its entered flags along. The stay event is made first, as it
      // copies the handles out of it.
      m.nextPairs.push_back(std::move(m.pairs[i]));
      ++i;
      ++j;
    }
  }
  // From here on, Leave and FindPair work on the new list. The ended pairs are no longer in it, so
  // a hook that makes one of their colliders leave does not send their exits again.
  std::swap(m.pairs, m.nextPairs);

  // Exits first, so that stepping from one trigger straight onto its neighbour reads as leave, enter.
  for (const auto& e : m.exits) {
    // A pair that outlives its first step has been delivered to both sides, so the entered flags
    // need no check here.
    SendToSide(e.a, e.b, TriggerKind::Exit, false);
    SendToSide(e.b, e.a, TriggerKind::Exit, false);
  }
  // A new pair gets its enter in this step and its first stay in the next.
  for (auto* list : {&m.enters, &m.stays}) {
    TriggerKind kind = list == &m.enters ? TriggerKind::Enter : TriggerKind::Stay;
    for (const auto& e : *list) {
      // A hook may have taken either collider out of the world, which ended the pair with its exits.
      Impl::Pair* pair = m.FindPair(e.key);
      if (!pair) continue;
      pair->enteredA = true;  // before the hook, which may end the pair and owes this side its exit
      SendToSide(e.a, e.b, kind, false);
      // Looked up again because the first side's hook may have ended this pair or shifted it
      // within the list.
      if (!(pair = m.FindPair(e.key))) continue;
      pair->enteredB = true;
      SendToSide(e.b, e.a, kind, false);
    }
  }
}

// ---- queries ---------------------------------------------------------------------------------------

namespace {

// A finite ray for Bullet: long enough to leave every collider's bounds behind.
bool RayEnd(const btBroadphaseInterface& broadphase, const Vector3& origin, const Vector3& direction,
            float maxDistance, Vector3& unit, float& length) {
  // The negated comparison also turns away NaN. An infinite distance is accepted and cut to the
  // reach below.
  if (!Finite(origin) || !Finite(direction) || !(maxDistance >= 0)) return false;
  float dirLength = glm::length(direction);
  // A zero direction has no unit vector, and a very long one can overflow to infinity.
  if (!(dirLength > 0) || !std::isfinite(dirLength)) return false;
  unit = direction / dirLength;
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  Vector3 mid = FromBt((lo + hi) * 0.5f);
  // Origin to the centre of all bounds, plus half their diagonal, plus a margin of 1: at 10 from
  // the centre of bounds with diagonal 6 the ray needs at most 10 + 3 + 1 = 14.
  float reach = glm::length(origin - mid) + glm::length(FromBt(hi - lo)) * 0.5f + 1.0f;
  length = std::min(maxDistance, reach);
  return true;
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) const {
  std::vector<RaycastHit> out;
  Vector3 unit;
  float length = 0;
  if (impl_->bodies.empty() || !RayEnd(impl_->broadphase, origin, direction, maxDistance, unit, length))
    return out;
  RayWalker walker(origin, unit, length, layerMask, HitsTriggers(triggers, queriesHitTriggers), true);
  impl_->broadphase.rayTest(ToBt(origin), ToBt(origin + unit * length), walker);
  // Nearest first, with equal distances ordered by id, so repeated queries list hits alike.
  std::sort(walker.hits.begin(), walker.hits.end(), [](const RayHitRecord& x, const RayHitRecord& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.body->id < y.body->id;
  });
  for (const RayHitRecord& h : walker.hits)
    out.push_back({Handle<Collider>(h.body->collider), origin + unit * h.distance, h.normal, h.distance});
  return out;
}

// Same candidates and tests as RaycastAll, but the walker keeps only the nearest hit, so nothing
// needs sorting.
std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction,
                                                float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) const {
  Vector3 unit;
  float length = 0;
  if (impl_->bodies.empty() || !RayEnd(impl_->broadphase, origin, direction, maxDistance, unit, length))
    return std::nullopt;
  RayWalker walker(origin, unit, length, layerMask, HitsTriggers(triggers, queriesHitTriggers), false);
  impl_->broadphase.rayTest(ToBt(origin), ToBt(origin + unit * length), walker);
  if (walker.hits.empty()) return std::nullopt;
  const RayHitRecord& h = walker.hits[0];
  return RaycastHit{Handle<Collider>(h.body->collider), origin + unit * h.distance, h.normal, h.distance};
}

// Collects by bounds, then tests exact shapes, and touching counts. Radius 0 is accepted and tests
// a single point. The result holds raw pointers, so it is good only while those colliders exist.
std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) const {
  std::vector<Collider*> out;
  if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) return out;
  bool seeTriggers = HitsTriggers(triggers, queriesHitTriggers);
  AabbCollector collector;
  btVector3 c = ToBt(center), r(radius, radius, radius);
  impl_->broadphase.aabbTest(c - r, c + r, collector);
  // The tree returns bodies in no useful order; by id they come out in the order they joined.
  std::sort(collector.bodies.begin(), collector.bodies.end(),
            [](const PhysicsBody* x, const PhysicsBody* y) { return x->id < y->id; });
  btSphereShape sphere(radius);
  btTransform at;
  at.setIdentity();
  at.setOrigin(c);
  for (PhysicsBody* body : collector.bodies)
    if (SeenBy(*body, layerMask, seeTriggers) &&
        ShapesOverlap(sphere, at, *body->shape, body->object.getWorldTransform(), true))
      out.push_back(body->collider);
  return out;
}

// ---- collider --------------------------------------------------------------------------------------

Collider::~Collider() {
  // Normally gone in OnDisable; this covers a runtime torn down with its objects.
  if (world_) world_->Leave(*this, false);
}

// False as well when the collider has no object.
bool Collider::CompareTag(const std::string& tag) const {
  return gameObject() && gameObject()->CompareTag(tag);
}

void Collider::OnEnable() { runtime().Extension<PhysicsWorld>().Join(*this); }

void Collider::OnDisable() {
  // world_ is null if the physics world was destroyed first, since its destructor clears it.
  if (world_) world_->Leave(*this, true);
}

}  // namespace engine
