// Clothes: shirts, skirts, dresses and shoes, sized to the torso (chest radius 0.14, hips 0.14 with
// the legs 9 cm to either side) and to feet whose soles touch the ground 6 cm below the foot bone.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "catalogue/TemplateInternal.h"

namespace template_detail {
namespace {

using engine::MeshBuilder;
using M = PartMaterial;

// ---- shirts -----------------------------------------------------------------------------------------

// A skirt's waist (the top of its waistband, 0.1 up the hips) in chest space. A top that reaches below
// it widens from 3 cm above it, over the hips and over the waistband and yoke of a skirt worn under it.
constexpr float kSkirtWaistInChest = 0.1f - 0.27f;
constexpr float kHipFlare = 0.15f;

// The outside of a chest-bone garment from `bottom` (chest space) to the neck, optionally quilted.
std::vector<Vector2> TorsoProfile(float bottom, bool puffy) {
  const int steps = 6;
  const float flareFrom = kSkirtWaistInChest + 0.03f;
  std::vector<std::pair<float, bool>> rings;  // height, quilted bulge
  for (int i = 0; i <= steps; ++i)
    rings.push_back({bottom + (0.12f - bottom) * i / steps, puffy && i % 2 == 1});
  // Rings every 4 cm over the widening keep it a smooth line.
  for (float y = flareFrom; y > bottom + 0.02f; y -= 0.04f) rings.push_back({y, false});
  std::sort(rings.begin(), rings.end());
  std::vector<Vector2> p;
  for (const auto& [y, bulge] : rings) {
    const float t = (y - bottom) / (0.12f - bottom);
    p.push_back(
        {0.158f + 0.01f * t + (bulge ? 0.012f : 0.0f) + kHipFlare * std::max(flareFrom - y, 0.0f), y});
  }
  p.push_back({0.14f, 0.18f});
  p.push_back({0.085f, 0.205f});
  return p;
}

void Collar(ShapeContext& c, const std::string& bone, int collar) {
  if (collar == 1)
    c.BonePart(bone, "Collar",
               c.Mesh("shirt.collar", {}, [] { return MeshBuilder::Torus(0.09f, 0.014f, 24, 8); }),
               M::Secondary, {0, 0.2f, 0});
  else if (collar == 2)
    c.BonePart(
        bone, "Collar",
        c.Mesh("shirt.turtleneck", {}, [] { return MeshBuilder::Frustum(0.062f, 0.056f, 0.065f, 20); }),
        M::Secondary, {0, 0.232f, 0});
}

void Buttons(ShapeContext& c, const std::string& bone, int count, float bottom) {
  if (count <= 0) return;
  c.BonePart(bone, "Buttons",
             c.Mesh("shirt.buttons", {float(count), bottom},
                    [&] {
                      MeshPtr button = MeshBuilder::Sphere(0.008f, 8, 6);
                      std::vector<engine::CombineInstance> all;
                      for (int k = 0; k < count; ++k) {
                        float y = 0.12f - (0.12f - bottom - 0.03f) * k / std::max(count - 1, 1);
                        all.push_back({button.get(), Pose({0, y, 0.171f}), std::nullopt});
                      }
                      return MeshBuilder::Combine(all);
                    }),
             M::Accent);
}

void Vest(ShapeContext& c) {
  const float bottom = -0.17f - c.P("length");
  const int puffy = c.I("puffy");
  c.Part("Vest",
         c.Mesh("vest.shell", {bottom, float(puffy)},
                [&] { return TwoSidedLathe(TorsoProfile(bottom, puffy), 28); }),
         M::Primary);
  Collar(c, c.d.bone, c.I("collar"));
  Buttons(c, c.d.bone, c.I("buttons"), bottom);
}

// A cloak over the back and shoulders that comes round over the arms and stays open down the front.
void Cape(ShapeContext& c) {
  const float length = c.P("length");
  c.Part("Cape",
         c.Mesh("cape.shell", {length},
                [&] {
                  return Revolve(
                      {{0.085f, 0.205f}, {0.17f, 0.16f}, {0.2f, 0.1f}, {0.2f + 0.2f * length, 0.1f - length}},
                      125, 415, 28, true);
                }),
         M::Primary);
  // A hood worn down: the back half of a bowl lying in folds behind the neck, open to the sky.
  if (c.I("hood"))
    c.Part("Hood",
           c.Mesh("cape.hood", {},
                  [] {
                    std::vector<Vector2> wall;
                    for (int k = 0; k <= 6; ++k) {
                      const float a = glm::radians(25.0f + 80.0f * k / 6);
                      wall.push_back({0.1f * std::sin(a), -0.1f * std::cos(a)});
                    }
                    return Revolve(wall, 180, 360, 16, true);
                  }),
           M::Secondary, {0, 0.27f, -0.045f}, Euler(-20, 0, 0), {1.15f, 0.75f, 1.0f});
  if (c.I("clasp"))
    c.Part("Clasp", c.Mesh("cape.clasp", {}, [] { return MeshBuilder::Sphere(0.014f, 10, 6); }), M::Metal,
           {0, 0.18f, 0.1f});
}

void Sleeves(ShapeContext& c, bool full, PartMaterial material) {
  for (const char* side : {"L", "R"}) {
    const std::string upper = std::string("UpperArm.") + side, lower = std::string("LowerArm.") + side;
    c.BonePart(upper, "Shoulder",
               c.Mesh("sleeve.shoulder", {}, [] { return MeshBuilder::Sphere(0.063f, 14, 10); }), material);
    if (full) {
      c.BonePart(upper, "UpperSleeve",
                 c.Mesh("sleeve.upper", {}, [] { return MeshBuilder::Frustum(0.058f, 0.063f, 0.27f, 16); }),
                 material, {0, -0.135f, 0});
      c.BonePart(lower, "LowerSleeve",
                 c.Mesh("sleeve.lower", {}, [] { return MeshBuilder::Frustum(0.05f, 0.056f, 0.22f, 16); }),
                 material, {0, -0.11f, 0});
    } else {
      c.BonePart(upper, "UpperSleeve",
                 c.Mesh("sleeve.short", {}, [] { return MeshBuilder::Frustum(0.056f, 0.061f, 0.12f, 16); }),
                 material, {0, -0.05f, 0});
    }
  }
}

void Coat(ShapeContext& c) {
  const float length = c.P("length");
  const int puffy = c.I("puffy");
  c.BonePart(
      "Chest", "Body",
      c.Mesh("coat.body", {float(puffy)}, [&] { return TwoSidedLathe(TorsoProfile(-0.2f, puffy), 28); }),
      M::Primary);
  // The coat's skirt carries on the body's widening over the hips (see TorsoProfile), then falls in a
  // slight A-line, over whatever skirt is worn under it.
  c.BonePart("Hips", "Skirt",
             c.Mesh("coat.skirt", {length},
                    [&] {
                      auto at = [](float y) { return 0.158f + kHipFlare * std::max(0.13f - y, 0.0f); };
                      return TwoSidedLathe({{0.16f, 0.14f},
                                            {at(0.08f), 0.08f},
                                            {at(0.0f), 0.0f},
                                            {at(0.0f) + 0.18f * (0.06f + length), -0.06f - length}},
                                           28);
                    }),
             M::Primary);
  Sleeves(c, true, M::Primary);
  for (const char* side : {"L", "R"})
    c.BonePart(std::string("LowerArm.") + side, "Cuff",
               c.Mesh("coat.cuff", {}, [] { return MeshBuilder::Torus(0.052f, 0.01f, 16, 6); }), M::Secondary,
               {0, -0.21f, 0});
  Collar(c, "Chest", c.I("collar"));
  Buttons(c, "Chest", c.I("buttons"), -0.2f);
  if (c.I("belt")) {
    c.BonePart("Hips", "Belt",
               c.Mesh("coat.belt", {}, [] { return MeshBuilder::Torus(0.166f, 0.012f, 28, 6); }),
               M::Secondary, {0, 0.1f, 0});
    c.BonePart("Hips", "Buckle",
               c.Mesh("coat.buckle", {},
                      [] {
                        return MeshBuilder::RoundedBox({0.04f, 0.03f, 0.008f}, 0.004f, 2);
                      }),
               M::Metal, {0, 0.1f, 0.176f});
  }
}

// ---- skirts -----------------------------------------------------------------------------------------

// Rigid and flowing skirts share their top: a yoke close over the hips under a waistband, both inside
// the widening of any top worn over them (TorsoProfile).
constexpr float kYokeHem = 0.158f;  // the yoke's radius at the hips' 0.0, where a skirt starts to flare

MeshPtr Yoke(ShapeContext& c) {
  return c.Mesh("skirt.yoke", {}, [] {
    return TwoSidedLathe({{0.138f, 0.1f}, {0.15f, 0.05f}, {kYokeHem, 0.0f}}, 28);
  });
}

void Waistband(ShapeContext& c, const std::string& bone) {
  c.BonePart(bone, "Waistband",
             c.Mesh("skirt.waistband", {}, [] { return MeshBuilder::Torus(0.14f, 0.009f, 28, 6); }),
             M::Secondary, {0, 0.092f, 0});
}

void Skirt(ShapeContext& c) {
  const float length = c.P("length"), flare = c.P("flare");
  const int tiers = c.I("tiers"), pleats = c.I("pleats");
  const float hemY = 0.05f - length, hemR = 0.18f + flare + length * 0.25f;
  c.Part("Yoke", Yoke(c), M::Primary);
  // One colour, as the icons draw it, with a trim of the second at each tier's seam. The flare eases in
  // from the yoke, so a skirt under a top comes out at the top's hem rather than through its side.
  auto radius = [&](float y) { return kYokeHem + (hemR - kYokeHem) * std::pow(y / hemY, 1.5f); };
  c.Part("Tiers",
         c.Mesh("skirt.tiers", {length, flare, float(tiers), float(pleats)},
                [&] {
                  std::vector<MeshPtr> made;
                  std::vector<engine::CombineInstance> all;
                  for (int t = 0; t < tiers; ++t) {
                    const float y0 = hemY * t / tiers, y1 = hemY * (t + 1) / tiers;
                    // Each tier starts a little out over the one above, like a ruffle sewn on.
                    std::vector<Vector2> profile{{radius(y0) + (t > 0 ? 0.008f : 0.0f), y0}};
                    for (int k = 1; k <= 3; ++k) {
                      const float y = y0 + (y1 - y0) * k / 3;
                      profile.push_back({radius(y), y});
                    }
                    made.push_back(Revolve(profile, 0, 360, std::max(28, pleats * 4), true,
                                           pleats >= 6 ? 0.07f : 0.0f, pleats));
                    all.push_back({made.back().get(), engine::Matrix4(1), std::nullopt});
                  }
                  return MeshBuilder::Combine(all);
                }),
         M::Primary);
  if (tiers > 1)
    c.Part("Trim",
           c.Mesh("skirt.trim", {length, flare, float(tiers)},
                  [&] {
                    std::vector<MeshPtr> made;
                    std::vector<engine::CombineInstance> all;
                    for (int t = 1; t < tiers; ++t) {
                      const float y = hemY * t / tiers;
                      // Out over the pleats' folds, which would cut a plain ring into dashes.
                      const float folds = pleats >= 6 ? 1.07f : 1.0f;
                      made.push_back(MeshBuilder::Torus(radius(y) * folds + 0.006f, 0.005f, 32, 5));
                      all.push_back({made.back().get(), Pose({0, y, 0}), std::nullopt});
                    }
                    return MeshBuilder::Combine(all);
                  }),
           M::Secondary);
  if (c.I("waistband")) Waistband(c, c.d.bone);
}

void FlowingSkirt(ShapeContext& c) {
  const float length = c.P("length"), flare = c.P("flare");
  c.BonePart(
      "Hips", "Waist",
      c.Mesh("flowing.waist", {},
             [] {
               return TwoSidedLathe({{0.138f, 0.1f}, {0.15f, 0.05f}, {kYokeHem, 0.0f}, {0.17f, -0.07f}}, 28);
             }),
      M::Primary);
  // A panel swings with each leg; they widen until they overlap between the legs, so the two read as
  // one skirt, as the icons draw it, and part only as the legs stride.
  const float hem = 0.13f + flare + 0.1f * length;
  for (const char* leg : {"UpperLeg.L", "UpperLeg.R"})
    c.BonePart(
        leg, "Panel",
        c.Mesh("flowing.panel", {length, flare},
               [&] {
                 return TwoSidedLathe(
                     {{0.075f, 0.0f}, {0.075f + (hem - 0.075f) * 0.45f, -length * 0.5f}, {hem, -length}}, 24);
               }),
        M::Primary);
  if (c.I("waistband")) Waistband(c, "Hips");
}

// ---- shoes ------------------------------------------------------------------------------------------

// Both feet get the same shoe.
void Feet(ShapeContext& c, const std::string& name, const MeshPtr& mesh, PartMaterial material,
          const Vector3& at, const Quaternion& rotation = {1, 0, 0, 0}, const Vector3& scale = {1, 1, 1}) {
  c.BonePart("Foot.L", name, mesh, material, at, rotation, scale);
  c.BonePart("Foot.R", name, mesh, material, at, rotation, scale);
}

MeshPtr Sole(ShapeContext& c, float sole, float width = 0.092f, float length = 0.225f) {
  return c.Mesh("shoe.sole", {sole, width, length}, [&] {
    return MeshBuilder::RoundedBox({width, sole, length}, std::min(sole * 0.45f, 0.006f), 2);
  });
}

void Boot(ShapeContext& c) {
  const float shaft = c.P("shaft"), sole = c.P("sole");
  Feet(c, "Sole", Sole(c, sole), M::Secondary, {0, kSoleY + sole / 2, 0.055f});
  Feet(c, "Upper",
       c.Mesh("boot.upper", {},
              [] {
                return MeshBuilder::RoundedBox({0.09f, 0.075f, 0.21f}, 0.03f, 3);
              }),
       M::Primary, {0, kSoleY + sole + 0.0335f, 0.05f});
  for (const char* leg : {"LowerLeg.L", "LowerLeg.R"}) {
    c.BonePart(leg, "Shaft",
               c.Mesh("boot.shaft", {shaft}, [&] { return MeshBuilder::Frustum(0.057f, 0.063f, shaft, 18); }),
               M::Primary, {0, -0.37f + shaft / 2 + 0.02f, 0});
    if (c.I("cuff"))
      c.BonePart(leg, "Cuff",
                 c.Mesh("boot.cuff", {}, [] { return MeshBuilder::Torus(0.064f, 0.011f, 18, 6); }),
                 M::Secondary, {0, -0.37f + shaft + 0.02f, 0});
  }
}

// A closed shoe in the foot bone's space, made round its last: the sole runs flat under the toes and,
// for a pump, bends up through the arch to carry the heel seat `heel` above the ground on a post. The
// foot bone sits over the ankle, 3.7 cm in front of the foot's back, so the seat reaches back past the
// foot and the sole has come down far enough under the ankle for the leg to stay inside the shoe. Such
// shoes hide the body's flat feet (see DesignTemplate); the upper is a closed shell up round the ankle,
// where the leg goes in, in their place.
struct ShoeLast {
  static constexpr float kSeatEnd = -0.045f, kBall = 0.085f;
  float back = -0.065f;
  float heel = 0;                                           // the heel seat's height over the ground
  float sole = 0.008f;                                      // the sole's thickness
  float collar = 0.036f, vamp = 0.03f, toeHeight = 0.006f;  // the upper's height over the sole
  float width = 1;
  bool pointed = false;

