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

struct StageMapPart {
  std::string shape;
  engine::Vector3 position{0}, rotation{0}, scale{1};
  engine::Color color;
  std::string mover;               // "", "cloud", "ferrisWheel", "skyTrain"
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

// The loader's decoder: throws std::runtime_error naming the first problem of a bad description.
std::shared_ptr<StageMapDescription> DecodeStageMap(std::string_view bytes);

class StageMapAsset : public engine::Asset {
 public:
  explicit StageMapAsset(engine::SceneObject* root);
  ~StageMapAsset() override;
  engine::SceneObject* root() const { return root_.get(); }

 private:
  engine::Handle<engine::SceneObject> root_;
};

void RegisterStageMapAssets(engine::Runtime& runtime);
