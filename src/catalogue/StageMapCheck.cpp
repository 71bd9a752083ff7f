/*
 * Checks a stage map in two ways: whether each required role has enough parts, and whether flat
 * faces of different look lie too close in depth to be told apart. The role check walks the part
 * tree and adds to a census, which is then compared with a table of minimums. The depth check
 * walks the same tree with accumulated matrices, flattens it into a list of polygons in zone
 * space, keeps those that face the stage camera and tests them pair by pair. CheckStageMap runs
 * both and joins their results as lines of text; apart from the constant table, nothing is kept
 * between calls.
 */
#include "catalogue/StageMapCheck.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using engine::Vector3;

// Carries all that the pair test and its message need, so the part tree is not consulted again
// once the faces are collected.
struct Face {
  std::vector<Vector3> corners;  // a convex polygon, in zone space
  Vector3 normal;
  Vector3 centre;
  float area = 0;
  engine::Color color;
  StageMapSurface surface;
  std::string where;
};

// Corners run in order round the polygon, which the area sum and the edge loop in Overlap rely on.
// The winding is not the same for all faces, so a normal taken from it may point inward until
// CollectFaces turns it.
std::vector<Vector3> UnitFace(const std::string& shape, int which) {
  std::vector<Vector3> out;
  if (shape == "box") {
    // Face `which` of the unit cube: axis which / 2, side + or -.
    int axis = which / 2;
    // For example, `which` 3 gives axis 1 and side 0.5: the face y = 0.5, with the corner pairs
    // spread over z and x.
    float side = which % 2 ? 0.5f : -0.5f;
    const float c[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& k : c) {
      Vector3 p;
      p[axis] = side;
      p[(axis + 1) % 3] = k[0];
      p[(axis + 2) % 3] = k[1];
      out.push_back(p);
    }
  } else {
    // The flat ends of the loader's cylinder (both) and cone (its base), as it builds them.
    float y = which == 0 ? -0.5f : 0.5f;
    for (int i = 0; i < 20; ++i) {
      float a = 2 * 3.14159265f * static_cast<float>(i) / 20;
      out.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a)});
    }
  }
  return out;
}

Vector3 Apply(const engine::Matrix4& m, const Vector3& p) { return Vector3(m * engine::Vector4(p, 1)); }

// Depth first, with each group's matrix multiplied onto its parent's, so a nested part ends up in
// zone space. A group gives no face itself; its place only lengthens the path, as in
// "parts[2].parts[0] (box)".
void CollectFaces(const std::vector<StageMapPart>& parts, const engine::Matrix4& parent, const std::string& prefix,
                  std::vector<Face>& out) {
  for (size_t i = 0; i < parts.size(); ++i) {
    const StageMapPart& p = parts[i];
    const std::string where = prefix + "parts[" + std::to_string(i) + "]";
    engine::Matrix4 m = parent * StageMapPartMatrix(p);
    if (p.shape == "group") {
      CollectFaces(p.parts, m, where + ".", out);
      continue;
    }
    // Only flat faces count, so the curved sides of cylinders and cones, and shapes not named
    // here, take no part in the depth test.
    int faces = p.shape == "box" ? 6 : p.shape == "cylinder" ? 2 : p.shape == "cone" ? 1 : 0;
    for (int f = 0; f < faces; ++f) {
      Face face;
      for (const Vector3& c : UnitFace(p.shape, f)) face.corners.push_back(Apply(m, c));
      Vector3 sum(0);
      for (const Vector3& c : face.corners) sum += c;
      face.centre = sum / static_cast<float>(face.corners.size());
      // Outward: away from the part's own centre.
      Vector3 n = glm::cross(face.corners[1] - face.corners[0], face.corners[2] - face.corners[0]);
      // A part scaled flat can squash a face to a line or a point; normalizing its zero normal
      // would give NaN, so the face is dropped.
      if (glm::length(n) < 1e-9f) continue;
      n = glm::normalize(n);
      // Opposite box sides share one corner order and a mirroring matrix reverses it, so the sign
      // comes from the position of the face, not from its winding.
      if (glm::dot(n, face.centre - Apply(m, Vector3(0))) < 0) n = -n;
      face.normal = n;
      // The cross products of neighbouring corners add up to twice the area along the normal,
      // wherever the polygon lies: a 1 by 1 square gives length 2, hence area 1.
      Vector3 twice(0);
      for (size_t k = 0; k < face.corners.size(); ++k)
        twice += glm::cross(face.corners[k], face.corners[(k + 1) % face.corners.size()]);
      face.area = 0.5f * std::abs(glm::dot(twice, n));
      face.color = p.color;
      face.surface = p.surface;
      face.where = where + " (" + p.shape + ")";
      out.push_back(std::move(face));
    }
  }
}

