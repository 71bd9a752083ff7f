/*
 * Makes the wearable particle effects entirely in code: small pictures are painted, given to
 * particle emitters, and the emitters are grouped under one template object per effect.
 * EffectTemplate finds the key in kRecipes, creates the root with its PlayerEffect and hands it to
 * the recipe's build function, which adds emitters through Emitter and then tunes them. Pictures
 * and finished templates are kept in EffectArt, a runtime extension, so later requests for a key
 * get the same object back. A new effect needs a build function and a row in kRecipes, from which
 * the key list is also drawn.
 */
#include "characters/EffectTemplates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "characters/PlayerEffect.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShapePainter.h"
#include "engine/render/Texture.h"

namespace {

using engine::Color;
using engine::ParticleSystem;
using engine::ShapePainter;
using engine::Vector2;
using engine::Vector3;
using TexturePtr = std::shared_ptr<engine::Texture>;
constexpr float kPi = std::numbers::pi_v<float>;

// ---- pictures, white or light so the particles' colours tint them -------------------------------------

// A soft round glow: full in the middle, fading to nothing at the rim.
TexturePtr Glow() {
  auto t = std::make_shared<engine::Texture>();
  t->name = "effect glow";
  t->width = t->height = 64;
  t->rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Measured from the pixel's centre in units of the radius: 0 in the middle, 1 at the rim,
      // and above 1 in the corners, where the clamp below gives zero.
      float d = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 32;
      float a = std::clamp(1 - d, 0.0f, 1.0f);
      // Smoothstep, which flattens the fall-off at both ends so no edge shows. At d = 0.75, a goes
      // from 0.25 to about 0.156, stored as 39.
      a = a * a * (3 - 2 * a);
      uint8_t* p = &t->rgba[(y * 64 + x) * 4];
      // Colour stays white even where alpha is zero, so blending between neighbouring pixels does
      // not darken the rim.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(a * 255);
    }
  return t;
}

TexturePtr Sparkle() {
  // Shapes are placed on a 24-unit grid, so (12, 12) is the middle of the picture.
  ShapePainter p(64, 24);
  std::vector<Vector2> star;
  for (int k = 0; k < 8; ++k) {
    // Even corners are tips and odd ones notches, 45 degrees apart, which gives a four-pointed
    // star: k = 0 lands at (23.5, 12), k = 1 at about (13.6, 13.6).
    float a = kPi * k / 4, r = k % 2 ? 2.2f : 11.5f;
    star.push_back({12 + r * std::cos(a), 12 + r * std::sin(a)});
  }
  p.Polygon(star, Color::White());
  p.Circle({12, 12}, 3.4f, Color::White());
  return p.ToTexture("effect sparkle");
}

std::vector<Vector2> HeartOutline(Vector2 centre, float size) {
  std::vector<Vector2> out;
  for (int k = 0; k < 48; ++k) {
    float t = 2 * kPi * k / 48;
    // The odd power keeps the sign of the sine, so the second half of the loop draws the left
    // side.
    float x = 16 * std::pow(std::sin(t), 3.0f);
    float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    // The curve reaches 17 units down at its tip, so dividing by 17 makes size the distance from
    // centre to tip. For Heart the tip lies at 12.5 + 10.5 = 23, just inside the grid.
    out.push_back({centre.x + x * size / 17, centre.y - y * size / 17});  // y grows down on the grid
  }
  return out;
}

TexturePtr Heart() {
  ShapePainter p(64, 24);
  p.Polygon(HeartOutline({12, 12.5f}, 10.5f), Color::White());
  // The highlight is cut out before it is painted, because 55 per cent white laid over solid white
  // would not show.
  p.Circle({8, 8.5f}, 1.8f, {1, 1, 1, 0.0f}, ShapePainter::Mode::Cut);
  p.Circle({8, 8.5f}, 1.8f, {1, 1, 1, 0.55f});
  return p.ToTexture("effect heart");
}

