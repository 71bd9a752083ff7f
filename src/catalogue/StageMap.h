// Stage maps: the themed runway scenery (classroom, beach, dream world, city, Christmas stage), packaged
// as small descriptions of primitive parts under content/maps/ and built into templates on the main
// thread by the content loader. A description that does not parse fails the load with one error.
//
//   { "name": "Beach", "parts": [ { "shape": "box", "position": [0, 0, 0], "rotation": [0, 0, 0],
//                                   "scale": [1, 0.02, 0.6], "color": [0.96, 0.87, 0.6, 1] }, ... ] }
//
// Shapes: box, cylinder, sphere, cone. Sizes are in the map's own units; the game scales the copy.
// A part may leave out any member (a box at the origin, unrotated, of unit scale, white); a member that
// is there must be right, numbers within the float range, or the load fails naming the part.
//
// Scenery that moves during the show is a group: "shape": "group" draws nothing and carries its own
// "parts" (posed by the group, nested at most kMaxStageMapDepth deep), and "mover" says how the world
// moves it: "cloud" (drifts), "ferrisWheel" (turns about its z axis), "skyTrain" (circles about y).
//
// "role" says what a part is on the set: "ground", "backdrop", "runway", "light" or "prop"; a part
// without one takes its group's, and a top-level part is a prop. "surface" says how it is shaded: "lit"
// (the default), "glow" (its own colour, unlit: bulbs, neon, stars) or "beam" (glow seen through, its
// colour's alpha: light beams).
//
// The built map draws few meshes: the parts of each group (and of the map's top level) are merged into
// one mesh per surface, each part's colour in the vertex colours, so a map costs a draw call or two per
// group however many parts it has.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

inline constexpr int kMaxStageMapDepth = 6;
// Parts of every level together; a map past it is refused rather than built into a huge mesh.
inline constexpr int kMaxStageMapParts = 4096;

enum class StageMapSurface { Lit, Glow, Beam };
inline constexpr int kStageMapSurfaces = 3;

struct StageMapPart {
  std::string shape;
  engine::Vector3 position{0}, rotation{0}, scale{1};
  engine::Color color;
  std::string mover;               // "", "cloud", "ferrisWheel", "skyTrain"
  std::string role;                // "ground", "backdrop", "runway", "light", "prop"
  StageMapSurface surface = StageMapSurface::Lit;
  std::vector<StageMapPart> parts;  // a group's own parts
};

// Marks the object of a moving group in a built map; the world puts the mover on it.
class StageMapMover : public engine::Component {
 public:
  std::string kind;
  std::string TypeName() const override { return "StageMapMover"; }
};

// What a loader worker reads; the objects are made from it on the main thread.
struct StageMapDescription : engine::Asset {
  std::string name;
  std::vector<StageMapPart> parts;
};

// Where the game puts each map's copy under the stage zone: the maps are authored at different scales
// and some face the other way.
enum class StageMapId { Classroom, Beach, DreamWorld, City, Noel };
struct StageMapPlacement {
  float scale;
  engine::Vector3 euler;
  engine::Vector3 position;
};
StageMapPlacement StageMapPlacementOf(StageMapId map);

// The part's pose in its group's space (position, then Euler turn, then scale), as the built map
// places it.
engine::Matrix4 StageMapPartMatrix(const StageMapPart& part);

// The loader's decoder: throws std::runtime_error naming the first problem of a bad description.
std::shared_ptr<StageMapDescription> DecodeStageMap(std::string_view bytes);

class StageMapAsset : public engine::Asset {
 public:
  explicit StageMapAsset(engine::SceneObject* root);
  ~StageMapAsset() override;
  engine::SceneObject* root() const;

 private:
  engine::Handle<engine::SceneObject> root_;
};

void RegisterStageMapAssets(engine::Runtime& runtime);