  float toe() const { return pointed ? 0.19f : 0.176f; }
  // The underside of the sole.
  float Under(float z) const {
    if (z <= kSeatEnd) return kSoleY + heel;
    if (z >= kBall) return kSoleY;
    const float t = (z - kSeatEnd) / (kBall - kSeatEnd);
    return kSoleY + heel * (1 - t) * (1 - t);
  }
  // Narrow at the heel, room for the leg round the ankle, widest over the ball, then the toe.
  float HalfWidth(float z) const {
    float w;
    if (z < -0.02f)
      w = 0.032f + 0.006f * (z - back) / (-0.02f - back);
    else if (z < kBall)
      w = 0.038f + 0.003f * (z + 0.02f) / (kBall + 0.02f);
    else {
      const float t = std::clamp((z - kBall) / (toe() - kBall), 0.0f, 1.0f);
      w = 0.041f * std::sqrt(std::max(1 - std::pow(t, pointed ? 1.6f : 2.6f), 0.0f)) + 0.003f;
    }
    return w * width;
  }
  // The top of the upper, a smooth line from the heel counter over the ankle, where the leg goes into
  // the shoe, down the instep to the toe.
  float Top(float z) const {
    const float flat = kSoleY + sole;
    const Vector2 points[] = {{back - 0.05f, Under(back) + sole + collar + 0.014f},
                              {back, Under(back) + sole + collar},
                              {0.0f, std::max(0.024f, Under(0) + sole + collar)},
                              {kBall, flat + vamp},
                              {toe(), flat + toeHeight},
                              {toe() + 0.05f, flat - 0.02f}};
    size_t i = 1;
    while (i + 2 < std::size(points) && z > points[i + 1].x) ++i;
    const Vector2 &p0 = points[i - 1], &p1 = points[i], &p2 = points[i + 1], &p3 = points[i + 2];
    const float t = std::clamp((z - p1.x) / (p2.x - p1.x), 0.0f, 1.0f);
    // Catmull-Rom through the points, with tangents scaled to the uneven spacing.
    const float m1 = (p2.y - p0.y) / (p2.x - p0.x) * (p2.x - p1.x),
                m2 = (p3.y - p1.y) / (p3.x - p1.x) * (p2.x - p1.x);
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1.y + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2.y + (t3 - t2) * m2;
  }
  std::vector<float> Stations() const {
    std::vector<float> z{back, back + 0.004f, back + 0.015f};
    for (float at : {kSeatEnd, -0.02f, -0.005f, 0.01f, 0.03f, 0.05f, 0.07f, kBall, 0.105f, 0.125f, 0.145f})
      if (at > z.back() + 0.005f) z.push_back(at);
    for (float t : {0.5f, 0.72f, 0.86f, 0.94f, 0.985f}) z.push_back(0.145f + (toe() - 0.145f) * t);
    return z;
  }
  // How far the toe has narrowed: 1 until it starts, falling towards the tip.
  float Taper(float z) const {
    return z <= 0.145f ? 1.0f : std::clamp(HalfWidth(z) / HalfWidth(0.145f), 0.0f, 1.0f);
  }

