// A humanoid skeleton: named bone transforms that animation clips pose, for figures built from rigid
// segments (no skinning).
//
//   Figure* f = Figure::Build(model->transform());       // Hips ... Foot.R under `model`
//   model->AddComponent<Animator>()->controller = StandardAnimations::CharacterController();
//   for (const FigureBoneInfo& b : Figure::Skeleton()) {
//     Transform* bone = f->bone(b.bone);  // a rigid segment mesh goes under it, from the joint
//     ...                                 // along b.segment, b.radius thick (both times f->scale())
//   }
//
// Build makes the bones at once as children of `parent` (Hips directly under it; Hips .. Head up the
// middle, arms under Chest, legs under Hips) and adds a Figure component to the parent's object that
// keeps weak handles to them. The figure stands on the parent's origin, faces +z, its left side
// towards -x, arms hanging straight down, rest offsets scaled from a 1.6 m figure to `height`. Bones
// are plain scene objects: deactivate, destroy or parent meshes under them like any other. A bone
// destroyed later reads as null. Instantiate remaps the handles to the copied bones.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class FigureBone {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  UpperArmL,
  LowerArmL,
  HandL,
  UpperArmR,
  LowerArmR,
  HandR,
  UpperLegL,
  LowerLegL,
  FootL,
  UpperLegR,
  LowerLegR,
  FootR,
};
inline constexpr int kFigureBoneCount = 17;

struct FigureBoneInfo {
  FigureBone bone;
  const char* name;
  int parent;          // index of the parent bone in FigureBone order; -1: the figure's parent
  Vector3 restOffset;  // local position under the parent, for the reference height
  Vector3 segment;     // local vector from the joint to the far end of the body part this bone carries
  float radius;        // about half the thickness of that body part
};

class Figure : public Component {
 public:
  static constexpr float kReferenceHeight = 1.6f;

  // Every bone in FigureBone order, parents before children, for the reference height.
  static const std::array<FigureBoneInfo, kFigureBoneCount>& Skeleton();
  static const char* BoneName(FigureBone bone);
  // Rest local position of a bone for a figure of `height`.
  static Vector3 RestOffset(FigureBone bone, float height = kReferenceHeight);

  // Builds the skeleton under `parent`. A parent that already has a Figure gets no second skeleton: a
  // warning is logged and the existing Figure returned. A height of 0 or less falls back to 1.6 m.
  static Figure* Build(Transform& parent, float height = kReferenceHeight);

  float height = kReferenceHeight;
  float scale() const { return height / kReferenceHeight; }

  Transform* bone(FigureBone b) const;
  Transform* FindBone(const std::string& name) const;
  // The live bones in FigureBone order.
  std::vector<Transform*> bones() const;

 protected:
  void OnRemap(const Remap& remap) override;

 private:
  std::array<Handle<SceneObject>, kFigureBoneCount> bones_;
};

}  // namespace engine
