// Navigation: a walkable mesh voxelised from the scenes' floor and obstacle boxes, and agents that walk
// it together as one crowd.
//
//   NavMeshSource   marks a box as Walkable floor (its top face is walked on) or as an Obstacle, a
//                   box carved out of the walkable area and kept agentRadius away from. Local center
//                   and size, posed by the object's transform (rotation and scale of every parent).
//   NavigationWorld runtime.Extension<NavigationWorld>(). Build(settings) collects the active sources
//                   of the runtime's scenes and replaces the mesh; a scene builder calls it once the
//                   scene exists, or a NavMeshSurface does in its Awake. Geometry and settings identical
//                   to the last build reuse the mesh as it is (agents keep walking). Sources that change
//                   later change nothing until the next Build. The mesh outlives scene loads until a
//                   Build replaces or clears it.
//   NavMeshAgent    walks its object over the mesh. It joins the crowd in OnEnable from the object's
//                   current position, snapped to the mesh (an object more than 2 m from it stays off
//                   the mesh, with a warning, until moved closer); it leaves in OnDisable and forgets
//                   its path, so a disabled agent stays put and a re-enabled one starts from wherever
//                   its object was moved meanwhile.
//                   An agent enabled while there is no mesh waits and joins at the next Build; if
//                   none has come by the end of its frame, one warning is logged. A Build that
//                   replaces the mesh re-places every agent at its object's position and sends it on
//                   to the destination it was given.
//
// Once per frame, in the after-update phase, the crowd advances by the scaled deltaTime (nothing moves
// while the time scale is 0); each agent's position is then written to its transform and, with
// updateRotation, the transform turns toward the velocity by at most angularSpeed degrees a second.
// Moving an agent's transform from game code between two crowd steps counts as a move over the
// mesh: the agent slides along the walkable area's edges instead of entering an obstacle. A jump of
// more than 2 m lands on the mesh point nearest the new position and keeps the destination.
//
// A destination is projected onto the mesh and the whole path is planned at once. A destination
// that cannot be reached (off the mesh, inside an obstacle, on an island the agent is not on) becomes
// the nearest point the agent can reach; destination() reports that point. The agent brakes with its
// acceleration and stops once remainingDistance() is within stoppingDistance; its velocity is then
// zero. isStopped halts it where it is (braking) and keeps its path, so clearing it walks on.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Runtime;
class NavigationWorld;

enum class NavMeshSourceKind { Walkable, Obstacle };

class NavMeshSource : public Component {
 public:
  NavMeshSourceKind kind = NavMeshSourceKind::Walkable;
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

  std::string TypeName() const override { return "NavMeshSource"; }
};

// Defaults suit human figures in a store. A field that is not a positive finite number falls back to
// its default with a warning.
struct NavMeshBuildSettings {
  float agentRadius = 0.3f;      // clearance kept from obstacles and floor edges
  float agentHeight = 1.8f;      // free height needed above a floor
  float agentClimb = 0.3f;       // highest step walked up
  float agentSlope = 45.0f;      // steepest walkable slope, degrees
  float cellSize = 0.1f;         // horizontal voxel size
  float cellHeight = 0.05f;      // vertical voxel size
  int tileSize = 64;             // cells per tile side
  float minRegionArea = 0.5f;    // m²; smaller patches of floor are dropped
  int maxAgents = 32;            // initial crowd capacity; it grows when more agents join
  bool includeInactive = false;  // also sources on inactive objects and disabled sources
};

struct NavMeshPath {
  enum class Status { Complete, Partial, Invalid };
  Status status = Status::Invalid;
  std::vector<Vector3> corners;  // from the start to the (nearest reachable) end
};

struct NavMeshStats {
  int sources = 0;
  int tiles = 0;
  int polygons = 0;
  bool reused = false;  // the last Build found identical geometry and kept the mesh
};

namespace detail {
struct NavigationImpl;
}

class NavigationWorld {
 public:
  explicit NavigationWorld(Runtime& runtime);
  ~NavigationWorld();
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  // False (with a warning) when no walkable source exists or nothing walkable remains; the previous
  // mesh is then cleared and every agent waits for the next Build.
  bool Build(const NavMeshBuildSettings& settings = {});
  void Clear();
  bool hasNavMesh() const;
  const NavMeshStats& stats() const;

  // The nearest point of the mesh within maxDistance of `point`.
  std::optional<Vector3> SamplePosition(const Vector3& point, float maxDistance) const;
  // Partial when `to` is off the mesh or cannot be reached: the path then ends at the nearest point
  // that can. Invalid when `from` is not near the mesh.
  NavMeshPath CalculatePath(const Vector3& from, const Vector3& to) const;

 private:
  friend class NavMeshAgent;
  std::unique_ptr<detail::NavigationImpl> impl_;
};

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;           // m/s
  float acceleration = 8.0f;    // m/s²
  float angularSpeed = 120.0f;  // degrees/s
  float stoppingDistance = 0.0f;
  bool isStopped = false;
  float radius = 0.3f;  // personal space among agents; clearance from walls is the mesh's agentRadius
  float height = 1.8f;
  bool updateRotation = true;

  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& other);  // copies the settings, not the walk
  ~NavMeshAgent() override;

  // False (with a warning) when the agent is not on a mesh: disabled, inactive, none built yet, or
  // the target is not a finite point.
  bool SetDestination(const Vector3& target);
  void ResetPath();
  // Puts the agent at the mesh point nearest `position` and forgets its path.
  bool Warp(const Vector3& position);

  Vector3 velocity() const;
  // Along the path; 0 without one.
  float remainingDistance() const;
  bool hasPath() const { return live_.hasPath; }
  Vector3 destination() const { return live_.destination; }
  bool isOnNavMesh() const { return live_.crowdIndex >= 0; }

  std::string TypeName() const override { return "NavMeshAgent"; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct detail::NavigationImpl;

  // What the crowd knows of this agent; never copied.
  struct Live {
    Live() = default;
    Live(const Live&) {}
    Live& operator=(const Live&) { return *this; }
    void Clear() {
      world = nullptr;
      crowdIndex = -1;
      hasPath = warned = joinFailed = false;
      requested = destination = written = Vector3(0);
    }
    NavigationWorld* world = nullptr;  // set while registered
    int crowdIndex = -1;
    bool hasPath = false;
    bool warned = false;           // about waiting for a mesh or being off it
    bool joinFailed = false;       // retried when the object is moved
    Vector3 requested{0, 0, 0};    // as asked, re-planned after a rebuild
    Vector3 destination{0, 0, 0};  // the reachable point walked to
    Vector3 written{0, 0, 0};      // the position last written to the transform
  };
  Live live_;
};

// Builds the navigation mesh in its Awake, i.e. once its scene has been built.
class NavMeshSurface : public Component {
 public:
  NavMeshBuildSettings settings;

  bool BuildNavMesh();
  std::string TypeName() const override { return "NavMeshSurface"; }

 protected:
  void Awake() override { BuildNavMesh(); }
};

}  // namespace engine
