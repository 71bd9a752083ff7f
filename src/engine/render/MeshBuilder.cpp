/*
 * Builds meshes by hand, from shape parameters or by joining other meshes. Each shape function
 * cleans up its sizes, fills a local builder and ends in Build, which hands the lists to a Mesh.
 * Box, Plane and Quad lay out grids through AddGridFace, while the round shapes describe a profile
 * as rings that Revolve sweeps around the y axis. Extrude cuts its outline into triangles for the
 * caps and puts walls between them. The direction in which a profile is walked decides which side
 * of a swept surface is its front.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Log.h"

namespace engine {

// ---- building by hand ------------------------------------------------------------------------------

uint32_t MeshBuilder::AddVertex(const Vector3& p, const Vector3& n, const Vector2& uv, const Color& c) {
  // The four lists grow together, so one index addresses a vertex in all of them.
  positions_.push_back(p);
  normals_.push_back(n);
  uvs_.push_back(uv);
  colors_.push_back(c);
  return static_cast<uint32_t>(positions_.size() - 1);
}

// Adds to the last sub-mesh without checking the indices. Mesh::SetTriangles checks them during
// Build and refuses the sub-mesh's whole list if one is out of range.
void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  auto& s = subMeshes_.back();
  s.push_back(a);
  s.push_back(b);
  s.push_back(c);
}

// Corners go round the quad clockwise as seen from the front. Corners 0, 1, 2, 3 become triangles
// (0, 1, 2) and (0, 2, 3), split along the diagonal from a to c.
void MeshBuilder::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

// Later triangles go to the new sub-mesh; vertex numbering carries on, so sub-meshes may share
// vertices.
void MeshBuilder::NextSubMesh() { subMeshes_.emplace_back(); }

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
  auto mesh = std::make_shared<Mesh>(std::move(name));
  // Positions go in first, because the mesh checks attribute lengths and indices against them. The
  // lists are copied, so the builder can be extended and built again.
  mesh->SetVertices(positions_);
  mesh->SetNormals(normals_);
  mesh->SetUVs(uvs_);
  // An all-white list is left out, since a mesh without colours counts as white.
  if (std::any_of(colors_.begin(), colors_.end(), [](const Color& c) { return !(c == Color::White()); }))
    mesh->SetColors(colors_);
  mesh->SetSubMeshCount(static_cast<int>(subMeshes_.size()));
  for (size_t s = 0; s < subMeshes_.size(); ++s) mesh->SetTriangles(subMeshes_[s], static_cast<int>(s));
  return mesh;
}

// ---- shared pieces ---------------------------------------------------------------------------------

namespace {

constexpr double kPi = std::numbers::pi;
// Radii up to this count as lying on the axis, where a ring shrinks to a point.
constexpr float kOnAxis = 1e-6f;

// Negative, infinite and NaN sizes become 0, so they end in a flat or empty shape and not in
// broken coordinates.
float NonNegative(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

// Vectors too short to have a usable direction return the fallback, which avoids dividing by zero.
Vector3 Normalized(const Vector3& v, const Vector3& fallback = {0, 1, 0}) {
  float len = glm::length(v);
  return len > 1e-12f ? v / len : fallback;
}

Vector2 Normalized2(const Vector2& v) {
  float len = glm::length(v);
  return len > 1e-12f ? v / len : Vector2(0, 0);
}

std::shared_ptr<Mesh> Empty(std::string name) { return std::make_shared<Mesh>(std::move(name)); }

// A grid on one face. `right` and `up` are half-extent vectors as seen from the front (so right =
// up × -normal in direction), which makes bottom-left, top-left, top-right, bottom-right clockwise.
void AddGridFace(MeshBuilder& b, const Vector3& center, const Vector3& right, const Vector3& up,
                 const Vector3& normal, int nu, int nv) {
  // Remembers where this face starts, so several faces can be added to one builder. Both nu and nv
  // must be at least 1, as they are divisors below.
  auto first = static_cast<uint32_t>(b.vertexCount());
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j) {
      float u = static_cast<float>(i) / nu, v = static_cast<float>(j) / nv;
      // Maps 0..1 to -1..1, since right and up reach from the centre to the edge.
      b.AddVertex(center + right * (2 * u - 1) + up * (2 * v - 1), normal, {u, v});
    }
  // Vertices are stored column by column, with nv + 1 in each. With nu = 2 and nv = 1, at(1, 0) is
  // first + 2.
  auto at = [&](int i, int j) { return first + static_cast<uint32_t>(i * (nv + 1) + j); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) b.AddQuad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
}

struct Face {
  Vector3 normal, up;
};
// The six faces of a box, each with the direction that reads as "up" on it.
constexpr Face kBoxFaces[6] = {{{1, 0, 0}, {0, 1, 0}},   {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                               {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};

// For the face towards -z with up (0, 1, 0) this gives (1, 0, 0), the right-hand side for someone
// looking along +z.
Vector3 RightOf(const Face& f) { return glm::cross(f.up, -f.normal); }

// One circle of a surface of revolution: a profile point (radius, height), its profile normal, its v
// coordinate, and whether the band from the previous ring is filled (false starts a hard edge).
struct Ring {
  Vector2 p;
  Vector2 n;
  float v;
  bool joinPrev;
};

// Rings are walked so that the surface faces the right-hand side of the profile; the winding below
// follows from that (lower ring j, upper ring j, upper ring j+1 is clockwise seen from outside).
void Revolve(MeshBuilder& b, const std::vector<Ring>& rings, int segments) {
  // Each ring gets segments + 1 columns. The last one lies on the first but has u = 1 instead of
  // 0, so a texture does not run backwards across the seam.
  std::vector<float> cs(segments + 1), sn(segments + 1);
  for (int j = 0; j <= segments; ++j) {
    double a = 2.0 * kPi * (j % segments) / segments;  // the seam repeats the first column exactly
    cs[j] = static_cast<float>(std::cos(a));
    sn[j] = static_cast<float>(std::sin(a));
  }
  std::vector<uint32_t> start(rings.size());
  for (size_t k = 0; k < rings.size(); ++k) {
    const Ring& r = rings[k];
    // Rings start at their own vertex offsets; with 8 segments they are 9 apart.
    start[k] = static_cast<uint32_t>(b.vertexCount());
    for (int j = 0; j <= segments; ++j) {
      Vector3 pos(r.p.x * cs[j], r.p.y, r.p.x * sn[j]);
      Vector3 nor = Normalized(Vector3(r.n.x * cs[j], r.n.y, r.n.x * sn[j]));
      b.AddVertex(pos, nor, {static_cast<float>(j) / segments, std::clamp(r.v, 0.0f, 1.0f)});
    }
  }
  for (size_t k = 1; k < rings.size(); ++k) {
    // Nothing is drawn between the two rings of a hard edge, which lie at the same place and
    // differ only in their normals.
    if (!rings[k].joinPrev) continue;
    bool loOnAxis = rings[k - 1].p.x <= kOnAxis, hiOnAxis = rings[k].p.x <= kOnAxis;
    // Two rings on the axis enclose no area.
    if (loOnAxis && hiOnAxis) continue;
    for (int j = 0; j < segments; ++j) {
      uint32_t lo = start[k - 1] + j, hi = start[k] + j;
      // Where a ring sits on the axis, its neighbouring vertices coincide and one half of the quad
      // would be flat, so only the other triangle is added.
      if (loOnAxis)
        b.AddTriangle(lo, hi, hi + 1);
      else if (hiOnAxis)
        b.AddTriangle(lo, hi, lo + 1);
      else
        b.AddQuad(lo, hi, hi + 1, lo + 1);
    }
  }
}

// Turns a polyline into rings, hard at corners sharper than the crease angle.
std::vector<Ring> RingsFromProfile(const std::vector<Vector2>& pts, float creaseDegrees) {
  // Needs at least two points, with neighbours apart from each other; Lathe makes sure of both
  // before calling.
  size_t m = pts.size();
  std::vector<Vector2> tangent(m - 1), normal(m - 1);
  std::vector<float> along(m, 0.0f);
  for (size_t i = 0; i + 1 < m; ++i) {
    Vector2 t = pts[i + 1] - pts[i];
    tangent[i] = Normalized2(t);
    // Walking straight up, tangent (0, 1), gives normal (1, 0), which points away from the axis.
    normal[i] = Vector2(tangent[i].y, -tangent[i].x);  // the right-hand side of the walk
    // Distance walked so far; divided by the total it becomes v, so a texture spreads evenly along
    // the profile.
    along[i + 1] = along[i] + glm::length(t);
  }
  float total = along.back() > 0 ? along.back() : 1.0f;
  float creaseCos = std::cos(glm::radians(std::clamp(creaseDegrees, 0.0f, 180.0f)));
  std::vector<Ring> rings;
  rings.push_back({pts[0], normal[0], 0.0f, false});
  for (size_t i = 1; i + 1 < m; ++i) {
    float v = along[i] / total;
    // The dot product is the cosine of the turn. With a crease of 30 degrees the limit is 0.866,
    // so a 45 degree corner at 0.707 is hard: it gets two rings with separate normals, the second
    // not joined to the first.
    if (glm::dot(tangent[i - 1], tangent[i]) < creaseCos) {
      rings.push_back({pts[i], normal[i - 1], v, true});
      rings.push_back({pts[i], normal[i], v, false});
    } else {
      // A soft corner shares one ring whose normal lies midway between its two segments.
      Vector2 n = Normalized2(normal[i - 1] + normal[i]);
      rings.push_back({pts[i], n, v, true});
    }
  }
  rings.push_back({pts[m - 1], normal[m - 2], 1.0f, true});
  return rings;
}

int AtLeast(int v, int least) { return std::max(v, least); }

}  // namespace

// ---- primitives ------------------------------------------------------------------------------------

std::shared_ptr<Mesh> MeshBuilder::Box(const Vector3& size) {
  Vector3 h(NonNegative(size.x) * 0.5f, NonNegative(size.y) * 0.5f, NonNegative(size.z) * 0.5f);
  MeshBuilder b;
  for (const Face& f : kBoxFaces) {
    Vector3 right = RightOf(f);
    // The products work component by component, so each vector picks up the half size of its own
    // axis. Every face has four vertices of its own, 24 in all, which keeps the edges hard.
    AddGridFace(b, f.normal * h, right * h, f.up * h, f.normal, 1, 1);
  }
  return b.Build("Box");
}

// Lays a grid on each face of the sharp box, then moves every vertex to distance r from the
// nearest point of a smaller inner box. Flat areas stay flat, while edges and corners become
// round.
std::shared_ptr<Mesh> MeshBuilder::RoundedBox(const Vector3& size, float radius, int segments) {
  Vector3 h(NonNegative(size.x) * 0.5f, NonNegative(size.y) * 0.5f, NonNegative(size.z) * 0.5f);
  // The radius cannot pass the smallest half size: a box of 4 by 2 by 1 allows at most 0.5.
  float r = std::min({NonNegative(radius), h.x, h.y, h.z});
  if (r <= 1e-6f) {
    auto box = Box(size);
    box->name = "RoundedBox";
    return box;
  }
  segments = AtLeast(segments, 1);
  // Half size of the inner box; zero along an axis that the radius uses up completely.
  Vector3 inner = h - Vector3(r);
  // Grid lines along one axis: the rounded bands get even angles (45 degrees per face), the flat
  // middle is one cell.
  auto lines = [&](float innerHalf) {
    // An offset of r * tan(angle) on the flat face is seen at that angle from the inner box. With
    // innerHalf 1, r 0.5 and two segments the lines are -1.5, -1.207, -1, 1, 1.207 and 1.5.
    std::vector<float> out;
    for (int i = segments; i >= 0; --i)
      out.push_back(-(innerHalf + r * static_cast<float>(std::tan(kPi / 4 * i / segments))));
    for (int i = 0; i <= segments; ++i) {
      float x = innerHalf + r * static_cast<float>(std::tan(kPi / 4 * i / segments));
      // When the inner half size is 0 the two middle lines coincide, and a second one would make
      // empty cells.
      if (x - out.back() > 1e-6f) out.push_back(x);
    }
    // Sets both ends exactly, so neighbouring faces meet along the same edge.
    out.front() = -(innerHalf + r);
    out.back() = innerHalf + r;
    return out;
  };
  // Finds the axis a unit direction runs along: 0 for x, 1 for y, 2 for z.
  auto axisOf = [](const Vector3& v) { return std::abs(v.x) > 0.5f ? 0 : std::abs(v.y) > 0.5f ? 1 : 2; };
  MeshBuilder b;
  for (const Face& f : kBoxFaces) {
    Vector3 right = RightOf(f);
    int an = axisOf(f.normal), au = axisOf(right), av = axisOf(f.up);
    float su = right[au], sv = f.up[av];  // ±1: the face's axes may run against the box's
    std::vector<float> us = lines(inner[au]), vs = lines(inner[av]);
    auto first = static_cast<uint32_t>(b.vertexCount());
    for (float x : us)
      for (float y : vs) {
        Vector3 p(0);
        p[an] = f.normal[an] * h[an];
        p[au] = su * x;
        p[av] = sv * y;
        // The nearest point of the inner box; the direction from there to the grid point is the
        // normal.
        Vector3 core = glm::clamp(p, -inner, inner);
        Vector3 n = Normalized(p - core, f.normal);
        // Taken from the flat grid position before rounding, so the texture covers the face from
        // edge to edge.
        Vector2 uv((x + h[au]) / (2 * h[au]), (y + h[av]) / (2 * h[av]));
        b.AddVertex(core + n * r, n, glm::clamp(uv, Vector2(0), Vector2(1)));
      }
    auto nv = static_cast<uint32_t>(vs.size());
    for (uint32_t i = 0; i + 1 < us.size(); ++i)
      for (uint32_t j = 0; j + 1 < nv; ++j) {
        uint32_t bl = first + i * nv + j;
        b.AddQuad(bl, bl + 1, bl + nv + 1, bl + nv);
      }
  }
  return b.Build("RoundedBox");
}

std::shared_ptr<Mesh> MeshBuilder::Frustum(float bottomRadius, float topRadius, float height, int segments) {
  float r0 = NonNegative(bottomRadius), r1 = NonNegative(topRadius), hh = NonNegative(height) * 0.5f;
  segments = AtLeast(segments, 3);
  // The side's normal is perpendicular to its slope: a cone of radius 1 and height 2 gives (2, 1),
  // or about (0.894, 0.447), tilted upwards.
  Vector2 side = Normalized2(Vector2(2 * hh, r0 - r1));
  // v runs along the profile: bottom cap, side, top cap.
  float len = r0 + std::hypot(2 * hh, r1 - r0) + r1;
  len = len > 0 ? len : 1.0f;
  // With both radii 1 and height 2 the profile is 4 long, so the side runs from v = 0.25 to 0.75.
  float v1 = r0 / len, v2 = 1.0f - r1 / len;
  std::vector<Ring> rings;
  // An end without a radius gets no cap, as it would have no area.
  if (r0 > kOnAxis) {
    rings.push_back({{0, -hh}, {0, -1}, 0.0f, false});
    rings.push_back({{r0, -hh}, {0, -1}, v1, true});
  }
  // Repeats the rim with the side's normal and does not join it to the cap, which keeps the rim
  // sharp.
  rings.push_back({{r0, -hh}, side, v1, false});
  rings.push_back({{r1, hh}, side, v2, true});
  if (r1 > kOnAxis) {
    rings.push_back({{r1, hh}, {0, 1}, v2, false});
    rings.push_back({{0, hh}, {0, 1}, 1.0f, true});
  }
  MeshBuilder b;
  Revolve(b, rings, segments);
  // Equal radii are tested first, so a shape with both radii zero is still named "Cylinder".
  return b.Build(r0 == r1 ? "Cylinder" : r1 <= kOnAxis ? "Cone" : "Frustum");
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int segments) {
  return Frustum(radius, radius, height, segments);
}

std::shared_ptr<Mesh> MeshBuilder::Cone(float radius, float height, int segments) {
  // The zero top radius leaves out the top cap, and Revolve closes the side with single triangles.
  return Frustum(radius, 0.0f, height, segments);
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int longitudeSegments, int latitudeSegments) {
  float r = NonNegative(radius);
  longitudeSegments = AtLeast(longitudeSegments, 3);
  // With a single band both rings would be poles, and Revolve would draw nothing.
  latitudeSegments = AtLeast(latitudeSegments, 2);
  std::vector<Ring> rings;
  for (int i = 0; i <= latitudeSegments; ++i) {
    double phi = kPi * i / latitudeSegments;  // from the bottom pole up
    Vector2 n(static_cast<float>(std::sin(phi)), static_cast<float>(-std::cos(phi)));
    // The computed sine of pi is not exactly zero; this puts the pole on the axis.
    if (i == 0 || i == latitudeSegments) n.x = 0;
    // On a sphere the normal is also the direction from the centre, so scaling it by r gives the
    // position.
    rings.push_back({n * r, n, static_cast<float>(i) / latitudeSegments, i > 0});
  }
  MeshBuilder b;
  Revolve(b, rings, longitudeSegments);
  return b.Build("Sphere");
}

std::shared_ptr<Mesh> MeshBuilder::Capsule(float radius, float height, int segments, int capRings) {
  float r = NonNegative(radius);
  // The height includes both caps and is raised to at least twice the radius: radius 1 with height
  // 1 becomes a sphere of radius 1.
  float hh = std::max(NonNegative(height) * 0.5f, r);
  segments = AtLeast(segments, 3);
  capRings = AtLeast(capRings, 1);
  float bottom = -hh + r, top = hh - r;
  // Two quarter circles of pi / 2 * r each, plus the straight middle; it turns distances along the
  // profile into v.
  float len = static_cast<float>(kPi) * r + (top - bottom);
  len = len > 0 ? len : 1.0f;
  std::vector<Ring> rings;
  // Adds the ring at angle phi, from 0 at the bottom pole to pi at the top one, around the given
  // cap centre. Each ring but the first joins the one before, so the straight middle is simply the
  // band between the two equators.
  auto add = [&](double phi, float centre, float along) {
    Vector2 n(static_cast<float>(std::sin(phi)), static_cast<float>(-std::cos(phi)));
    if (phi <= 0 || phi >= kPi) n.x = 0;
    rings.push_back({Vector2(n.x * r, centre + n.y * r), n, along / len, !rings.empty()});
  };
  float quarter = static_cast<float>(kPi / 2) * r;
  for (int i = 0; i <= capRings; ++i) add(kPi / 2 * i / capRings, bottom, quarter * i / capRings);
  // Without a straight middle the two equators coincide: one ring does.
  for (int i = top - bottom > 1e-6f ? 0 : 1; i <= capRings; ++i)
    add(kPi / 2 + kPi / 2 * i / capRings, top, quarter + (top - bottom) + quarter * i / capRings);
  MeshBuilder b;
  Revolve(b, rings, segments);
  return b.Build("Capsule");
}

std::shared_ptr<Mesh> MeshBuilder::Torus(float majorRadius, float minorRadius, int segments, int sides) {
  float big = NonNegative(majorRadius);
  // A tube thicker than the ring's radius would reach across the axis, so it is limited to
  // touching it.
  float small = std::min(NonNegative(minorRadius), big);
  segments = AtLeast(segments, 3);
  sides = AtLeast(sides, 3);
  // The tube's cross-section walked counter-clockwise in the (radius, height) plane faces outwards.
  std::vector<Ring> rings;
  for (int i = 0; i <= sides; ++i) {
    // Starts on the inner side of the tube. The modulo makes the last ring repeat the first
    // exactly, while its v is 1 and not 0.
    double a = -kPi + 2 * kPi * (i % sides) / sides;
    Vector2 n(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
    rings.push_back({Vector2(big, 0) + n * small, n, static_cast<float>(i) / sides, i > 0});
  }
  MeshBuilder b;
  Revolve(b, rings, segments);
  return b.Build("Torus");
}

std::shared_ptr<Mesh> MeshBuilder::Plane(const Vector2& size, int subdivisionsX, int subdivisionsZ) {
  MeshBuilder b;
  // Faces up, with the texture's v running along +z, so size.y is the length along z.
  AddGridFace(b, Vector3(0), Vector3(NonNegative(size.x) * 0.5f, 0, 0),
              Vector3(0, 0, NonNegative(size.y) * 0.5f), Vector3(0, 1, 0), AtLeast(subdivisionsX, 1),
              AtLeast(subdivisionsZ, 1));
  return b.Build("Plane");
}

std::shared_ptr<Mesh> MeshBuilder::Quad(const Vector2& size) {
  MeshBuilder b;
  // Faces -z, towards a camera that looks along +z.
  AddGridFace(b, Vector3(0), Vector3(NonNegative(size.x) * 0.5f, 0, 0),
              Vector3(0, NonNegative(size.y) * 0.5f, 0), Vector3(0, 0, -1), 1, 1);
  return b.Build("Quad");
}

std::shared_ptr<Mesh> MeshBuilder::Disc(float radius, float innerRadius, int segments) {
  // The hole cannot be larger than the disc. At 0 the inner ring lies on the axis and Revolve
  // fills the middle with single triangles.
  float r = NonNegative(radius), inner = std::min(NonNegative(innerRadius), r);
  segments = AtLeast(segments, 3);
  // Walking inwards faces up.
  std::vector<Ring> rings{{{r, 0}, {0, 1}, 0, false}, {{inner, 0}, {0, 1}, 1, true}};
  MeshBuilder b;
  Revolve(b, rings, segments);
  // Replaces the uvs from Revolve, which wrap round the ring, with a flat projection from above: x
  // = -r maps to 0, the centre to 0.5 and x = r to 1.
  float scale = r > 0 ? 0.5f / r : 0.0f;
  for (size_t i = 0; i < b.positions_.size(); ++i)
    b.uvs_[i] = Vector2(0.5f + b.positions_[i].x * scale, 0.5f + b.positions_[i].z * scale);
  return b.Build(inner > 0 ? "Ring" : "Disc");
}

std::shared_ptr<Mesh> MeshBuilder::Lathe(const std::vector<Vector2>& profile, int segments,
                                         float creaseDegrees) {
  std::vector<Vector2> pts;
  for (const Vector2& p : profile) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < -1e-5f) {
      Log::Error("MeshBuilder::Lathe: profile point (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                 ") is not a finite point at a radius of zero or more; empty mesh");
      return Empty("Lathe");
    }
    // Tiny negative radii, down to -0.00001, pass the check above as rounding error and are put on
    // the axis here.
    Vector2 q(std::max(0.0f, p.x), p.y);
    // Repeated points are dropped, because a segment without length has no direction to take a
    // normal from.
    if (pts.empty() || glm::length(q - pts.back()) > 1e-6f) pts.push_back(q);
  }
  if (pts.size() < 2) {
    Log::Error("MeshBuilder::Lathe: a profile needs two distinct points; empty mesh");
    return Empty("Lathe");
  }
  MeshBuilder b;
  // The surface faces the right-hand side of the walk, so a profile listed from bottom to top
  // faces outwards.
  Revolve(b, RingsFromProfile(pts, creaseDegrees), AtLeast(segments, 3));
  return b.Build("Lathe");
}

namespace {
// Positive when b points counter-clockwise from a; its size is twice the area of the triangle they
// span.
float Cross2(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  float d1 = Cross2(b - a, p - a), d2 = Cross2(c - b, p - b), d3 = Cross2(a - c, p - c);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;  // counter-clockwise triangle, edges included
}

// Ear clipping of a counter-clockwise simple polygon; false when no ear can be found (the outline
// crosses itself).
bool Triangulate(const std::vector<Vector2>& p, std::vector<uint32_t>& out) {
  // Holds the corners still to be cut, as indices into p. Each round of the loop below removes
  // one, until three are left.
  std::vector<uint32_t> v(p.size());
  for (uint32_t i = 0; i < v.size(); ++i) v[i] = i;
  Bounds box;
  for (auto& q : p) box.Encapsulate(Vector3(q, 0));
  // The tolerance grows with the outline's box: one of 10 by 10 gives 1e-7.
  float eps = std::max(box.size().x * box.size().y, 1e-12f) * 1e-9f;
  while (v.size() > 3) {
    bool clipped = false;
    size_t n = v.size();
    for (size_t i = 0; i < n && !clipped; ++i) {
      uint32_t a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n];
      float turn = Cross2(p[b] - p[a], p[c] - p[b]);
      if (std::abs(turn) <= eps) {  // a straight run adds no area
        v.erase(v.begin() + static_cast<long>(i));
        clipped = true;
        break;
      }
      if (turn < 0) continue;  // reflex corner
      bool blocked = false;
      for (uint32_t w : v) {
        if (w == a || w == b || w == c) continue;
        // Another corner at the same position as one of the ear's own does not block it, so an
        // outline that passes through a point twice can still be cut.
        if (p[w] == p[a] || p[w] == p[b] || p[w] == p[c]) continue;
        if (InTriangle(p[w], p[a], p[b], p[c])) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      // A square 0, 1, 2, 3 first gives (3, 0, 1), and the remaining 1, 2, 3 form the last
      // triangle below.
      out.insert(out.end(), {a, b, c});
      v.erase(v.begin() + static_cast<long>(i));
      clipped = true;
    }
    // A round that removes nothing would repeat forever, so the search stops here.
    if (!clipped) return false;
  }
  if (v.size() == 3 && Cross2(p[v[1]] - p[v[0]], p[v[2]] - p[v[1]]) > eps)
    out.insert(out.end(), {v[0], v[1], v[2]});
  return true;
}
}  // namespace

std::shared_ptr<Mesh> MeshBuilder::Extrude(const std::vector<Vector2>& outline, float depth,
                                           float creaseDegrees) {
  std::vector<Vector2> pts;
  for (const Vector2& p : outline) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      Log::Error("MeshBuilder::Extrude: the outline has a point that is not finite; empty mesh");
      return Empty("Extrude");
    }
    if (pts.empty() || glm::length(p - pts.back()) > 1e-6f) pts.push_back(p);
  }
  while (pts.size() > 1 && glm::length(pts.front() - pts.back()) <= 1e-6f) pts.pop_back();  // closed by hand
  double area = 0;
  // Sums to twice the signed area: 8 for a 2 by 2 square listed counter-clockwise, -8 for the same
  // square clockwise.
  for (size_t i = 0; i < pts.size(); ++i) area += Cross2(pts[i], pts[(i + 1) % pts.size()]);
  if (pts.size() < 3 || std::abs(area) < 1e-10) {
    Log::Error("MeshBuilder::Extrude: an outline needs three points enclosing an area; empty mesh");
    return Empty("Extrude");
  }
  // Triangulate and the wall normals both need counter-clockwise order, so an outline may be
  // passed in either direction.
  if (area < 0) std::reverse(pts.begin(), pts.end());
  std::vector<uint32_t> cap;
  // Done before any vertex is added, so a failure returns an empty mesh and not one with missing
  // caps.
  if (!Triangulate(pts, cap)) {
    Log::Error("MeshBuilder::Extrude: the outline crosses itself; empty mesh");
    return Empty("Extrude");
  }
  float hz = NonNegative(depth) * 0.5f;
  Bounds box;
  for (auto& q : pts) box.Encapsulate(Vector3(q, 0));
  Vector2 lo(box.min()), span(box.size());
  span = glm::max(span, Vector2(1e-12f));

  MeshBuilder b;
  size_t n = pts.size();
  // Caps: the front one seen from -z reads like the outline; the back one is its mirror.
  auto front = static_cast<uint32_t>(b.vertexCount());
  for (auto& q : pts) b.AddVertex({q.x, q.y, -hz}, {0, 0, -1}, (q - lo) / span);
  auto back = static_cast<uint32_t>(b.vertexCount());
  for (auto& q : pts) {
    // u is mirrored so that a texture reads the right way round when the back is seen from behind.
    Vector2 uv = (q - lo) / span;
    b.AddVertex({q.x, q.y, hz}, {0, 0, 1}, {1.0f - uv.x, uv.y});
  }
  for (size_t i = 0; i < cap.size(); i += 3) {
    // The cap triangles are counter-clockwise as seen from -z, so the front swaps two corners to
    // become clockwise. Seen from +z they already are, and the back uses them as they come.
    b.AddTriangle(front + cap[i], front + cap[i + 2], front + cap[i + 1]);
    b.AddTriangle(back + cap[i], back + cap[i + 1], back + cap[i + 2]);
  }
  // At zero depth the caps lie in one plane and the walls would have no area.
  if (hz > 0) {
    std::vector<Vector2> edgeNormal(n);
    std::vector<float> along(n + 1, 0.0f);
    for (size_t i = 0; i < n; ++i) {
      Vector2 e = pts[(i + 1) % n] - pts[i];
      // The right-hand side of a counter-clockwise walk is outside: a bottom edge along (1, 0)
      // gets the normal (0, -1).
      edgeNormal[i] = Normalized2(Vector2(e.y, -e.x));
      along[i + 1] = along[i] + glm::length(e);
    }
    float creaseCos = std::cos(glm::radians(std::clamp(creaseDegrees, 0.0f, 180.0f)));
    // Gives the normal of one edge's wall at one of its two corners: the blend of both
    // neighbouring walls if the turn stays within the crease angle, else the edge's own. On a
    // square with a 30 degree crease the dot product 0 is below 0.866, so its corners stay sharp.
    auto cornerNormal = [&](size_t corner, size_t edge) {
      size_t before = (corner + n - 1) % n;
      Vector2 a = edgeNormal[before], c = edgeNormal[corner];
      return glm::dot(a, c) >= creaseCos ? Normalized2(a + c) : edgeNormal[edge];
    };
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      Vector2 ni = cornerNormal(i, i), nj = cornerNormal(j, i);
      // u follows the outline's length, so each wall of a square takes a quarter of the texture.
      // The last wall ends at 1 and not back at 0, because along has one more entry than there are
      // corners.
      float ui = along[i] / along[n], uj = along[i + 1] / along[n];
      uint32_t fi = b.AddVertex({pts[i], -hz}, {ni, 0}, {ui, 0});
      uint32_t fj = b.AddVertex({pts[j], -hz}, {nj, 0}, {uj, 0});
      uint32_t bi = b.AddVertex({pts[i], hz}, {ni, 0}, {ui, 1});
      uint32_t bj = b.AddVertex({pts[j], hz}, {nj, 0}, {uj, 1});
      b.AddTriangle(fi, fj, bi);
      b.AddTriangle(fj, bj, bi);
    }
  }
  return b.Build("Extrude");
}

std::shared_ptr<Mesh> MeshBuilder::Combine(const std::vector<CombineInstance>& parts, bool mergeSubMeshes,
                                           std::string name) {
  bool anyColor = std::any_of(parts.begin(), parts.end(), [](const CombineInstance& p) {
    return p.mesh && (p.color || !p.mesh->colors().empty());
  });
  MeshBuilder b;
  bool firstPart = true;
  for (const CombineInstance& part : parts) {
    // Moves on even when the part has no mesh, so without merging part i stays sub-mesh i. A
    // part's own sub-meshes are joined into that one.
    if (!mergeSubMeshes && !firstPart) b.NextSubMesh();
    firstPart = false;
    if (!part.mesh) continue;
    const Mesh& m = *part.mesh;
    glm::mat3 linear(part.transform);
    // The inverse transpose keeps normals perpendicular under uneven scale: with x doubled, the
    // normal (0.707, 0.707, 0) becomes about (0.447, 0.894, 0).
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirroring transform, such as a scale of -1 on one axis, reverses the winding; swapping two
    // indices of each triangle below restores it.
    bool mirrored = glm::determinant(linear) < 0;
    // Shifts the part's indices past the vertices already added: after a box of 24, the next
    // part's vertex 3 becomes 27.
    auto base = static_cast<uint32_t>(b.vertexCount());
    for (int i = 0; i < m.vertexCount(); ++i) {
      Vector3 p = Vector3(part.transform * Vector4(m.vertices()[i], 1.0f));
      Vector3 n = m.normals().empty() ? Vector3(0, 1, 0) : Normalized(normalMatrix * m.normals()[i]);
      Vector2 uv = m.uv().empty() ? Vector2(0) : m.uv()[i];
      Color c = m.colors().empty() ? Color::White() : m.colors()[i];
      if (part.color)
        c = {c.r * part.color->r, c.g * part.color->g, c.b * part.color->b, c.a * part.color->a};
      b.AddVertex(p, n, uv, anyColor ? c : Color::White());
    }
    for (int s = 0; s < m.subMeshCount(); ++s) {
      const auto& idx = m.GetTriangles(s);
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (mirrored)
          b.AddTriangle(base + idx[i], base + idx[i + 2], base + idx[i + 1]);
        else
          b.AddTriangle(base + idx[i], base + idx[i + 1], base + idx[i + 2]);
      }
    }
  }
  return b.Build(std::move(name));
}

}  // namespace engine
