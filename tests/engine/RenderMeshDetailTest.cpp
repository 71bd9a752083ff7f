#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshDetail.h"

using namespace engine;

namespace {

float Area(const Mesh& m, int subMesh) {
  const auto& idx = m.GetTriangles(subMesh);
  float area = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vector3 &a = m.vertices()[idx[t]], &b = m.vertices()[idx[t + 1]], &c = m.vertices()[idx[t + 2]];
    area += 0.5f * glm::length(glm::cross(b - a, c - a));
  }
  return area;
}

bool Same(const Mesh& a, const Mesh& b) {
  if (a.vertices() != b.vertices() || a.normals() != b.normals() || a.uv() != b.uv() ||
      a.colors() != b.colors() || a.subMeshCount() != b.subMeshCount())
    return false;
  for (int s = 0; s < a.subMeshCount(); ++s)
    if (a.GetTriangles(s) != b.GetTriangles(s)) return false;
  return true;
}

// A flat square of n × n cells in the xz plane facing +y; cells left of x = 0 are `left`, the others
// `right`, each colour region with its own vertices, so the border is a colour seam.
std::shared_ptr<Mesh> TwoColourSheet(int n, const Color& left, const Color& right) {
  MeshBuilder b;
  for (int side = 0; side < 2; ++side) {
    const Color& c = side ? right : left;
    int from = side ? n / 2 : 0, to = side ? n : n / 2;
    auto first = static_cast<uint32_t>(b.vertexCount());
    for (int i = from; i <= to; ++i)
      for (int j = 0; j <= n; ++j) {
        Vector3 p(static_cast<float>(i) / n - 0.5f, 0, static_cast<float>(j) / n - 0.5f);
        b.AddVertex(p, {0, 1, 0}, {p.x + 0.5f, p.z + 0.5f}, c);
      }
    auto at = [&](int i, int j) { return first + static_cast<uint32_t>((i - from) * (n + 1) + j); };
    for (int i = from; i < to; ++i)
      for (int j = 0; j < n; ++j) b.AddQuad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
  }
  return b.Build("sheet");
}

// Six flat faces of many cells each: a box whose edges are hard.
std::shared_ptr<Mesh> DenseBox() {
  auto face = MeshBuilder::Plane({1, 1}, 16, 16);  // faces +y
  const Matrix4 one(1.0f);
  std::vector<CombineInstance> parts;
  const Vector3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : axes) {
    // Turn +y onto n, then push the face out by half the side.
    Vector3 axis = glm::cross(Vector3(0, 1, 0), n);
    float angle = std::acos(std::clamp(n.y, -1.0f, 1.0f));
    Matrix4 turn = glm::length(axis) > 1e-6f
                       ? glm::rotate(one, angle, glm::normalize(axis))
                       : (n.y > 0 ? one : glm::rotate(one, 3.14159265f, Vector3(1, 0, 0)));
    parts.push_back({face.get(), glm::translate(one, n * 0.5f) * turn, std::nullopt});
  }
  return MeshBuilder::Combine(parts, true, "dense box");
}

struct DenseCase {
  std::string name;
  std::function<std::shared_ptr<Mesh>()> make;
};

void PrintTo(const DenseCase& c, std::ostream* os) { *os << c.name; }

class Simplified : public testing::TestWithParam<DenseCase> {};

}  // namespace

