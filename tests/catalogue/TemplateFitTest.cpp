// How the wearable templates of the head and the accessories fit the figure: hairs leave the face
// and room for hats, hats sit over every hair, bags hang from a handle below the hand, necklaces and
// scarf tails lie over the skin, all in their icons' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/BodyShape.h"
#include "catalogue/TemplateDesigns.h"
#include "catalogue/TemplateGeometry.h"
#include "catalogue/TemplateInternal.h"
#include "core/EnumReflection.h"
#include "core/ItemTypes.h"

using engine::Vector3;

namespace {

// One mesh of a plan, its points carried to the space of the item's bone (rigid items) or of the
// figure (animated ones).
struct Piece {
  std::string name;
  PartMaterial material;
  std::vector<Vector3> points;
  std::vector<Vector3> normals;
  const engine::Mesh* mesh;
};

engine::Matrix4 NodePose(const TemplatePlan& plan, int node) {
  engine::Matrix4 m(1.0f);
  for (int n = node; n >= 0; n = plan.nodes[n].parent)
    m = template_detail::Pose(plan.nodes[n].position, plan.nodes[n].rotation, plan.nodes[n].scale) * m;
  return m;
}

std::vector<Piece> Pieces(const TemplatePlan& plan) {
  std::vector<Piece> out;
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    const PlanNode& n = plan.nodes[i];
    if (!n.mesh) continue;
    const engine::Matrix4 m = NodePose(plan, static_cast<int>(i));
    Piece p{n.name, n.material, {}, {}, n.mesh.get()};
    for (const Vector3& v : n.mesh->vertices()) p.points.push_back(Vector3(m * engine::Vector4(v, 1)));
    const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(m)));
    for (const Vector3& v : n.mesh->normals()) p.normals.push_back(glm::normalize(turn * v));
    out.push_back(std::move(p));
  }
  return out;
}

struct Item {
  std::string type;
  TemplatePlan plan;
};

// The wearable plan of every type of a category but None.
template <class E>
std::vector<Item> Items(TemplateGeometry& geometry) {
  std::vector<Item> out;
  for (const auto& entry : EnumEntries<E>()) {
    if (static_cast<int>(entry.value) == 0) continue;
    out.push_back({std::string(entry.name),
                   geometry.Plan(DesignTemplate(CategoryOf<E>, static_cast<int>(entry.value), TemplateKind::Item))});
  }
  return out;
}

const PlanNode* Node(const TemplatePlan& plan, const std::string& name) {
  for (const PlanNode& n : plan.nodes)
    if (n.name == name) return &n;
  return nullptr;
}

std::string At(const Vector3& p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", p.x, p.y, p.z);
  return text;
}

}  // namespace

// ---- hair -------------------------------------------------------------------------------------------

TEST(TemplateFit, HairLeavesTheEyesClear) {
  // The eyes of every face lie 4 mm above the head's centre; hair in front of the face stays a brow's
  // height over them.
  constexpr float kAboveEyes = 0.02f;
  TemplateGeometry geometry;
  for (const Item& hair : Items<HairType>(geometry)) {
    float lowest = 1;
    Vector3 where;
    for (const Piece& p : Pieces(hair.plan))
      for (const Vector3& v : p.points)
        if (v.z > 0.04f && std::fabs(v.x) < 0.05f && v.y < lowest) lowest = v.y, where = v;
    EXPECT_GT(lowest, template_detail::kHeadCentre.y + kAboveEyes)
        << hair.type << " (" << hair.plan.description.family << ") hangs over the eyes at " << At(where);
  }
}

// What of a hat a hair must stay inside: the crown.
struct CrownOf {
  const char* family;
  const char* part;
};
constexpr CrownOf kCrowns[] = {{"cap", "Dome"},     {"tophat", "Crown"}, {"sunhat", "Hat"},   {"beanie", "Dome"},
                               {"witch", "Crown"},  {"cowboy", "Crown"}, {"crown", "Points"}, {"beret", "Beret"}};

