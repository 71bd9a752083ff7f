// What every shape family builds on: the context the family builders fill, the dispatch by category,
// and the mesh helpers (tubes, partial lathes, outlines).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "catalogue/TemplateInternal.h"

namespace template_detail {

using engine::MeshBuilder;

// A vector of length 1e-9 or less returns `fallback` as given, without normalising it. Repeated
// points on a path therefore lead to a usable direction instead of a division by zero.
Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback) {
  float len = glm::length(v);
  return len > 1e-9f ? v / len : fallback;
}

// The quaternion (1 + cos, axis * sin), normalised, is the half-angle rotation, so no arccosine is
// needed. For dir = +x, d is 0 and the axis is (0, 0, -1), which gives a quarter turn about -z
// that carries +y to +x. A zero `dir` becomes +y and gives no rotation.
Quaternion AlongY(const Vector3& dir) {
  Vector3 a(0, 1, 0), b = SafeNormalize(dir);
  float d = glm::dot(a, b);
  // Near -y both 1 + d and the cross product shrink to nothing, leaving no axis to normalise, so a
  // fixed one is used.
  if (d < -0.9999f) return Quaternion(0, 0, 0, 1);  // half a turn about z
  Vector3 axis = glm::cross(a, b);
  return glm::normalize(Quaternion(1 + d, axis.x, axis.y, axis.z));
}

MeshPtr Combined(std::initializer_list<std::pair<MeshPtr, engine::Matrix4>> parts) {
  std::vector<engine::CombineInstance> instances;
  // The instances hold bare pointers. The meshes stay alive because `parts` keeps its shared
  // pointers until the call has returned.
  for (const auto& [mesh, pose] : parts) instances.push_back({mesh.get(), pose, std::nullopt});
  return MeshBuilder::Combine(instances);
}

MeshPtr TwoSidedLathe(const std::vector<Vector2>& profile, int segments) {
  // Walking the same profile backwards turns the lathe's faces to the other side. Each side is a
  // mesh of its own, so the two can carry opposite normals.
  std::vector<Vector2> back(profile.rbegin(), profile.rend());
  MeshPtr outer = MeshBuilder::Lathe(profile, segments), inner = MeshBuilder::Lathe(back, segments);
  return Combined({{outer, engine::Matrix4(1)}, {inner, engine::Matrix4(1)}});
}

// Only builds the exception; the caller has to throw it.
std::invalid_argument UnknownFamily(const ShapeContext& c) {
  return std::invalid_argument("no shape family " + c.d.family + " for " +
                               std::string(ToString(c.d.category)));
}

// ---- shared helpers ---------------------------------------------------------------------------------

int ShapeContext::I(const char* name) const { return static_cast<int>(std::lround(d.Param(name))); }

std::string ShapeContext::Key(const std::string& part, std::initializer_list<float> values) const {
  std::string key = part;
  char text[24];
  for (float v : values) {
    std::snprintf(text, sizeof text, "|%.4g", static_cast<double>(v));
    key += text;
  }
  return key;
}

GarmentPart& ShapeContext::Part(std::string name, MeshPtr mesh, PartMaterial material,
                                const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  return BonePart(d.bone, std::move(name), std::move(mesh), material, position, rotation, scale);
}

GarmentPart& ShapeContext::BonePart(std::string bone, std::string name, MeshPtr mesh, PartMaterial material,
                                    const Vector3& position, const Quaternion& rotation,
                                    const Vector3& scale) {
  parts_.push_back({std::move(bone), std::move(name), std::move(mesh), material, position, rotation, scale});
  // The reference points into the vector, so it holds only until the next part is added. Finish
  // adjusting one part before adding another.
  return parts_.back();
}