TexturePtr Petal() {
  ShapePainter p(64, 24);
  std::vector<Vector2> leaf;
  for (int k = 0; k < 40; ++k) {
    float t = 2 * kPi * k / 40;
    // A drop: round at one end, pointed at the other, leaning across the picture.
    float r = 9.5f * (0.55f + 0.45f * std::sin(t * 0.5f));
    // Squeezing x makes the petal longer than wide: half-way round r is 9.5 but q.x only -5.89.
    // The turn by 0.6 radians below leans it about 34 degrees.
    Vector2 q{r * std::cos(t) * 0.62f, r * std::sin(t)};
    float c = std::cos(0.6f), s = std::sin(0.6f);
    leaf.push_back({12 + q.x * c - q.y * s, 12 + q.x * s + q.y * c});
  }
  p.Polygon(leaf, Color::White());
  // The vein is light grey rather than coloured, so under any tint it comes out as a slightly
  // darker shade of the petal.
  p.Segment({9, 15}, {14, 8}, 0.7f, {0.85f, 0.85f, 0.85f, 1});
  return p.ToTexture("effect petal");
}

TexturePtr Bubble() {
  ShapePainter p(64, 24);
  // The faint fill lets what is behind show through; the rim and the two glints carry the shape.
  p.Circle({12, 12}, 10.5f, {1, 1, 1, 0.18f});
  p.Ring({12, 12}, 10.2f, 1.3f, {1, 1, 1, 0.9f});
  p.Arc({12, 12}, 7.2f, 200, 250, 1.6f, Color::White());
  p.Circle({15.5f, 7.5f}, 1.4f, Color::White());
  return p.ToTexture("effect bubble");
}

TexturePtr Snowflake() {
  ShapePainter p(64, 24);
  for (int k = 0; k < 6; ++k) {
    float a = kPi * k / 3;
    // n is d turned by a right angle. Adding it to d, or taking it away, sets the side barbs 45
    // degrees off the arm: the first arm's run from (18.5, 12) to (21.5, 9) and (21.5, 15).
    Vector2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
    Vector2 tip{12 + 10.5f * d.x, 12 + 10.5f * d.y};
    p.Segment({12, 12}, tip, 1.4f, Color::White());
    Vector2 mid{12 + 6.5f * d.x, 12 + 6.5f * d.y};
    for (float side : {-1.0f, 1.0f})
      p.Segment(mid, {mid.x + (d.x + side * n.x) * 3, mid.y + (d.y + side * n.y) * 3}, 1.1f, Color::White());
  }
  p.Circle({12, 12}, 2, Color::White());
  return p.ToTexture("effect snowflake");
}

TexturePtr Butterfly() {
  ShapePainter p(64, 24);
  const Color wing{1, 1, 1, 1}, edge{0.25f, 0.2f, 0.35f, 1};
  for (float side : {-1.0f, 1.0f}) {
    // Each wing is a dark disc with a smaller white one over it, so the order matters: 5.6 against
    // 4.5 leaves a rim 1.1 wide. The tint colours the white part and leaves the rim dark.
    p.Circle({12 + side * 5.5f, 8.5f}, 5.6f, edge);
    p.Circle({12 + side * 5.5f, 8.5f}, 4.5f, wing);
    p.Circle({12 + side * 4.2f, 16}, 3.9f, edge);
    p.Circle({12 + side * 4.2f, 16}, 2.9f, wing);
    p.Circle({12 + side * 6.2f, 8}, 1.4f, {1, 1, 1, 0.0f}, ShapePainter::Mode::Cut);
    p.Circle({12 + side * 6.2f, 8}, 1.4f, {0.95f, 0.95f, 1, 0.6f});
  }
  // Drawn after the wings so the body covers the place where they meet.
  p.Segment({12, 5}, {12, 19}, 1.6f, edge);
  p.Segment({12, 5}, {10, 2}, 0.6f, edge);
  p.Segment({12, 5}, {14, 2}, 0.6f, edge);
  return p.ToTexture("effect butterfly");
}

// ---- the effects --------------------------------------------------------------------------------------

// The pictures, made once per runtime.
struct EffectArt {
  explicit EffectArt(engine::Runtime&)
      : glow(Glow()),
        sparkle(Sparkle()),
        heart(Heart()),
        petal(Petal()),
        bubble(Bubble()),
        snowflake(Snowflake()),
        butterfly(Butterfly()) {}
  TexturePtr glow, sparkle, heart, petal, bubble, snowflake, butterfly;
  // Finished templates by full key. A handle can go empty if its object is destroyed, so test it
  // before use.
  std::map<std::string, engine::Handle<engine::SceneObject>> made;
};

