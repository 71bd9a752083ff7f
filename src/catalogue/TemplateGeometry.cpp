#include "catalogue/TemplateGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "catalogue/BodyShape.h"
#include "catalogue/TemplateInternal.h"
#include "engine/Figure.h"

namespace {

using namespace template_detail;
using engine::MeshBuilder;
using M = PartMaterial;

constexpr float kPlateRadius = 0.13f;
constexpr float kPlateHeight = 0.02f;
constexpr float kPoleHeight = 0.1f;

int BoneIndex(const std::string& name) {
  const auto& skeleton = engine::Figure::Skeleton();
  for (size_t i = 0; i < skeleton.size(); ++i)
    if (name == skeleton[i].name) return static_cast<int>(i);
  return -1;
}

std::string ColorKey(const engine::Color& c) { return ColorToHex(c); }

// Mannequin pieces in figure space, standing on the origin like the figure they stand for.
void AddStand(const TemplateDescription& d, TemplateGeometry& geometry, std::vector<GarmentPart>& parts) {
  const std::string& stand = d.display.stand;
  const bool printed = d.wear == WearType::MaterialType && d.category != ItemType::Emotion;
  auto form = [&](std::string key, auto make) { return geometry.Mesh("stand." + key, make); };
  if (stand == "head") {
    const bool face = d.category == ItemType::Emotion;
    const M head = face || d.category == ItemType::Hair ? M::Skin : M::Form;
    parts.push_back(
        {"", "Head", form("head", [] { return MeshBuilder::Sphere(0.1f, 24, 16); }), head, {0, 1.51f, 0}});
    // A face is its features only, drawn just over the skin of the head.
    if (face)
      parts.push_back(
          {"", "Face", form("face", [] { return MeshBuilder::Sphere(0.1012f, 24, 16); }), M::Face, {0, 1.51f, 0}});
    parts.push_back({"",
                     "Neck",
                     form("neck", [] { return MeshBuilder::Cylinder(0.042f, 0.12f, 16); }),
                     head,
                     {0, 1.40f, 0}});
  } else if (stand == "bust" || stand == "torso") {
    const M body = stand == "torso" && printed ? M::Body : M::Form;
    // The figure's own torso from the waist up and its neck, so that what lies on the body (a
    // necklace, a scarf's tail) lies on the bust the same way.
    const float spine = BoneRestPosition("Spine").y;
    parts.push_back({"", "Torso", form("torso", [spine] {
                       constexpr float kWaist = 1.0f;
                       const auto& body = body_shape::TorsoProfile();
                       std::vector<engine::Vector2> profile{{0, kWaist},
                                                            {body_shape::TorsoRadius(kWaist - spine), kWaist}};
                       for (const engine::Vector2& p : body)
                         if (p.y + spine > kWaist) profile.push_back({p.x, p.y + spine});
                       return Combined({{MeshBuilder::Lathe(profile, 28),
                                         Pose({0, 0, 0}, {1, 0, 0, 0}, {1, 1, body_shape::kTorsoDepth})}});
                     }),
                     body});
    parts.push_back({"", "Neck", form("bustneck", [] {
                       return MeshBuilder::Frustum(body_shape::kNeckBottomRadius, body_shape::kNeckTopRadius,
                                                   body_shape::kNeckHeight, 16);
                     }),
                     M::Form, BoneRestPosition("Neck") + engine::Vector3(0, body_shape::kNeckCentre, 0)});
    if (stand == "torso")
      for (float x : {-0.17f, 0.17f})
        parts.push_back({"",
                         "Arm",
                         form("arm", [] { return MeshBuilder::Capsule(0.05f, 0.28f, 14, 4); }),
                         body,
                         {x, 1.16f, 0}});
  } else if (stand == "legs") {
    const M body = printed ? M::Body : M::Form;
    parts.push_back({"", "Hips",
                     form("hips",
                          [] {
                            return MeshBuilder::Lathe(
                                {{0, 0.76f}, {0.125f, 0.78f}, {0.14f, 0.86f}, {0.13f, 0.98f}, {0, 0.98f}},
                                28);
                          }),
                     body});
    for (float x : {-0.09f, 0.09f})
      parts.push_back({"",
                       "Leg",
                       form("leg", [] { return MeshBuilder::Capsule(0.066f, 0.76f, 14, 4); }),
                       body,
                       {x, 0.44f, 0}});
  }
}

engine::Bounds PartBounds(const GarmentPart& p) {
  if (!p.mesh || p.mesh->bounds().empty) return {};
  return p.mesh->bounds().Transformed(Pose(p.position, p.rotation, p.scale));
}

void LayoutItem(TemplatePlan& plan, const std::vector<GarmentPart>& parts) {
  const TemplateDescription& d = plan.description;
  if (d.wear != WearType::AdvancedType) {
    for (const GarmentPart& p : parts)
      plan.nodes.push_back({p.name, -1, p.position, p.rotation, p.scale, p.mesh, p.material});
    return;
  }
  // The bones the parts hang on and their ancestors, in skeleton order so parents come first.
  const auto& skeleton = engine::Figure::Skeleton();
  std::vector<bool> needed(skeleton.size(), false);
  for (const GarmentPart& p : parts)
    for (int b = BoneIndex(p.bone); b >= 0; b = skeleton[b].parent) needed[b] = true;
  std::vector<int> node(skeleton.size(), -1);
  for (size_t b = 0; b < skeleton.size(); ++b) {
    if (!needed[b]) continue;
    int parent = skeleton[b].parent >= 0 ? node[skeleton[b].parent] : -1;
    node[b] = static_cast<int>(plan.nodes.size());
    plan.nodes.push_back(
        {skeleton[b].name, parent, skeleton[b].restOffset, {1, 0, 0, 0}, {1, 1, 1}, nullptr, M::Primary});
  }
  for (const GarmentPart& p : parts) {
    int b = BoneIndex(p.bone);
    plan.nodes.push_back(
        {p.name, b >= 0 ? node[b] : -1, p.position, p.rotation, p.scale, p.mesh, p.material});
  }
}

void LayoutDeco(TemplatePlan& plan, std::vector<GarmentPart> parts, TemplateGeometry& geometry) {
  const TemplateDescription& d = plan.description;
  for (GarmentPart& p : parts) p.position += BoneRestPosition(p.bone);
  AddStand(d, geometry, parts);
  // Bags hang with their broad side to the leg; on a shelf that side faces the shopper.
  if (d.category == ItemType::Bag) {
    const engine::Quaternion turn = Euler(0, -90, 0);
    for (GarmentPart& p : parts) p.position = turn * p.position, p.rotation = turn * p.rotation;
  }
  engine::Bounds bounds;
  for (const GarmentPart& p : parts) {
    engine::Bounds b = PartBounds(p);
    if (!b.empty) bounds.Encapsulate(b);
  }
  if (bounds.empty) bounds = engine::Bounds({0, 0, 0}, {0.1f, 0.1f, 0.1f});
  const engine::Vector3 size = bounds.size();
  const float largest = std::max({size.x, size.y, size.z, 1e-3f});
  const float scale = std::min(1.0f, d.display.fit / largest);

  plan.nodes.push_back(
      {"Plate",
       -1,
       {0, kPlateHeight / 2, 0},
       {1, 0, 0, 0},
       {1, 1, 1},
       geometry.Mesh("stand.plate", [] { return MeshBuilder::Cylinder(kPlateRadius, kPlateHeight, 32); }),
       M::Form});
  float top = kPlateHeight;
  if (d.display.stand == "pedestal") {
    plan.nodes.push_back(
        {"Pole",
         -1,
         {0, kPlateHeight + kPoleHeight / 2, 0},
         {1, 0, 0, 0},
         {1, 1, 1},
         geometry.Mesh("stand.pole", [] { return MeshBuilder::Cylinder(0.012f, kPoleHeight, 12); }),
         M::Form});
    top += kPoleHeight;
  }
  const engine::Vector3 centre = bounds.center, lowest = bounds.min();
  const int display = static_cast<int>(plan.nodes.size());
  plan.nodes.push_back({"Display",
                        -1,
                        {-centre.x * scale, top - lowest.y * scale, -centre.z * scale},
                        {1, 0, 0, 0},
                        {scale, scale, scale},
                        nullptr,
                        M::Primary});
  for (const GarmentPart& p : parts)
    plan.nodes.push_back({p.name, display, p.position, p.rotation, p.scale, p.mesh, p.material});
}

}  // namespace

