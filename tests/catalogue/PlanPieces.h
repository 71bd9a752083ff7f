// Test helpers that measure what a template plan builds: its meshes carried into the item's space
// (the bone's for rigid items), their bounds and surface.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "catalogue/TemplateDesigns.h"
#include "catalogue/TemplateGeometry.h"
#include "catalogue/TemplateInternal.h"
#include "core/EnumReflection.h"
#include "core/ItemTypes.h"

namespace plan_pieces {

using engine::Vector3;

struct Piece {
  std::string name;
  PartMaterial material;
  std::vector<Vector3> points;  // one per mesh vertex, in the item's space
  const engine::Mesh* mesh;
};

inline engine::Matrix4 NodePose(const TemplatePlan& plan, int node) {
  engine::Matrix4 m(1.0f);
  for (int n = node; n >= 0; n = plan.nodes[n].parent)
    m = template_detail::Pose(plan.nodes[n].position, plan.nodes[n].rotation, plan.nodes[n].scale) * m;
  return m;
}

inline std::vector<Piece> Pieces(const TemplatePlan& plan) {
  std::vector<Piece> out;
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    const PlanNode& n = plan.nodes[i];
    if (!n.mesh) continue;
    const engine::Matrix4 m = NodePose(plan, static_cast<int>(i));
    Piece p{n.name, n.material, {}, n.mesh.get()};
    for (const Vector3& v : n.mesh->vertices()) p.points.push_back(Vector3(m * engine::Vector4(v, 1)));
    out.push_back(std::move(p));
  }
  return out;
}

// The piece's surface in square metres, as placed.
inline float Area(const Piece& p) {
  float area = 0;
  const std::vector<uint32_t> t = p.mesh->triangles();
  for (size_t i = 0; i + 2 < t.size(); i += 3)
    area += 0.5f *
            glm::length(glm::cross(p.points[t[i + 1]] - p.points[t[i]], p.points[t[i + 2]] - p.points[t[i]]));
  return area;
}

struct Bounds {
  Vector3 lo{1e9f}, hi{-1e9f};
  void Add(const Vector3& v) { lo = glm::min(lo, v), hi = glm::max(hi, v); }
  void Add(const Piece& p) {
    for (const Vector3& v : p.points) Add(v);
  }
  bool empty() const { return lo.x > hi.x; }
  Vector3 Size() const { return empty() ? Vector3(0) : hi - lo; }
  Vector3 Centre() const { return (lo + hi) * 0.5f; }
};

struct PlannedItem {
  std::string type;
  TemplatePlan plan;
};

// The wearable plans of a category's types of one shape family (every family when empty).
template <class E>
std::vector<PlannedItem> ItemsOf(TemplateGeometry& geometry, const std::string& family = "") {
  std::vector<PlannedItem> out;
  for (const auto& entry : EnumEntries<E>()) {
    if (static_cast<int>(entry.value) == 0) continue;
    TemplateDescription d = DesignTemplate(CategoryOf<E>, static_cast<int>(entry.value), TemplateKind::Item);
    if (!family.empty() && d.family != family) continue;
    out.push_back({std::string(entry.name), geometry.Plan(d)});
  }
  return out;
}

// The colour a hat's or wing's material slot is drawn in (metal takes the accent colour).
inline engine::Color SlotColor(const TemplateDescription& d, PartMaterial slot) {
  switch (slot) {
    case PartMaterial::Primary: return d.colors.primary;
    case PartMaterial::Secondary: return d.colors.secondary;
    default: return d.colors.accent;
  }
}

}  // namespace plan_pieces
