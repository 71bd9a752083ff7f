// Accessories: bags in the right hand's space, wings on the back of the chest, necklaces and scarves
// round the neck.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "catalogue/BodyShape.h"
#include "catalogue/TemplateInternal.h"

namespace template_detail {
namespace {

using engine::MeshBuilder;
using M = PartMaterial;

// ---- bags -------------------------------------------------------------------------------------------

// The handle over a bag's top as its icon draws it: half as wide as the bag and a little higher than
// wide; a long thin strap for a purse or handle 2; a bail from rim to rim for a bucket.
struct BagHandle {
  float halfWidth, height, radius;
};

BagHandle HandleOf(const std::string& family, int handle, float width) {
  // The hand closes round the handle's top and reaches this far below it; the bag hangs clear of it.
  constexpr float kUnderHand = 0.05f;
  if (family == "bucket") return {width * 0.38f, std::max(width * 0.45f, kUnderHand), 0.006f};
  if (family == "purse" || handle == 2) return {width * 0.4f, 0.11f, 0.005f};
  if (family == "heartbag") return {width * 0.33f, std::max(width * 0.37f, kUnderHand), 0.007f};
  return {width * 0.28f, std::max(width * 0.33f, kUnderHand), 0.008f};
}

void Bag(ShapeContext& c) {
  const float width = c.P("width"), height = c.P("height"), depth = c.P("depth");
  const std::string& family = c.d.family;
  const float grip = -0.075f;  // where the hand closes, in the hand bone's space
  const BagHandle h = HandleOf(family, c.I("handle"), width);
  const float top = grip - h.height;
  // The heart's outline reaches 0.85 of its size above and below its middle.
  const float yc = family == "heartbag" ? top - 0.85f * width * 0.45f : top - height / 2;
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
    // A soft pouch: a box rounded as far as its depth allows, as the icon's rounded shape.
    c.Part("Body",
           c.Mesh("bag.purse", {width, height, depth},
                  [&] {
                    return MeshBuilder::RoundedBox({depth, height, width}, std::min(depth * 0.48f, height * 0.35f),
                                                   4);
                  }),
           M::Primary, body);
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
  // The ends dip a little into the body, so that the handle grows out of it.
  const float dip = h.radius * 2;
  c.Part("Handle",
         c.Mesh("bag.handle", {h.halfWidth, h.height, h.radius},
                [&] {
                  return Tube(ArcPoints({0, 0, 0}, 1, 0, 180, 16, {0, 0, h.halfWidth}, {0, h.height + dip, 0}),
                              h.radius, false);
                }),
         M::Secondary, {0.01f, top - dip, 0});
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

// Which part of a wing's outline: all of it, or the upper or the lower lobe (above or below the root's
// level).
enum class Lobe { All, Upper, Lower };

// One right-hand wing (x >= 0) as a polar outline about its root, normalised to about 1 x 0.6.
std::vector<Vector2> WingOutline(const std::string& family, Lobe part = Lobe::All) {
  std::vector<Vector2> p{{0, 0}};
  auto polar = [&](float from, float to, auto radius) {
    if (part == Lobe::Upper) from = std::max(from, 0.0f);
    if (part == Lobe::Lower) to = std::min(to, 0.0f);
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
  auto scaled = [&](std::vector<Vector2> outline) {
    for (Vector2& q : outline) q = {q.x * span, q.y * height / 0.6f * 0.5f};
    return outline;
  };
  const std::vector<Vector2> outline = scaled(WingOutline(c.d.family));
  auto poses = [&](float inset) {
    return std::pair{Pose({inset, 0, 0}, Euler(0, spread, 0)),
                     Pose({-inset, 0, 0}, Euler(0, -spread, 0), {-1, 1, 1})};
  };
  // Butterflies and fairies have their lower lobes in the secondary colour, as their icons show.
  const bool twoLobes = c.d.family == "butterfly" || c.d.family == "fairy";
  auto pair = [&](const std::string& key, const std::vector<Vector2>& shape, float depth) {
    return c.Mesh(key, {span, height, spread}, [&] {
      MeshPtr wing = MeshBuilder::Extrude(shape, depth);
      auto [right, left] = poses(0.012f);
      return Combined({{wing, right}, {wing, left}});
    });
  };
  if (twoLobes) {
    c.Part("Wings", pair("wing.upper." + c.d.family, scaled(WingOutline(c.d.family, Lobe::Upper)), 0.012f),
           M::Primary, root);
    c.Part("LowerWings", pair("wing.lower." + c.d.family, scaled(WingOutline(c.d.family, Lobe::Lower)), 0.010f),
           M::Secondary, root);
  } else {
    c.Part("Wings", pair("wing." + c.d.family, outline, 0.012f), M::Primary, root);
  }
  // The slim body between the wings.
  c.Part("Body",
         c.Mesh("wing.body", {height}, [&] { return MeshBuilder::Capsule(0.014f, height * 0.55f, 10, 3); }),
         M::Secondary, root + Vector3(0, -height * 0.05f, -0.004f));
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

// How far off the skin a piece lying on it keeps its surface: clear of a printed shirt.
constexpr float kOffSkin = body_shape::kClothGap + 0.003f;
// The height in the neck bone's space where a necklace's loop lies round the back of the neck.
constexpr float kCollarY = 0.045f;

// The point `lift` off the skin along its outward normal, from the skin at height y towards `angle`
// (neck bone space, as body_shape::SkinRadius), and that normal. The shoulders slope steeply, so a
// lift straight out from the axis would leave a piece half under the skin.
std::pair<Vector3, Vector3> OffSkin(float y, float angle, float lift) {
  constexpr float h = 0.002f;
  const float r = body_shape::SkinRadius(y, angle);
  const float slope = (body_shape::SkinRadius(y + h, angle) - body_shape::SkinRadius(y - h, angle)) / (2 * h);
  const engine::Vector2 n = glm::normalize(engine::Vector2(1, -slope));  // (out, up)
  const Vector3 out(std::sin(angle), 0, std::cos(angle));
  const float rr = r + lift * n.x;
  return {out * rr + Vector3(0, y + lift * n.y, 0), SafeNormalize(out * n.x + Vector3(0, n.y, 0))};
}

// How far a necklace authored with `drop` hangs down the chest: deep enough for its loop to read as
// the icon's from the shop's camera.
float Hang(float drop) { return 0.035f + drop; }

// A loop lying on the skin round the base of the neck that drops `drop` to the front, in the neck
// bone's space; its middle line keeps `lift` off the skin.
std::vector<Vector3> NecklacePath(float drop, float lift, int steps = 48) {
  std::vector<Vector3> path;
  for (int k = 0; k < steps; ++k) {
    const float a = 2 * kPi * k / steps, front = std::pow((1 + std::cos(a)) / 2, 3.0f);
    path.push_back(OffSkin(kCollarY - drop * front, a, lift).first);
  }
  return path;
}

// Equal pieces round a closed path, each carried to where it lies; the colours alternate like the
// icons' dots.
MeshPtr StrungOn(const std::vector<Vector3>& path, const MeshPtr& piece, int count, const engine::Color& first,
                 const engine::Color& second) {
  std::vector<float> along{0};
  for (size_t i = 1; i <= path.size(); ++i)
    along.push_back(along.back() + glm::length(path[i % path.size()] - path[i - 1]));
  std::vector<engine::CombineInstance> all;
  size_t seg = 0;
  for (int k = 0; k < count; ++k) {
    const float d = along.back() * k / count;
    while (seg + 1 < path.size() && along[seg + 1] < d) ++seg;
    const Vector3 &a = path[seg], &b = path[(seg + 1) % path.size()];
    const float t = (d - along[seg]) / std::max(along[seg + 1] - along[seg], 1e-6f);
    all.push_back({piece.get(), Pose(a + (b - a) * t), k % 2 ? second : first});
  }
  return MeshBuilder::Combine(all);
}

// A pendant of kind `pendant` (1 pearl, 2 heart, 3 star, 4 gem) hung from height `from` at the front,
// lying flat on the chest.
void Pendant(ShapeContext& c, int pendant, float from, float scale) {
  if (pendant <= 0) return;
  MeshPtr mesh;
  float size = 0.013f * scale, half = 0.003f;  // half its height; half its thickness
  if (pendant == 1) {
    mesh = c.Mesh("neck.pearl", {scale}, [&] { return MeshBuilder::Sphere(0.011f * scale, 12, 8); });
    size = half = 0.011f * scale;
  } else if (pendant == 2) {
    mesh = c.Mesh("neck.heart", {scale},
                  [&] { return MeshBuilder::Extrude(HeartOutline(0.012f * scale), 0.006f); });
  } else if (pendant == 3) {
    mesh = c.Mesh("neck.star", {scale}, [&] {
      return MeshBuilder::Extrude(StarOutline(5, 0.016f * scale, 0.007f * scale), 0.006f);
    });
    size = 0.016f * scale;
  } else {
    mesh = c.Mesh("neck.gem", {scale}, [&] { return MeshBuilder::Sphere(0.014f * scale, 6, 2); });
    size = half = 0.014f * scale;
  }
  const auto [at, out] = OffSkin(from - size, 0, kOffSkin + half);
  c.Part("Pendant", mesh, M::Accent, at,
         engine::math::LookRotation(out, SafeNormalize(glm::cross(out, Vector3(1, 0, 0)))));
}

void Necklace(ShapeContext& c) {
  const float chain = c.P("chain"), drop = Hang(c.P("drop"));
  // Links big enough to see from the shop's camera, in the icon's two colours.
  const float link = 0.0035f + chain * 0.5f, lift = kOffSkin + link;
  const engine::Color primary = c.d.colors.primary, secondary = c.d.colors.secondary;
  c.Part("Chain",
         c.Mesh("necklace.chain",
                {chain, drop, primary.r, primary.g, primary.b, secondary.r, secondary.g, secondary.b},
                [&] {
                  const std::vector<Vector3> path = NecklacePath(drop, lift);
                  float length = 0;
                  for (size_t i = 0; i < path.size(); ++i) length += glm::length(path[(i + 1) % path.size()] - path[i]);
                  return StrungOn(path, MeshBuilder::Sphere(link, 8, 5),
                                  static_cast<int>(length / (link * 2.3f)) & ~1, primary, secondary);
                }),
         M::Tinted);
  Pendant(c, c.I("pendant"), kCollarY - drop - link, 1);
}

void Beads(ShapeContext& c) {
  const int count = c.I("count");
  const float bead = c.P("bead"), drop = Hang(c.P("drop"));
  const engine::Color primary = c.d.colors.primary, secondary = c.d.colors.secondary;
  // Colours go into the vertices, so one white material draws both kinds of bead; the tint is the
  // item's own, so the mesh is cached under its colours too.
  c.Part("Beads",
         c.Mesh("beads.string",
                {float(count), bead, drop, primary.r, primary.g, primary.b, secondary.r, secondary.g,
                 secondary.b},
                [&] {
                  return StrungOn(NecklacePath(drop, kOffSkin + bead), MeshBuilder::Sphere(bead, 10, 6),
                                  count, primary, secondary);
                }),
         M::Tinted);
}

void Choker(ShapeContext& c) {
  const float width = c.P("width"), y = 0.05f;
  // Snug round the neck, its band's middle just outside the skin.
  const float r = body_shape::SkinRadius(y, kPi / 2) + width * 0.3f;
  c.Part("Band", c.Mesh("choker.band", {width, r}, [&] { return MeshBuilder::Torus(r, width * 0.5f, 32, 8); }),
         M::Primary, {0, y, 0}, {1, 0, 0, 0}, {1, 1.4f, 1});
  Pendant(c, c.I("pendant"), y - width * 0.7f, 0.8f);
}

// A soft strip hanging from `top` down the front of the body (neck bone space): it lies on the chest
// as far as the chest's furthest point and falls straight from there. `across` is its width, `thick`
// its thickness; `x` sets it off the middle.
std::vector<Vector3> DrapePath(float x, float top, float length, float clearance, int steps = 12) {
  std::vector<Vector3> path;
  float z = 0;
  for (int k = 0; k <= steps; ++k) {
    const float y = top - length * k / steps;
    const Vector3 off = OffSkin(y, 0, clearance).first;
    z = std::max(z, off.z);
    path.push_back({x, off.y, z});
  }
  return path;
}

MeshPtr ScarfTail(ShapeContext& c, float x, float top, float length, float yToNeck) {
  constexpr float kWidth = 0.065f, kThick = 0.018f;
  return c.Mesh("scarf.tail", {x, top, length, yToNeck}, [&] {
    std::vector<Vector3> path = DrapePath(0, top + yToNeck, length, kOffSkin + kThick / 2);
    for (Vector3& p : path) p.y -= yToNeck;
    // Round in section, then flattened into a strip kWidth across.
    return Combined({{Tube(path, kThick / 2, false, 10), Pose({x, 0, 0}, {1, 0, 0, 0}, {kWidth / kThick, 1, 1})}});
  });
}

// The icons' two stripes across a tail, a little proud of it.
MeshPtr TailStripes(ShapeContext& c, float x, float top, float length, float yToNeck) {
  constexpr float kWidth = 0.069f, kThick = 0.022f;
  return c.Mesh("scarf.stripes", {x, top, length, yToNeck}, [&] {
    std::vector<Vector3> path = DrapePath(0, top + yToNeck, length, kOffSkin + 0.009f, 40);
    std::vector<engine::CombineInstance> all;
    std::vector<MeshPtr> keep;
    for (float at : {0.35f, 0.75f}) {
      const size_t i = static_cast<size_t>(at * (path.size() - 1));
      std::vector<Vector3> piece{path[i], path[i + 1]};
      for (Vector3& p : piece) p.y -= yToNeck;
      keep.push_back(Tube(piece, kThick / 2, false, 10));
      all.push_back({keep.back().get(), Pose({x, 0, 0}, {1, 0, 0, 0}, {kWidth / kThick, 1, 1}), std::nullopt});
    }
    return MeshBuilder::Combine(all);
  });
}

MeshPtr ScarfRing(ShapeContext& c, float thickness, float y) {
  // Round the neck, over the skin all the way round.
  const float r = body_shape::SkinRadius(y, kPi / 2) + thickness * 0.35f;
  return c.Mesh("scarf.ring", {thickness, r}, [&] { return MeshBuilder::Torus(r, thickness, 28, 10); });
}

void Scarf(ShapeContext& c) {
  const float thickness = c.P("thickness"), tailLength = c.P("tailLength");
  // The icons always show one tail, two when asked for.
  const int tails = std::max(1, c.I("tails"));
  const float y = 0.012f;
  c.Part("Wrap", ScarfRing(c, thickness, y), M::Primary, {0, y, 0}, {1, 0, 0, 0}, {1, 1.25f, 1});
  const float top = y - thickness;
  for (int i = 0; i < tails; ++i) {
    const float x = tails == 1 ? 0.02f : (i ? -0.03f : 0.03f);
    c.Part("Tail" + std::to_string(i), ScarfTail(c, x, top, tailLength, 0), M::Primary);
    c.Part("Stripes" + std::to_string(i), TailStripes(c, x, top, tailLength, 0), M::Secondary);
  }
  if (c.I("knot"))
    c.Part("Knot",
           c.Mesh("scarf.knot", {thickness}, [&] { return MeshBuilder::Sphere(thickness * 1.2f, 12, 8); }),
           M::Secondary, OffSkin(top, 0, kOffSkin + thickness * 1.2f).first + Vector3(0.02f, 0, 0));
}

void LongScarf(ShapeContext& c) {
  const float thickness = c.P("thickness"), tailLength = c.P("tailLength");
  const int tails = c.I("tails");
  const float y = 0.012f;
  c.BonePart("Neck", "Wrap", ScarfRing(c, thickness, y), M::Primary, {0, y, 0}, {1, 0, 0, 0}, {1, 1.25f, 1});
  // The tails hang from the chest bone, so that they lean with the body; drawn in its space.
  const float chestToNeck = BoneRestPosition("Neck").y - BoneRestPosition("Chest").y;
  const float top = y - thickness + chestToNeck;
  for (int i = 0; i < tails; ++i) {
    const float x = tails == 1 ? 0.02f : (i ? -0.035f : 0.035f);
    c.BonePart("Chest", "Tail" + std::to_string(i), ScarfTail(c, x, top, tailLength, -chestToNeck), M::Primary);
    c.BonePart("Chest", "Stripes" + std::to_string(i), TailStripes(c, x, top, tailLength, -chestToNeck),
               M::Secondary);
  }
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