// Whether two convex polygons in one plane cover a common area wider than `margin` (touching edges do
// not count), by separating axes.
bool Overlap(const Face& a, const Face& b, float margin) {
  // u and v span the plane of `a`, so projecting onto them turns both polygons into 2D ones and
  // drops the small depth offset between them.
  Vector3 u = glm::normalize(a.corners[1] - a.corners[0]);
  Vector3 v = glm::cross(a.normal, u);
  auto flat = [&](const Face& f) {
    std::vector<engine::Vector2> out;
    for (const Vector3& c : f.corners) out.push_back({glm::dot(c, u), glm::dot(c, v)});
    return out;
  };
  const std::vector<engine::Vector2> pa = flat(a), pb = flat(b);
  // Two convex polygons are apart exactly when some edge normal of one or the other separates
  // them, so the edges of both have to be tried.
  for (const auto* poly : {&pa, &pb}) {
    for (size_t i = 0; i < poly->size(); ++i) {
      engine::Vector2 e = (*poly)[(i + 1) % poly->size()] - (*poly)[i];
      if (glm::length(e) < 1e-6f) continue;
      engine::Vector2 axis = glm::normalize(engine::Vector2(-e.y, e.x));
      float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
      for (const auto& p : pa) minA = std::min(minA, glm::dot(p, axis)), maxA = std::max(maxA, glm::dot(p, axis));
      for (const auto& p : pb) minB = std::min(minB, glm::dot(p, axis)), maxB = std::max(maxB, glm::dot(p, axis));
      // The shared stretch on this axis: [0, 1] and [0.9995, 2] share 0.0005, which a margin of
      // 0.001 treats as merely touching.
      if (std::min(maxA, maxB) - std::max(minA, minB) <= margin) return false;
    }
  }
  return true;
}

// Pairs of surfaces the stage camera sees that face the same way, too close in depth over a common
// area, and differ in colour or shading.
std::vector<std::string> DepthFights(const std::vector<Face>& faces) {
  std::vector<std::string> out;
  std::vector<const Face*> seen;
  for (const Face& f : faces)
    if (glm::dot(f.normal, kStageCamera - f.centre) > 0) seen.push_back(&f);
  for (size_t i = 0; i < seen.size(); ++i) {
    for (size_t j = i + 1; j < seen.size(); ++j) {
      const Face& a = *seen[i];
      const Face& b = *seen[j];
      // The cosine of about 1.1 degrees: nearly parallel faces pass, faces turned opposite ways
      // never do.
      if (glm::dot(a.normal, b.normal) < 0.9998f) continue;
      // Flicker between two faces of the same colour and surface would not show.
      if (a.color == b.color && a.surface == b.surface) continue;
      float gap = std::abs(glm::dot(a.normal, b.centre - a.centre));
      // Where they overlap: about the smaller one.
      float distance = glm::length(kStageCamera - (a.area < b.area ? a.centre : b.centre));
      // The gap needed grows with distance: at 10 m it is 2 cm, so faces 1.5 cm apart go on to the
      // overlap test. That test costs the most and therefore comes last.
      if (gap >= kStageDepthGapPerMetre * distance) continue;
      if (!Overlap(a, b, 1e-3f)) continue;
      std::ostringstream line;
      auto at = [](const Vector3& v) {
        std::ostringstream o;
        o.precision(3);
        o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
        return o.str();
      };
      line.precision(3);
      line << a.where << " at " << at(a.centre) << " and " << b.where << " at " << at(b.centre) << ": " << gap * 100
           << " cm apart " << distance << " m from the camera";
      out.push_back(line.str());
    }
  }
  return out;
}

// Adds to the census it is given, so the recursion shares one total. A group with a mover counts
// as one "mover" and its children still count under their own roles: one holding three props adds
// 1 and 3.
void Count(const std::vector<StageMapPart>& parts, StageMapCensus& census) {
  for (const StageMapPart& p : parts) {
    if (p.shape == "group") {
      if (!p.mover.empty()) {
        ++census.roles["mover"];
        census.movers.insert(p.mover);
      }
      Count(p.parts, census);
    } else {
      ++census.roles[p.role];
    }
  }
}

}  // namespace

StageMapCensus CountStageMap(const std::vector<StageMapPart>& parts) {
  StageMapCensus census;
  Count(parts, census);
  return census;
}

const std::map<std::string, int>& StageMapLeastRoles() {
  static const std::map<std::string, int> least = {{"ground", 1}, {"backdrop", 8}, {"runway", 5},
                                                   {"light", 20}, {"prop", 25},    {"mover", 4}};
  return least;
}

engine::Matrix4 StageMapZoneMatrix(const StageMapPlacement& at) {
  // Applied from right to left: scale, then rotation, then translation, so the position is neither
  // scaled nor turned.
  return glm::translate(engine::Matrix4(1.0f), at.position) * glm::mat4_cast(engine::math::Euler(at.euler)) *
         glm::scale(engine::Matrix4(1.0f), Vector3(at.scale));
}

std::vector<std::string> StageMapDepthFights(const std::vector<StageMapPart>& parts, const engine::Matrix4& toZone) {
  std::vector<Face> faces;
  CollectFaces(parts, toZone, "", faces);
  return DepthFights(faces);
}

std::vector<std::string> CheckStageMap(const StageMapDescription& map, StageMapId id) {
  std::vector<std::string> problems;
  StageMapCensus census = CountStageMap(map.parts);
  for (const auto& [role, least] : StageMapLeastRoles()) {
    // operator[] creates a missing role with 0, so a role that the map lacks altogether is
    // reported too. Roles outside the table are not checked.
    int n = census.roles[role];
    if (n < least)
      problems.push_back(std::to_string(n) + " parts of role " + role + ", fewer than " + std::to_string(least));
  }
  for (std::string& fight : StageMapDepthFights(map.parts, StageMapZoneMatrix(StageMapPlacementOf(id))))
    problems.push_back("depth fight: " + std::move(fight));
  return problems;
}
