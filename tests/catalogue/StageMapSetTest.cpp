// The packaged stage maps as sets for a show: each loads, has enough parts of every role and its moving
// scenery, stays within its draw calls, and has no two surfaces fighting over the same depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/StageMap.h"
#include "engine/Json.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Renderer.h"

namespace {

using engine::Vector3;

// The stage camera in the stage zone's own space (the store layout's stage station).
const Vector3 kStageCamera{0, 2.7f, 10.5f};
// Surfaces facing the same way over the same ground must stand this far apart per metre from the
// camera, about what a 16-bit depth buffer still tells apart; closer ones flicker through each other.
constexpr float kGapPerMetre = 0.002f;
// A stage is drawn with the figures; its share of the frame.
constexpr int kMaxDrawCalls = 60;

struct MapCase {
  const char* name;
  StageMapId id;
  std::set<std::string> movers;  // the kinds of moving scenery it shows
};

struct Face {
  std::vector<Vector3> corners;  // a convex polygon, in zone space
  Vector3 normal;
  Vector3 centre;
  float area = 0;
  engine::Color color;
  StageMapSurface surface;
  std::string where;
};

std::vector<Vector3> UnitFace(const std::string& shape, int which) {
  std::vector<Vector3> out;
  if (shape == "box") {
    // Face `which` of the unit cube: axis which / 2, side + or -.
    int axis = which / 2;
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
    int faces = p.shape == "box" ? 6 : p.shape == "cylinder" ? 2 : p.shape == "cone" ? 1 : 0;
    for (int f = 0; f < faces; ++f) {
      Face face;
      for (const Vector3& c : UnitFace(p.shape, f)) face.corners.push_back(Apply(m, c));
      Vector3 sum(0);
      for (const Vector3& c : face.corners) sum += c;
      face.centre = sum / static_cast<float>(face.corners.size());
      // Outward: away from the part's own centre.
      Vector3 n = glm::cross(face.corners[1] - face.corners[0], face.corners[2] - face.corners[0]);
      if (glm::length(n) < 1e-9f) continue;
      n = glm::normalize(n);
      if (glm::dot(n, face.centre - Apply(m, Vector3(0))) < 0) n = -n;
      face.normal = n;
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
  Vector3 u = glm::normalize(a.corners[1] - a.corners[0]);
  Vector3 v = glm::cross(a.normal, u);
  auto flat = [&](const Face& f) {
    std::vector<engine::Vector2> out;
    for (const Vector3& c : f.corners) out.push_back({glm::dot(c, u), glm::dot(c, v)});
    return out;
  };
  const std::vector<engine::Vector2> pa = flat(a), pb = flat(b);
  for (const auto* poly : {&pa, &pb}) {
    for (size_t i = 0; i < poly->size(); ++i) {
      engine::Vector2 e = (*poly)[(i + 1) % poly->size()] - (*poly)[i];
      if (glm::length(e) < 1e-6f) continue;
      engine::Vector2 axis = glm::normalize(engine::Vector2(-e.y, e.x));
      float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
      for (const auto& p : pa) minA = std::min(minA, glm::dot(p, axis)), maxA = std::max(maxA, glm::dot(p, axis));
      for (const auto& p : pb) minB = std::min(minB, glm::dot(p, axis)), maxB = std::max(maxB, glm::dot(p, axis));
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
      if (glm::dot(a.normal, b.normal) < 0.9998f) continue;
      if (a.color == b.color && a.surface == b.surface) continue;
      float gap = std::abs(glm::dot(a.normal, b.centre - a.centre));
      // Where they overlap: about the smaller one.
      float distance = glm::length(kStageCamera - (a.area < b.area ? a.centre : b.centre));
      if (gap >= kGapPerMetre * distance) continue;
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

void CountRoles(const std::vector<StageMapPart>& parts, std::map<std::string, int>& roles,
                std::set<std::string>& movers) {
  for (const StageMapPart& p : parts) {
    if (p.shape == "group") {
      if (!p.mover.empty()) {
        ++roles["mover"];
        movers.insert(p.mover);
      }
      CountRoles(p.parts, roles, movers);
    } else {
      ++roles[p.role];
    }
  }
}

class PackagedStageMap : public testing::TestWithParam<MapCase> {};

TEST_P(PackagedStageMap, IsASetForAShow) {
  const MapCase& c = GetParam();
  const std::string key = std::string("maps/") + c.name;
  auto text = engine::ReadFile(catalogue_test::PackagedContent() / (key + ".json"));
  ASSERT_TRUE(text);
  auto map = DecodeStageMap(*text);

  // Enough of every role, and the moving scenery it is meant to show.
  const std::map<std::string, int> least = {{"ground", 1}, {"backdrop", 8}, {"runway", 5},
                                            {"light", 20}, {"prop", 25},    {"mover", 4}};
  std::map<std::string, int> roles;
  std::set<std::string> movers;
  CountRoles(map->parts, roles, movers);
  for (const auto& [role, n] : least) EXPECT_GE(roles[role], n) << role;
  EXPECT_EQ(movers, c.movers);

  // No depth fights, as the stage zone holds the map.
  const StageMapPlacement at = StageMapPlacementOf(c.id);
  engine::Matrix4 zone = glm::translate(engine::Matrix4(1.0f), at.position) *
                         glm::mat4_cast(engine::math::Euler(at.euler)) *
                         glm::scale(engine::Matrix4(1.0f), Vector3(at.scale));
  std::vector<Face> faces;
  CollectFaces(map->parts, zone, "", faces);
  std::vector<std::string> fights = DepthFights(faces);
  for (size_t i = 0; i < std::min<size_t>(fights.size(), 40); ++i) ADD_FAILURE() << fights[i];
  EXPECT_TRUE(fights.empty()) << fights.size() << " pairs";

  // Built through the loader, it stays within its share of draw calls: one per mesh.
  engine::Runtime rt(1);
  rt.application.contentPath = catalogue_test::PackagedContent().string();
  rt.content().SetWaitForWorkers(true);
  RegisterStageMapAssets(rt);
  std::shared_ptr<StageMapAsset> built;
  rt.content().LoadAsync<StageMapAsset>(key, [&](std::shared_ptr<StageMapAsset> a) { built = std::move(a); });
  rt.Frame(1 / 60.f);
  ASSERT_TRUE(built && built->root());
  int draws = 0;
  for (engine::MeshRenderer* r : built->root()->GetComponentsInChildren<engine::MeshRenderer>(true))
    draws += r->mesh->subMeshCount();
  EXPECT_LE(draws, kMaxDrawCalls);
  EXPECT_EQ(static_cast<int>(built->root()->GetComponentsInChildren<StageMapMover>(true).size()), roles["mover"]);
}

const MapCase kMaps[] = {
    {"beach", StageMapId::Beach, {"cloud", "ferrisWheel"}},
    {"city", StageMapId::City, {"cloud", "ferrisWheel", "skyTrain"}},
    {"classroom", StageMapId::Classroom, {"cloud", "skyTrain"}},
    {"dreamworld", StageMapId::DreamWorld, {"cloud", "ferrisWheel", "skyTrain"}},
    {"noel", StageMapId::Noel, {"cloud", "skyTrain"}},
};

INSTANTIATE_TEST_SUITE_P(FiveMaps, PackagedStageMap, testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule itself: a sheet laid flat on the ground fights it; the same sheet lifted clear, or in the
// ground's own colour, does not.
TEST(StageMapDepthRule, FindsSurfacesTooCloseOverTheSameGround) {
  struct Case {
    const char* sheet;
    size_t fights;
  };
  const Case cases[] = {
      {R"({"shape": "box", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 1},
      {R"({"shape": "box", "position": [0, -0.04, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 1},
      {R"({"shape": "box", "position": [0, 0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 0},
      {R"({"shape": "box", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "color": [1, 1, 1, 1]})", 0},
      {R"({"shape": "box", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "surface": "glow"})", 1},
      {R"({"shape": "box", "position": [30, -0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 0},
      {R"({"shape": "cylinder", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    auto map = DecodeStageMap(std::string(R"({"parts": [
        {"shape": "box", "position": [0, -0.05, 0], "scale": [20, 0.1, 20]}, )") + c.sheet + "]}");
    std::vector<Face> faces;
    CollectFaces(map->parts, engine::Matrix4(1.0f), "", faces);
    EXPECT_EQ(DepthFights(faces).size(), c.fights);
  }
}

}  // namespace