// How far from the head's centre a ray towards `dir` first meets the triangles, or none.
std::optional<float> RayHit(const std::vector<Vector3>& tris, const Vector3& dir) {
  const Vector3 from = template_detail::kHeadCentre;
  std::optional<float> best;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const Vector3 e1 = tris[i + 1] - tris[i], e2 = tris[i + 2] - tris[i];
    const Vector3 p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-12f) continue;
    const Vector3 t = from - tris[i];
    const float u = glm::dot(t, p) / det;
    if (u < 0 || u > 1) continue;
    const Vector3 q = glm::cross(t, e1);
    const float v = glm::dot(dir, q) / det;
    if (v < 0 || u + v > 1) continue;
    const float d = glm::dot(e2, q) / det;
    if (d > 0 && (!best || d < *best)) best = d;
  }
  return best;
}

TEST(TemplateFit, HatsSitOverEveryHair) {
  // Hats made for one hair come in a few sizes: one of each family and size is enough.
  TemplateGeometry geometry;
  const std::vector<Item> hairs = Items<HairType>(geometry), hats = Items<HatType>(geometry);
  constexpr int kUp = 30, kAround = 48;  // the directions looked along, over the upper half
  constexpr float kChord = 0.002f;       // a crown's facets cut a little inside its curve
  int pairs = 0;
  std::map<std::string, int> families;
  for (const Item& hat : hats) {
    const CrownOf* crown = nullptr;
    for (const CrownOf& c : kCrowns)
      if (hat.plan.description.family == c.family) crown = &c;
    if (!crown || families[crown->family]++ >= 3) continue;
    // What stands up from a hair's crown is hidden under a hat.
    ASSERT_TRUE(Node(hat.plan, "CoversCrest")) << hat.type << " does not hide a bun or spikes under it";
    // Its outside only: what faces down (a crown closed underneath, a beret's underside) lies inside the
    // hair on purpose.
    std::vector<Vector3> tris;
    for (const Piece& p : Pieces(hat.plan)) {
      if (p.name != crown->part) continue;
      for (int sub = 0; sub < p.mesh->subMeshCount(); ++sub) {
        const std::vector<uint32_t>& t = p.mesh->GetTriangles(sub);
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
          if ((p.normals[t[k]] + p.normals[t[k + 1]] + p.normals[t[k + 2]]).y < -1.5f) continue;
          for (size_t c = 0; c < 3; ++c) tris.push_back(p.points[t[k + c]]);
        }
      }
    }
    ASSERT_FALSE(tris.empty()) << hat.type << " has no " << crown->part;
    // The crown's distance from the head's centre over a grid of directions; none where a ray
    // passes under it or out of an open top.
    std::vector<std::optional<float>> inner((kUp + 1) * kAround);
    auto dirOf = [](int i, int j) {
      const float e = template_detail::kPi / 2 * i / kUp, a = 2 * template_detail::kPi * j / kAround;
      return Vector3(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a));
    };
    for (int i = 0; i <= kUp; ++i)
      for (int j = 0; j < kAround; ++j) inner[i * kAround + j] = RayHit(tris, dirOf(i, j));
    for (const Item& hair : hairs) {
      // The hat sits where the hair seats it; the hair is compared in the hat's own space.
      Vector3 seat{0, 0, 0};
      float scale = 1;
      if (const PlanNode* s = Node(hair.plan, "HatSeat")) seat = s->position, scale = s->scale.x;
      ++pairs;
      bool failed = false;
      for (const Piece& p : Pieces(hair.plan)) {
        if (p.name.starts_with("Crest")) continue;
        for (const Vector3& w : p.points) {
          const Vector3 v = (w - seat) / scale - template_detail::kHeadCentre;
          const float r = glm::length(v);
          if (v.y <= 0 || r < 1e-4f) continue;
          const float e = std::asin(std::clamp(v.y / r, 0.0f, 1.0f)), a = std::atan2(v.z, v.x);
          const int i = static_cast<int>(std::lround(e / (template_detail::kPi / 2) * kUp));
          const int j = (static_cast<int>(std::lround(a / (2 * template_detail::kPi) * kAround)) + kAround) % kAround;
          const std::optional<float>& hit = inner[i * kAround + j];
          if (hit && r > *hit + kChord) {
            ADD_FAILURE() << hair.type << " (" << hair.plan.description.family << ") " << p.name
                          << " comes through " << hat.type << " (" << crown->family << ") at "
                          << At(v + template_detail::kHeadCentre) << ": " << r << " from the head's centre, the hat "
                          << *hit;
            failed = true;
            break;
          }
        }
        if (failed) break;
      }
    }
  }
  EXPECT_EQ(families.size(), std::size(kCrowns));
  EXPECT_GT(pairs, 0);
}

