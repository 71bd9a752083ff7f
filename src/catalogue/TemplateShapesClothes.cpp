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

// The outside of a chest-bone garment from `bottom` (chest space) to the neck, optionally quilted.
std::vector<Vector2> TorsoProfile(float bottom, bool puffy) {
  std::vector<Vector2> p;
  const int steps = 6;
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / steps, y = bottom + (0.12f - bottom) * t;
    float r = 0.158f + 0.01f * t + (puffy && i % 2 == 1 ? 0.012f : 0.0f);
    p.push_back({r, y});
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

void Cape(ShapeContext& c) {
  const float length = c.P("length");
  c.Part("Cape",
         c.Mesh("cape.shell", {length},
                [&] {
                  return Revolve(
                      {{0.085f, 0.205f}, {0.17f, 0.16f}, {0.2f, 0.1f}, {0.2f + 0.2f * length, 0.1f - length}},
                      150, 390, 24, true);
                }),
         M::Primary);
  if (c.I("hood"))
    c.Part("Hood", c.Mesh("cape.hood", {}, [] { return MeshBuilder::Sphere(0.115f, 18, 12); }), M::Secondary,
           {0, 0.34f, -0.1f}, {1, 0, 0, 0}, {1, 0.95f, 0.8f});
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
  c.BonePart("Hips", "Skirt",
             c.Mesh("coat.skirt", {length},
                    [&] {
                      return TwoSidedLathe(
                          {{0.158f, 0.14f}, {0.163f, 0.02f}, {0.17f + 0.08f * length, -0.06f - length}}, 28);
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

void Skirt(ShapeContext& c) {
  const float length = c.P("length"), flare = c.P("flare");
  const int tiers = c.I("tiers"), pleats = c.I("pleats");
  const float hemY = 0.05f - length, hemR = 0.18f + flare + length * 0.25f;
  c.Part("Yoke",
         c.Mesh("skirt.yoke", {},
                [] {
                  return TwoSidedLathe({{0.142f, 0.1f}, {0.166f, 0.0f}}, 28);
                }),
         M::Primary);
  for (int t = 0; t < tiers; ++t) {
    float y0 = hemY * t / tiers, y1 = hemY * (t + 1) / tiers;
    float r0 = 0.166f + (hemR - 0.166f) * t / tiers + (t > 0 ? 0.01f : 0.0f);
    float r1 = 0.166f + (hemR - 0.166f) * (t + 1) / tiers;
    c.Part("Tier" + std::to_string(t),
           c.Mesh("skirt.tier", {y0, y1, r0, r1, float(pleats)},
                  [&] {
                    return Revolve({{r0, y0}, {r1, y1}}, 0, 360, std::max(28, pleats * 4), true,
                                   pleats >= 6 ? 0.07f : 0.0f, pleats);
                  }),
           t % 2 == 0 ? M::Primary : M::Secondary);
  }
  if (c.I("waistband"))
    c.Part("Waistband",
           c.Mesh("skirt.waistband", {}, [] { return MeshBuilder::Torus(0.145f, 0.011f, 28, 6); }), M::Accent,
           {0, 0.09f, 0});
}

void FlowingSkirt(ShapeContext& c) {
  const float length = c.P("length"), flare = c.P("flare");
  c.BonePart("Hips", "Waist",
             c.Mesh("flowing.waist", {},
                    [] {
                      return TwoSidedLathe({{0.143f, 0.1f}, {0.165f, 0.0f}, {0.176f, -0.07f}}, 28);
                    }),
             M::Primary);
  for (const char* leg : {"UpperLeg.L", "UpperLeg.R"})
    c.BonePart(
        leg, "Panel",
        c.Mesh("flowing.panel", {length, flare},
               [&] {
                 return TwoSidedLathe(
                     {{0.086f, 0.02f}, {0.09f + flare * 0.5f, -length * 0.5f}, {0.095f + flare, -length}},
                     20);
               }),
        M::Primary);
  if (c.I("waistband"))
    c.BonePart("Hips", "Waistband",
               c.Mesh("skirt.waistband", {}, [] { return MeshBuilder::Torus(0.145f, 0.011f, 28, 6); }),
               M::Accent, {0, 0.09f, 0});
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

void Sneaker(ShapeContext& c) {
  const float height = c.P("height"), sole = c.P("sole");
  const int stripes = c.I("stripes");
  Feet(c, "Sole", Sole(c, sole), M::Secondary, {0, kSoleY + sole / 2, 0.055f});
  Feet(c, "Upper",
       c.Mesh("sneaker.upper", {height},
              [&] {
                return MeshBuilder::RoundedBox({0.086f, height, 0.205f}, 0.03f, 3);
              }),
       M::Primary, {0, kSoleY + sole + height / 2 - 0.004f, 0.05f});
  if (stripes > 0)
    Feet(c, "Stripes",
         c.Mesh("sneaker.stripes", {float(stripes), height},
                [&] {
                  MeshPtr stripe = MeshBuilder::RoundedBox({0.09f, 0.009f, 0.05f}, 0.003f, 1);
                  std::vector<engine::CombineInstance> all;
                  for (int k = 0; k < stripes; ++k)
                    all.push_back(
                        {stripe.get(), Pose({0, 0, -0.02f + 0.028f * k}, Euler(55, 0, 0)), std::nullopt});
                  return MeshBuilder::Combine(all);
                }),
         M::Accent, {0, kSoleY + sole + height * 0.45f, 0.05f});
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
                 c.Mesh("boot.cuff", {}, [] { return MeshBuilder::Torus(0.064f, 0.011f, 18, 6); }), M::Accent,
                 {0, -0.37f + shaft + 0.02f, 0});
  }
}

void Heel(ShapeContext& c) {
  const float heel = c.P("heel");
  Feet(c, "Sole", Sole(c, 0.01f, 0.078f, 0.2f), M::Secondary, {0, kSoleY + 0.005f, 0.055f});
  Feet(c, "Upper",
       c.Mesh("heel.upper", {},
              [] {
                return MeshBuilder::RoundedBox({0.075f, 0.045f, 0.185f}, 0.02f, 3);
              }),
       M::Primary, {0, kSoleY + 0.032f, 0.05f});
  Feet(c, "Heel", c.Mesh("heel.heel", {heel}, [&] { return MeshBuilder::Frustum(0.008f, 0.015f, heel, 10); }),
       M::Accent, {0, kSoleY + heel / 2, -0.04f});
  if (c.I("toe"))
    Feet(c, "Toe", c.Mesh("heel.toe", {}, [] { return MeshBuilder::Sphere(0.04f, 14, 8); }), M::Primary,
         {0, kSoleY + 0.022f, 0.14f}, {1, 0, 0, 0}, {0.9f, 0.5f, 1.5f});
  if (c.I("strap"))
    Feet(c, "Strap", c.Mesh("heel.strap", {}, [] { return MeshBuilder::Torus(0.05f, 0.005f, 20, 6); }),
         M::Accent, {0, -0.01f, 0});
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

void Slipper(ShapeContext& c) {
  const float pompom = c.P("pompom");
  const int fluffy = c.I("fluffy");
  Feet(c, "Body",
       c.Mesh("slipper.body", {float(fluffy)},
              [&] {
                return MeshBuilder::RoundedBox({fluffy ? 0.11f : 0.098f, 0.07f, 0.23f},
                                               fluffy ? 0.034f : 0.02f, 3);
              }),
       M::Primary, {0, kSoleY + 0.04f, 0.05f});
  Feet(c, "Sole", Sole(c, 0.01f, 0.1f, 0.23f), M::Secondary, {0, kSoleY + 0.005f, 0.05f});
  if (pompom > 0.008f)
    Feet(c, "Pompom", c.Mesh("slipper.pompom", {pompom}, [&] { return MeshBuilder::Sphere(pompom, 12, 8); }),
         M::Accent, {0, kSoleY + 0.075f, 0.12f});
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
  if (family == "cocktail")
    profile = {{0.14f, 0.11f}, {0.17f, 0.0f}, {0.2f + flare, hem}};
  else if (family == "ballgown")
    profile = {{0.14f, 0.11f}, {0.2f, 0.04f}, {0.27f + 0.5f * flare, -0.25f}, {0.3f + flare, hem}};
  else if (family == "mermaid")
    profile = {{0.14f, 0.11f}, {0.17f, 0.0f}, {0.172f, 0.1f - length * 0.7f}, {0.19f + flare, hem}};
  else
    profile = {{0.14f, 0.11f}, {0.165f, 0.0f}, {0.18f + 0.4f * flare, -0.45f * length}, {0.19f + flare, hem}};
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
               M::Secondary);
  if (sleeves == 1 || sleeves == 2) Sleeves(c, sleeves == 2, M::Primary);
  if (sleeves == 3)
    for (const char* arm : {"UpperArm.L", "UpperArm.R"})
      c.BonePart(arm, "Puff", c.Mesh("dress.puff", {}, [] { return MeshBuilder::Sphere(0.07f, 14, 10); }),
                 M::Secondary, {0, -0.02f, 0}, {1, 0, 0, 0}, {1, 0.85f, 1});
  if (c.I("belt"))
    c.BonePart("Spine", "Belt",
               c.Mesh("dress.belt", {}, [] { return MeshBuilder::Torus(0.132f, 0.01f, 28, 6); }), M::Accent,
               {0, 0.02f, 0});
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
