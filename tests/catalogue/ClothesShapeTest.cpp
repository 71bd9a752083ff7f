// The shapes of worn clothes, read off the planned meshes of every packaged design: pumps stand on a
// raised heel, dress skirts hang and flare as their icons draw them, and a skirt's top stays inside a
// coat or vest worn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/TemplateDesigns.h"
#include "catalogue/TemplateGeometry.h"
#include "catalogue/TemplateInternal.h"
#include "core/ItemTypes.h"

using engine::Vector3;

namespace {

// Every packaged design of `category` whose family passes `keep`.
std::vector<TemplateDescription> Designs(ItemType category,
                                         const std::function<bool(const std::string&)>& keep) {
  std::vector<TemplateDescription> out;
  for (int v = 1; v < static_cast<int>(TypeCountInCategory(category)); ++v) {
    TemplateDescription d = DesignTemplate(category, v, TemplateKind::Item);
    if (keep(d.family)) out.push_back(d);
  }
  return out;
}

// The vertices of the plan's parts named `part` that hang on `bone`, in the bone's space, or in the
// figure's when `figureSpace` (bones stand unrotated at rest).
std::vector<Vector3> Vertices(const TemplatePlan& plan, const std::string& part, const std::string& bone,
                              bool figureSpace = false) {
  std::vector<Vector3> out;
  for (const PlanNode& n : plan.nodes) {
    if (n.name != part || !n.mesh) continue;
    const std::string on = n.parent >= 0 ? plan.nodes[n.parent].name : "";
    if (on != bone && !(n.parent < 0 && plan.description.bone == bone)) continue;
    const engine::Matrix4 pose = glm::translate(engine::Matrix4(1), n.position) * glm::mat4_cast(n.rotation) *
                                 glm::scale(engine::Matrix4(1), n.scale);
    const Vector3 base = figureSpace ? BoneRestPosition(bone) : Vector3(0, 0, 0);
    for (const Vector3& v : n.mesh->vertices()) out.push_back(base + Vector3(pose * engine::Vector4(v, 1)));
  }
  return out;
}

float Lowest(const std::vector<Vector3>& vs, const std::function<bool(const Vector3&)>& where) {
  float y = 1e9f;
  for (const Vector3& v : vs)
    if (where(v)) y = std::min(y, v.y);
  return y;
}
float Highest(const std::vector<Vector3>& vs, const std::function<bool(const Vector3&)>& where) {
  float y = -1e9f;
  for (const Vector3& v : vs)
    if (where(v)) y = std::max(y, v.y);
  return y;
}
float Across(const Vector3& v) { return std::hypot(v.x, v.z); }

// A turned garment's outline: the widest radius of each ring, top first.
std::vector<engine::Vector2> Rings(const std::vector<Vector3>& vs) {
  std::map<long, float> byHeight;
  for (const Vector3& v : vs) {
    float& r = byHeight[std::lround(v.y * 1e4f)];
    r = std::max(r, Across(v));
  }
  std::vector<engine::Vector2> out;
  for (auto it = byHeight.rbegin(); it != byHeight.rend(); ++it)
    out.push_back({it->second, static_cast<float>(it->first) * 1e-4f});
  return out;
}

// The radius of an outline at height y, between its rings; 0 outside it.
float RadiusAt(const std::vector<engine::Vector2>& rings, float y) {
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    if (y <= rings[i].y && y >= rings[i + 1].y) {
      const float span = rings[i].y - rings[i + 1].y;
      const float t = span > 0 ? (rings[i].y - y) / span : 0;
      return rings[i].x + (rings[i + 1].x - rings[i].x) * t;
    }
  return 0;
}

TemplateGeometry& Geometry() {
  static TemplateGeometry geometry;
  return geometry;
}

}  // namespace