// ---- bags -------------------------------------------------------------------------------------------

TEST(TemplateFit, EveryBagHangsFromAHandleBelowTheHand) {
  // The hand closes 7.5 cm down its bone and its fingers reach 2.7 cm further; a bag keeps clear of
  // them.
  constexpr float kGrip = -0.075f, kUnderHand = 0.045f;
  TemplateGeometry geometry;
  for (const Item& bag : Items<BagType>(geometry)) {
    float handleTop = -1, bodyTop = -1;
    int handlePoints = 0;
    for (const Piece& p : Pieces(bag.plan))
      for (const Vector3& v : p.points) {
        if (p.name == "Handle")
          ++handlePoints, handleTop = std::max(handleTop, v.y);
        else if (p.name == "Body" || p.name == "Rim")
          bodyTop = std::max(bodyTop, v.y);
      }
    const std::string what = bag.type + " (" + bag.plan.description.family + ", handle " +
                             std::to_string(static_cast<int>(bag.plan.description.Param("handle"))) + ")";
    EXPECT_GT(handlePoints, 0) << what << " has no handle";
    EXPECT_NEAR(handleTop, kGrip, 0.01f) << what << ": the hand does not hold its handle";
    EXPECT_LT(bodyTop, kGrip - kUnderHand) << what << ": the hand is inside it";
  }
}

// ---- necks ------------------------------------------------------------------------------------------

TEST(TemplateFit, NecklacesAndScarfTailsLieOverTheSkin) {
  // Over the clothing layer of a printed shirt, which is kClothGap over the skin.
  TemplateGeometry geometry;
  const float neckFromFigure = BoneRestPosition("Neck").y;
  for (const Item& neck : Items<NeckType>(geometry)) {
    const bool animated = neck.plan.description.wear == WearType::AdvancedType;
    for (const Piece& p : Pieces(neck.plan)) {
      // A choker's band and a scarf's wrap go round the neck, half hidden on purpose.
      if (p.name == "Band" || p.name == "Wrap") continue;
      for (const Vector3& w : p.points) {
        const Vector3 v = animated ? w - Vector3(0, neckFromFigure, 0) : w;
        const float skin = body_shape::SkinRadius(v.y, std::atan2(v.x, v.z));
        if (skin <= 0) continue;
        if (std::hypot(v.x, v.z) < skin + body_shape::kClothGap) {
          ADD_FAILURE() << neck.type << " (" << neck.plan.description.family << ") " << p.name
                        << " is under the skin at " << At(v);
          break;
        }
      }
    }
  }
}

TEST(TemplateFit, NecksWearTheirIconsColours) {
  // The icons draw chains and beads in the primary and secondary colours by turns, pendants in the
  // accent, scarf tails in the primary with stripes of the secondary.
  TemplateGeometry geometry;
  for (const Item& neck : Items<NeckType>(geometry)) {
    const TemplateDescription& d = neck.plan.description;
    for (const Piece& p : Pieces(neck.plan)) {
      const std::string what = neck.type + " (" + d.family + ") " + p.name;
      if (p.name == "Chain" || p.name == "Beads") {
        ASSERT_EQ(p.material, PartMaterial::Tinted) << what;
        bool primary = false, secondary = false;
        for (const engine::Color& c : p.mesh->colors()) {
          primary |= ColorToHex(c) == ColorToHex(d.colors.primary);
          secondary |= ColorToHex(c) == ColorToHex(d.colors.secondary);
        }
        EXPECT_TRUE(primary && secondary) << what << " is not in its two colours";
      } else if (p.name == "Pendant") {
        EXPECT_EQ(p.material, PartMaterial::Accent) << what;
      } else if (p.name.starts_with("Tail") || p.name == "Wrap") {
        EXPECT_EQ(p.material, PartMaterial::Primary) << what;
      } else if (p.name.starts_with("Stripes")) {
        EXPECT_EQ(p.material, PartMaterial::Secondary) << what;
      }
    }
    if (d.family == "scarf" || d.family == "longscarf")
      EXPECT_TRUE(Node(neck.plan, "Tail0")) << neck.type << ": its icon shows a tail";
  }
}