// Creates a child of root with the settings the effects share and returns its particle system for
// the recipe to tune. The picture is shared, but each emitter gets a material of its own.
ParticleSystem* Emitter(engine::Runtime& rt, engine::SceneObject& root, const std::string& name,
                        const TexturePtr& picture, const Vector3& at = {0, 0, 0},
                        const Vector3& euler = {0, 0, 0}) {
  engine::SceneObject* o = rt.CreateObject(name, &root.transform());
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalEulerAngles(euler);
  auto* ps = o->AddComponent<ParticleSystem>();
  auto material = std::make_shared<engine::Material>("Particle", name);
  material->SetMainTexture(picture);
  ps->SetSharedMaterial(material);
  ps->castShadows = false;
  ps->receiveShadows = false;
  ps->duration = 4;
  ps->looping = true;
  // The densest emitter, a wing lobe at 120 a second living at most 0.5 s, has about 60 particles
  // alive, so the cap is not reached. Check rate times lifetime against it when tuning a recipe.
  ps->maxParticles = 120;
  // Particles already in the air stay where they are when the wearer moves on; GoldenAura
  // overrides this for its wings.
  ps->simulationSpace = engine::ParticleSimulationSpace::World;
  // Worn in the lobby's screens too, which pause the game: an effect keeps moving meanwhile.
  ps->useUnscaledTime = true;
  return ps;
}

// Grows in, then shrinks away.
engine::ParticleCurve Twinkle() { return {{{0, 0}, {0.25f, 1}, {0.7f, 0.8f}, {1, 0}}}; }
// Pairs of life fraction and size factor. The size never reaches zero here, so the soft start and
// end come from Fade's alpha.
engine::ParticleCurve Steady() { return {{{0, 0.4f}, {0.15f, 1}, {0.85f, 1}, {1, 0.6f}}}; }
// The two ends are transparent copies of a and b, so the hue does not drift towards black while
// fading. A particle living 2 s is fully visible at 0.24 s, has shifted to b by 1.4 s and then
// fades out.
engine::ColorGradient Fade(Color a, Color b) {
  Color end = b;
  end.a = 0;
  Color start = a;
  start.a = 0;
  return {{{0, start}, {0.12f, a}, {0.7f, b}, {1, end}}};
}

// Twinkling stars all round the figure.
void Sparkles(engine::Runtime& rt, engine::SceneObject& root, EffectArt& art) {
  ParticleSystem* s = Emitter(rt, root, "Sparkles", art.sparkle);
  s->shape.type = engine::ParticleShapeType::Box;
  s->shape.boxSize = {0.9f, 1.7f, 0.7f};
  s->rateOverTime = 16;
  s->startLifetime = {0.6f, 1.1f};
  s->startSpeed = {0.02f, 0.12f};
  s->startSize = {0.06f, 0.13f};
  s->sizeOverLifetime = Twinkle();
  s->colorOverLifetime = Fade({1, 0.95f, 0.6f, 1}, {1, 0.72f, 0.2f, 1});
  ParticleSystem* g = Emitter(rt, root, "Glints", art.glow);
  // Copied only once the box is set, so the glints fill the same space as the stars.
  g->shape = s->shape;
  g->rateOverTime = 6;
  g->startLifetime = {0.5f, 0.9f};
  g->startSpeed = 0.05f;
  g->startSize = {0.12f, 0.2f};
  g->sizeOverLifetime = Twinkle();
  g->colorOverLifetime = Fade({1, 0.95f, 0.7f, 0.7f}, {1, 0.85f, 0.5f, 0.5f});
}

// Hearts that rise from the feet and fade over the head.
void Hearts(engine::Runtime& rt, engine::SceneObject& root, EffectArt& art) {
  // Starts 0.85 below the root's origin. At 0.45 to 0.75 units a second for 1.6 to 2.4 s a heart
  // travels 0.72 to 1.8 units, ending at most about 0.95 above the origin.
  ParticleSystem* h = Emitter(rt, root, "Hearts", art.heart, {0, -0.85f, 0});
  h->shape.type = engine::ParticleShapeType::Cone;
  h->shape.radius = 0.42f;
  h->shape.angle = 12;
  h->rateOverTime = 7;
  h->startLifetime = {1.6f, 2.4f};
  h->startSpeed = {0.45f, 0.75f};
  h->startSize = {0.08f, 0.15f};
  h->sizeOverLifetime = Steady();
  h->colorOverLifetime = Fade({1, 0.45f, 0.65f, 1}, {0.95f, 0.2f, 0.35f, 1});
}