// A pump's sole lies on the ground under the toes and rises to the heel seat, and the post stands from
// the ground up under that seat, never higher than the sole it carries.
TEST(ClothesShapes, PumpsStandOnARaisedHeelUnderASlopedSole) {
  const float ground = -BoneRestPosition("Foot.R").y;  // in the foot bone's space
  const auto pumps = Designs(ItemType::Shoe, [](const std::string& f) { return f == "heel"; });
  ASSERT_FALSE(pumps.empty());
  for (const TemplateDescription& d : pumps) {
    SCOPED_TRACE(d.type);
    const TemplatePlan plan = Geometry().Plan(d);
    const float heel = d.Param("heel");
    const auto sole = Vertices(plan, "Sole", "Foot.R"), post = Vertices(plan, "Heel", "Foot.R"),
               upper = Vertices(plan, "Upper", "Foot.R");
    ASSERT_FALSE(sole.empty() || post.empty() || upper.empty());
    float back = 1e9f, front = -1e9f;
    for (const Vector3& v : sole) back = std::min(back, v.z), front = std::max(front, v.z);
    const float length = front - back;
    auto inBack = [&](const Vector3& v) { return v.z < back + 0.15f * length; };
    auto inFront = [&](const Vector3& v) { return v.z > front - 0.3f * length; };
    auto any = [](const Vector3&) { return true; };

    EXPECT_NEAR(Lowest(sole, inFront), ground, 0.002f) << "the toes stand on the ground";
    const float seat = Lowest(sole, inBack);
    EXPECT_GT(seat, ground + 0.9f * heel) << "the sole rises to a raised heel seat";
    EXPECT_NEAR(Lowest(post, any), ground, 0.002f) << "the post stands on the ground";
    EXPECT_GE(Highest(post, any), seat) << "and reaches the sole";
    EXPECT_LE(Highest(post, any), Highest(sole, inBack) + 1e-4f) << "it does not rise out of the shoe";
    float postBack = 1e9f, postFront = -1e9f;
    for (const Vector3& v : post) postBack = std::min(postBack, v.z), postFront = std::max(postFront, v.z);
    EXPECT_GE(postBack, back - 1e-4f);
    EXPECT_LE(postFront, back + 0.3f * length) << "under the seat at the back";
    EXPECT_GE(Lowest(upper, inBack), seat) << "the upper sits on the sole, not below it";
  }
}

// Pumps, trainers and slippers are shells of their own shape up round the ankle, so the wearer's flat
// feet are hidden in them (they would show under a pump's raised sole); boots and sandals keep them.
TEST(ClothesShapes, ShoesMadeOnALastHideTheFeet) {
  for (const TemplateDescription& d : Designs(ItemType::Shoe, [](const std::string&) { return true; }))
    EXPECT_EQ(d.hideFeet, d.family == "heel" || d.family == "sneaker" || d.family == "slipper")
        << d.type << " " << d.family;
}

// Every dress skirt falls its length from the hips and widens to its hem, and no part of it spreads
// flatter than 60 degrees off the vertical (a flat disc); a mermaid stays close to the knees and then
// flares.
TEST(ClothesShapes, DressSkirtsFallFromTheHipsAndFlareAtTheHem) {
  const auto dresses = Designs(ItemType::FullDress, [](const std::string& f) { return f != "none"; });
  ASSERT_FALSE(dresses.empty());
  for (const TemplateDescription& d : dresses) {
    SCOPED_TRACE(d.type + " " + d.family);
    const auto rings = Rings(Vertices(Geometry().Plan(d), "Skirt", "Hips"));
    ASSERT_GE(rings.size(), 3u);
    const engine::Vector2 waist = rings.front(), hem = rings.back();
    EXPECT_GT(hem.x, waist.x * 1.3f) << "the hem is wider than the waist";
    EXPECT_GE(waist.y - hem.y, 0.9f * d.Param("length")) << "the skirt hangs its length";
    for (size_t i = 1; i < rings.size(); ++i) {
      const float out = rings[i].x - rings[i - 1].x, down = rings[i - 1].y - rings[i].y;
      EXPECT_LE(out, down * std::tan(60.0f * 3.14159265f / 180)) << "too flat below " << rings[i - 1].y;
    }
    if (d.family == "mermaid") {
      const float knee = RadiusAt(rings, waist.y - 0.6f * (waist.y - hem.y));
      EXPECT_LT(knee, 0.18f) << "close round the legs";
      EXPECT_GT(hem.x, knee * 1.25f) << "a flared hem";
    }
  }
}