// What every low-detail copy must keep: its sub-meshes in count and order, valid triangles facing the
// way the source's do, its surface (every vertex is one of the source's, the area about the same,
// so no hole and no spike), its bounds; and it is far smaller and the same every time.
TEST_P(Simplified, KeepsSubMeshesSurfaceAndBoundsWithFarFewerTriangles) {
  auto source = GetParam().make();
  auto low = SimplifiedMesh(*source);
  ASSERT_TRUE(low);
  ASSERT_EQ(low->subMeshCount(), source->subMeshCount());
  const float share = static_cast<float>(low->triangleCount()) / static_cast<float>(source->triangleCount());
  EXPECT_LT(share, 0.4f) << low->triangleCount() << " of " << source->triangleCount();
  EXPECT_GT(share, 0.1f) << low->triangleCount() << " of " << source->triangleCount();
  EXPECT_EQ(low->normals().size(), low->vertices().size());
  EXPECT_EQ(low->uv().size(), low->vertices().size());

  std::set<std::tuple<float, float, float>> sourcePoints;
  for (const Vector3& p : source->vertices()) sourcePoints.insert({p.x, p.y, p.z});
  int offSurface = 0;
  for (const Vector3& p : low->vertices()) offSurface += !sourcePoints.count({p.x, p.y, p.z});
  EXPECT_EQ(offSurface, 0);

  for (int s = 0; s < source->subMeshCount(); ++s) {
    const auto& idx = low->GetTriangles(s);
    EXPECT_EQ(idx.empty(), source->GetTriangles(s).empty()) << "sub-mesh " << s;
    int degenerate = 0, turned = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const Vector3 &a = low->vertices()[idx[t]], &b = low->vertices()[idx[t + 1]],
                    &c = low->vertices()[idx[t + 2]];
      Vector3 face = glm::cross(b - a, c - a);
      degenerate += glm::length(face) < 1e-10f;
      Vector3 n = low->normals()[idx[t]] + low->normals()[idx[t + 1]] + low->normals()[idx[t + 2]];
      turned += glm::dot(face, n) <= 0;
    }
    EXPECT_EQ(degenerate, 0) << "sub-mesh " << s;
    EXPECT_EQ(turned, 0) << "sub-mesh " << s << ": faces against their normals";
    EXPECT_NEAR(Area(*low, s), Area(*source, s), 0.1f * Area(*source, s)) << "sub-mesh " << s;
  }

  const Bounds& b = source->bounds();
  const Bounds& lb = low->bounds();
  for (int a = 0; a < 3; ++a) {
    EXPECT_GE(lb.min()[a], b.min()[a] - 1e-6f);
    EXPECT_LE(lb.max()[a], b.max()[a] + 1e-6f);
    EXPECT_NEAR(lb.size()[a], b.size()[a], 0.15f * b.size()[a]) << "axis " << a;
  }

  EXPECT_TRUE(Same(*low, *SimplifiedMesh(*source))) << "not the same twice";
}

INSTANTIATE_TEST_SUITE_P(
    MeshDetail, Simplified,
    testing::Values(DenseCase{"Sphere", [] { return MeshBuilder::Sphere(0.5f, 48, 32); }},
                    DenseCase{"Lathe",
                              [] {
                                std::vector<Vector2> profile;
                                for (int i = 0; i <= 24; ++i) {
                                  float y = static_cast<float>(i) / 24;
                                  profile.push_back({0.2f + 0.1f * std::sin(6 * y), y});
                                }
                                return MeshBuilder::Lathe(profile, 40);
                              }},
                    DenseCase{"Torus", [] { return MeshBuilder::Torus(0.5f, 0.15f, 64, 24); }},
                    DenseCase{"Box", DenseBox},
                    // Two materials: a head and a hat brim above it, each its own sub-mesh.
                    DenseCase{"TwoSubMeshes",
                              [] {
                                auto head = MeshBuilder::Sphere(0.5f, 40, 24);
                                auto brim = MeshBuilder::Torus(0.6f, 0.08f, 48, 12);
                                Matrix4 up = glm::translate(Matrix4(1.0f), Vector3(0, 0.7f, 0));
                                return MeshBuilder::Combine({{head.get(), Matrix4(1.0f), std::nullopt},
                                                             {brim.get(), up, std::nullopt}},
                                                            false, "hat on head");
                              }}),
    [](const testing::TestParamInfo<DenseCase>& info) { return info.param.name; });

TEST(MeshDetail, ColourBordersStayWithoutBlendedColoursOrGaps) {
  const Color red{0.9f, 0.1f, 0.1f, 1}, blue{0.1f, 0.2f, 0.9f, 1};
  auto sheet = TwoColourSheet(40, red, blue);
  auto low = SimplifiedMesh(*sheet);
  ASSERT_LT(low->triangleCount(), sheet->triangleCount() / 2);
  ASSERT_EQ(low->colors().size(), low->vertices().size());
  for (const Color& c : low->colors()) EXPECT_TRUE(c == red || c == blue) << c.r << " " << c.g << " " << c.b;
  const auto& idx = low->GetTriangles(0);
  float redArea = 0, blueArea = 0;
  int mixed = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Color& c = low->colors()[idx[t]];
    mixed += !(low->colors()[idx[t + 1]] == c) || !(low->colors()[idx[t + 2]] == c);
    const Vector3 &a = low->vertices()[idx[t]], &b = low->vertices()[idx[t + 1]],
                  &d = low->vertices()[idx[t + 2]];
    (c == red ? redArea : blueArea) += 0.5f * glm::length(glm::cross(b - a, d - a));
  }
  EXPECT_EQ(mixed, 0);
  // Both halves are still there and meet: the sheet keeps its whole area.
  EXPECT_NEAR(redArea + blueArea, 1.0f, 0.05f);
  EXPECT_NEAR(redArea, blueArea, 0.15f);
}

