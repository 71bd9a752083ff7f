/*
 * Moves particles and emits new ones, working out each position in closed form. Update feeds the
 * frame time to Step, which moves the living, removes the dead, then walks the emission clock
 * through the frame and tells EmitAged how old each newborn is at the frame's end. Step finishes
 * by checking whether the system has run out, and fires the stop action there. All of it works on
 * sim_, whose generator is seeded before the first draw. Drawing reads the result through
 * localBounds and drawMatrix, which must agree on the simulation space.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Runtime.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kShortestCycle = 0.05f;  // keeps a long step over a tiny duration from spinning

// Finds the first key at or after t and blends from the key before it, so keys must be sorted by
// t. With keys (0, 1) and (0.5, 3), t = 0.25 gives f = 0.5 and the value 2. Beyond either end the
// nearest key's value holds.
template <class V, class Lerp>
V EvaluateKeys(const std::vector<std::pair<float, V>>& keys, float t, V none, Lerp lerp) {
  if (keys.empty()) return none;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      float span = keys[i].first - keys[i - 1].first;
      float f = span > 0 ? (t - keys[i - 1].first) / span : 1.0f;
      return lerp(keys[i - 1].second, keys[i].second, f);
    }
  return keys.back().second;
}

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

float ParticleCurve::Evaluate(float t) const {
  return EvaluateKeys(keys, t, 1.0f, [](float a, float b, float f) { return a + (b - a) * f; });
}

Color ColorGradient::Evaluate(float t) const {
  return EvaluateKeys(keys, t, Color::White(),
                      [](const Color& a, const Color& b, float f) { return Lerp(a, b, f); });
}

// ---- control ---------------------------------------------------------------------------------------

void ParticleSystem::SeedIfNeeded() {
  if (sim_.seeded) return;
  sim_.random.Seed(useAutoRandomSeed ? runtime().random.NextU64() : randomSeed);
  sim_.seeded = true;
}

void ParticleSystem::Play() {
  if (sim_.paused) {
    sim_.paused = false;
    return;
  }
  if (sim_.playing) return;
  // Forces a reseed, so a fixed randomSeed replays the same numbers. This must precede the delay's
  // draw below. Particles left from an earlier run stay alive.
  sim_.seeded = false;
  SeedIfNeeded();
  sim_.clock = 0;
  sim_.rateCarry = 0;
  sim_.delayLeft = std::max(0.0f, sim_.random.Range(startDelay.min, startDelay.max));
  sim_.playing = sim_.emitting = true;
  sim_.endPending = true;
}

// Leaves endPending set, so the stop action still runs once Step finds no particle left.
void ParticleSystem::Stop() { sim_.playing = sim_.emitting = sim_.paused = false; }

void ParticleSystem::StopAndClear() {
  Stop();
  Clear();
}

void ParticleSystem::Pause() {
  // With nothing to freeze the flag stays clear, or the next Play would only lift the pause and
  // not start the system.
  if (sim_.playing || !sim_.particles.empty()) sim_.paused = true;
}

void ParticleSystem::Clear() { sim_.particles.clear(); }

void ParticleSystem::Emit(int count) {
  SeedIfNeeded();
  for (int i = 0; i < count; ++i) EmitAged(0);
}

void ParticleSystem::Simulate(float seconds) { Step(seconds); }

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (playOnAwake) {
    // Play returns early on a playing or paused system, so stop it first.
    StopAndClear();
    Play();
  }
}

void ParticleSystem::OnDisable() {
  StopAndClear();
  sim_.endPending = false;
  Renderer::OnDisable();
}

void ParticleSystem::Update() {
  const Time& t = Component::time();
  Step(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

// ---- simulation ------------------------------------------------------------------------------------

Vector3 ParticleSystem::Gravity() const {
  Vector3 g(0, -kGravity * gravityModifier, 0);
  // The conjugate of a unit rotation is its inverse: for an upside-down object, gravity points
  // along its own +y.
  if (simulationSpace == ParticleSimulationSpace::Local) g = glm::conjugate(transform().rotation()) * g;
  return g;
}

void ParticleSystem::EmitAged(float age) {
  if (static_cast<int>(sim_.particles.size()) >= maxParticles) return;
  Random& rnd = sim_.random;
  float lifetime = rnd.Range(startLifetime.min, startLifetime.max);
  float speed = rnd.Range(startSpeed.min, startSpeed.max);
  float size = std::max(0.0f, rnd.Range(startSize.min, startSize.max));

  Vector3 pos(0), dir(0, 1, 0);
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  switch (shape.type) {
    case ParticleShapeType::Point: break;
    case ParticleShapeType::Cone: {
      float radius = std::max(0.0f, shape.radius);
      // The square root spreads starts evenly over the disc's area: a draw of 0.25 lands at half
      // the radius, which encloses a quarter of the area.
      float r = radius * std::sqrt(rnd.Value());
      float phi = rnd.Range(0.0f, kTwoPi);
      // Particles spread more the farther out they start, reaching `angle` at the rim.
      float spread = radius > 0 ? r / radius : rnd.Value();
      float tilt = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f)) * spread;
      pos = Vector3(r * std::cos(phi), 0, r * std::sin(phi));
      dir = Vector3(std::sin(tilt) * std::cos(phi), std::cos(tilt), std::sin(tilt) * std::sin(phi));
      break;
    }
    case ParticleShapeType::Sphere: {
      // A uniform height on the unit sphere gives uniform directions; ring is the circle's radius
      // at that height.
      float z = rnd.Range(-1.0f, 1.0f);
      float phi = rnd.Range(0.0f, kTwoPi);
      float ring = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = Vector3(ring * std::cos(phi), z, ring * std::sin(phi));
      // The cube root fills the ball evenly by volume: a draw of 0.125 lands at half the radius.
      pos = dir * std::max(0.0f, shape.radius) * std::cbrt(rnd.Value());
      break;
    }
    case ParticleShapeType::Box:
      pos = Vector3(rnd.Range(-0.5f, 0.5f) * shape.boxSize.x, rnd.Range(-0.5f, 0.5f) * shape.boxSize.y,
                    rnd.Range(-0.5f, 0.5f) * shape.boxSize.z);
      break;
  }
  if (lifetime <= 0 || age >= lifetime) return;  // born dead: the draws above keep the sequence
  if (simulationSpace == ParticleSimulationSpace::World) {
    pos = Vector3(transform().localToWorldMatrix() * Vector4(pos, 1.0f));
    // Rotation only, so the object's scale does not change the speed.
    dir = transform().rotation() * dir;
  }
  Vector3 g = Gravity();
  Particle p;
  p.velocity = dir * speed;
  // Uses the launch velocity, so gravity is added to the velocity only afterwards. At 5 up,
  // gravity 9.81 and age 0.1, the height gained is 0.5 - 0.049 = 0.451.
  p.position = pos + p.velocity * age + 0.5f * g * age * age;
  p.velocity += g * age;
  p.age = age;
  p.lifetime = lifetime;
  p.startSize = size;
  p.startColor = startColor;
  float t = age / lifetime;
  p.size = size * sizeOverLifetime.Evaluate(t);
  p.color = Multiply(startColor, colorOverLifetime.Evaluate(t));
  sim_.particles.push_back(p);
}

void ParticleSystem::Step(float dt) {
  if (sim_.paused || !(dt > 0)) return;
  dt *= std::max(0.0f, simulationSpeed);
  if (!(dt > 0)) return;

  Vector3 g = Gravity();
  auto& ps = sim_.particles;
  // Exact under constant gravity, so the path does not depend on the frame rate.
  for (Particle& p : ps) {
    p.position += p.velocity * dt + 0.5f * g * dt * dt;
    p.velocity += g * dt;
    p.age += dt;
  }
  // The dead go before emission, because EmitAged counts the list against maxParticles. Newborns
  // join later and already aged, so they are not moved twice.
  ps.erase(std::remove_if(ps.begin(), ps.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
           ps.end());
  for (Particle& p : ps) {
    float t = p.age / p.lifetime;
    p.size = p.startSize * sizeOverLifetime.Evaluate(t);
    p.color = Multiply(p.startColor, colorOverLifetime.Evaluate(t));
  }

  if (sim_.emitting) {
    float remaining = dt;
    float wait = std::min(sim_.delayLeft, remaining);
    sim_.delayLeft -= wait;
    remaining -= wait;
    float cycle = std::max(duration, kShortestCycle);
    float rate = std::max(0.0f, rateOverTime);
    while (remaining > 0) {
      if (sim_.clock >= cycle) {
        if (!looping) {
          sim_.clock = cycle;
          sim_.emitting = false;
          break;
        }
        sim_.clock = 0;
      }
      // A piece ends at the cycle's end at the latest: with cycle 5, clock 4.9 and 0.25 to go, the
      // pieces are 0.1 and 0.15.
      float step = std::min(remaining, cycle - sim_.clock);
      float after = remaining - step;  // the part of the frame left once this piece is done
      float from = sim_.clock, to = sim_.clock + step;
      // Births in [from, to), each aged by what is left of the frame after it.
      if (rate > 0) {
        // At rate 10, a step of 0.25 with no carry owes 2.5: two are born, aged 0.15 and 0.05 plus
        // `after`, and 0.5 carries over.
        sim_.rateCarry += rate * step;
        auto due = static_cast<long long>(sim_.rateCarry);
        sim_.rateCarry -= static_cast<float>(due);
        // Only the youngest maxParticles could be alive at the end of the frame.
        long long skip = std::max(0LL, due - static_cast<long long>(std::max(0, maxParticles)));
        for (long long k = due - 1 - skip; k >= 0; --k)
          EmitAged((sim_.rateCarry + static_cast<float>(k)) / rate + after);
      }
      for (const ParticleBurst& b : bursts)
        for (int c = 0; c < std::max(1, b.cycles); ++c) {
          float at = b.time + static_cast<float>(c) * std::max(0.0f, b.interval);
          // The half-open interval makes a burst on the border of two pieces fire once, in the
          // later one.
          if (at >= from && at < to)
            for (int i = 0; i < b.count; ++i) EmitAged(to - at + after);
        }
      sim_.clock = to;
      remaining = after;
    }
    // Ends emission in the frame that reaches the cycle's end, so the check below can already see
    // it.
    if (!looping && sim_.clock >= cycle) sim_.emitting = false;
  }

  if (!sim_.emitting && ps.empty()) {
    sim_.playing = false;
    if (sim_.endPending) {
      // Cleared before acting, so later steps of the empty system do not repeat the action.
      sim_.endPending = false;
      if (stopAction == ParticleStopAction::Disable)
        gameObject()->SetActive(false);
      else if (stopAction == ParticleStopAction::Destroy)
        runtime().Destroy(gameObject());
    }
  }
}

// ---- drawing ---------------------------------------------------------------------------------------

Bounds ParticleSystem::localBounds() const {
  Bounds b;
  float biggest = 0;
  for (const Particle& p : sim_.particles) {
    b.Encapsulate(p.position);
    biggest = std::max(biggest, p.size);
  }
  if (!b.empty) b.Expand(biggest);
  return b;
}

Matrix4 ParticleSystem::drawMatrix() const {
  // World-space particles already hold world positions; the object's matrix would move them twice.
  return simulationSpace == ParticleSimulationSpace::World ? Matrix4(1.0f) : transform().localToWorldMatrix();
}

}  // namespace engine
