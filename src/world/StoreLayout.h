// The store as packaged content: content/scenes/store.json describes every object of the shop, stage
// and ceremony zones (shape, pose, colour, tag, layer, children) and, through a role, which game
// component goes on it. The game scene builder reads it once and instantiates it; `runway-import
// --check` runs CheckStoreLayout on it.
//
//   { "name": "Store",
//     "prefabs": { "Shelf": { "role": "shelf", "children": [ ... ] } },
//     "objects": [ { "name": "ShopZone", "role": "zone", "settings": { "zone": "shop" },
//                    "children": [ { "use": "Shelf", "name": "Skirt0", "position": [2, 0, 4],
//                                    "settings": { "line": "skirtShelfList" } } ] } ] }
//
// A node may have: name, use (a prefab: the prefab's members, then this node's on top; children are
// added after the prefab's), tag, layer (0-31), active, position, rotation (Euler degrees), scale,
// shape (box, cylinder, sphere, cone, disc, ring, quad) with color and shader (Standard, Unlit, Ring,
// Sprite), outline (false for the room's surfaces: no outline, no rim light), sprite (circle,
// circlePink, ad, gold) with color, text {value, size, color}, collider
// {size, center, trigger}, nav (walkable or obstacle: the node's unit box), role with settings, and
// children. Which settings a role takes is in the role table of StoreLayout.cpp. A station's
// CameraPos is its node's own position and rotation as written (holder stations are world values, so
// they go in a group that stands at the origin unturned); points are read in world space.
//
// Parsing is strict, like every authored file: an unknown member, role, shape or setting, a wrong
// type, a number outside the float range, nesting deeper than kMaxLayoutDepth or more than
// kMaxLayoutNodes nodes is an error naming the node's path with a short excerpt of the bad value.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Runtime;
class SceneObject;
class Transform;
}  // namespace engine
class MapManager;
class CameraController;
struct CameraPos;

inline constexpr int kMaxLayoutDepth = 16;
inline constexpr int kMaxLayoutNodes = 20000;
inline constexpr std::size_t kMaxLayoutBytes = 4u << 20;

// The fourteen shelf lines by their map manager names, with the fewest shelves each must have.
struct ShelfLineSpec {
  const char* name;
  int count;
};
const std::vector<ShelfLineSpec>& ShelfLineSpecs();

// Names a complete layout must have: points, camera and holder stations.
const std::vector<std::string>& RequiredPointNames();
const std::vector<std::string>& RequiredStationNames();

struct LayoutText {
  std::string value;
  float size = 1;
  engine::Color color = engine::Color::White();
};

struct LayoutCollider {
  engine::Vector3 size{1, 1, 1};
  engine::Vector3 center{0, 0, 0};
  bool trigger = false;
};

struct LayoutNode {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  engine::Vector3 position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
  std::string shape;  // empty: no mesh
  std::string shader = "Standard";
  engine::Color color = engine::Color::White();
  // False for the room's surfaces (floors, walls): shaded, but no outline and no rim light.
  bool outline = true;
  std::string sprite;  // empty: no sprite
  std::optional<LayoutText> text;
  std::optional<LayoutCollider> collider;
  std::string nav;   // "", "walkable", "obstacle"
  std::string role;  // "" for plain scenery
  std::map<std::string, std::string> settings;
  std::vector<LayoutNode> children;

  // A setting of the role, or empty.
  std::string Setting(const std::string& key) const;
};

struct StoreLayout {
  std::string name;
  std::vector<LayoutNode> objects;  // prefabs already expanded
};

// Every problem goes to `errors`; nothing is returned when there is any.
std::optional<StoreLayout> ParseStoreLayout(std::string_view text, std::vector<std::string>& errors);
// ReadFile + ParseStoreLayout; a file that cannot be read is one error naming it.
std::optional<StoreLayout> LoadStoreLayout(const std::filesystem::path& path, std::vector<std::string>& errors);

// What a layout must hold for the game: every shelf line with at least its count of complete shelves,
// every named point, zone, station and podium place, and no shelf ring standing inside an obstacle or
// off the walkable floor. One line per problem; empty when the layout is good.
std::vector<std::string> CheckStoreLayout(const StoreLayout& layout);

// What instantiating a layout made, for the scene builder and the checks that need the objects.
struct BuiltStore {
  engine::Handle<engine::SceneObject> root;
  std::map<std::string, engine::Handle<engine::SceneObject>> points;    // by point name
  std::map<std::string, engine::Handle<engine::SceneObject>> stations;  // by station name
  std::vector<engine::Handle<engine::SceneObject>> podiumPlaces;        // by rank, best first
  engine::Handle<engine::SceneObject> curtainLeft, curtainRight;
  int shelves = 0;
  int hairDesks = 0;
  int skinCapsules = 0;
  int navSources = 0;
};

// The last store built in a runtime (runtime.Extension<StorePlaces>()), for builders that come later
// and need its places: the end screen's podium places and curtains, the points.
class StorePlaces {
 public:
  explicit StorePlaces(engine::Runtime&) {}
  BuiltStore built;
};

// Builds the layout's objects under `parent` (or at the scene root), adds the world components the
// roles name and wires them into `map` (shelf lines, zones, door, gates, points, skin salons) and
// `camera` (its stations), either of which may be null, and keeps what it made in StorePlaces. Builds no
// navigation mesh (see BuildStoreNavMesh).
BuiltStore InstantiateStoreLayout(engine::Runtime& runtime, const StoreLayout& layout, engine::Transform* parent,
                                  MapManager* map, CameraController* camera);

// The navigation mesh of the store's floor and obstacles; false when it could not be built.
bool BuildStoreNavMesh(engine::Runtime& runtime);

// Puts the moving scenery components on a stage map copy (its parts marked as movers) and the
// PerformStage that lists them on its root. Safe to call twice on the same copy.
void AttachStageMovers(engine::SceneObject& stageMap);