// Butterflies that leave the shoulders and flutter away.
void Butterflies(engine::Runtime& rt, engine::SceneObject& root, EffectArt& art) {
  ParticleSystem* b = Emitter(rt, root, "Butterflies", art.butterfly);
  b->shape.type = engine::ParticleShapeType::Sphere;
  b->shape.radius = 0.35f;
  b->rateOverTime = 3.5f;
  b->startLifetime = {2.2f, 3.2f};
  b->startSpeed = {0.25f, 0.45f};
  b->startSize = {0.12f, 0.18f};
  // Slightly negative gravity lifts the butterflies a little as they spread.
  b->gravityModifier = -0.01f;
  b->sizeOverLifetime = Steady();
  b->colorOverLifetime = Fade({0.55f, 0.8f, 1, 1}, {0.85f, 0.6f, 1, 1});
}

// Wings of light on the back: on each side an upper and a lower lobe of glows that flicker in place,
// and gold motes rising round the figure.
void GoldenAura(engine::Runtime& rt, engine::SceneObject& root, EffectArt& art) {
  struct Lobe {
    // Given for the positive x side; the loop below mirrors it for the other.
    Vector3 at;
    float tilt;  // degrees from upright, outwards
    Vector3 size;
    float rate;
  };
  const Lobe lobes[] = {{{0.28f, 0.15f, -0.03f}, 55, {0.46f, 0.22f, 0.02f}, 120},
                        {{0.2f, -0.12f, -0.03f}, -30, {0.3f, 0.16f, 0.02f}, 70}};
  for (float side : {-1.0f, 1.0f})
    for (const Lobe& lobe : lobes) {
      // Position and tilt both change sign with the side: the upper lobe sits at x 0.28 tilted 55
      // on one side, at -0.28 tilted -55 on the other. Both lobes of a side share one name, so a
      // name does not single out an emitter.
      ParticleSystem* w = Emitter(rt, root, side < 0 ? "WingL" : "WingR", art.glow,
                                  {side * lobe.at.x, lobe.at.y, lobe.at.z}, {0, 0, side * lobe.tilt});
      // The glows must move with the back they form wings on; in world space they would trail
      // behind a walking figure.
      w->simulationSpace = engine::ParticleSimulationSpace::Local;
      w->shape.type = engine::ParticleShapeType::Box;
      w->shape.boxSize = lobe.size;
      w->rateOverTime = lobe.rate;
      w->startLifetime = {0.3f, 0.5f};
      w->startSpeed = {0.0f, 0.02f};
      w->startSize = {0.04f, 0.075f};
      w->sizeOverLifetime = Twinkle();
      w->colorOverLifetime = Fade({1, 0.72f, 0.12f, 1}, {1, 0.88f, 0.45f, 0.9f});
    }
  ParticleSystem* m = Emitter(rt, root, "Motes", art.sparkle, {0, -1.1f, 0.16f});
  m->shape.type = engine::ParticleShapeType::Cone;
  m->shape.radius = 0.45f;
  m->shape.angle = 5;
  m->rateOverTime = 8;
  m->startLifetime = {1.2f, 1.8f};
  m->startSpeed = {0.5f, 0.9f};
  m->startSize = {0.05f, 0.09f};
  m->sizeOverLifetime = Twinkle();
  m->colorOverLifetime = Fade({1, 0.85f, 0.35f, 1}, {1, 0.7f, 0.2f, 1});
}

// Soap bubbles drifting up from the waist.
void Bubbles(engine::Runtime& rt, engine::SceneObject& root, EffectArt& art) {
  ParticleSystem* b = Emitter(rt, root, "Bubbles", art.bubble, {0, -0.3f, 0});
  b->shape.type = engine::ParticleShapeType::Cone;
  b->shape.radius = 0.35f;
  // The wide angle makes bubbles spread as they climb, unlike the narrow columns of Hearts and the
  // golden motes.
  b->shape.angle = 35;
  b->rateOverTime = 6;
  b->startLifetime = {1.8f, 2.8f};
  b->startSpeed = {0.3f, 0.55f};
  b->startSize = {0.07f, 0.16f};
  b->sizeOverLifetime = Steady();
  b->colorOverLifetime = Fade({0.8f, 0.95f, 1, 0.95f}, {0.95f, 0.8f, 1, 0.8f});
}