engine::Vector3 BoneRestPosition(const std::string& bone) {
  const auto& skeleton = engine::Figure::Skeleton();
  engine::Vector3 at(0, 0, 0);
  for (int b = BoneIndex(bone); b >= 0; b = skeleton[b].parent) at += skeleton[b].restOffset;
  return at;
}

TemplatePlan TemplateGeometry::Plan(const TemplateDescription& description) {
  const ShapeFamily* family = FindShapeFamily(description.category, description.family);
  if (!family)
    throw std::invalid_argument(std::string(ToString(description.category)) + " has no shape family \"" +
                                description.family + "\"");
  TemplatePlan plan;
  plan.description = description;
  const TemplateDescription& d = plan.description;
  std::vector<GarmentPart> parts;
  ShapeContext context(d, *this, parts);
  BuildGarment(context);

  const std::string colours =
      "|" + ColorKey(d.colors.primary) + "|" + ColorKey(d.colors.secondary) + "|" + ColorKey(d.colors.accent);
  if (d.category == ItemType::Emotion) {
    std::string key = context.Key("face", {d.Param("eyes"), d.Param("mouth"), d.Param("blush"),
                                           d.Param("brows"), d.Param("size")}) +
                      colours;
    plan.faceTexture = Texture(key, [&] { return FaceTexture(d, false); });
    plan.faceClosedTexture = Texture(key + "|closed", [&] { return FaceTexture(d, true); });
  } else if (d.wear == WearType::MaterialType) {
    const int pattern = context.I("pattern"), repeat = context.I("scale"), collar = context.I("collar");
    plan.bodyTexture = Texture(context.Key("print", {float(pattern), float(repeat), float(collar)}) + colours,
                               [&] { return PrintTexture(pattern, repeat, collar != 0, d.colors); });
  }
  if (d.category == ItemType::Hair) {
    const int strands = context.I("strands"), wave = context.I("wave");
    plan.hairTexture = Texture(context.Key("hair", {float(strands), float(wave)}),
                               [&] { return HairTexture(strands, wave != 0); });
  }

  if (d.kind == TemplateKind::Item)
    LayoutItem(plan, parts);
  else
    LayoutDeco(plan, std::move(parts), *this);
  return plan;
}

int TemplateGeometry::cachedMeshCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(meshes_.size());
}

int TemplateGeometry::cachedTextureCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(textures_.size());
}
