// Garments of the head: hats, hairs and glasses, in the head bone's space (the joint at the top of the
// neck; the head is a ball of radius 0.10 whose centre is 9 cm above it).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "catalogue/TemplateInternal.h"

namespace template_detail {
namespace {

using engine::MeshBuilder;
using M = PartMaterial;

// Hairs keep above the hat line inside this ball about the head's centre and hats clear it, so that
// any hat sits on any hair; a bigger hair says where hats go on it instead (HatSeat). What stands up
// from a hair's crown (a bun, spikes) is named "Crest…"; a hat whose crown covers the head says so with
// a "CoversCrest" node, and the wearer hides the crest under it.
constexpr float kHairRadius = 0.108f;

void CoversCrest(ShapeContext& c) { c.Part("CoversCrest", nullptr, M::Primary); }

// ---- hats -------------------------------------------------------------------------------------------

void Headphone(ShapeContext& c) {
  const float cup = c.P("cup"), band = c.P("band");
  const int square = c.I("squareCups");
  const float rb = kHairRadius + 0.01f, cupX = kHairRadius + 0.019f;
  c.Part("Band",
         c.Mesh("headphone.band", {rb, band},
                [&] {
                  return Tube(ArcPoints({0, 0, 0}, rb, 8, 172, 20), band, false);
                }),
         M::Secondary, kHeadCentre);
  const Vector3 cupsAt = kHeadCentre + Vector3(0, -0.01f, 0);
  c.Part("Cups",
         c.Mesh("headphone.cups", {cup, float(square), cupX},
                [&] {
                  MeshPtr one = square ? MeshBuilder::RoundedBox({0.034f, cup * 2, cup * 1.7f}, 0.01f, 3)
                                       : MeshBuilder::Cylinder(cup, 0.034f, 20);
                  Quaternion q = square ? Quaternion(1, 0, 0, 0) : Euler(0, 0, 90);
                  return Combined({{one, Pose({cupX, 0, 0}, q)}, {one, Pose({-cupX, 0, 0}, q)}});
                }),
         M::Primary, cupsAt);
  c.Part("CupCaps",
         c.Mesh("headphone.caps", {cup, cupX},
                [&] {
                  MeshPtr one = MeshBuilder::Cylinder(cup * 0.62f, 0.008f, 16);
                  float x = cupX + 0.019f;
                  return Combined(
                      {{one, Pose({x, 0, 0}, Euler(0, 0, 90))}, {one, Pose({-x, 0, 0}, Euler(0, 0, 90))}});
                }),
         M::Secondary, cupsAt);
  if (c.I("ears")) {
    c.Part("Ears",
           c.Mesh("headphone.ears", {rb},
                  [&] {
                    MeshPtr cone = MeshBuilder::Cone(0.03f, 0.055f, 12);
                    std::vector<engine::CombineInstance> ears;
                    for (float a : {55.0f, 125.0f}) {
                      Vector3 dir(std::cos(glm::radians(a)), std::sin(glm::radians(a)), 0);
                      ears.push_back({cone.get(), Pose(dir * (rb + 0.02f), AlongY(dir)), std::nullopt});
                    }
                    return MeshBuilder::Combine(ears);
                  }),
           M::Accent, kHeadCentre);
  }
  if (c.I("mic")) {
    const float x = -(cupX + 0.01f);
    c.Part("Mic",
           c.Mesh("headphone.mic", {x},
                  [&] {
                    return Tube({{x, -0.03f, 0.01f}, {x + 0.012f, -0.06f, 0.05f}, {-0.06f, -0.08f, 0.085f}},
                                0.004f, false);
                  }),
           M::Secondary, kHeadCentre);
    c.Part("MicTip", c.Mesh("headphone.mictip", {}, [] { return MeshBuilder::Sphere(0.011f, 10, 6); }),
           M::Accent, kHeadCentre + Vector3(-0.06f, -0.08f, 0.085f));
  }
}

void Band(ShapeContext& c) {
  const int ornament = c.I("ornament");
  const float size = c.P("size"), tilt = c.P("tilt"), thickness = c.P("thickness");
  const float rb = kHairRadius + thickness * 0.8f;
  const Frame band{kHeadCentre, Euler(tilt, 0, 0)};
  c.Part("Band",
         c.Mesh("band.arc", {rb, thickness},
                [&] {
                  return Tube(ArcPoints({0, 0, 0}, rb, 5, 175, 22), thickness, false);
                }),
         M::Primary, band.position, band.rotation);
  if (ornament == 0) return;
  const float a = glm::radians(58.0f);
  const Vector3 out = band.rotation * Vector3(std::cos(a), std::sin(a), 0);
  // Turned half towards the front, where the icon shows it face on.
  const Frame on{band.At(Vector3(std::cos(a), std::sin(a), 0) * (rb + 0.006f)),
                 engine::math::LookRotation(SafeNormalize(out + band.rotation * Vector3(0, 0, 1)))};
  if (ornament == 1) {
    c.Part("Flower",
           c.Mesh("band.flower", {size},
                  [&] {
                    MeshPtr petal = MeshBuilder::Sphere(size * 0.42f, 12, 8);
                    std::vector<engine::CombineInstance> petals;
                    for (int k = 0; k < 5; ++k) {
                      float pa = glm::radians(72.0f * k + 90);
                      Vector3 at(std::cos(pa) * size * 0.45f, std::sin(pa) * size * 0.45f, 0);
                      petals.push_back(
                          {petal.get(), Pose(at, Quaternion(1, 0, 0, 0), {1, 1, 0.45f}), std::nullopt});
                    }
                    return MeshBuilder::Combine(petals);
                  }),
           M::Secondary, on.position, on.rotation);
    c.Part("FlowerHeart",
           c.Mesh("band.flowerheart", {size}, [&] { return MeshBuilder::Sphere(size * 0.25f, 10, 6); }),
           M::Accent, on.At({0, 0, 0.006f}), on.rotation);
  } else if (ornament == 2) {
    c.Part("Bow", c.Mesh("band.bow", {size}, [&] { return MeshBuilder::Extrude(BowOutline(size), 0.012f); }),
           M::Secondary, on.position, on.rotation);
    c.Part("Knot", c.Mesh("band.knot", {size}, [&] { return MeshBuilder::Sphere(size * 0.22f, 10, 6); }),
           M::Accent, on.position, on.rotation);
  } else if (ornament == 3) {
    c.Part("Star",
           c.Mesh("band.star", {size},
                  [&] { return MeshBuilder::Extrude(StarOutline(5, size * 0.6f, size * 0.27f), 0.01f); }),
           M::Accent, on.position, on.rotation);
  } else {  // a round badge with a jewel in its middle
    c.Part("Badge",
           c.Mesh("band.badge", {size}, [&] { return MeshBuilder::Cylinder(size * 0.5f, 0.008f, 20); }),
           M::Secondary, on.position, on.rotation * Euler(90, 0, 0));
    c.Part("Jewel", c.Mesh("band.jewel", {size}, [&] { return MeshBuilder::Sphere(size * 0.22f, 10, 6); }),
           M::Accent, on.At({0, 0, 0.005f}), on.rotation);
  }
}

void Bow(ShapeContext& c) {
  const float size = c.P("size"), tilt = c.P("tilt");
  // The knot keeps the icon's proportion to the loops however small its own parameter.
  const float knot = std::max(c.P("knot"), size * 0.2f);
  const int place = c.I("place");
  // Wherever it is tied, a bow faces the front, where the icon shows it: standing on the top of the
  // head (0), high at one temple (1) or over the forehead (2); it sits on the hair, half sunk in it.
  Vector3 at, facing;
  float roll = tilt * 0.5f;
  if (place == 0) {
    at = {0, 0.94f, 0.34f}, facing = {0, 0.35f, 1};
  } else if (place == 1) {
    at = {0.6f, 0.66f, 0.45f}, facing = {0.45f, 0.25f, 1};
    roll = tilt * 0.4f - 15;
  } else {
    at = {0, 0.72f, 0.69f}, facing = {0, 0.55f, 1};
  }
  const Frame bow{kHeadCentre + SafeNormalize(at) * (kHairRadius + size * 0.16f),
                  engine::math::LookRotation(SafeNormalize(facing)) * Euler(0, 0, roll)};
  // Two loops flaring from the knot to squared ends, the icon's bow tie; the left one is the right one
  // turned half round, which keeps the outline going anticlockwise.
  c.Part(
      "Bow",
      c.Mesh("bow.loops", {size},
             [&] {
               std::vector<Vector2> outline;
               for (float side : {1.0f, -1.0f})
                 for (const Vector2& q : {Vector2{0, -0.16f}, Vector2{0.82f, -0.52f}, Vector2{0.97f, -0.4f},
                                          Vector2{1, 0}, Vector2{0.97f, 0.4f}, Vector2{0.82f, 0.52f}})
                   outline.push_back(Vector2{side * q.x, side * q.y} * size);
               return MeshBuilder::Extrude(outline, size * 0.3f);
             }),
      M::Primary, bow.position, bow.rotation);
  c.Part("Knot", c.Mesh("bow.knot", {knot}, [&] { return MeshBuilder::Sphere(knot, 12, 8); }), M::Secondary,
         bow.At({0, 0, size * 0.1f}), bow.rotation, {1, 1, 1.2f});
  if (c.I("tails")) {
    // Shorter over the forehead, so that they end above the eyes.
    const float len = size * (place == 2 ? 0.55f : 0.9f);
    c.Part("Tails",
           c.Mesh("bow.tails", {size, len},
                  [&] {
                    MeshPtr tail = MeshBuilder::RoundedBox({size * 0.28f, len, 0.004f}, 0.002f, 2);
                    return Combined({{tail, Pose({-size * 0.18f, -len * 0.5f, 0}, Euler(0, 0, -20))},
                                     {tail, Pose({size * 0.18f, -len * 0.5f, 0}, Euler(0, 0, 20))}});
                  }),
           M::Secondary, bow.At({0, 0, size * 0.12f}), bow.rotation);
  }
}

void Cap(ShapeContext& c) {
  const float brim = c.P("brim");
  const float rc = kHairRadius + 0.004f, lift = 0.025f;
  // The dome clears the hair's ball; a taller cap rises further over it.
  const float height = kHairRadius - lift + 0.006f + (c.P("height") - 0.04f) * 0.5f;
  const Vector3 base = kHeadCentre + Vector3(0, lift, 0);
  c.Part("Dome",
         c.Mesh("cap.dome", {rc, height},
                [&] {
                  std::vector<Vector2> profile;
                  for (int deg = 0; deg <= 90; deg += 10)
                    profile.push_back({rc * std::cos(glm::radians(float(deg))),
                                       height * std::sin(glm::radians(float(deg)))});
                  return MeshBuilder::Lathe(profile, 28);
                }),
         M::Primary, base);
  // The visor: half an oval hinged inside the dome's rim, narrower than the head and reaching `brim`
  // past the forehead, dipping a little so that the front sees it as a peak, not a line.
  const float hinge = rc * 0.6f, width = rc * 0.78f, reach = rc - hinge + brim;
  const float yaw = c.I("backwards") ? 180.0f : 0.0f;
  c.Part("Brim",
         c.Mesh("cap.brim", {width, reach},
                [&] {
                  std::vector<Vector2> outline;
                  for (int deg = 0; deg <= 180; deg += 12) {
                    float a = glm::radians(float(deg));
                    outline.push_back({width * std::cos(a), reach * std::sin(a)});
                  }
                  return MeshBuilder::Extrude(outline, 0.01f);
                }),
         M::Secondary, base + Euler(0, yaw, 0) * Vector3(0, 0, hinge), Euler(95, yaw, 0));
  c.Part("Button", c.Mesh("cap.button", {}, [] { return MeshBuilder::Sphere(0.011f, 10, 6); }), M::Accent,
         base + Vector3(0, height, 0));
}

void TopHat(ShapeContext& c) {
  const float height = c.P("height"), brim = c.P("brim");
  const float rc = kHairRadius * 0.93f;
  const Vector3 base = kHeadCentre + Vector3(0, 0.05f, 0);
  c.Part("Brim",
         c.Mesh("tophat.brim", {rc, brim},
                [&] {
                  return TwoSidedLathe({{rc * 0.9f, 0}, {rc + brim * 0.7f, 0}, {rc + brim, 0.012f}});
                }),
         M::Primary, base);
  c.Part("Crown",
         c.Mesh("tophat.crown", {rc, height},
                [&] {
                  return MeshBuilder::Lathe({{0, 0}, {rc, 0}, {rc * 1.06f, height}, {0, height}}, 28);
                }),
         M::Primary, base);
  if (c.I("ribbon"))
    c.Part("Ribbon",
           c.Mesh("tophat.ribbon", {rc},
                  [&] { return MeshBuilder::Frustum(rc + 0.003f, rc * 1.013f + 0.003f, 0.026f, 28); }),
           M::Secondary, base + Vector3(0, 0.018f, 0));
}

void Beret(ShapeContext& c) {
  const float size = c.P("size"), tilt = c.P("tilt");
  // Worn aslant, and lifted on its high side's hinge so that its low side still clears the hair.
  const float lean = tilt * 0.6f;
  const Frame beret{kHeadCentre + Vector3(0, 0.075f + 0.0005f * lean, -0.01f), Euler(-5, 0, lean)};
  const float r = kHeadRadius * 1.02f;
  c.Part("Beret", c.Mesh("beret.body", {r}, [&] { return MeshBuilder::Sphere(r, 24, 12); }), M::Primary,
         beret.position, beret.rotation, {size, 0.42f, size});
  c.Part("Rim", c.Mesh("beret.rim", {r}, [&] { return MeshBuilder::Torus(r * 0.93f, 0.008f, 28, 6); }),
         M::Secondary, beret.At({0, -0.012f, 0}), beret.rotation);
  if (c.I("stalk"))
    c.Part("Stalk", c.Mesh("beret.stalk", {}, [] { return MeshBuilder::Cylinder(0.006f, 0.022f, 8); }),
           M::Primary, beret.At({0, r * 0.42f + 0.008f, 0}), beret.rotation);
}

void SunHat(ShapeContext& c) {
  const float brim = c.P("brim"), droop = c.P("droop");
  const float r0 = kHairRadius;
  const Vector3 base = kHeadCentre + Vector3(0, 0.03f, 0);
  c.Part("Hat",
         c.Mesh("sunhat.hat", {r0, brim, droop},
                [&] {
                  return TwoSidedLathe({{r0 + brim, -droop},
                                        {r0 + brim * 0.5f, -droop * 0.3f},
                                        {r0, 0},
                                        {r0 * 0.97f, 0.05f},
                                        {r0 * 0.8f, 0.085f},
                                        {r0 * 0.45f, 0.1f},
                                        {0, 0.105f}},
                                       32);
                }),
         M::Primary, base);
  if (c.I("ribbon"))
    c.Part("Ribbon",
           c.Mesh("sunhat.ribbon", {r0},
                  [&] { return MeshBuilder::Frustum(r0 + 0.004f, r0 * 0.985f + 0.004f, 0.022f, 28); }),
           M::Secondary, base + Vector3(0, 0.013f, 0));
}

void Beanie(ShapeContext& c) {
  const float pompom = c.P("pompom");
  const float rc = kHairRadius + 0.006f;
  // Over the crown of the hair, a taller beanie further.
  const float height = rc + (c.P("height") - 0.07f) * 0.6f;
  c.Part("Dome",
         c.Mesh("beanie.dome", {rc, height},
                [&] {
                  std::vector<Vector2> profile;
                  for (int deg = 0; deg <= 90; deg += 10)
                    profile.push_back({rc * std::cos(glm::radians(float(deg))),
                                       height * std::sin(glm::radians(float(deg)))});
                  return MeshBuilder::Lathe(profile, 28);
                }),
         M::Primary, kHeadCentre);
  if (c.I("cuff"))
    c.Part("Cuff",
           c.Mesh("beanie.cuff", {rc},
                  [&] { return MeshBuilder::Frustum(rc + 0.007f, rc + 0.004f, 0.035f, 28); }),
           M::Secondary, kHeadCentre + Vector3(0, 0.0175f, 0));
  if (pompom > 0.008f)
    c.Part("Pompom", c.Mesh("beanie.pompom", {pompom}, [&] { return MeshBuilder::Sphere(pompom, 14, 10); }),
           M::Accent, kHeadCentre + Vector3(0, height + pompom * 0.6f, 0));
}

void WitchHat(ShapeContext& c) {
  const float height = c.P("height"), brim = c.P("brim");
  const float rc = kHairRadius * 0.93f;
  const Vector3 base = kHeadCentre + Vector3(0, 0.05f, 0);
  c.Part("Brim",
         c.Mesh("witch.brim", {rc, brim},
                [&] {
                  return TwoSidedLathe({{rc * 0.9f, 0}, {rc + brim, 0}, {rc + brim + 0.01f, 0.01f}});
                }),
         M::Primary, base);
  if (c.I("bend")) {
    c.Part("Crown",
           c.Mesh("witch.lower", {rc, height},
                  [&] { return MeshBuilder::Frustum(rc, rc * 0.5f, height * 0.55f, 24); }),
           M::Primary, base + Vector3(0, height * 0.275f, 0));
    const Quaternion bend = Euler(0, 0, -30);
    c.Part("Tip",
           c.Mesh("witch.tip", {rc, height}, [&] { return MeshBuilder::Cone(rc * 0.5f, height * 0.5f, 24); }),
           M::Primary, base + Vector3(0, height * 0.55f, 0) + bend * Vector3(0, height * 0.25f, 0), bend);
  } else {
    c.Part("Crown", c.Mesh("witch.cone", {rc, height}, [&] { return MeshBuilder::Cone(rc, height, 24); }),
           M::Primary, base + Vector3(0, height * 0.5f, 0));
  }
  c.Part("Band",
         c.Mesh("witch.band", {rc},
                [&] { return MeshBuilder::Frustum(rc + 0.002f, rc * 0.95f + 0.002f, 0.024f, 24); }),
         M::Secondary, base + Vector3(0, 0.012f, 0));
  c.Part("Buckle",
         c.Mesh("witch.buckle", {},
                [] {
                  return MeshBuilder::RoundedBox({0.03f, 0.024f, 0.006f}, 0.003f, 2);
                }),
         M::Metal, base + Vector3(0, 0.012f, rc + 0.003f));
}

// A crown's ring whose top edge rises to `points` points, flaring a little as it rises; both sides.
MeshPtr CrownRing(float r, float valley, float peak, int points) {
  const int around = points * 8;
  MeshBuilder b;
  for (int side = 0; side < 2; ++side) {
    const auto base = static_cast<uint32_t>(b.vertexCount());
    for (int j = 0; j <= around; ++j) {
      const float a = 2 * kPi * (j % around) / around;
      // A triangle wave: a point every 8 columns.
      const float t = std::fabs(static_cast<float>(j % 8) / 4 - 1);
      const float top = valley + (peak - valley) * (1 - t);
      const float rt = r * (1 + 0.06f * top / peak);
      b.AddVertex({r * std::cos(a), 0, r * std::sin(a)}, {0, 1, 0}, {static_cast<float>(j) / around, 0});
      b.AddVertex({rt * std::cos(a), top, rt * std::sin(a)}, {0, 1, 0}, {static_cast<float>(j) / around, 1});
    }
    for (int j = 0; j < around; ++j) {
      const uint32_t lo = base + 2 * j, hi = lo + 1;
      if (side == 0)
        b.AddQuad(lo, hi, hi + 2, lo + 2);
      else
        b.AddQuad(lo, lo + 2, hi + 2, hi);
    }
  }
  MeshPtr mesh = b.Build("CrownRing");
  mesh->RecalculateNormals();
  return mesh;
}

void Crown(ShapeContext& c) {
  const int points = std::max(c.I("points"), 3);
  const float height = c.P("height");
  const float r = kHeadRadius * 0.92f;
  const Vector3 base = kHeadCentre + Vector3(0, 0.065f, 0);
  // As the icon draws it: points in the primary colour over a band of the secondary, gems on the band.
  c.Part("Points",
         c.Mesh("crown.points", {r, height, float(points)},
                [&] { return CrownRing(r, height * 0.45f, height, points); }),
         M::Primary, base);
  c.Part("Band",
         c.Mesh("crown.band", {r, height},
                [&] { return TwoSidedLathe({{r * 1.015f, 0}, {r * 1.04f, height * 0.32f}}); }),
         M::Secondary, base);
  if (c.I("gems"))
    c.Part("Gems",
           c.Mesh("crown.gems", {r, height, float(points)},
                  [&] {
                    MeshPtr gem = MeshBuilder::Sphere(0.009f, 6, 2);
                    std::vector<engine::CombineInstance> all;
                    for (int k = 0; k < points; ++k) {
                      float a = 2 * kPi * (k + 0.5f) / points;
                      all.push_back({gem.get(),
                                     Pose({r * 1.05f * std::cos(a), height * 0.16f, r * 1.05f * std::sin(a)}),
                                     std::nullopt});
                    }
                    return MeshBuilder::Combine(all);
                  }),
           M::Accent, base);
}

void Cowboy(ShapeContext& c) {
  const float brim = c.P("brim"), height = c.P("height"), curl = c.P("curl");
  const float r0 = kHairRadius;
  const Vector3 base = kHeadCentre + Vector3(0, 0.03f, 0);
  const Vector3 oval{1, 1, 1.12f};
  c.Part("Brim",
         c.Mesh("cowboy.brim", {r0, brim, curl},
                [&] {
                  return TwoSidedLathe({{r0 * 0.9f, 0}, {r0 + brim * 0.6f, 0}, {r0 + brim, curl}}, 32);
                }),
         M::Primary, base, {1, 0, 0, 0}, oval);
  c.Part("Crown",
         c.Mesh("cowboy.crown", {r0, height},
                [&] {
                  return MeshBuilder::Lathe({{0, 0},
                                             {r0, 0},
                                             {r0 * 0.97f, height * 0.55f},
                                             {r0 * 0.86f, height * 0.84f},
                                             {r0 * 0.6f, height},
                                             {r0 * 0.25f, height * 0.97f},
                                             {0, height * 0.94f}},
                                            28, 60);
                }),
         M::Primary, base, {1, 0, 0, 0}, oval);
  c.Part("Band",
         c.Mesh("cowboy.band", {r0},
                [&] { return MeshBuilder::Frustum(r0 + 0.002f, r0 * 0.99f + 0.002f, 0.018f, 28); }),
         M::Secondary, base + Vector3(0, 0.012f, 0), {1, 0, 0, 0}, oval);
}

// ---- glasses ----------------------------------------------------------------------------------------

std::vector<Vector2> LensOutline(const std::string& family, float size) {
  if (family == "square") return RoundedRectOutline(size * 2.2f, size * 1.6f, size * 0.3f);
  if (family == "heart") return HeartOutline(size * 1.05f);
  if (family == "star") return StarOutline(5, size * 1.25f, size * 0.6f);
  if (family == "cateye") {
    std::vector<Vector2> p = EllipseOutline(size * 1.1f, size * 0.75f, 24);
    for (Vector2& q : p)
      if (q.x > 0 && q.y > 0) q.y += q.x * q.y / (size * 1.1f * size * 0.75f) * size * 0.5f;  // the flick
    return p;
  }
  return EllipseOutline(size, size * 0.95f, 24);
}

void Glasses(ShapeContext& c) {
  const float size = c.P("size"), frame = c.P("frame");
  const float cx = size * 1.15f + 0.008f, cy = 0.085f, cz = 0.106f;
  const std::vector<Vector2> outline = LensOutline(c.d.family, size);
  auto lensPath = [&](float side) {
    std::vector<Vector3> path;
    for (const Vector2& q : outline) path.push_back({side * (cx + q.x), cy + q.y, cz});
    if (side < 0) std::reverse(path.begin(), path.end());
    return path;
  };
  c.Part(
      "Rims",
      c.Mesh("glasses." + c.d.family, {size, frame},
             [&] {
               MeshPtr right = Tube(lensPath(1), frame, true, 6), left = Tube(lensPath(-1), frame, true, 6);
               float gap = cx - size * 0.95f;
               MeshPtr bridge = Tube(ArcPoints({0, cy + size * 0.3f, cz}, gap, 15, 165, 8), frame, false, 6);
               std::vector<Vector3> temple{{cx + size * 1.05f, cy + size * 0.25f, cz},
                                           {0.104f, cy + size * 0.25f, cz - 0.02f},
                                           {0.106f, cy + 0.01f, -0.02f},
                                           {0.1f, cy - 0.02f, -0.05f}};
               std::vector<Vector3> mirrored = temple;
               for (Vector3& p : mirrored) p.x = -p.x;
               MeshPtr t1 = Tube(temple, frame * 0.8f, false, 6), t2 = Tube(mirrored, frame * 0.8f, false, 6);
               return Combined({{right, engine::Matrix4(1)},
                                {left, engine::Matrix4(1)},
                                {bridge, engine::Matrix4(1)},
                                {t1, engine::Matrix4(1)},
                                {t2, engine::Matrix4(1)}});
             }),
      M::Primary);
  c.Part("Lenses",
         c.Mesh("glasses.lens." + c.d.family, {size},
                [&] {
                  MeshPtr lens = MeshBuilder::Extrude(outline, 0.0015f);
                  return Combined({{lens, Pose({cx, cy, cz - 0.001f})},
                                   {lens, Pose({-cx, cy, cz - 0.001f}, {1, 0, 0, 0}, {-1, 1, 1})}});
                }),
         M::Lens);
}

// ---- hair -------------------------------------------------------------------------------------------

// A hair's crown: a shell over the head from its hairline up, its edge folded in to the skin so that it
// reads as a mass of hair and not a bowl. Angles in degrees: `a` about the head's axis (+x is 0, the
// front, +z, is 90), elevations from the head's equator.
struct HairCrown {
  float front = 38, side = -20, back = -40;  // the hairline's elevation there
  int fringe = 0;                            // 1 straight, 2 swept to one side, 3 pointed bangs
  float radius = 0.106f;                     // of the shell about the head's centre …
  Vector3 ball{0, 0, 0};                     // … or, for a ball of hair, its centre from the head's
  float ballRadius = 0;
};

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The hairline at the front, where the face is (phi: degrees from the middle of the face).
float FrontEdge(const HairCrown& h, float phi) {
  switch (h.fringe) {
    case 1: return 21;                                                        // straight across the brow
    case 2: return 21 + 16 * Smooth((phi + 35) / 70);                         // low on one side, swept up
    case 3: return 21 + 7 * std::fabs(std::fmod(std::fabs(phi) + 60, 14.0f) / 7 - 1);  // pointed locks
    default: return h.front;
  }
}

float HairEdge(const HairCrown& h, float a) {
  float phi = std::remainder(a - 90, 360.0f);  // 0 in the middle of the face
  const float p = std::fabs(phi);
  constexpr float kFace = 38, kTemple = 85;  // the face's half width; where the sides begin
  if (p <= kFace) return FrontEdge(h, phi);
  const float front = FrontEdge(h, phi < 0 ? -kFace : kFace);
  if (p <= kTemple) return front + (h.side - front) * Smooth((p - kFace) / (kTemple - kFace));
  return h.side + (h.back - h.side) * Smooth((p - kTemple) / 75);
}

// How far the crown's surface lies from the head's centre along `dir`.
float CrownRadius(const HairCrown& h, const Vector3& dir) {
  if (h.ballRadius <= 0) return h.radius;
  // Where the ray from the head's centre leaves the ball.
  const float along = glm::dot(dir, h.ball);
  return along + std::sqrt(std::max(along * along - glm::dot(h.ball, h.ball) + h.ballRadius * h.ballRadius, 0.0f));
}

MeshPtr CrownMesh(const HairCrown& h) {
  constexpr int kAround = 96, kUp = 12;
  constexpr float kSkin = kHeadRadius * 0.97f;  // the fold ends inside the head
  MeshBuilder b;
  auto dir = [](float a, float e) {
    const float ar = glm::radians(a), er = glm::radians(e);
    return Vector3(std::cos(er) * std::cos(ar), std::sin(er), std::cos(er) * std::sin(ar));
  };
  // Rows from the fold's inner edge to the crown; row 1 repeats row 0's edge so that the fold keeps a
  // hard edge of its own.
  std::vector<uint32_t> row(kUp + 3);
  for (int k = 0; k < kUp + 3; ++k) {
    row[k] = static_cast<uint32_t>(b.vertexCount());
    for (int j = 0; j <= kAround; ++j) {
      const float a = 360.0f * (j % kAround) / kAround, edge = HairEdge(h, a);
      Vector3 at;
      if (k == 0) {
        at = dir(a, edge + 2) * kSkin;
      } else {
        const float t = k < 2 ? 0.0f : static_cast<float>(k - 2) / kUp;
        const float e = edge + (90 - edge) * t;
        at = dir(a, e) * CrownRadius(h, dir(a, e));
      }
      b.AddVertex(kHeadCentre + at, {0, 1, 0}, {static_cast<float>(j) / kAround, k < 2 ? 0.0f : (k - 2.0f) / kUp});
    }
  }
  for (int k = 1; k < kUp + 3; ++k) {
    if (k == 2) continue;
    for (int j = 0; j < kAround; ++j)
      b.AddQuad(row[k - 1] + j, row[k] + j, row[k] + j + 1, row[k - 1] + j + 1);
  }
  MeshPtr mesh = b.Build("HairCrown");
  mesh->RecalculateNormals();
  return mesh;
}

// Where a hat goes on this hair, as a pose of the hat holder in the head bone's space; hats are made to
// clear kHairRadius about the head's centre, so a bigger hair seats them larger.
void HatSeat(ShapeContext& c, const HairCrown& h) {
  if (h.ballRadius <= kHairRadius) return;
  const float scale = h.ballRadius / kHairRadius;
  c.Part("HatSeat", nullptr, M::Hair, kHeadCentre + h.ball - kHeadCentre * scale, {1, 0, 0, 0},
         {scale, scale, scale});
}

void Hair(ShapeContext& c) {
  const float volume = c.P("volume"), length = c.P("length");
  const std::string& style = c.d.family;
  const float fuller = std::clamp((volume - 1) / 0.25f, 0.0f, 1.0f);
  HairCrown crown;
  crown.fringe = c.I("fringe");
  crown.radius = 0.104f + 0.004f * fuller;
  if (style == "ponytail" || style == "bun") crown.front = 40, crown.side = -10, crown.back = -35;
  if (style == "twintails") crown.side = -15, crown.back = -35;
  if (style == "spiky") crown.front = 42, crown.side = -5, crown.back = -30;
  if (style == "pixie") crown.side = -8, crown.back = -30, crown.fringe = 2;  // the pixie's swept fringe
  if (style == "afro") {
    // A ball of hair round the head, as wide again as a cap by a quarter.
    crown.front = 30, crown.side = -30, crown.back = -50;
    crown.ball = {0, 0.02f, -0.015f};
    crown.ballRadius = 0.128f + 0.04f * (volume - 1);
  }
  const float rh = crown.radius;
  c.Part("Cap",
         c.Mesh("hair.crown",
                {crown.front, crown.side, crown.back, float(crown.fringe), rh, crown.ball.y, crown.ballRadius},
                [&] { return CrownMesh(crown); }),
         M::Hair);
  HatSeat(c, crown);

  if (style == "bob" || style == "long" || style == "pixie") {
    // Open over the face, wider than the face so that it shows from three quarters too.
    std::vector<Vector2> profile;
    float from = 147, to = 393;
    if (style == "bob") {
      profile = {{rh * 0.88f, 0.045f}, {rh * 1.05f, 0.0f}, {rh * 1.02f, -0.05f - 0.05f * length}};
    } else if (style == "long") {
      profile = {{rh * 0.88f, 0.045f},
                 {rh * 1.06f, 0.0f},
                 {rh * 1.04f, -0.08f},
                 {rh * 1.1f + 0.02f * length, -0.18f - 0.17f * length}};
      from = 145, to = 395;
    } else {
      profile = {{rh, 0.0f}, {rh * 0.98f, -0.05f}};
      from = 170, to = 370;
    }
    c.Part("Shell",
           c.Mesh("hair.shell." + style, {rh, length}, [&] { return Revolve(profile, from, to, 22, true); }),
           M::Hair, kHeadCentre);
  } else if (style == "ponytail") {
    // Tied low behind one ear, under the brim of any hat, and falling past the shoulder, where the
    // icon shows it from the front.
    const float len = 0.13f + 0.15f * length;
    const Vector3 behind = SafeNormalize({0.62f, 0, -0.78f});
    const Frame tie{kHeadCentre + behind * (rh + 0.004f) + Vector3(0, -0.03f, 0),
                    engine::math::LookRotation(behind) * Euler(14, 0, 0)};
    c.Part(
        "Tail",
        c.Mesh("hair.tail", {volume, len}, [&] { return MeshBuilder::Capsule(0.032f * volume, len, 14, 4); }),
        M::Hair, tie.At({0, -len / 2, 0.02f}), tie.rotation * Euler(-12, 0, 0));
    c.Part("Tie", c.Mesh("hair.tie", {}, [] { return MeshBuilder::Torus(0.02f, 0.007f, 14, 6); }), M::Accent,
           tie.position, tie.rotation * Euler(70, 0, 0));
  } else if (style == "bun") {
    const Vector3 at = kHeadCentre + Vector3(0, 0.095f * volume, -0.045f);
    c.Part("CrestBun", c.Mesh("hair.bun", {volume}, [&] { return MeshBuilder::Sphere(0.052f * volume, 16, 10); }),
           M::Hair, at);
    c.Part(
        "CrestTie",
        c.Mesh("hair.buntie", {volume}, [&] { return MeshBuilder::Torus(0.035f * volume, 0.007f, 16, 6); }),
        M::Accent, at - Vector3(0, 0.03f * volume, -0.01f), Euler(-30, 0, 0));
  } else if (style == "twintails") {
    // Tied at the sides below the hat line.
    const float len = 0.12f + 0.14f * length;
    for (float side : {-1.0f, 1.0f}) {
      const Frame tie{kHeadCentre + Vector3(side * (rh + 0.004f), -0.03f, -0.03f), Euler(0, 0, side * 12)};
      c.Part("Tail",
             c.Mesh("hair.twintail", {volume, len},
                    [&] { return MeshBuilder::Capsule(0.028f * volume, len, 14, 4); }),
             M::Hair, tie.At({0, -len / 2, 0}), tie.rotation);
      c.Part("Tie", c.Mesh("hair.tie", {}, [] { return MeshBuilder::Torus(0.02f, 0.007f, 14, 6); }),
             M::Accent, tie.position, Euler(0, 0, side * 12 + 90));
    }
  } else if (style == "spiky") {
    const int spikes = 6 + c.I("strands") / 2;
    c.Part("CrestSpikes",
           c.Mesh("hair.spikes", {rh, length, float(spikes)},
                  [&] {
                    MeshPtr cone = MeshBuilder::Cone(0.024f, 0.05f + 0.03f * length, 10);
                    std::vector<engine::CombineInstance> all;
                    for (int k = 0; k < spikes; ++k) {
                      // Round the back and the crown, leaving the face.
                      float az = glm::radians(155.0f + 230.0f * k / std::max(spikes - 1, 1));
                      float el = glm::radians(k % 2 ? 55.0f : 25.0f);
                      Vector3 dir(std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az));
                      all.push_back({cone.get(), Pose(dir * rh * 0.95f, AlongY(dir)), std::nullopt});
                    }
                    return MeshBuilder::Combine(all);
                  }),
           M::Hair, kHeadCentre + Vector3(0, 0.01f, 0));
  }
}

}  // namespace

void BuildHat(ShapeContext& c) {
  const std::string& f = c.d.family;
  if (f == "headphone") return Headphone(c);
  if (f == "band") return Band(c);
  if (f == "bow") return Bow(c);
  if (f == "crown") return Crown(c), CoversCrest(c);
  if (f == "cap") return Cap(c), CoversCrest(c);
  if (f == "tophat") return TopHat(c), CoversCrest(c);
  if (f == "beret") return Beret(c), CoversCrest(c);
  if (f == "sunhat") return SunHat(c), CoversCrest(c);
  if (f == "beanie") return Beanie(c), CoversCrest(c);
  if (f == "witch") return WitchHat(c), CoversCrest(c);
  if (f == "cowboy") return Cowboy(c), CoversCrest(c);
  throw UnknownFamily(c);
}

void BuildHair(ShapeContext& c) { Hair(c); }

void BuildGlasses(ShapeContext& c) { Glasses(c); }

}  // namespace template_detail