TEST(MeshDetail, TextureSeamsAndHardEdgesStayApart) {
  // The sphere's seam repeats a column with u = 0 and u = 1: no triangle may run across it (away
  // from the poles, where every u meets).
  auto ball = SimplifiedMesh(*MeshBuilder::Sphere(0.5f, 48, 32));
  const auto& idx = ball->GetTriangles(0);
  int across = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    bool nearPole = false;
    for (int k = 0; k < 3; ++k) nearPole |= std::abs(ball->vertices()[idx[t + k]].y) > 0.4f;
    if (nearPole) continue;
    float lo = 2, hi = -1;
    for (int k = 0; k < 3; ++k) {
      lo = std::min(lo, ball->uv()[idx[t + k]].x);
      hi = std::max(hi, ball->uv()[idx[t + k]].x);
    }
    across += hi - lo > 0.5f;
  }
  EXPECT_EQ(across, 0);

  // A box's faces keep their own normal up to the corners, so the edges stay hard (without UVs
  // to tell the faces apart).
  auto plainBox = DenseBox();
  plainBox->SetUVs({});
  auto box = SimplifiedMesh(*plainBox);
  const auto& tri = box->GetTriangles(0);
  int bent = 0;
  for (size_t t = 0; t + 2 < tri.size(); t += 3) {
    const Vector3 &a = box->vertices()[tri[t]], &b = box->vertices()[tri[t + 1]],
                  &c = box->vertices()[tri[t + 2]];
    Vector3 face = glm::normalize(glm::cross(b - a, c - a));
    for (int k = 0; k < 3; ++k) bent += glm::dot(face, box->normals()[tri[t + k]]) < 0.999f;
  }
  EXPECT_EQ(bent, 0);
}

TEST(MeshDetail, ASubMeshThatWouldVanishKeepsItsOwnTriangles) {
  // A speck (an earring) far smaller than a cell of the big part, away from the cells' corners.
  auto big = MeshBuilder::Sphere(0.5f, 40, 24);
  auto speck = MeshBuilder::Sphere(0.0002f, 6, 4);
  Matrix4 aside = glm::translate(Matrix4(1.0f), Vector3(0.5013f, 0.0107f, 0.0093f));
  auto both = MeshBuilder::Combine(
      {{big.get(), Matrix4(1.0f), std::nullopt}, {speck.get(), aside, std::nullopt}}, false, "with speck");
  auto low = SimplifiedMesh(*both);
  ASSERT_EQ(low->subMeshCount(), 2);
  EXPECT_LT(low->GetTriangles(0).size(), both->GetTriangles(0).size() / 2);
  EXPECT_EQ(low->GetTriangles(1).size(), both->GetTriangles(1).size());
  EXPECT_NEAR(Area(*low, 1), Area(*both, 1), 1e-9f);
}

TEST(MeshDetail, MeshesWithNothingToClusterComeBackWhole) {
  Mesh empty("empty");
  empty.SetSubMeshCount(3);
  auto low = SimplifiedMesh(empty);
  EXPECT_EQ(low->subMeshCount(), 3);
  EXPECT_EQ(low->triangleCount(), 0);

  // Every vertex in one point: no cell size to find.
  Mesh point("point");
  point.SetVertices(std::vector<Vector3>(6, Vector3(1, 2, 3)));
  point.SetTriangles({0, 1, 2, 3, 4, 5});
  low = SimplifiedMesh(point);
  EXPECT_EQ(low->triangleCount(), 2);
  EXPECT_EQ(low->vertexCount(), 6);
}