  // Towards the tip both grow lower as they narrow, so the toe closes round rather than in a fin.
  MeshPtr Upper() const {
    std::vector<std::vector<Vector3>> rings;
    for (float z : Stations()) {
      const float bottom = Under(z) + sole * 0.5f;
      // The back is rounded off by the first ring.
      const float round = z < back + 0.004f ? 0.75f : 1.0f;
      const float half =
          (Top(z) - bottom) / 2 * (0.6f + 0.4f * round) * (0.35f + 0.65f * std::sqrt(Taper(z)));
      rings.push_back(RoundedSection(0, bottom + half, z, HalfWidth(z) * round, half, 3.0f, 24));
    }
    return Loft(rings);
  }
  MeshPtr Sole() const {
    std::vector<std::vector<Vector3>> rings;
    for (float z : Stations()) {
      const float thick = sole * (0.5f + 0.5f * Taper(z));
      rings.push_back(RoundedSection(0, Under(z) + thick / 2, z, HalfWidth(z) + 0.002f, thick / 2, 4.0f, 16));
    }
    return Loft(rings);
  }
};

void Heel(ShapeContext& c) {
  ShoeLast last;
  last.heel = c.P("heel");
  last.pointed = c.I("toe") != 0;
  const float heel = last.heel;
  Feet(c, "Upper", c.Mesh("heel.upper", {heel, float(last.pointed)}, [&] { return last.Upper(); }),
       M::Primary, {0, 0, 0});
  Feet(c, "Sole", c.Mesh("heel.sole", {heel, float(last.pointed)}, [&] { return last.Sole(); }), M::Secondary,
       {0, 0, 0});
  // The post stands under the middle of the seat, from the ground into the sole.
  const float post = heel + last.sole * 0.5f;
  Feet(c, "Heel", c.Mesh("heel.post", {heel}, [&] { return MeshBuilder::Frustum(0.008f, 0.013f, post, 12); }),
       M::Secondary, {0, kSoleY + post / 2, (last.back + ShoeLast::kSeatEnd) / 2 + 0.005f});
  if (c.I("strap"))
    Feet(c, "Strap", c.Mesh("heel.strap", {}, [] { return MeshBuilder::Torus(0.037f, 0.005f, 20, 6); }),
         M::Secondary, {0, 0.027f, 0.002f}, Euler(-12, 0, 0));
}

// A trainer: a thick flat sole, a padded collar high round the ankle and a round toe box.
void Sneaker(ShapeContext& c) {
  const float height = c.P("height"), sole = c.P("sole");
  const int stripes = c.I("stripes");
  ShoeLast last;
  last.back = -0.058f;
  last.sole = sole;
  last.collar = height;
  last.vamp = 0.036f;
  last.toeHeight = 0.02f;
  last.width = 1.08f;
  Feet(c, "Upper", c.Mesh("sneaker.upper", {height, sole}, [&] { return last.Upper(); }), M::Primary,
       {0, 0, 0});
  Feet(c, "Sole", c.Mesh("sneaker.sole", {sole}, [&] { return last.Sole(); }), M::Secondary, {0, 0, 0});
  if (stripes > 0)
    Feet(c, "Stripes",
         c.Mesh("sneaker.stripes", {float(stripes), height},
                [&] {
                  MeshPtr stripe = MeshBuilder::RoundedBox({0.096f, 0.008f, 0.045f}, 0.003f, 1);
                  std::vector<engine::CombineInstance> all;
                  for (int k = 0; k < stripes; ++k)
                    all.push_back(
                        {stripe.get(), Pose({0, 0, -0.01f + 0.026f * k}, Euler(55, 0, 0)), std::nullopt});
                  return MeshBuilder::Combine(all);
                }),
         M::Accent, {0, kSoleY + sole + 0.02f, 0.03f});
}

void Sandal(ShapeContext& c) {
  const float sole = c.P("sole");
  const int straps = c.I("straps");
  Feet(c, "Sole", Sole(c, sole, 0.09f, 0.22f), M::Secondary, {0, kSoleY + sole / 2, 0.055f});
  Feet(c, "Straps",
       c.Mesh("sandal.straps", {float(straps), sole},
              [&] {
                std::vector<MeshPtr> arcs;
                std::vector<engine::CombineInstance> all;
                for (int k = 0; k < straps; ++k) {
                  float z = 0.13f - 0.05f * k;
                  arcs.push_back(Tube(ArcPoints({0, kSoleY + sole, z}, 0.046f, 0, 180, 10), 0.006f, false));
                  all.push_back({arcs.back().get(), engine::Matrix4(1), std::nullopt});
                }
                return MeshBuilder::Combine(all);
              }),
       M::Primary, {0, 0, 0});
  Feet(c, "Ankle", c.Mesh("sandal.ankle", {}, [] { return MeshBuilder::Torus(0.048f, 0.005f, 20, 6); }),
       M::Primary, {0, -0.02f, -0.01f});
}

// A soft bootee: a plump round toe on a thin sole, wider still when fluffy, a pompom on the toe.
void Slipper(ShapeContext& c) {
  const float pompom = c.P("pompom");
  const int fluffy = c.I("fluffy");
  ShoeLast last;
  last.back = -0.055f;
  last.sole = 0.01f;
  last.collar = fluffy ? 0.05f : 0.045f;
  last.vamp = 0.042f;
  last.toeHeight = 0.03f;
  last.width = fluffy ? 1.3f : 1.15f;
  Feet(c, "Body", c.Mesh("slipper.body", {float(fluffy)}, [&] { return last.Upper(); }), M::Primary,
       {0, 0, 0});
  Feet(c, "Sole", c.Mesh("slipper.sole", {float(fluffy)}, [&] { return last.Sole(); }), M::Secondary,
       {0, 0, 0});
  if (pompom > 0.008f) {
    const float z = 0.115f;
    Feet(c, "Pompom", c.Mesh("slipper.pompom", {pompom}, [&] { return MeshBuilder::Sphere(pompom, 12, 8); }),
         M::Accent, {0, last.Top(z) + pompom * 0.5f, z});
  }
}

// ---- dresses ----------------------------------------------------------------------------------------

void Dress(ShapeContext& c) {
  const float length = c.P("length"), flare = c.P("flare");
  const int sleeves = c.I("sleeves");
  const std::string& family = c.d.family;
  c.BonePart(
      "Chest", "Bodice",
      c.Mesh("dress.bodice", {},
             [] {
               return MeshBuilder::Lathe(
                   {{0.146f, -0.03f}, {0.152f, 0.08f}, {0.14f, 0.15f}, {0.11f, 0.185f}, {0.075f, 0.2f}}, 28);
             }),
      M::Primary);
  c.BonePart("Spine", "Waist",
             c.Mesh("dress.waist", {},
                    [] {
                      return MeshBuilder::Lathe({{0.13f, -0.01f}, {0.126f, 0.08f}, {0.14f, 0.18f}}, 28);
                    }),
             M::Primary);
  const float hem = 0.1f - length;
  std::vector<Vector2> profile;
  if (family == "cocktail") {
    // An A-line: straight from the hips, spreading by a third to two thirds of its drop as it flares.
    const float spread = 0.3f + 0.75f * flare;
    profile = {{0.14f, 0.11f},
               {0.17f, 0.0f},
               {0.17f - spread * hem * 0.5f, hem * 0.5f},
               {0.17f - spread * hem, hem}};
  } else if (family == "ballgown") {
    profile = {{0.14f, 0.11f}, {0.2f, 0.04f}, {0.27f + 0.5f * flare, -0.25f}, {0.3f + flare, hem}};
  } else if (family == "mermaid") {
    // Close round the legs down to the knees, then a fishtail that bends out towards the hem.
    const float knee = 0.1f - length * 0.68f, drop = knee - hem;
    const float out = drop * (0.5f + 0.9f * flare);
    profile = {{0.14f, 0.11f}, {0.17f, 0.0f}, {0.162f, knee}};
    for (float s : {0.25f, 0.5f, 0.75f, 1.0f})
      profile.push_back({0.162f + out * std::pow(s, 1.5f), knee - drop * s});
  } else {
    profile = {{0.14f, 0.11f}, {0.165f, 0.0f}, {0.18f + 0.4f * flare, -0.45f * length}, {0.19f + flare, hem}};
  }
  c.BonePart("Hips", "Skirt",
             c.Mesh("dress." + family, {length, flare}, [&] { return TwoSidedLathe(profile, 32); }),
             M::Primary);
  if (family == "ballgown")
    c.BonePart("Hips", "Overskirt",
               c.Mesh("dress.overskirt", {flare},
                      [&] {
                        return Revolve({{0.15f, 0.1f}, {0.22f, 0.03f}, {0.29f + 0.5f * flare, -0.2f}}, 0, 360,
                                       40, true, 0.08f, 10);
                      }),
               M::Primary);
  if (sleeves == 1 || sleeves == 2) Sleeves(c, sleeves == 2, M::Primary);
  if (sleeves == 3)
    for (const char* arm : {"UpperArm.L", "UpperArm.R"})
      c.BonePart(arm, "Puff", c.Mesh("dress.puff", {}, [] { return MeshBuilder::Sphere(0.07f, 14, 10); }),
                 M::Primary, {0, -0.02f, 0}, {1, 0, 0, 0}, {1, 0.85f, 1});
  if (c.I("belt"))
    c.BonePart("Spine", "Belt",
               c.Mesh("dress.belt", {}, [] { return MeshBuilder::Torus(0.132f, 0.01f, 28, 6); }),
               M::Secondary, {0, 0.02f, 0});
  if (c.I("bow")) {
    c.BonePart("Spine", "Bow",
               c.Mesh("dress.bow", {}, [] { return MeshBuilder::Extrude(BowOutline(0.05f), 0.015f); }),
               M::Accent, {0, 0.02f, 0.138f});
    c.BonePart("Spine", "Knot", c.Mesh("dress.knot", {}, [] { return MeshBuilder::Sphere(0.012f, 10, 6); }),
               M::Accent, {0, 0.02f, 0.146f});
  }
}

}  // namespace

void BuildShirt(ShapeContext& c) {
  const std::string& f = c.d.family;
  if (f == "print") return;
  if (f == "vest") return Vest(c);
  if (f == "cape") return Cape(c);
  if (f == "coat") return Coat(c);
  throw UnknownFamily(c);
}

void BuildSkirt(ShapeContext& c) {
  const std::string& f = c.d.family;
  if (f == "print") return;
  if (f == "skirt") return Skirt(c);
  if (f == "flowing") return FlowingSkirt(c);
  throw UnknownFamily(c);
}

void BuildShoe(ShapeContext& c) {
  const std::string& f = c.d.family;
  if (f == "sneaker") return Sneaker(c);
  if (f == "boot") return Boot(c);
  if (f == "heel") return Heel(c);
  if (f == "sandal") return Sandal(c);
  if (f == "slipper") return Slipper(c);
  throw UnknownFamily(c);
}

void BuildDress(ShapeContext& c) { Dress(c); }

}  // namespace template_detail
