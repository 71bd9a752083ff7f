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
// The figure's torso is this much flatter front to back than it is wide; the mannequins are too.
constexpr float kFigureDepth = 0.86f;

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
                                {{0, 0.76f}, {0.125f, 0.78f}, {0.138f, 0.86f}, {0.13f, 0.98f}, {0, 0.98f}},
                                28);
                          }),
                     body,
                     {0, 0, 0},
                     {1, 0, 0, 0},
                     {1, 1, kFigureDepth}});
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
  // Into figure space, where the mannequin stands: the item sits on it where a figure wears it.
  for (GarmentPart& p : parts) p.position += BoneRestPosition(p.bone);
  std::vector<GarmentPart> stand;
  AddStand(d, geometry, stand);
  // Bags hang with their broad side to the leg; on a shelf that side faces the shopper.
  if (d.category == ItemType::Bag) {
    const engine::Quaternion turn = Euler(0, -90, 0);
    for (GarmentPart& p : parts) p.position = turn * p.position, p.rotation = turn * p.rotation;
  }
  // An item that hangs below its mannequin (a long cape under a bust) holds the mannequin up on a stem,
  // as a dress form stands, rather than leaving it in the air.
  engine::Bounds itemBounds, standBounds;
  for (const GarmentPart& p : parts)
    if (engine::Bounds b = PartBounds(p); !b.empty) itemBounds.Encapsulate(b);
  for (const GarmentPart& p : stand)
    if (engine::Bounds b = PartBounds(p); !b.empty) standBounds.Encapsulate(b);
  if (!itemBounds.empty && !standBounds.empty && itemBounds.min().y < standBounds.min().y - 0.01f) {
    const float low = itemBounds.min().y, high = standBounds.min().y;
    // A unit cylinder stretched to the gap; the mesh is shared by every stem.
    stand.push_back({"", "Stem", geometry.Mesh("stand.stem", [] { return MeshBuilder::Cylinder(0.015f, 1, 12); }),
                     M::Form, {0, (low + high) / 2, 0}, {1, 0, 0, 0}, {1, high - low, 1}});
  }
  // The mannequin and the item are scaled together, so the item keeps the size it is worn at.
  engine::Bounds bounds;
  for (const auto* group : {&parts, &stand})
    for (const GarmentPart& p : *group) {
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
  auto group = [&](const char* name, const std::vector<GarmentPart>& members) {
    if (members.empty()) return;
    const int at = static_cast<int>(plan.nodes.size());
    plan.nodes.push_back({name, display, {0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}, nullptr, M::Primary});
    for (const GarmentPart& p : members)
      plan.nodes.push_back({p.name, at, p.position, p.rotation, p.scale, p.mesh, p.material});
  };
  group("Mannequin", stand);
  group("Item", parts);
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
  // Where a rigid model hangs is its family's. A display stores no attachment, and its item is laid out
  // in that bone's space like the wearable's, to be set on its mannequin at the bone's place.
  plan.description.holder = family->holder;
  plan.description.bone = family->bone;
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

template <class T>
int TemplateGeometry::LiveCount(const Cache<T>& cache) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(cache.begin(), cache.end(), [](const auto& entry) { return !entry.second.expired(); }));
}

int TemplateGeometry::cachedMeshCount() const { return LiveCount(meshes_); }
int TemplateGeometry::cachedTextureCount() const { return LiveCount(textures_); }
