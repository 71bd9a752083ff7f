/*
 * Tests of the mesh builder's shapes, of the Mesh class that holds them, and of Bounds. Nearly
 * every shape goes through ExpectWellFormed, which checks normals, UVs and winding against one
 * another and, given a function naming an inner point, that the surface faces away from it. The
 * primitives are table-driven, with counts and bounds worked out by hand; lathe, extrude and
 * combine have tests of their own for corners, concave outlines, mirrored parts and bad input. The
 * last tests check that a mesh refuses data that does not fit and how boxes grow, turn and
 * intersect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"

using namespace engine;

namespace {

using Inside = std::function<Vector3(const Vector3&)>;

// Gives the same inner point for every position, which is enough for convex solids. For a flat
// shape the point is put behind the surface and so decides which side must be the front.
Inside Centre(Vector3 c = Vector3(0)) {
  return [c](const Vector3&) { return c; };
}

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// What every mesh the builder makes must satisfy: one unit normal and one UV in [0, 1] per vertex,
// no degenerate triangle, every triangle's winding (b - a) × (c - a) agreeing with its vertex normals.
// With `inside` (a point inside the solid near each vertex), normals and faces also point away from it.
void ExpectWellFormed(const Mesh& m, const Inside& inside = nullptr) {
  // A failed ASSERT leaves only this function, not the calling test. It is needed here because the
  // loops below index normals and UVs by vertex number.
  ASSERT_EQ(m.normals().size(), m.vertices().size()) << m.name;
  ASSERT_EQ(m.uv().size(), m.vertices().size()) << m.name;
  // Faults are counted and reported once per mesh, so a broken shape gives one line with a number
  // instead of one failure per vertex.
  int badNormals = 0, badUvs = 0, inward = 0;
  for (int i = 0; i < m.vertexCount(); ++i) {
    const Vector3& p = m.vertices()[i];
    const Vector3& n = m.normals()[i];
    badNormals += std::abs(glm::length(n) - 1.0f) > 1e-4f;
    const Vector2& uv = m.uv()[i];
    badUvs += uv.x < 0 || uv.x > 1 || uv.y < 0 || uv.y > 1;
    // A normal at right angles to the outward direction counts as wrong too, not only one pointing
    // inwards.
    if (inside) inward += glm::dot(n, p - inside(p)) <= 0;
  }
  EXPECT_EQ(badNormals, 0) << m.name;
  EXPECT_EQ(badUvs, 0) << m.name;
  EXPECT_EQ(inward, 0) << m.name << ": vertex normals pointing inwards";
  int degenerate = 0, againstNormals = 0, facesInward = 0;
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& idx = m.GetTriangles(s);
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const Vector3 &a = m.vertices()[idx[t]], &b = m.vertices()[idx[t + 1]], &c = m.vertices()[idx[t + 2]];
      Vector3 face = glm::cross(b - a, c - a);
      // The cross product's length is twice the triangle's area. An empty triangle has no
      // direction, so it is skipped here; otherwise it would also be counted in the two checks
      // below.
      if (glm::length(face) < 1e-9f) {
        ++degenerate;
        continue;
      }
      // Compared with each corner's own normal, not their average, so one bad corner cannot hide
      // behind two good ones.
      for (int k = 0; k < 3; ++k) againstNormals += glm::dot(face, m.normals()[idx[t + k]]) <= 0;
      Vector3 centroid = (a + b + c) / 3.0f;
      if (inside) facesInward += glm::dot(face, centroid - inside(centroid)) <= 0;
    }
  }
  EXPECT_EQ(degenerate, 0) << m.name;
  EXPECT_EQ(againstNormals, 0) << m.name << ": winding disagrees with the normals";
  EXPECT_EQ(facesInward, 0) << m.name << ": front faces pointing inwards";
}

// The mesh is built by a function, so building happens inside the running test and not while the
// table is set up.
struct PrimitiveCase {
  std::string name;
  std::function<std::shared_ptr<Mesh>()> make;
  int vertices;
  int triangles;
  Vector3 min, max;
  Inside inside;
};

class Primitives : public testing::TestWithParam<PrimitiveCase> {};

}  // namespace

// The inner point in the case decides what "outward" means, so a wrong one makes a correct mesh
// fail.
TEST_P(Primitives, HaveTheirCountsBoundsOutwardNormalsAndConsistentWinding) {
  const PrimitiveCase& c = GetParam();
  auto mesh = c.make();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertexCount(), c.vertices);
  EXPECT_EQ(mesh->triangleCount(), c.triangles);
  ExpectNear(mesh->bounds().min(), c.min);
  ExpectNear(mesh->bounds().max(), c.max);
  ExpectWellFormed(*mesh, c.inside);
}

// The torus is not convex: its inside near a point is the nearest point of the tube's centre circle.
Inside TorusCore(float major) {
  // Drops the height and pushes the rest out to the circle: with a major radius of 0.5, (0.65, 0,
  // 0) gives (0.5, 0, 0). On the axis all points of the circle are equally near, and normalising a
  // zero vector has no result, so a fixed one is taken.
  return [major](const Vector3& p) {
    Vector3 flat(p.x, 0, p.z);
    return glm::length(flat) > 1e-6f ? glm::normalize(flat) * major : Vector3(major, 0, 0);
  };
}

// Round shapes of 8 segments have 9 columns, because the seam column is stored twice. The sphere's
// 4 stacks need 5 rings, so 5 × 9 = 45 vertices; its two pole fans of 8 and two bands of 16 make
// 48 triangles. The torus repeats its seam both ways: 9 × 5 = 45 vertices and 8 × 4 × 2 = 64
// triangles.
INSTANTIATE_TEST_SUITE_P(
    MeshBuilder, Primitives,
    testing::Values(PrimitiveCase{"Box",
                                  [] {
                                    // Each face has its own four corners, as neighbouring faces
                                    // need different normals: 6 × 4 = 24 vertices, where a cube
                                    // with shared corners would have 8.
                                    return MeshBuilder::Box({1, 2, 3});
                                  },
                                  24,
                                  12,
                                  {-0.5f, -1, -1.5f},
                                  {0.5f, 1, 1.5f},
                                  Centre()},
                    // Six grid lines per axis (three per rounded band), 5 × 5 cells per face.
                    PrimitiveCase{"RoundedBox",
                                  [] {
                                    // That makes 6 × 6 × 6 = 216 vertices and 6 × 25 × 2 = 300
                                    // triangles.
                                    return MeshBuilder::RoundedBox({2, 2, 2}, 0.5f, 2);
                                  },
                                  216,
                                  300,
                                  {-1, -1, -1},
                                  {1, 1, 1},
                                  Centre()},
                    // A radius of half the side leaves no flat middle: the shared middle line is not doubled.
                    PrimitiveCase{"RoundedBoxAllRound",
                                  [] {
                                    // Five lines per axis are left, so 6 × 25 = 150 vertices and 6
                                    // × 16 × 2 = 192 triangles. A doubled middle line would add
                                    // cells of no width, which the degenerate check would catch.
                                    return MeshBuilder::RoundedBox({1, 1, 1}, 0.5f, 2);
                                  },
                                  150,
                                  192,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  Centre()},
                    PrimitiveCase{"RoundedBoxFlat",
                                  [] {
                                    // Without a radius the four segments have nothing to round,
                                    // and the result has the plain box's counts.
                                    return MeshBuilder::RoundedBox({1, 1, 1}, 0.0f, 4);
                                  },
                                  24,
                                  12,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  Centre()},
                    PrimitiveCase{"Cylinder",
                                  [] { return MeshBuilder::Cylinder(0.5f, 2, 8); },
                                  54,
                                  32,
                                  {-0.5f, -1, -0.5f},
                                  {0.5f, 1, 0.5f},
                                  Centre()},
                    PrimitiveCase{"Cone",
                                  [] { return MeshBuilder::Cone(0.5f, 1, 8); },
                                  36,
                                  16,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  Centre({0, -0.25f, 0})},
                    PrimitiveCase{"Frustum",
                                  [] { return MeshBuilder::Frustum(0.5f, 0.25f, 1, 8); },
                                  54,
                                  32,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  Centre()},
                    PrimitiveCase{"UpsideDownCone",
                                  [] { return MeshBuilder::Frustum(0, 0.5f, 1, 8); },
                                  36,
                                  16,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  Centre({0, 0.25f, 0})},
                    PrimitiveCase{"Sphere",
                                  [] { return MeshBuilder::Sphere(0.5f, 8, 4); },
                                  45,
                                  48,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  Centre()},
                    PrimitiveCase{"Capsule",
                                  [] { return MeshBuilder::Capsule(0.5f, 2, 8, 2); },
                                  54,
                                  64,
                                  {-0.5f, -1, -0.5f},
                                  {0.5f, 1, 0.5f},
                                  Centre()},
                    // Shorter than its caps: it becomes a sphere.
                    PrimitiveCase{"ShortCapsule",
                                  [] { return MeshBuilder::Capsule(0.5f, 0.2f, 8, 2); },
                                  45,
                                  48,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  Centre()},
                    PrimitiveCase{"Torus",
                                  [] { return MeshBuilder::Torus(0.5f, 0.15f, 8, 4); },
                                  45,
                                  64,
                                  {-0.65f, -0.15f, -0.65f},
                                  {0.65f, 0.15f, 0.65f},
                                  TorusCore(0.5f)},
                    PrimitiveCase{"Plane",
                                  [] {
                                    // 5 × 3 grid points and 4 × 2 cells of two triangles. The
                                    // reference point lies below, so the plane has to face +y.
                                    return MeshBuilder::Plane({4, 2}, 4, 2);
                                  },
                                  15,
                                  16,
                                  {-2, 0, -1},
                                  {2, 0, 1},
                                  Centre({0, -1, 0})},
                    PrimitiveCase{"Quad",
                                  [] {
                                    // The reference point lies at +z, so the front has to face -z.
                                    return MeshBuilder::Quad({2, 1});
                                  },
                                  4,
                                  2,
                                  {-1, -0.5f, 0},
                                  {1, 0.5f, 0},
                                  Centre({0, 0, 1})},
                    PrimitiveCase{"Disc",
                                  [] { return MeshBuilder::Disc(0.5f, 0, 8); },
                                  18,
                                  8,
                                  {-0.5f, 0, -0.5f},
                                  {0.5f, 0, 0.5f},
                                  Centre({0, -1, 0})},
                    PrimitiveCase{"FlatRing",
                                  [] { return MeshBuilder::Disc(0.5f, 0.25f, 8); },
                                  18,
                                  16,
                                  {-0.5f, 0, -0.5f},
                                  {0.5f, 0, 0.5f},
                                  Centre({0, -1, 0})}),
    [](const testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

TEST(MeshBuilder, SurfacesOfRevolutionCloseTheirSeam) {
  // The seam column repeats the first one exactly, with u = 0 and u = 1.
  for (auto mesh : {MeshBuilder::Sphere(1, 12, 6), MeshBuilder::Torus(1, 0.25f, 12, 6),
                    MeshBuilder::Cylinder(1, 1, 12)}) {
    // With 12 segments each ring takes 13 vertices, so i steps over the first column and i + 12 is
    // the last one of the same ring. The cylinder's caps have to keep this layout as well.
    for (int i = 0; i + 12 < mesh->vertexCount(); i += 13) {
      // Compared exactly: a last column computed from the full angle would differ by rounding and
      // leave a hairline gap.
      EXPECT_EQ(mesh->vertices()[i], mesh->vertices()[i + 12]) << mesh->name;
      EXPECT_FLOAT_EQ(mesh->uv()[i].x, 0.0f);
      EXPECT_FLOAT_EQ(mesh->uv()[i + 12].x, 1.0f);
    }
  }
}

TEST(MeshBuilder, SphereVerticesLieOnTheSphere) {
  auto mesh = MeshBuilder::Sphere(2, 16, 8);
  for (int i = 0; i < mesh->vertexCount(); ++i) {
    EXPECT_NEAR(glm::length(mesh->vertices()[i]), 2.0f, 1e-5f);
    // About the origin, the unit normal of a sphere is the position divided by the radius, here 2.
    ExpectNear(mesh->normals()[i], mesh->vertices()[i] / 2.0f, 1e-5f);
  }
}

// ---- lathe -----------------------------------------------------------------------------------------

TEST(MeshBuilderLathe, ProfileWalkedUpFacesOutAndWalkedDownFacesTheAxis) {
  std::vector<Vector2> up{{0.5f, -1}, {0.6f, 0}, {0.45f, 1}};  // a vase
  auto outside = MeshBuilder::Lathe(up, 16);
  // Three profile points on 17 columns, and two bands of 16 quads.
  EXPECT_EQ(outside->vertexCount(), 3 * 17);
  EXPECT_EQ(outside->triangleCount(), 2 * 2 * 16);
  // The inner point is on the axis at the vertex's own height, so only the radial part of a normal
  // is judged and the slope of the vase does not matter.
  ExpectWellFormed(*outside, [](const Vector3& p) { return Vector3(0, p.y, 0); });
  ExpectNear(outside->bounds().max(), {0.6f, 1, 0.6f});

  // Only the order of the points differs; the direction of the walk alone picks the side that
  // faces front.
  std::vector<Vector2> down(up.rbegin(), up.rend());  // the inside of the same vase
  auto inside = MeshBuilder::Lathe(down, 16);
  // Facing the axis: the "inside" of the surface lies farther out than the surface itself.
  ExpectWellFormed(*inside, [](const Vector3& p) { return Vector3(p.x * 2, p.y, p.z * 2); });
}

TEST(MeshBuilderLathe, SharpCornersGetAHardEdgeAndGentleOnesAreSmoothed) {
  // The side and the top of a hat's crown meet at 90 degrees.
  std::vector<Vector2> crown{{0.5f, 0}, {0.5f, 1}, {0, 1}};
  // The last argument is an angle in degrees: the 90 degree corner is above a limit of 30 and
  // below one of 120.
  auto hard = MeshBuilder::Lathe(crown, 8, 30);
  auto smooth = MeshBuilder::Lathe(crown, 8, 120);
  EXPECT_EQ(hard->vertexCount(), 4 * 9);  // the corner ring is doubled
  EXPECT_EQ(smooth->vertexCount(), 3 * 9);
  EXPECT_EQ(hard->triangleCount(), smooth->triangleCount());
  // Halfway up the axis lies below the top and inside the side wall, so one point serves both
  // surfaces.
  ExpectWellFormed(*hard, Centre({0, 0.5f, 0}));
  ExpectWellFormed(*smooth, Centre({0, 0.5f, 0}));
  // First vertex of the corner rings: hard keeps the side's and the top's normals, smooth averages them.
  ExpectNear(hard->normals()[9], {1, 0, 0});
  // Rings are 9 vertices long and the first column lies on +x. Index 9 therefore begins the second
  // ring, the corner as the side sees it, and 18 the third, the same corner as the top sees it.
  ExpectNear(hard->normals()[18], {0, 1, 0});
  // There is only one corner ring here, and its normal lies halfway between outward and up.
  ExpectNear(smooth->normals()[9], glm::normalize(Vector3(1, 1, 0)));
  // The top meets the axis: a fan, not a band of empty triangles.
  EXPECT_EQ(hard->triangleCount(), 8 * 2 + 8);
}

TEST(MeshBuilderLathe, BadProfilesGiveAnEmptyMeshAndAnError) {
  struct Case {
    const char* what;
    std::vector<Vector2> profile;
  };
  // NaN makes every ordered comparison false, so a check for a negative radius alone would let the
  // last profile through.
  for (const Case& c : {Case{"negative radius", {{0.5f, 0}, {-0.2f, 1}}}, Case{"one point", {{0.5f, 0}}},
                        Case{"repeated point", {{0.5f, 0}, {0.5f, 0}}}, Case{"no points", {}},
                        Case{"not finite", {{0.5f, 0}, {NAN, 1}}}}) {
    // A new sink for each profile, so the count of 1 belongs to this profile only.
    TestLogSink log;
    auto mesh = MeshBuilder::Lathe(c.profile);
    // Callers get an empty mesh, not a null pointer, so the result can be used without a check.
    EXPECT_EQ(mesh->vertexCount(), 0) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Error, "MeshBuilder::Lathe"), 1) << c.what;
  }
}

// ---- extrude ---------------------------------------------------------------------------------------

namespace {
// Counts how many edges a ray from p towards +x crosses; an odd number means inside. For (0.5,
// 0.5) in the unit square only the edge at x = 1 is crossed. An edge counts when exactly one end
// is above p, which skips level edges, so the division is never by zero, and counts a corner
// shared by two edges properly.
bool InsidePolygon(const std::vector<Vector2>& poly, const Vector2& p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

// Adds up the triangles lying wholly in the plane at z. Areas are taken without sign, so
// overlapping triangles make the sum too large and gaps make it too small.
float CapArea(const Mesh& m, float z) {
  float area = 0;
  const auto& idx = m.GetTriangles();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vector3 &a = m.vertices()[idx[t]], &b = m.vertices()[idx[t + 1]], &c = m.vertices()[idx[t + 2]];
    // All three corners are tested because a side triangle also has one or two corners on the
    // cap's plane.
    if (std::abs(a.z - z) < 1e-6f && std::abs(b.z - z) < 1e-6f && std::abs(c.z - z) < 1e-6f)
      area += 0.5f * glm::length(glm::cross(b - a, c - a));
  }
  return area;
}

// Side faces must point out of the outline: a step along the face normal leaves the polygon.
void ExpectSidesFaceOut(const Mesh& m, const std::vector<Vector2>& outline) {
  // Needed for concave outlines, where no single inner point lies behind every side.
  const auto& idx = m.GetTriangles();
  int wrong = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vector3 &a = m.vertices()[idx[t]], &b = m.vertices()[idx[t + 1]], &c = m.vertices()[idx[t + 2]];
    Vector3 face = glm::normalize(glm::cross(b - a, c - a));
    // The outline is extruded along z, so a face normal has a z of about 0 on a side and about 1
    // or -1 on a cap; 0.5 separates them clearly.
    if (std::abs(face.z) > 0.5f) continue;  // a cap
    Vector3 centroid = (a + b + c) / 3.0f;
    // Converting to Vector2 drops z, which leaves the position and the direction in the outline's
    // own plane.
    Vector2 outside = Vector2(centroid) + Vector2(face) * 0.01f;
    Vector2 inward = Vector2(centroid) - Vector2(face) * 0.01f;
    // Both steps are tested, so a wall running through the middle of the shape is wrong too, even
    // though neither direction leaves the polygon in a reversed way.
    wrong += InsidePolygon(outline, outside) || !InsidePolygon(outline, inward);
  }
  EXPECT_EQ(wrong, 0);
}
}  // namespace

TEST(MeshBuilderExtrude, EitherWindingGivesTheSameOutwardSolid) {
  std::vector<Vector2> ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<Vector2> cw(ccw.rbegin(), ccw.rend());
  for (const auto& outline : {ccw, cw}) {
    auto mesh = MeshBuilder::Extrude(outline, 0.5f);
    EXPECT_EQ(mesh->vertexCount(), 4 * 2 + 4 * 4);  // two caps, four vertices per side
    // Each cap is two triangles and each of the four sides is two more.
    EXPECT_EQ(mesh->triangleCount(), 2 * 2 + 4 * 2);
    // The depth is split evenly about z = 0: 0.5 gives -0.25 to 0.25.
    ExpectNear(mesh->bounds().min(), {0, 0, -0.25f});
    ExpectNear(mesh->bounds().max(), {1, 1, 0.25f});
    ExpectWellFormed(*mesh, Centre({0.5f, 0.5f, 0}));
  }
}

TEST(MeshBuilderExtrude, ConcaveOutlinesAreCappedExactly) {
  struct Case {
    const char* what;
    std::vector<Vector2> outline;
    float area;
  };
  // The areas follow by hand: the L is a 2 × 2 square less 1, the notched bag 3 × 2 less 1, and
  // the star eight triangles of 0.1 about its centre. The point on an edge must not become a
  // triangle of its own, as that would have no area, and the repeated last point must not add a
  // side of no length.
  for (const Case& c : {
           Case{"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0f},
           // A bag with a notch for its handle; the notch's corners point into the shape.
           Case{"notched", {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 5.0f},
           Case{"point on an edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0f},
           Case{"closed by hand", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1.0f},
           Case{
               "star",
               {{0, 1}, {0.2f, 0.2f}, {1, 0}, {0.2f, -0.2f}, {0, -1}, {-0.2f, -0.2f}, {-1, 0}, {-0.2f, 0.2f}},
               0.8f},
       }) {
    // A depth of 0.2 puts the caps at -0.1 and 0.1, the planes measured below.
    auto mesh = MeshBuilder::Extrude(c.outline, 0.2f);
    EXPECT_NEAR(CapArea(*mesh, -0.1f), c.area, 1e-4f) << c.what;
    EXPECT_NEAR(CapArea(*mesh, 0.1f), c.area, 1e-4f) << c.what;
    // No inner point is given, as these outlines are mostly concave; the next check covers the
    // sides instead.
    ExpectWellFormed(*mesh);
    ExpectSidesFaceOut(*mesh, c.outline);
  }
}

TEST(MeshBuilderExtrude, OutlinesWithoutAreaGiveAnEmptyMeshAndAnError) {
  // The three cases fail for different reasons: too few points, all points on one line, and a
  // signed area that sums to zero.
  for (const std::vector<Vector2>& outline :
       {std::vector<Vector2>{{0, 0}, {1, 0}}, std::vector<Vector2>{{0, 0}, {1, 0}, {2, 0}},
        std::vector<Vector2>{{0, 0}, {1, 1}, {1, 0}, {0, 1}} /* a bow tie: its halves cancel */}) {
    TestLogSink log;
    EXPECT_EQ(MeshBuilder::Extrude(outline, 1)->vertexCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "MeshBuilder::Extrude"), 1);
  }
}

