/*
 * Turns a JSON stage map into a template object tree in two steps. DecodeStageMap checks the text
 * and builds a tree of parts, throwing at the first problem, so building starts only from a fully
 * checked description. MapBuilder then walks that tree, merging the plain parts of each level into
 * one mesh per surface and giving each group an object of its own. RegisterStageMapAssets ties the
 * two steps to the content loader, and the resulting StageMapAsset owns the template and destroys
 * it.
 */
#include "catalogue/StageMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"

namespace {

using json = nlohmann::json;

[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// N numbers, each within the float range: past it a float is infinite, and an infinite position,
// scale or colour spreads through every transform and material below the map. A missing member keeps
// `fallback`.
template <int N>
std::array<float, N> Floats(const json& part, const char* member, const std::string& where,
                            std::array<float, N> fallback) {
  auto it = part.find(member);
  if (it == part.end()) return fallback;
  // Compared as a double, before narrowing: 1e39 is a valid double but lies past the float maximum
  // of about 3.4e38, so it is refused.
  auto fits = [](const json& x) {
    return x.is_number() && std::fabs(x.get<double>()) <= std::numeric_limits<float>::max();
  };
  if (!it->is_array() || it->size() != N || !std::all_of(it->begin(), it->end(), fits))
    Refuse(where + "." + member, "must be a list of " + std::to_string(N) + " numbers within the float range, not " +
                                     engine::JsonExcerpt(*it));
  std::array<float, N> out;
  for (int i = 0; i < N; ++i) out[i] = (*it)[i].get<float>();
  return out;
}

engine::Vector3 Vec(const json& part, const char* member, const std::string& where, engine::Vector3 fallback) {
  auto v = Floats<3>(part, member, where, {fallback.x, fallback.y, fallback.z});
  return {v[0], v[1], v[2]};
}

// The fallback serves only an absent member. An explicit null is not a string and is refused.
std::string Text(const json& part, const char* member, const std::string& where, const char* fallback) {
  auto it = part.find(member);
  if (it == part.end()) return fallback;
  if (!it->is_string()) Refuse(where + "." + member, "must be a text, not " + engine::JsonExcerpt(*it));
  return it->get<std::string>();
}

}  // namespace

namespace {

constexpr const char* kRoles[] = {"ground", "backdrop", "runway", "light", "prop"};
// The order must match StageMapSurface: DecodeParts casts a name's index to the enum, and
// MapBuilder names its materials by the same index.
constexpr const char* kSurfaces[] = {"lit", "glow", "beam"};

// Calls itself for each group. `prefix` grows into a path such as "parts[2].parts[0]" for
// messages, `total` is one counter shared by all levels, and `groupRole` is what a part without a
// role takes: under a group with role "light" it becomes a light.
void DecodeParts(const json& parts, const std::string& prefix, int depth, const std::string& groupRole, int& total,
                 std::vector<StageMapPart>& out) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Counted before the part is read, so an oversized map stops at part 4097. Groups count as
    // parts too.
    if (++total > kMaxStageMapParts)
      Refuse(prefix + "parts[" + std::to_string(i) + "]", "more than " + std::to_string(kMaxStageMapParts) +
                                                               " parts in the map");
    const json& p = parts[i];
    const std::string where = prefix + "parts[" + std::to_string(i) + "]";
    if (!p.is_object()) Refuse(where, "a part must be an object, not " + engine::JsonExcerpt(p));
    StageMapPart part;
    part.shape = Text(p, "shape", where, "box");
    if (part.shape != "box" && part.shape != "cylinder" && part.shape != "sphere" && part.shape != "cone" &&
        part.shape != "group")
      Refuse(where, "unknown shape " + engine::TextExcerpt(part.shape));
    part.position = Vec(p, "position", where, {0, 0, 0});
    part.rotation = Vec(p, "rotation", where, {0, 0, 0});
    part.scale = Vec(p, "scale", where, {1, 1, 1});
    auto c = Floats<4>(p, "color", where, {1, 1, 1, 1});
    part.color = {c[0], c[1], c[2], c[3]};
    part.role = Text(p, "role", where, groupRole.c_str());
    if (std::find(std::begin(kRoles), std::end(kRoles), part.role) == std::end(kRoles))
      Refuse(where, "unknown role " + engine::TextExcerpt(part.role));
    const std::string surface = Text(p, "surface", where, "lit");
    auto s = std::find(std::begin(kSurfaces), std::end(kSurfaces), surface);
    if (s == std::end(kSurfaces)) Refuse(where, "unknown surface " + engine::TextExcerpt(surface));
    part.surface = static_cast<StageMapSurface>(s - std::begin(kSurfaces));
    part.mover = Text(p, "mover", where, "");
    if (!part.mover.empty() && part.mover != "cloud" && part.mover != "ferrisWheel" && part.mover != "skyTrain")
      Refuse(where, "unknown mover " + engine::TextExcerpt(part.mover));
    auto sub = p.find("parts");
    if (part.shape == "group") {
      if (sub == p.end() || !sub->is_array()) Refuse(where, "a group needs a \"parts\" list");
      // The top list is depth 1 and a group's list is one deeper, so a group found at depth 6 is
      // refused. This also bounds the recursion here and in MapBuilder::Build.
      if (depth >= kMaxStageMapDepth)
        Refuse(where, "groups nested deeper than " + std::to_string(kMaxStageMapDepth) + " levels");
      DecodeParts(*sub, where + ".", depth + 1, part.role, total, part.parts);
    } else if (sub != p.end() || !part.mover.empty()) {
      Refuse(where, "only a group has parts or a mover");
    }
    out.push_back(std::move(part));
  }
}

}  // namespace

