// A small particle emitter, drawn by the back end as camera-facing billboards (one per particle, its
// size the billboard's width, tinted by its colour and the material's "_Color").
//
// Life: while playing, the system's own clock runs from 0 to `duration` (then starts over when
// `looping`), emitting `rateOverTime` particles per second and each burst's `count` when the clock
// passes its `time` (`cycles` times, `interval` apart; a burst at or past `duration` never fires).
// Particles move by their velocity and gravity (`gravityModifier` × 9.81 m/s² downwards) and die
// when their age reaches their lifetime. The clock advances in Update by the scaled frame time, or
// the unscaled one with `useUnscaledTime` (effects that must move while the game is paused), times
// `simulationSpeed`.
//
// Play starts a stopped system from clock 0 (a playing one goes on, a paused one resumes); Stop ends
// the emission at once and lets the particles live out (StopAndClear removes them too); Pause freezes
// everything; Clear removes the particles; Emit(n) emits n at once, playing or not. A non-looping
// system stays `isPlaying` after its last emission until its last particle dies. When a played
// system has no emission left and no particle alive (by its duration or by Stop), `stopAction` runs
// once (Disable: the object is deactivated; Destroy: the object is destroyed).
//
// OnEnable plays the system from the start when `playOnAwake`; OnDisable stops it and clears its
// particles, so a deactivated effect starts afresh.
//
// Emission shapes (in the object's space; they emit along +y, so a system points up by default):
//   Point   at the origin, straight up
//   Cone    from a disc of `radius` in the xz plane, spreading up to `angle` degrees from +y at its rim
//   Sphere  from inside a ball of `radius`, outwards
//   Box     from inside a box of `boxSize`, straight up
// In World simulation space, particles are born at the emitter's world pose and stay where they are
// when it moves; in Local space they move with it (the draw matrix is the object's).
//
// Random numbers: with `useAutoRandomSeed`, each Play draws one seed from the runtime's generator, so a
// seeded run repeats exactly; otherwise `randomSeed` is used, and every Play repeats the same particles.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "engine/render/Renderer.h"

namespace engine {

// A value drawn uniformly in [min, max] for each particle.
struct ParticleRange {
  float min = 0, max = 0;
  ParticleRange() = default;
  ParticleRange(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads naturally
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

// Piecewise-linear over a particle's life, t in [0, 1]; no keys means 1 throughout.
struct ParticleCurve {
  std::vector<std::pair<float, float>> keys;  // (t, value), in t order
  float Evaluate(float t) const;
};

// Piecewise-linear colours over a particle's life; no keys means white.
struct ColorGradient {
  std::vector<std::pair<float, Color>> keys;  // (t, colour), in t order
  Color Evaluate(float t) const;
};

struct ParticleBurst {
  float time = 0;
  int count = 0;
  int cycles = 1;
  float interval = 0.01f;
};

struct Particle {
  Vector3 position{0};  // in the simulation space
  Vector3 velocity{0};
  float size = 1;
  Color color = Color::White();
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  Color startColor = Color::White();
};

enum class ParticleShapeType { Point, Cone, Sphere, Box };
enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy };

struct ParticleShape {
  ParticleShapeType type = ParticleShapeType::Cone;
  float angle = 25;  // cone: degrees from the axis at the rim
  float radius = 1;  // cone and sphere
  Vector3 boxSize{1, 1, 1};
};

class ParticleSystem : public Renderer {
 public:
  // Copies carry the settings, never the simulation: a copy starts stopped and empty.
  ParticleSystem() : Renderer(RendererKind::Particles) {}

  // Main settings.
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  ParticleRange startDelay = 0.0f;
  ParticleRange startLifetime = 5.0f;
  ParticleRange startSpeed = 5.0f;
  ParticleRange startSize = 1.0f;
  Color startColor = Color::White();
  float gravityModifier = 0;
  int maxParticles = 1000;
  bool useUnscaledTime = false;
  float simulationSpeed = 1;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  ParticleStopAction stopAction = ParticleStopAction::None;
  bool useAutoRandomSeed = true;
  uint32_t randomSeed = 0;

  // Emission.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape;

  // Over each particle's life (multiplying its start size and colour).
  ParticleCurve sizeOverLifetime;
  ColorGradient colorOverLifetime;

  void Play();
  void Stop();
  void StopAndClear();
  void Pause();
  void Clear();
  void Emit(int count);
  // Advances the system by `seconds` of its own time, as a frame would (for previews and benchmarks).
  void Simulate(float seconds);

  bool isPlaying() const { return sim_.playing; }
  bool isEmitting() const { return sim_.emitting; }
  bool isPaused() const { return sim_.paused; }
  bool isStopped() const { return !sim_.playing && !sim_.paused; }
  // The system's clock in the current cycle.
  float playbackTime() const { return sim_.clock; }
  int particleCount() const { return static_cast<int>(sim_.particles.size()); }
  const std::vector<Particle>& particles() const { return sim_.particles; }

  Bounds localBounds() const override;
  Matrix4 drawMatrix() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Step(float dt);
  void EmitAged(float age);  // one particle, already `age` seconds old at the end of the step
  void SeedIfNeeded();
  Vector3 Gravity() const;  // in the simulation space

  // The running state; copies start from scratch.
  struct Simulation {
    Simulation() = default;
    Simulation(const Simulation&) {}
    std::vector<Particle> particles;
    Random random;
    bool seeded = false;
    float clock = 0;  // since the start of the cycle (after the start delay)
    float delayLeft = 0;
    float rateCarry = 0;  // the fraction of a particle the emission rate owes
    bool playing = false;
    bool emitting = false;
    bool paused = false;
    bool endPending = false;  // the stop action waits for the last particle
  };
  Simulation sim_;
};

}  // namespace engine
