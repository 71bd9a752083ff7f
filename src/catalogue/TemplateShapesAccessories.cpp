// Accessories: bags in the right hand's space, wings on the back of the chest, necklaces and scarves
// round the neck.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "catalogue/TemplateInternal.h"

namespace template_detail {
namespace {

using engine::MeshBuilder;
using M = PartMaterial;

// ---- bags -------------------------------------------------------------------------------------------

void Bag(ShapeContext& c) {
  const float width = c.P("width"), height = c.P("height"), depth = c.P("depth");
  const int handle = c.I("handle");
  const std::string& family = c.d.family;
  const float grip = -0.075f;  // where the hand closes, in the hand bone's space
  const float hr = handle == 2 ? 0.11f : width * 0.28f;
  const float top = handle == 0 ? -0.065f : grip - hr;
  const float yc = top - height / 2;
  const Vector3 body{0.01f, yc, 0};
  const Quaternion sideways = Euler(0, 90, 0);  // outlines face the sides, away from the leg
  if (family == "tote") {
    c.Part("Body",
           c.Mesh("bag.tote", {width, height, depth},
                  [&] {
                    return MeshBuilder::Extrude({{-width * 0.4f, -height / 2},
                                                 {width * 0.4f, -height / 2},
                                                 {width / 2, height / 2},
                                                 {-width / 2, height / 2}},
                                                depth);
                  }),
           M::Primary, body, sideways);
  } else if (family == "purse") {
    c.Part("Body", c.Mesh("bag.purse", {}, [] { return MeshBuilder::Sphere(0.5f, 20, 14); }), M::Primary,
           body, {1, 0, 0, 0}, {depth, height, width});
  } else if (family == "bucket") {
    c.Part("Body",
           c.Mesh("bag.bucket", {width, height},
                  [&] {
                    return TwoSidedLathe(
                        {{0, -height / 2}, {width * 0.34f, -height / 2}, {width * 0.4f, height / 2}}, 24);
                  }),
           M::Primary, body);
    c.Part("Rim",
           c.Mesh("bag.bucketrim", {width, height},
                  [&] { return MeshBuilder::Torus(width * 0.4f, 0.007f, 24, 6); }),
           M::Secondary, body + Vector3(0, height / 2, 0));
  } else if (family == "heartbag") {
    c.Part("Body",
           c.Mesh("bag.heart", {width, depth},
                  [&] { return MeshBuilder::Extrude(HeartOutline(width * 0.45f), depth); }),
           M::Primary, body, sideways);
  } else {
    c.Part("Body",
           c.Mesh("bag.handbag", {width, height, depth},
                  [&] {
                    return MeshBuilder::RoundedBox({depth, height, width}, std::min(0.02f, depth * 0.4f), 3);
                  }),
           M::Primary, body);
  }
  if (handle > 0) {
    const float stretch = handle == 2 ? width * 0.35f / hr : 1.0f;
    c.Part(
        "Handle",
        c.Mesh("bag.handle", {hr, stretch},
               [&] {
                 return Tube(ArcPoints({0, 0, 0}, hr, 0, 180, 14, {0, 0, stretch}, {0, 1, 0}), 0.006f, false);
               }),
        M::Secondary, {0.01f, top, 0});
  }
  if (c.I("clasp"))
    c.Part("Clasp",
           c.Mesh("bag.clasp", {depth},
                  [&] {
                    return MeshBuilder::RoundedBox({depth + 0.006f, 0.022f, 0.03f}, 0.004f, 2);
                  }),
           M::Metal, {0.01f, top - 0.02f, 0});
}

// ---- wings ------------------------------------------------------------------------------------------

// A sine that rounding never takes below zero, for fractional powers of it.
float Sine(float radians) { return std::max(0.0f, std::sin(radians)); }

// One right-hand wing (x >= 0) as a polar outline about its root, normalised to about 1 x 0.6.
std::vector<Vector2> WingOutline(const std::string& family) {
  std::vector<Vector2> p{{0, 0}};
  auto polar = [&](float from, float to, auto radius) {
    for (float a = from; a <= to + 0.01f; a += 5) {
      float r = radius(a), t = glm::radians(a);
      p.push_back({r * std::cos(t), r * std::sin(t) * 0.6f});
    }
  };
  auto lobe = [](float a, float centre, float width) {
    return std::exp(-((a - centre) / width) * ((a - centre) / width));
  };
  if (family == "angel")
    polar(-35, 75, [](float a) {
      float body = 0.35f + 0.75f * std::pow(Sine(kPi * (a + 35) / 110), 0.6f);
      return body * (a < 35 ? 1 - 0.1f * std::fabs(std::sin(glm::radians(a) * 15)) : 1.0f);
    });
  else if (family == "bat")
    polar(-45, 40, [](float a) {
      float t = (a + 45) / 85;
      return 0.3f + 0.8f * (1 - 0.35f * std::fabs(std::sin(3 * kPi * t))) * std::pow(Sine(kPi * t), 0.3f);
    });
  else if (family == "fairy")
    polar(-70, 85, [&](float a) { return 0.12f + 1.0f * lobe(a, 45, 22) + 0.6f * lobe(a, -40, 16); });
  else
    polar(-80, 85, [](float a) {
      return a >= 0 ? 0.2f + 0.9f * std::pow(Sine(kPi * a / 85), 0.7f)
                    : 0.2f + 0.65f * std::pow(Sine(kPi * -a / 80), 0.7f);
    });
  return p;
}

void Wings(ShapeContext& c) {
  const float span = c.P("span"), height = c.P("height"), spread = c.P("spread");
  const Vector3 root{0, 0.12f, -0.16f};
  std::vector<Vector2> outline = WingOutline(c.d.family);
  for (Vector2& q : outline) q = {q.x * span, q.y * height / 0.6f * 0.5f};
  auto poses = [&](float inset) {
    return std::pair{Pose({inset, 0, 0}, Euler(0, spread, 0)),
                     Pose({-inset, 0, 0}, Euler(0, -spread, 0), {-1, 1, 1})};
  };
  c.Part("Wings",
         c.Mesh("wing." + c.d.family, {span, height, spread},
                [&] {
                  MeshPtr wing = MeshBuilder::Extrude(outline, 0.012f);
                  auto [right, left] = poses(0.012f);
                  return Combined({{wing, right}, {wing, left}});
                }),
         M::Primary, root);
  if (c.I("spots"))
    c.Part(
        "Spots",
        c.Mesh("wing.spots." + c.d.family, {span, height, spread},
               [&] {
                 MeshPtr spot = MeshBuilder::Sphere(1, 10, 6);
                 auto [right, left] = poses(0.012f);
                 std::vector<engine::CombineInstance> all;
                 for (float f : {0.35f, 0.6f, 0.8f}) {
                   // Spots along the wing's middle line, where every family has surface.
                   const Vector2& q = outline[outline.size() * 2 / 3];
                   Vector3 at(q.x * f, q.y * f, 0);
                   float r = span * 0.06f;
                   for (const engine::Matrix4& side : {right, left})
                     all.push_back({spot.get(), side * Pose(at, {1, 0, 0, 0}, {r, r, 0.009f}), std::nullopt});
                 }
                 return MeshBuilder::Combine(all);
               }),
        M::Accent, root);
}

// ---- necks ------------------------------------------------------------------------------------------

// A loop round the neck's base that drops to the front, in the neck bone's space.
std::vector<Vector3> NecklacePath(float drop, int steps = 24) {
  std::vector<Vector3> path;
  for (int k = 0; k < steps; ++k) {
    float a = 2 * kPi * k / steps, front = std::pow((1 + std::cos(a)) / 2, 2.0f);
    float r = 0.068f + drop * 0.6f * front;
    path.push_back({r * std::sin(a), -0.01f - drop * front, r * std::cos(a)});
  }
  return path;
}

void Pendant(ShapeContext& c, int pendant, const Vector3& at, float scale) {
  if (pendant <= 0) return;
  MeshPtr mesh;
  if (pendant == 1)
    mesh = c.Mesh("neck.pearl", {scale}, [&] { return MeshBuilder::Sphere(0.011f * scale, 12, 8); });
  else if (pendant == 2)
    mesh = c.Mesh("neck.heart", {scale},
                  [&] { return MeshBuilder::Extrude(HeartOutline(0.012f * scale), 0.006f); });
  else if (pendant == 3)
    mesh = c.Mesh("neck.star", {scale}, [&] {
      return MeshBuilder::Extrude(StarOutline(5, 0.016f * scale, 0.007f * scale), 0.006f);
    });
  else
    mesh = c.Mesh("neck.gem", {scale}, [&] { return MeshBuilder::Sphere(0.014f * scale, 6, 2); });
  c.Part("Pendant", mesh, M::Primary, at);
}

void Necklace(ShapeContext& c) {
  const float chain = c.P("chain"), drop = c.P("drop");
  c.Part("Chain",
         c.Mesh("necklace.chain", {chain, drop}, [&] { return Tube(NecklacePath(drop), chain, true, 6); }),
         M::Metal);
  Pendant(c, c.I("pendant"), {0, -0.01f - drop - 0.012f, 0.068f + drop * 0.6f + 0.004f}, 1);
}

void Beads(ShapeContext& c) {
  const int count = c.I("count");
  const float bead = c.P("bead"), drop = c.P("drop");
  const engine::Color primary = c.d.colors.primary, accent = c.d.colors.accent;
  // Colours go into the vertices, so one white material draws both kinds of bead; the tint is the
  // item's own, so the mesh is cached under its colours too.
  c.Part("Beads",
         c.Mesh("beads.string",
                {float(count), bead, drop, primary.r, primary.g, primary.b, accent.r, accent.g, accent.b},
                [&] {
                  MeshPtr sphere = MeshBuilder::Sphere(bead, 10, 6);
                  std::vector<engine::CombineInstance> all;
                  int k = 0;
                  for (const Vector3& p : NecklacePath(drop, count))
                    all.push_back({sphere.get(), Pose(p), (k++ % 4 == 0) ? accent : primary});
                  return MeshBuilder::Combine(all);
                }),
         M::Tinted);
}

void Choker(ShapeContext& c) {
  const float width = c.P("width");
  c.Part("Band",
         c.Mesh("choker.band", {width}, [&] { return MeshBuilder::Torus(0.05f, width * 0.5f, 32, 8); }),
         M::Secondary, {0, 0.035f, 0}, {1, 0, 0, 0}, {1, 1.4f, 1});
  Pendant(c, c.I("pendant"), {0, 0.018f, 0.058f}, 0.8f);
}

MeshPtr ScarfTail(ShapeContext& c, float length) {
  return c.Mesh("scarf.tail", {length}, [&] {
    return MeshBuilder::RoundedBox({0.065f, length, 0.018f}, 0.008f, 2);
  });
}

MeshPtr ScarfRing(ShapeContext& c, float thickness) {
  return c.Mesh("scarf.ring", {thickness}, [&] { return MeshBuilder::Torus(0.064f, thickness, 28, 10); });
}

void Scarf(ShapeContext& c) {
  const float thickness = c.P("thickness"), tailLength = c.P("tailLength");
  const int tails = c.I("tails");
  c.Part("Wrap", ScarfRing(c, thickness), M::Primary, {0, 0.012f, 0}, {1, 0, 0, 0}, {1, 1.25f, 1});
  for (int i = 0; i < tails; ++i)
    c.Part("Tail" + std::to_string(i), ScarfTail(c, tailLength), M::Secondary,
           {0.025f - 0.045f * i, -tailLength / 2 - 0.01f, 0.085f + tailLength * 0.25f},
           Euler(-25, 0, i ? -8.0f : 8.0f));
  if (c.I("knot"))
    c.Part("Knot",
           c.Mesh("scarf.knot", {thickness}, [&] { return MeshBuilder::Sphere(thickness * 1.2f, 12, 8); }),
           M::Accent, {0.02f, -0.005f, 0.078f});
}

void LongScarf(ShapeContext& c) {
  const float thickness = c.P("thickness"), tailLength = c.P("tailLength");
  const int tails = c.I("tails");
  c.BonePart("Neck", "Wrap", ScarfRing(c, thickness), M::Primary, {0, 0.012f, 0}, {1, 0, 0, 0},
             {1, 1.25f, 1});
  for (int i = 0; i < tails; ++i)
    c.BonePart("Chest", "Tail" + std::to_string(i), ScarfTail(c, tailLength), M::Secondary,
               {tails == 1 ? 0.02f : (i ? -0.035f : 0.035f), 0.19f - tailLength / 2, 0.16f},
               Euler(-4, 0, i ? -3.0f : 3.0f));
}

}  // namespace

void BuildBag(ShapeContext& c) { Bag(c); }

void BuildWings(ShapeContext& c) { Wings(c); }

void BuildNeck(ShapeContext& c) {
  const std::string& f = c.d.family;
  if (f == "necklace") return Necklace(c);
  if (f == "beads") return Beads(c);
  if (f == "choker") return Choker(c);
  if (f == "scarf") return Scarf(c);
  if (f == "longscarf") return LongScarf(c);
  throw UnknownFamily(c);
}

}  // namespace template_detail