// Snow falling round the figure from over its head.
void Snowflakes(engine::Runtime& rt, engine::SceneObject& root, EffectArt& art) {
  // Half a turn about x points the emitter down. Flakes fall between 0.77 and 1.8 units from 0.95
  // above the origin, so the furthest fade out about 0.85 below it.
  ParticleSystem* s = Emitter(rt, root, "Snowflakes", art.snowflake, {0, 0.95f, 0}, {180, 0, 0});
  s->shape.type = engine::ParticleShapeType::Box;
  s->shape.boxSize = {1.3f, 0.05f, 1.1f};
  s->rateOverTime = 12;
  s->startLifetime = {2.2f, 3.0f};
  s->startSpeed = {0.35f, 0.6f};
  s->startSize = {0.06f, 0.12f};
  s->sizeOverLifetime = Steady();
  s->colorOverLifetime = Fade({0.78f, 0.9f, 1, 1}, {0.62f, 0.8f, 1, 1});
}

// Petals drifting down from over the head.
void Petals(engine::Runtime& rt, engine::SceneObject& root, EffectArt& art) {
  ParticleSystem* s = Emitter(rt, root, "Petals", art.petal, {0, 0.95f, 0}, {180, 0, 0});
  s->shape.type = engine::ParticleShapeType::Box;
  // A broad, nearly flat box, so petals start at one height all over the figure rather than from a
  // point.
  s->shape.boxSize = {1.2f, 0.05f, 1.0f};
  s->rateOverTime = 9;
  s->startLifetime = {2.4f, 3.2f};
  s->startSpeed = {0.3f, 0.5f};
  s->startSize = {0.07f, 0.12f};
  s->sizeOverLifetime = Steady();
  s->colorOverLifetime = Fade({1, 0.72f, 0.82f, 1}, {1, 0.55f, 0.7f, 1});
}

struct EffectRecipe {
  const char* key;
  bool isTop;
  // Adds its emitters under the given root and takes its pictures from the shared EffectArt.
  void (*build)(engine::Runtime&, engine::SceneObject&, EffectArt&);
};

// Keys must be unique, since the lookup stops at the first match. The part after the last slash
// becomes the template's name.
const EffectRecipe kRecipes[] = {
    {"templates/effects/Sparkles", true, Sparkles},       {"templates/effects/Hearts", true, Hearts},
    {"templates/effects/Butterflies", true, Butterflies}, {"templates/effects/GoldenAura", false, GoldenAura},
    {"templates/effects/Bubbles", true, Bubbles},         {"templates/effects/Snowflakes", true, Snowflakes},
    {"templates/effects/Petals", true, Petals},
};

}  // namespace

const std::vector<std::string>& EffectTemplateKeys() {
  // Built on the first call and kept for the program's life, in table order, so the returned
  // reference stays valid.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const EffectRecipe& r : kRecipes) out.push_back(r.key);
    return out;
  }();
  return keys;
}

engine::SceneObject* EffectTemplate(engine::Runtime& rt, const std::string& key) {
  EffectArt& art = rt.Extension<EffectArt>();
  // A template that has since been destroyed leaves an empty handle, and the code below then
  // builds it again.
  if (auto it = art.made.find(key); it != art.made.end() && it->second) return it->second.get();
  for (const EffectRecipe& r : kRecipes) {
    if (key != r.key) continue;
    // "templates/effects/Hearts" gives "Hearts". A key without a slash would be kept whole,
    // because npos + 1 wraps to 0.
    std::string name = key.substr(key.rfind('/') + 1);
    engine::SceneObject* root = rt.CreateTemplate(name);
    root->AddComponent<PlayerEffect>()->isTop = r.isTop;
    r.build(rt, *root, art);
    // Stored under the full key, so the next request returns this same template instead of
    // building a second one.
    art.made[key] = root;
    return root;
  }
  // An unknown key is not remembered: each request warns again and returns null, which callers
  // must handle.
  engine::Log::Warning("EffectTemplate: no effect is made for '" + key + "'");
  return nullptr;
}
