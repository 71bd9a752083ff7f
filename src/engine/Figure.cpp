/*
 * Builds a tree of bone objects from one constant table and gives later access to them through
 * handles. The table is indexed by FigureBone value, so its rows must stay in enum order with
 * parents ahead of children. Build creates the objects first and then attaches the component that
 * keeps their handles. Lookup by name and the bone list both go through bone(), which deals with
 * bones that are gone.
 */
#include "engine/Figure.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

using B = FigureBone;
constexpr int I(B b) { return static_cast<int>(b); }

// Proportions of a 1.6 m figure: hip joints at 0.81 m, shoulders at 1.28 m, top of the head at 1.6 m.
const std::array<FigureBoneInfo, kFigureBoneCount> kSkeleton{{
    {B::Hips, "Hips", -1, {0, 0.86f, 0}, {0, 0.10f, 0}, 0.14f},
    {B::Spine, "Spine", I(B::Hips), {0, 0.10f, 0}, {0, 0.17f, 0}, 0.12f},
    {B::Chest, "Chest", I(B::Spine), {0, 0.17f, 0}, {0, 0.20f, 0}, 0.14f},
    {B::Neck, "Neck", I(B::Chest), {0, 0.20f, 0}, {0, 0.09f, 0}, 0.045f},
    {B::Head, "Head", I(B::Neck), {0, 0.09f, 0}, {0, 0.18f, 0}, 0.10f},
    {B::UpperArmL, "UpperArm.L", I(B::Chest), {-0.17f, 0.15f, 0}, {0, -0.27f, 0}, 0.045f},
    {B::LowerArmL, "LowerArm.L", I(B::UpperArmL), {0, -0.27f, 0}, {0, -0.24f, 0}, 0.038f},
    {B::HandL, "Hand.L", I(B::LowerArmL), {0, -0.24f, 0}, {0, -0.09f, 0}, 0.035f},
    {B::UpperArmR, "UpperArm.R", I(B::Chest), {0.17f, 0.15f, 0}, {0, -0.27f, 0}, 0.045f},
    {B::LowerArmR, "LowerArm.R", I(B::UpperArmR), {0, -0.27f, 0}, {0, -0.24f, 0}, 0.038f},
    {B::HandR, "Hand.R", I(B::LowerArmR), {0, -0.24f, 0}, {0, -0.09f, 0}, 0.035f},
    {B::UpperLegL, "UpperLeg.L", I(B::Hips), {-0.09f, -0.05f, 0}, {0, -0.38f, 0}, 0.07f},
    {B::LowerLegL, "LowerLeg.L", I(B::UpperLegL), {0, -0.38f, 0}, {0, -0.37f, 0}, 0.05f},
    {B::FootL, "Foot.L", I(B::LowerLegL), {0, -0.37f, 0}, {0, -0.06f, 0.15f}, 0.04f},
    {B::UpperLegR, "UpperLeg.R", I(B::Hips), {0.09f, -0.05f, 0}, {0, -0.38f, 0}, 0.07f},
    {B::LowerLegR, "LowerLeg.R", I(B::UpperLegR), {0, -0.38f, 0}, {0, -0.37f, 0}, 0.05f},
    {B::FootR, "Foot.R", I(B::LowerLegR), {0, -0.37f, 0}, {0, -0.06f, 0.15f}, 0.04f},
}};

}  // namespace

const std::array<FigureBoneInfo, kFigureBoneCount>& Figure::Skeleton() { return kSkeleton; }

const char* Figure::BoneName(FigureBone bone) { return kSkeleton[I(bone)].name; }

Vector3 Figure::RestOffset(FigureBone bone, float height) {
  // Offsets scale linearly: a height of 0.8 gives a factor of 0.5, so Hips rests at 0.43 instead
  // of 0.86.
  return kSkeleton[I(bone)].restOffset * (height / kReferenceHeight);
}

Figure* Figure::Build(Transform& parent, float height) {
  SceneObject* owner = parent.gameObject();
  if (Figure* existing = owner->GetComponent<Figure>()) {
    Log::Warning("Figure::Build: '" + owner->name + "' already has a figure");
    return existing;
  }
  // The negated test also catches NaN, which `height <= 0` would let through.
  if (!(height > 0)) height = kReferenceHeight;
  Runtime& rt = owner->runtime();
  std::array<SceneObject*, kFigureBoneCount> made{};
  for (const FigureBoneInfo& info : kSkeleton) {
    // The parent's row came earlier in the loop, so its entry is already filled: Spine has parent
    // 0 and goes under made[0], the Hips.
    Transform* under = info.parent < 0 ? &parent : &made[info.parent]->transform();
    SceneObject* o = rt.CreateObject(info.name, under);
    o->layer = owner->layer;
    o->transform().SetLocalPosition(info.restOffset * (height / kReferenceHeight));
    made[I(info.bone)] = o;
  }
  Figure* f = owner->AddComponent<Figure>();
  // Stored after the fallback, so scale() agrees with the offsets just applied.
  f->height = height;
  for (int i = 0; i < kFigureBoneCount; ++i) f->bones_[i] = Handle<SceneObject>(made[i]);
  return f;
}

Transform* Figure::bone(FigureBone b) const {
  SceneObject* o = bones_[I(b)].get();
  return o ? &o->transform() : nullptr;
}

Transform* Figure::FindBone(const std::string& name) const {
  // The match is exact, case included: "Hand.L" is found, "hand.l" is not. A known name whose bone
  // was destroyed gives null too.
  for (int i = 0; i < kFigureBoneCount; ++i)
    if (name == kSkeleton[i].name) return bone(static_cast<FigureBone>(i));
  return nullptr;
}

std::vector<Transform*> Figure::bones() const {
  std::vector<Transform*> out;
  // Missing bones are skipped, so a position in the list need not equal the FigureBone value: with
  // only Hips gone, Spine is at 0.
  for (int i = 0; i < kFigureBoneCount; ++i)
    if (Transform* t = bone(static_cast<FigureBone>(i))) out.push_back(t);
  return out;
}

// Without this a copied figure would keep pointing at the original's bones, and posing the copy
// would move the original.
void Figure::OnRemap(const Remap& remap) {
  for (auto& h : bones_) remap(h);
}

}  // namespace engine