std::shared_ptr<StageMapDescription> DecodeStageMap(std::string_view bytes) {
  std::string error;
  auto doc = engine::ParseJson(bytes, &error);
  if (!doc) throw std::runtime_error(error);
  if (!doc->is_object() || !doc->contains("parts") || !doc->at("parts").is_array())
    throw std::runtime_error("a stage map needs an object with a \"parts\" list");
  auto d = std::make_shared<StageMapDescription>();
  d->name = Text(*doc, "name", "stage map", "StageMap");
  int total = 0;
  // The top level starts at depth 1 with the role "prop". An empty list is accepted and gives a
  // map with no meshes.
  DecodeParts(doc->at("parts"), "", 1, "prop", total, d->parts);
  return d;
}

namespace {

// A part this much smaller than the map's widest part covers a few pixels from the stage camera.
constexpr float kSmallPart = 1.0f / 150;

// The meshes are made on the first call and kept until the program ends, so the raw pointers Build
// takes from them stay valid. Each shape is one unit across, so a part's scale is its size. Only
// spheres have a coarser version for small parts. The final return serves "box" alone, since the
// decoder admits no other names and Build handles groups itself.
std::shared_ptr<engine::Mesh> ShapeMesh(const std::string& shape, bool small) {
  // Unit shapes, shared by every part and map.
  static auto box = engine::MeshBuilder::Box({1, 1, 1});
  static auto cylinder = engine::MeshBuilder::Cylinder(0.5f, 1.0f, 20);
  static auto sphere = engine::MeshBuilder::Sphere(0.5f, 16, 10);
  static auto bead = engine::MeshBuilder::Sphere(0.5f, 8, 6);
  static auto cone = engine::MeshBuilder::Cone(0.5f, 1.0f, 20);
  if (shape == "cylinder") return cylinder;
  if (shape == "sphere") return small ? bead : sphere;
  if (shape == "cone") return cone;
  return box;
}

// Absolute values, so a mirrored part with a negative scale still counts by its size.
float Largest(const engine::Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

StageMapAsset::StageMapAsset(engine::SceneObject* root) : root_(root) {}

engine::SceneObject* StageMapAsset::root() const { return root_.get(); }

StageMapAsset::~StageMapAsset() {
  // The runtime may have destroyed the template already; the handle is then empty and nothing is
  // destroyed twice.
  if (engine::SceneObject* r = root_.get()) r->runtime().Destroy(r);
}

StageMapPlacement StageMapPlacementOf(StageMapId map) {
  switch (map) {
    case StageMapId::Classroom: return {20, {0, 0, 0}, {0, -0.29f, -6.47f}};
    case StageMapId::Beach: return {20, {0, 0, 0}, {0, -0.41f, -6.33f}};
    case StageMapId::DreamWorld: return {15, {0, 180, 0}, {0, -0.18f, -0.47f}};
    case StageMapId::City: return {15, {0, 180, 0}, {0, -0.25f, -1.3f}};
    case StageMapId::Noel: return {20, {0, 0, 0}, {0, -0.34f, -7.04f}};
  }
  // Reached only for a value outside the enum: the copy is left unscaled, unturned and at the
  // origin.
  return {1, {0, 0, 0}, {0, 0, 0}};
}

engine::Matrix4 StageMapPartMatrix(const StageMapPart& part) {
  // The factors apply from right to left: scale, turn, move. With scale 2, no turn and position
  // (5, 0, 0), the point (0.5, 0, 0) goes to (1, 0, 0) and then to (6, 0, 0). Another order would
  // scale or turn the position as well.
  return glm::translate(engine::Matrix4(1.0f), part.position) * glm::mat4_cast(engine::math::Euler(part.rotation)) *
         glm::scale(engine::Matrix4(1.0f), part.scale);
}

namespace {

// The parts of one level (the map's top or a group), merged per surface under `parent`; groups become
// objects of their own, so a mover turns its parts about its own origin.
class MapBuilder {
 public:
  MapBuilder(engine::Runtime& rt, const std::string& name) : rt_(rt), name_(name) {
    // Indexed by StageMapSurface, so the order matters: lit parts take light, while glow and beam
    // keep their own colour. Beam is made transparent below so that its alpha shows.
    const char* shaders[kStageMapSurfaces] = {"Standard", "Unlit", "Unlit"};
    for (int s = 0; s < kStageMapSurfaces; ++s)
      materials_[s] = std::make_shared<engine::Material>(shaders[s], name + "_" + kSurfaces[s]);
    // The parts' colours are in their vertices.
    materials_[static_cast<int>(StageMapSurface::Beam)]->SetRenderMode(engine::RenderMode::Transparent);
  }

  // `scale`: how much the groups above `parts` enlarge them.
  void Build(const std::vector<StageMapPart>& parts, engine::Transform& parent, float scale = 1) {
    // Measured on the outermost call, and kept for the groups below because it is no longer zero.
    // All parts are thus judged against the whole map, not against their own group.
    if (widest_ == 0)
      for (const StageMapPart& p : parts) widest_ = std::max(widest_, Largest(p.scale));
    std::vector<engine::CombineInstance> merged[kStageMapSurfaces];
    for (const StageMapPart& p : parts) {
      if (p.shape != "group") {
        // With a widest part of 300 the limit is 300 / 150 = 2. A sphere of size 0.5 in a group
        // scaled by 3 counts as 1.5 and gets the coarse mesh.
        const bool small = Largest(p.scale) * scale < widest_ * kSmallPart;
        merged[static_cast<int>(p.surface)].push_back({ShapeMesh(p.shape, small).get(), StageMapPartMatrix(p), p.color});
        continue;
      }
      // The counter runs through the whole map, which keeps names distinct. In a map "Beach" with
      // one lit part and one group holding a lit part, the group is Beach_0, its mesh Beach_1_lit
      // and the top level's mesh Beach_2_lit.
      engine::SceneObject* o = rt_.CreateObject(name_ + "_" + std::to_string(count_++), &parent);
      o->transform().SetLocalPosition(p.position);
      o->transform().SetLocalEulerAngles(p.rotation);
      o->transform().SetLocalScale(p.scale);
      if (!p.mover.empty()) o->AddComponent<StageMapMover>()->kind = p.mover;
      // A group stretched unevenly passes on its largest axis, so its parts may be judged larger
      // than they are and keep the finer sphere, never the reverse.
      Build(p.parts, o->transform(), scale * Largest(p.scale));
    }
    for (int s = 0; s < kStageMapSurfaces; ++s) {
      // A surface no part of this level uses gets no object, so it costs no draw call.
      if (merged[s].empty()) continue;
      const std::string name = name_ + "_" + std::to_string(count_++) + "_" + kSurfaces[s];
      engine::SceneObject* o = rt_.CreateObject(name, &parent);
      o->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Combine(merged[s], true, name), materials_[s]);
    }
  }

 private:
  engine::Runtime& rt_;
  // A reference, so the string must outlive the builder. The finish step passes the description's
  // own name, which `decoded` keeps alive during the build.
  const std::string& name_;
  std::shared_ptr<engine::Material> materials_[kStageMapSurfaces];
  int count_ = 0;
  float widest_ = 0;  // the largest size of a top-level part: the sky, the ground
};

}  // namespace

void RegisterStageMapAssets(engine::Runtime& runtime) {
  engine::AssetTypeDesc desc;
  desc.extensions = {".json"};
  desc.decode = [](const std::string&, std::string bytes) { return DecodeStageMap(bytes); };
  // The lambda keeps this pointer for as long as the type is registered. It is registered with the
  // runtime's own loader, which does not outlive the runtime.
  engine::Runtime* rt = &runtime;
  desc.finish = [rt](std::shared_ptr<engine::Asset> decoded) -> std::shared_ptr<engine::Asset> {
    // The unchecked cast relies on the decode step above, which produces nothing but a
    // StageMapDescription.
    auto* d = static_cast<StageMapDescription*>(decoded.get());
    engine::SceneObject* root = rt->CreateTemplate(d->name);
    MapBuilder(*rt, d->name).Build(d->parts, root->transform());
    return std::make_shared<StageMapAsset>(root);
  };
  runtime.content().RegisterType<StageMapAsset>(desc);
}