// ---- combine ---------------------------------------------------------------------------------------

TEST(MeshBuilderCombine, MergesPartsKeepingMirroredPartsFrontFacing) {
  auto box = MeshBuilder::Box();
  auto ball = MeshBuilder::Sphere(0.5f, 8, 4);
  Matrix4 right = glm::translate(Matrix4(1), Vector3(2, 0, 0));
  // The scale is applied first and the move second. Its negative x turns the winding round, so
  // Combine has to reverse those triangles, and the uneven y means that normals cannot simply be
  // carried by the matrix and must be made unit length again.
  Matrix4 mirrored = glm::scale(glm::translate(Matrix4(1), Vector3(-2, 0, 0)), Vector3(-1, 2, 1));
  auto merged =
      MeshBuilder::Combine({{box.get(), right, Color{1, 0, 0, 1}}, {ball.get(), mirrored, std::nullopt}});
  EXPECT_EQ(merged->vertexCount(), box->vertexCount() + ball->vertexCount());
  EXPECT_EQ(merged->triangleCount(), box->triangleCount() + ball->triangleCount());
  EXPECT_EQ(merged->subMeshCount(), 1);
  // The ball, doubled in height, reaches from -2.5 to -1.5 in x and from -1 to 1 in y; the box
  // ends at 2.5 on the other side.
  ExpectNear(merged->bounds().min(), {-2.5f, -1, -0.5f});
  ExpectNear(merged->bounds().max(), {2.5f, 1, 0.5f});
  // The parts lie on either side of x = 0, so the sign of x tells which centre applies.
  ExpectWellFormed(*merged, [](const Vector3& p) { return p.x > 0 ? Vector3(2, 0, 0) : Vector3(-2, 0, 0); });
  // The tint goes to its own part only.
  ASSERT_EQ(merged->colors().size(), merged->vertices().size());
  // Vertices are stored in the order of the parts: the first belongs to the box and the last to
  // the ball. Once one part is tinted, the untinted ones are filled with white so that the array
  // still has one colour per vertex.
  EXPECT_EQ(merged->colors().front(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(merged->colors().back(), Color::White());

  // With merging off each part gets a sub-mesh. The null part keeps an empty one, so the numbers
  // of the parts after it do not shift.
  auto separate = MeshBuilder::Combine({{box.get(), right, std::nullopt},
                                        {nullptr, Matrix4(1), std::nullopt},
                                        {ball.get(), mirrored, std::nullopt}},
                                       false);
  ASSERT_EQ(separate->subMeshCount(), 3);
  EXPECT_EQ(static_cast<int>(separate->GetTriangles(0).size()) / 3, box->triangleCount());
  EXPECT_TRUE(separate->GetTriangles(1).empty());
  EXPECT_EQ(static_cast<int>(separate->GetTriangles(2).size()) / 3, ball->triangleCount());
  EXPECT_TRUE(separate->colors().empty());  // nothing tinted: no colour array
}

// ---- the mesh itself -------------------------------------------------------------------------------

TEST(Mesh, RefusesInconsistentDataAndKeepsWhatItHad) {
  TestLogSink log;
  Mesh m("tri");
  // The vertices go first, since triangle indices are checked against their count.
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
  // Taken after the good calls, so that the refused ones below can be shown to leave the version
  // alone.
  uint64_t v = m.version();

  // Three vertices allow indices 0 to 2.
  EXPECT_FALSE(m.SetTriangles({0, 1, 3}));  // past the vertices
  EXPECT_FALSE(m.SetTriangles({0, 1}));     // not whole triangles
  EXPECT_FALSE(m.SetTriangles({0, 1, 2}, -1));
  EXPECT_FALSE(m.SetNormals({{0, 0, -1}}));  // one per vertex or none
  EXPECT_FALSE(m.SetUVs({{0, 0}, {1, 1}}));
  EXPECT_FALSE(m.SetColors({Color::White()}));
  EXPECT_EQ(m.version(), v);
  EXPECT_EQ(m.GetTriangles(), (std::vector<uint32_t>{0, 1, 2}));
  // One error for each of the six refused calls, and each names the mesh.
  EXPECT_EQ(log.Count(LogLevel::Error, "Mesh 'tri'"), 6);

  // From corner 0 the edges are (0, 1, 0) and (1, 0, 0), whose cross product is (0, 0, -1).
  m.RecalculateNormals();
  ExpectNear(m.normals()[0], {0, 0, -1});  // clockwise seen from -z: facing -z
  EXPECT_GT(m.version(), v);

  // Fewer vertices: whatever no longer fits goes, with a word.
  log.Clear();
  // Index 2 no longer exists and three normals no longer match two vertices: the triangles and the
  // normals are dropped with one error each.
  m.SetVertices({{0, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(m.GetTriangles().empty());
  EXPECT_TRUE(m.normals().empty());
  EXPECT_EQ(log.Count(LogLevel::Error, "Mesh 'tri'"), 2);
  // The bounds follow the new vertices, without the removed corner at x = 1.
  ExpectNear(m.bounds().max(), {0, 1, 0});

  // A sub-mesh past the count grows it.
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  // Sub-meshes 0 and 1 stay empty, so the count becomes 3 while there is still just one triangle.
  EXPECT_TRUE(m.SetTriangles({2, 1, 0}, 2));
  EXPECT_EQ(m.subMeshCount(), 3);
  EXPECT_EQ(m.triangleCount(), 1);
  // Reading past the count gives an empty list and not an error.
  EXPECT_TRUE(m.GetTriangles(7).empty());
}

TEST(Bounds, TransformedBoxesHoldTheCarriedCorners) {
  // The second argument is the full size, so this box reaches 1 from its centre along each axis.
  Bounds unit({0, 0, 0}, {2, 2, 2});
  Matrix4 m =
      glm::rotate(glm::translate(Matrix4(1), Vector3(5, 0, 0)), glm::radians(45.0f), Vector3(0, 1, 0));
  Bounds b = unit.Transformed(m);
  ExpectNear(b.center, {5, 0, 0});
  // Turned by 45 degrees about y, a corner at (1, 1, 1) comes to lie √2 along x or z, and the
  // height stays 1.
  ExpectNear(b.extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});
  // An empty box has no corners to carry, so it has to stay empty and not become a point at the
  // matrix's position.
  EXPECT_TRUE(Bounds().Transformed(m).empty);

  Bounds grown;
  // The first point replaces the empty state. If an empty box were a point at the origin, the size
  // would come out as (1, 2, 3).
  grown.Encapsulate(Vector3(1, 2, 3));
  ExpectNear(grown.size(), {0, 0, 0});
  grown.Encapsulate(Vector3(-1, 0, 3));
  ExpectNear(grown.min(), {-1, 0, 3});
  ExpectNear(grown.max(), {1, 2, 3});
  // The grown box is flat at z = 3, while the unit box ends at z = 1.
  EXPECT_FALSE(grown.Intersects(unit));
  // This box spans z from 2 to 3 and only touches the flat one at z = 3, so touching counts as
  // intersecting.
  EXPECT_TRUE(grown.Intersects(Bounds({0, 1, 2.5f}, {1, 1, 1})));
  EXPECT_FALSE(grown.Intersects(Bounds()));
}