// Whatever the skirt and whichever coat or vest goes over it, the skirt's waistband and the yoke under
// it stay inside the top wherever the top reaches down to.
TEST(ClothesShapes, ASkirtsWaistbandAndYokeStayInsideATopWornOverIt) {
  const auto skirts =
      Designs(ItemType::Skirt, [](const std::string& f) { return f == "skirt" || f == "flowing"; });
  const auto tops = Designs(ItemType::Shirt, [](const std::string& f) { return f == "coat" || f == "vest"; });
  ASSERT_FALSE(skirts.empty() || tops.empty());
  constexpr float kClearance = 0.004f;
  std::vector<std::pair<std::string, std::vector<engine::Vector2>>> outlines;
  for (const TemplateDescription& t : tops) {
    const TemplatePlan plan = Geometry().Plan(t);
    std::vector<Vector3> shell;
    for (auto [part, bone] : {std::pair{"Vest", "Chest"}, {"Body", "Chest"}, {"Skirt", "Hips"}}) {
      const auto vs = Vertices(plan, part, bone, true);
      shell.insert(shell.end(), vs.begin(), vs.end());
    }
    outlines.push_back({t.type, Rings(shell)});
  }
  int checked = 0;
  for (const TemplateDescription& s : skirts) {
    const TemplatePlan plan = Geometry().Plan(s);
    std::vector<Vector3> top;
    for (const char* part : {"Waistband", "Yoke", "Waist"}) {
      const auto vs = Vertices(plan, part, "Hips", true);
      top.insert(top.end(), vs.begin(), vs.end());
    }
    ASSERT_FALSE(top.empty()) << s.type;
    for (const auto& [name, rings] : outlines) {
      float worst = 1e9f, at = 0;
      for (const Vector3& v : top) {
        if (v.y > rings.front().y || v.y < rings.back().y + 0.005f) continue;  // the top does not reach there
        const float room = RadiusAt(rings, v.y) - Across(v);
        if (room < worst) worst = room, at = v.y;
        ++checked;
      }
      EXPECT_GE(worst, kClearance) << s.type << " under " << name << " at " << at << " m";
    }
  }
  EXPECT_GT(checked, 0);
}

// Shoes are lofts: every face of one, caps included, points out of the solid, whichever way round its
// rings run and whichever way along they follow each other.
TEST(ClothesShapes, LoftedSolidsFaceOutwards) {
  for (bool reversedRings : {false, true})
    for (bool backwards : {false, true}) {
      SCOPED_TRACE(std::string(reversedRings ? "clockwise" : "anticlockwise") +
                   (backwards ? ", backwards" : ""));
      std::vector<std::vector<Vector3>> rings;
      for (float z : {0.0f, 0.05f, 0.12f}) {
        auto ring = template_detail::RoundedSection(0, 0.02f, z, 0.03f + z * 0.1f, 0.02f, 3.0f, 12);
        if (reversedRings) std::reverse(ring.begin(), ring.end());
        rings.push_back(ring);
      }
      if (backwards) std::reverse(rings.begin(), rings.end());
      const auto mesh = template_detail::Loft(rings);
      const auto& v = mesh->vertices();
      const auto& t = mesh->GetTriangles(0);
      ASSERT_GT(t.size(), 0u);
      const Vector3 centre(0, 0.02f, 0.06f);
      int inward = 0;
      for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) <= 0) ++inward;
      }
      EXPECT_EQ(inward, 0);
    }
}