void BuildGarment(ShapeContext& c) {
  // Tested before the category, so "none" adds no parts and raises no error whatever the category
  // is.
  if (c.d.family == "none") return;
  switch (c.d.category) {
    case ItemType::Hat: return BuildHat(c);
    case ItemType::Shirt: return BuildShirt(c);
    case ItemType::Skirt: return BuildSkirt(c);
    case ItemType::Shoe: return BuildShoe(c);
    case ItemType::Emotion: return;  // a face: textures only
    case ItemType::Hair: return BuildHair(c);
    case ItemType::FullDress: return BuildDress(c);
    case ItemType::Glass: return BuildGlasses(c);
    case ItemType::Bag: return BuildBag(c);
    case ItemType::Wing: return BuildWings(c);
    case ItemType::Neck: return BuildNeck(c);
  }
  // Every case above returns, so this is reached only by a category value that has no case.
  throw UnknownFamily(c);
}

// Lays a ring of vertices round each path point, square to the path there, and joins neighbouring
// rings with quads. The frame of each ring is carried over from the one before. Fewer than two
// points give an empty mesh.
MeshPtr Tube(const std::vector<Vector3>& path, float radius, bool closed, int sides) {
  std::vector<Vector3> pts = path;
  if (pts.size() < 2) return std::make_shared<Mesh>("Tube");
  // The first point is added again so that the seam has two rings in one place, with v = 0 on one
  // and v = 1 on the other.
  if (closed) pts.push_back(path.front());
  const size_t m = pts.size();
  sides = std::max(sides, 3);
  std::vector<Vector3> tangent(m);
  for (size_t i = 0; i < m; ++i) {
    // Tangents run from the previous point to the next. On a closed path the first and last
    // entries both look from pts[m - 2] to pts[1], so the two seam rings lie in the same plane.
    // Open ends use their single neighbour.
    Vector3 prev = i > 0 ? pts[i - 1] : (closed ? pts[m - 2] : pts[i]);
    Vector3 next = i + 1 < m ? pts[i + 1] : (closed ? pts[1] : pts[i]);
    tangent[i] = SafeNormalize(next - prev);
  }
  // Frames carried along the path without twisting.
  Vector3 normal = SafeNormalize(
      glm::cross(tangent[0], std::fabs(tangent[0].y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0)));
  MeshBuilder b;
  std::vector<uint32_t> ring(m);
  std::vector<Vector3> ringNormal(m);
  for (size_t i = 0; i < m; ++i) {
    const Vector3& t = tangent[i];
    // Removing the part of the old normal that lies along the new tangent turns it as little as
    // possible. Choosing a new normal at each point could spin the rings and wring the tube.
    normal = SafeNormalize(normal - glm::dot(normal, t) * t, glm::cross(t, Vector3(0, 0, 1)));
    ringNormal[i] = normal;
    Vector3 binormal = glm::cross(t, normal);
    ring[i] = static_cast<uint32_t>(b.vertexCount());
    // Each ring has sides + 1 vertices: with 8 sides, the ninth sits exactly on the first because
    // j % sides is 0, but has u = 1 so the texture does not run backwards across the last face.
    for (int j = 0; j <= sides; ++j) {
      float a = 2 * kPi * static_cast<float>(j % sides) / static_cast<float>(sides);
      Vector3 dir = std::cos(a) * normal + std::sin(a) * binormal;
      b.AddVertex(pts[i] + radius * dir, dir,
                  {static_cast<float>(j) / sides, static_cast<float>(i) / static_cast<float>(m - 1)});
    }
  }
  // Going round from the normal towards the binormal turns the (along, round) quad inwards, so it is
  // wound the other way; front faces must point out of the tube.
  for (size_t i = 0; i + 1 < m; ++i)
    for (int j = 0; j < sides; ++j) {
      uint32_t a = ring[i] + j, bq = ring[i + 1] + j;
      b.AddQuad(a, a + 1, bq + 1, bq);
    }
  if (!closed) {
    for (int end = 0; end < 2; ++end) {
      size_t i = end == 0 ? 0 : m - 1;
      Vector3 n = end == 0 ? -tangent[i] : tangent[i];
      // Rebuilt from the stored ring normal, so the cap's rim falls exactly on the tube's end
      // ring. The rim vertices are separate because they need the cap's flat normal.
      Vector3 binormal = glm::cross(tangent[i], ringNormal[i]);
      uint32_t centre = b.AddVertex(pts[i], n, {0.5f, 0.5f});
      uint32_t first = static_cast<uint32_t>(b.vertexCount());
      for (int j = 0; j <= sides; ++j) {
        float a = 2 * kPi * static_cast<float>(j % sides) / static_cast<float>(sides);
        Vector3 dir = std::cos(a) * ringNormal[i] + std::sin(a) * binormal;
        b.AddVertex(pts[i] + radius * dir, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
      }
      for (int j = 0; j < sides; ++j) {
        // Seen from outside the start cap (looking along +tangent) the ring runs the other way.
        if (end == 0)
          b.AddTriangle(centre, first + j + 1, first + j);
        else
          b.AddTriangle(centre, first + j, first + j + 1);
      }
    }
  }
  return b.Build("Tube");
}

// Returns steps + 1 points with both ends included: 0 to 180 degrees in 2 steps gives angles 0, 90
// and 180. A full turn therefore repeats its first point at the end. `u` and `v` must be
// perpendicular unit vectors for the arc to be round.
std::vector<Vector3> ArcPoints(const Vector3& centre, float r, float fromDegrees, float toDegrees, int steps,
                               const Vector3& u, const Vector3& v) {
  std::vector<Vector3> out;
  steps = std::max(steps, 1);
  for (int k = 0; k <= steps; ++k) {
    float a = glm::radians(fromDegrees + (toDegrees - fromDegrees) * k / steps);
    out.push_back(centre + r * (std::cos(a) * u + std::sin(a) * v));
  }
  return out;
}

MeshPtr Revolve(const std::vector<Vector2>& profile, float fromDegrees, float toDegrees, int segments,
                bool twoSided, float ripple, int folds) {
  if (profile.size() < 2) return std::make_shared<Mesh>("Revolve");
  // A full turn without pleats goes to the lathe. Partial turns and rippled ones need the grid
  // built below.
  if (toDegrees - fromDegrees >= 360 && ripple == 0)
    return twoSided ? TwoSidedLathe(profile, segments) : MeshBuilder::Lathe(profile, segments);
  segments = std::max(segments, 3);
  const size_t n = profile.size();
  MeshBuilder b;
  // The second side repeats all the vertices with the opposite winding, since one vertex cannot
  // hold normals for both directions.
  for (int side = 0; side < (twoSided ? 2 : 1); ++side) {
    auto base = static_cast<uint32_t>(b.vertexCount());
    for (size_t k = 0; k < n; ++k) {
      float t = static_cast<float>(k) / static_cast<float>(n - 1);
      for (int j = 0; j <= segments; ++j) {
        float a = glm::radians(fromDegrees + (toDegrees - fromDegrees) * j / segments);
        // The pleats follow the absolute angle, not the distance from `fromDegrees`. With 12 folds
        // the sine peaks at 15 degrees and is back to zero at 30, so a full turn has 12 pleats.
        // `t` counts profile points, not height, so their spacing decides how quickly the pleats
        // deepen.
        float r = profile[k].x * (1 + ripple * t * std::fabs(std::sin(folds * a / 2)));
        b.AddVertex({r * std::cos(a), profile[k].y, r * std::sin(a)}, {0, 1, 0},
                    {static_cast<float>(j) / segments, t});
      }
    }
    auto at = [&](size_t k, int j) { return base + static_cast<uint32_t>(k * (segments + 1) + j); };
    for (size_t k = 1; k < n; ++k)
      for (int j = 0; j < segments; ++j) {
        // The lathe's winding: lower j, upper j, upper j + 1 is clockwise from the profile's right.
        if (side == 0)
          b.AddQuad(at(k - 1, j), at(k, j), at(k, j + 1), at(k - 1, j + 1));
        else
          b.AddQuad(at(k - 1, j), at(k - 1, j + 1), at(k, j + 1), at(k, j));
      }
  }
  MeshPtr mesh = b.Build("Revolve");
  // The upward normals given to AddVertex are placeholders, replaced here once the triangles
  // exist.
  mesh->RecalculateNormals();
  return mesh;
}

// Works on plain arrays first, because the winding is chosen by measuring triangles, and hands
// them to the builder at the end. Fewer than two rings, fewer than three points or unequal rings
// give an empty mesh. Point k of one ring is joined to point k of the next, so rings should start
// at matching places and run the same way.
MeshPtr Loft(const std::vector<std::vector<Vector3>>& rings) {
  const size_t count = rings.size(), n = count ? rings.front().size() : 0;
  if (count < 2 || n < 3) return std::make_shared<Mesh>("Loft");
  for (const auto& ring : rings)
    if (ring.size() != n) return std::make_shared<Mesh>("Loft");
  // The sides share their vertices, so they shade smooth; each cap has its own, so it shades flat.
  std::vector<Vector3> points;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> triangles;
  for (size_t r = 0; r < count; ++r)
    for (size_t k = 0; k < n; ++k) {
      points.push_back(rings[r][k]);
      uvs.push_back({static_cast<float>(k) / static_cast<float>(n), static_cast<float>(r) / (count - 1)});
    }
  // k wraps round, so the last quad of a ring closes onto its first point without a duplicate
  // vertex.
  auto at = [n](size_t ring, size_t k) { return static_cast<uint32_t>(ring * n + k % n); };
  auto centreOf = [&](size_t ring) {
    Vector3 c(0, 0, 0);
    for (const Vector3& p : rings[ring]) c += p;
    return c / static_cast<float>(n);
  };
  // Unnormalised, as only the sign of its dot products is used. It reads `points` by reference and
  // so also sees the cap vertices added later.
  auto facing = [&](uint32_t a, uint32_t b, uint32_t c) {
    return glm::cross(points[b] - points[a], points[c] - points[a]);
  };
  // The sides face away from the axis through the rings' centres, whichever way the rings run.
  const bool flipSides = glm::dot(facing(at(0, 0), at(1, 0), at(1, 1)), points[at(0, 0)] - centreOf(0)) < 0;
  for (size_t r = 0; r + 1 < count; ++r)
    for (size_t k = 0; k < n; ++k) {
      uint32_t a = at(r, k), b = at(r + 1, k), c = at(r + 1, k + 1), d = at(r, k + 1);
      // Exchanging two opposite corners reverses both triangles of the quad. The choice is made
      // once, from the first side triangle, and applied to all the sides.
      if (flipSides) std::swap(b, d);
      triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
  // Each cap faces away from the ring next to it.
  for (size_t end : {size_t{0}, count - 1}) {
    // The cap is a fan round the average of the ring's points, so the ring must be visible from
    // there without crossing itself. `out` needs the two end rings to have different centres, or
    // it gives no direction.
    const Vector3 centre = centreOf(end), out = centre - centreOf(end == 0 ? 1 : count - 2);
    const auto middle = static_cast<uint32_t>(points.size());
    points.push_back(centre);
    uvs.push_back({0.5f, 0.5f});
    const auto first = static_cast<uint32_t>(points.size());
    // All cap vertices share one uv, so a texture shows a single point of itself across the cap.
    for (size_t k = 0; k < n; ++k) points.push_back(rings[end][k]), uvs.push_back({0.5f, 0.5f});
    const bool flip = glm::dot(facing(middle, first, first + 1), out) < 0;
    for (size_t k = 0; k < n; ++k) {
      const uint32_t a = first + static_cast<uint32_t>(k), b = first + static_cast<uint32_t>((k + 1) % n);
      if (flip)
        triangles.insert(triangles.end(), {middle, b, a});
      else
        triangles.insert(triangles.end(), {middle, a, b});
    }
  }
  MeshBuilder b;
  // Vertices go in by index order, which keeps the indices already stored in `triangles` valid.
  for (size_t i = 0; i < points.size(); ++i) b.AddVertex(points[i], {0, 1, 0}, uvs[i]);
  for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    b.AddTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
  MeshPtr mesh = b.Build("Loft");
  mesh->RecalculateNormals();
  return mesh;
}

std::vector<Vector3> RoundedSection(float x, float y, float z, float hw, float hh, float exponent,
                                    int points) {
  std::vector<Vector3> out;
  points = std::max(points, 4);
  for (int k = 0; k < points; ++k) {
    const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(points);
    const float c = std::cos(a), s = std::sin(a);
    const float e = 2 / std::max(exponent, 1.0f);
    // The power is taken of the absolute value and the sign put back, because a negative base with
    // a fractional power is not a number. At 45 degrees exponent 3 gives 0.71^(2/3), about 0.79 of
    // each half-size, against 0.71 for an ellipse: fuller corners.
    out.push_back({x + hw * std::copysign(std::pow(std::fabs(c), e), c),
                   y + hh * std::copysign(std::pow(std::fabs(s), e), s), z});
  }
  return out;
}

std::vector<Vector2> HeartOutline(float size, int steps) {
  std::vector<Vector2> out;
  for (int k = 0; k < steps; ++k) {
    float t = 2 * kPi * k / steps;
    float x = 16 * std::pow(std::sin(t), 3.0f);
    float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    // The raw curve spans x from -16 to 16 and y from -17 to about 11.9. Adding 2.5 centres it
    // vertically, and dividing by 17 makes `size` slightly more than the half-width.
    out.push_back({x * size / 17, (y + 2.5f) * size / 17});
  }
  return out;
}

std::vector<Vector2> StarOutline(int points, float outer, float inner) {
  std::vector<Vector2> out;
  points = std::max(points, 3);
  for (int k = 0; k < points * 2; ++k) {
    // Starts with a tip pointing straight up and alternates tip and notch: 5 points give 10
    // vertices, 36 degrees apart.
    float a = kPi / 2 + kPi * k / points, r = k % 2 == 0 ? outer : inner;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

std::vector<Vector2> RoundedRectOutline(float width, float height, float radius, int steps) {
  std::vector<Vector2> out;
  // Keeps the corner centres from passing each other: a 4 by 2 rectangle with radius 3 is cut to
  // radius 1 and gets half-round ends.
  radius = std::min({radius, width / 2, height / 2});
  const Vector2 corners[4] = {{width / 2 - radius, height / 2 - radius},
                              {-width / 2 + radius, height / 2 - radius},
                              {-width / 2 + radius, -height / 2 + radius},
                              {width / 2 - radius, -height / 2 + radius}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= steps; ++k) {
      // Corner c sweeps the quarter turn starting at c * 90 degrees. The straight sides arise from
      // joining one corner's last point to the next one's first. `steps` must be at least 1, as it
      // is the divisor.
      float a = kPi / 2 * (c + static_cast<float>(k) / steps);
      out.push_back(corners[c] + radius * Vector2(std::cos(a), std::sin(a)));
    }
  return out;
}

// The first point is not repeated at the end, unlike a full turn from ArcPoints.
std::vector<Vector2> EllipseOutline(float rx, float ry, int steps) {
  std::vector<Vector2> out;
  for (int k = 0; k < steps; ++k) {
    float a = 2 * kPi * k / steps;
    out.push_back({rx * std::cos(a), ry * std::sin(a)});
  }
  return out;
}

std::vector<Vector2> BowOutline(float size) {
  std::vector<Vector2> out;
  for (int k = 0; k < 36; ++k) {
    float a = 2 * kPi * k / 36;
    // The radius is `size` along x and 0.28 * size along y, which pinches the outline into two
    // equal lobes. With the 0.65 flattening below, the knot's half-height is about 0.18 * size.
    float r = size * (0.28f + 0.72f * std::pow(std::fabs(std::cos(a)), 1.5f));
    out.push_back({r * std::cos(a), r * std::sin(a) * 0.65f});
  }
  return out;
}

// Scale applies first, then rotation, then translation. The point (1, 0, 0) with scale 2, a
// quarter turn about z and position (0, 0, 5) lands on (0, 2, 5).
engine::Matrix4 Pose(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  return glm::translate(engine::Matrix4(1), position) * glm::mat4_cast(rotation) *
         glm::scale(engine::Matrix4(1), scale);
}

Quaternion Euler(float x, float y, float z) { return engine::math::Euler(x, y, z); }

}  // namespace template_detail
