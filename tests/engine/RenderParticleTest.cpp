/*
 * Runs particle systems through a seeded Runtime and checks how many particles live, where they
 * are and what the playback clock says. The usual path is to get a silent system from the fixture,
 * set its emission fields, call Play, advance in steps of a sixtieth of a second, then read the
 * counts. Tests of motion, bounds and the cap also use Emit or Simulate, which act on a system
 * directly without a runtime frame. Expected counts follow from rate times seconds plus bursts, as
 * long as no particle reaches its lifetime during the run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

class Particles : public testing::Test {
 protected:
  Runtime rt{7};
  // Must stay below rt, since members initialise in declaration order and this one calls it.
  SceneObject* fx = rt.CreateObject("fx");

  // A system that emits nothing by itself until the test says what it should do.
  ParticleSystem* Make() {
    // A new system plays on awake, so it is stopped before its fields change. The lifetime of ten
    // seconds outlasts the longest Run here, 3.1 s, so tests that keep it lose no particle to age
    // while running.
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->Stop();
    ps->rateOverTime = 0;
    ps->startLifetime = 10.0f;
    return ps;
  }

  void Run(float seconds, float dt = kFrame) {
    // Adding a half rounds to the nearest frame. 0.45 s is 27 frames, but the float quotient may
    // fall just short of 27 and a bare cast would then drop one.
    int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) rt.Frame(dt);
  }
};

// Compares with exact equality, because equal seeds and equal steps must give identical floats. A
// count mismatch leaves this function before b can be indexed past its end, but the calling test
// goes on.
void ExpectSameParticles(const ParticleSystem& a, const ParticleSystem& b) {
  ASSERT_EQ(a.particleCount(), b.particleCount());
  for (int i = 0; i < a.particleCount(); ++i) {
    EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
    EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
    EXPECT_EQ(a.particles()[i].lifetime, b.particles()[i].lifetime);
  }
}
}  // namespace

TEST_F(Particles, RateOverTimeEmitsAboutThatManyPerSecond) {
  // The rates lie on both sides of the frame rate: 5 per second is one particle every 12 frames,
  // 240 is four in each frame. The tolerance of one allows for a fraction still waiting at the
  // end.
  for (float rate : {5.0f, 30.0f, 240.0f}) {
    auto* ps = Make();
    ps->rateOverTime = rate;
    ps->Play();
    Run(1);
    EXPECT_NEAR(ps->particleCount(), rate, 1.0f) << rate;
    // Removes the component and keeps fx for the next Make. The frame of zero length adds no time.
    rt.Destroy(ps);
    rt.Frame(0);
  }
}

TEST_F(Particles, BurstsEmitExactlyTheirCountWhenTheClockPassesThem) {
  struct Case {
    const char* what;
    std::vector<ParticleBurst> bursts;
    float duration;
    bool looping;
    float seconds;
    int count;
  };
  // Make leaves the steady rate at zero, so the counts come from bursts alone. "cycles" fires 5
  // particles at 0.1, 0.3 and 0.5 s, giving 15. "every loop" fires 2 at 0.25, 1.25 and 2.25 s,
  // giving 6, and the next at 3.25 s lies beyond the run.
  for (const Case& c : {
           Case{"not yet", {{0.5f, 7}}, 5, false, 0.45f, 0},
           Case{"passed", {{0.5f, 7}}, 5, false, 1, 7},
           Case{"at the start", {{0, 4}}, 5, false, kFrame, 4},
           Case{"cycles", {{0.1f, 5, 3, 0.2f}}, 5, false, 1, 15},
           Case{"several", {{0, 1}, {0.3f, 2}, {0.6f, 3}}, 5, false, 1, 6},
           Case{"every loop", {{0.25f, 2}}, 1, true, 3.1f, 6},
           Case{"not past the end", {{2, 9}}, 1, false, 3, 0},
       }) {
    auto* ps = Make();
    ps->bursts = c.bursts;
    ps->duration = c.duration;
    ps->looping = c.looping;
    ps->Play();
    Run(c.seconds);
    EXPECT_EQ(ps->particleCount(), c.count) << c.what;
    rt.Destroy(ps);
    rt.Frame(0);
  }
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
  auto* ps = Make();
  ps->looping = false;
  ps->duration = 0.1f;
  ps->startLifetime = 0.5f;
  ps->bursts = {{0, 5}};
  ps->Play();
  // At 0.4 s the 0.1 s of emission is over but the burst has 0.1 s left to live. The second run
  // brings the total to 0.6 s, past the lifetime of 0.5 s.
  Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_TRUE(ps->isPlaying());  // emission is over, the particles are not
  EXPECT_FALSE(ps->isEmitting());
  Run(0.2f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, FinishedSystemsRunTheirStopActionOnce) {
  auto* ps = Make();
  ps->looping = false;
  ps->duration = 0.1f;
  ps->startLifetime = 0.2f;
  ps->bursts = {{0, 1}};
  ps->stopAction = ParticleStopAction::Destroy;
  ps->Play();
  // The handle turns false when its object is destroyed, while the raw pointer fx would dangle.
  // Nothing may use fx after the last run.
  Handle<SceneObject> alive(fx);
  // The stop action waits for the last particle, not for the end of emission: at 0.15 s the
  // duration of 0.1 s has passed and fx is still there. By 0.35 s the particle is dead and the
  // whole object goes with it.
  Run(0.15f);
  EXPECT_TRUE(alive);
  Run(0.2f);
  EXPECT_FALSE(alive);
}

TEST_F(Particles, StopLetsParticlesLiveOutAndStopAndClearRemovesThem) {
  auto* ps = Make();
  ps->rateOverTime = 60;
  ps->startLifetime = 0.5f;
  ps->Play();
  Run(0.5f);
  int before = ps->particleCount();
  ASSERT_GT(before, 20);
  ps->Stop();
  // An explicit Stop ends isPlaying at once, even with particles alive, unlike a system that runs
  // out by itself.
  EXPECT_FALSE(ps->isPlaying());
  Run(0.25f);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_LT(ps->particleCount(), before);  // the old ones die, no new ones come
  // The total since Stop is now 0.55 s, more than one lifetime, so even the newest particle is
  // gone.
  Run(0.3f);
  EXPECT_EQ(ps->particleCount(), 0);

  ps->Play();
  Run(0.2f);
  ps->StopAndClear();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Emit(4);  // works while stopped
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(Particles, PauseFreezesAndPlayResumes) {
  auto* ps = Make();
  ps->rateOverTime = 60;
  ps->startSpeed = 1.0f;
  ps->Play();
  Run(0.25f);
  ps->Pause();
  // A copy, to compare with the live list after more frames. The start speed of 1 means a particle
  // that kept moving would show a changed position.
  std::vector<Particle> frozen = ps->particles();
  float clock = ps->playbackTime();
  Run(0.25f);
  EXPECT_TRUE(ps->isPaused());
  EXPECT_EQ(ps->particleCount(), static_cast<int>(frozen.size()));
  EXPECT_EQ(ps->particles()[0].position, frozen[0].position);
  ps->Play();
  Run(0.25f);
  // A restart would bring the clock back to about the same 0.25 s, so a larger value shows that
  // Play carried on from the pause.
  EXPECT_GT(ps->playbackTime(), clock);
  EXPECT_GT(ps->particleCount(), static_cast<int>(frozen.size()));
}

TEST_F(Particles, UnscaledSimulationRunsWhileTheGameIsPausedAndScaledDoesNot) {
  auto* scaled = Make();
  auto* unscaled = rt.CreateObject("fx2")->AddComponent<ParticleSystem>();
  unscaled->Stop();
  unscaled->startLifetime = 10.0f;
  unscaled->useUnscaledTime = true;
  for (ParticleSystem* ps : {scaled, unscaled}) {
    ps->rateOverTime = 30;
    ps->bursts = {{0.2f, 3}};
    ps->Play();
  }
  // Set after Play but before any frame, so the scaled system has not yet passed a moment of its
  // clock.
  rt.time.timeScale = 0;
  Run(1);
  EXPECT_EQ(scaled->particleCount(), 0);
  EXPECT_FLOAT_EQ(scaled->playbackTime(), 0);
  // 30 from the rate over one second plus the burst of 3. The scaled system reaches the same total
  // once time runs again, so its burst was delayed and not lost.
  EXPECT_NEAR(unscaled->particleCount(), 33, 1);
  rt.time.timeScale = 1;
  Run(1);
  EXPECT_NEAR(scaled->particleCount(), 33, 1);
}

TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
  // Ranges for speed and lifetime and a sphere shape give the random numbers something to change.
  // The seed is set between Stop and Play so that the run starts from it.
  auto setup = [](ParticleSystem* ps, uint32_t seed) {
    ps->Stop();
    ps->useAutoRandomSeed = false;
    ps->randomSeed = seed;
    ps->startSpeed = ParticleRange(1, 3);
    ps->startLifetime = ParticleRange(2, 4);
    ps->shape.type = ParticleShapeType::Sphere;
    ps->rateOverTime = 50;
    ps->Play();
  };
  auto* a = fx->AddComponent<ParticleSystem>();
  auto* b = rt.CreateObject("b")->AddComponent<ParticleSystem>();
  auto* c = rt.CreateObject("c")->AddComponent<ParticleSystem>();
  setup(a, 42);
  setup(b, 42);
  setup(c, 43);
  Run(0.5f);
  ExpectSameParticles(*a, *b);
  ASSERT_GT(a->particleCount(), 0);
  EXPECT_NE(a->particles()[0].velocity, c->particles()[0].velocity);

  // Playing again from the same seed repeats the same particles.
  std::vector<Particle> first = a->particles();
  // Clearing first makes Play a fresh start instead of a continuation, and the same number of
  // frames must then give the same count. About 25 particles are alive, so index 3 exists.
  a->StopAndClear();
  a->Play();
  Run(0.5f);
  ASSERT_EQ(a->particleCount(), static_cast<int>(first.size()));
  EXPECT_EQ(a->particles()[3].velocity, first[3].velocity);
}

TEST(ParticlesAutoSeed, SeedsFromTheRuntimesGeneratorSoSeededRunsRepeat) {
  // The lambda returns the particle list by value, as it must: the runtime that owns the system is
  // gone when the call ends.
  auto run = [](uint64_t seed) {
    Runtime rt(seed);
    auto* ps = rt.CreateObject("fx")->AddComponent<ParticleSystem>();  // plays on awake
    ps->shape.type = ParticleShapeType::Box;
    for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
    return ps->particles();
  };
  auto a = run(5), b = run(5), c = run(6);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a[0].position, b[0].position);
  EXPECT_NE(a[0].position, c[0].position);
}

TEST_F(Particles, MaxParticlesCapsTheLiveCount) {
  auto* ps = Make();
  ps->maxParticles = 25;
  ps->rateOverTime = 1000;
  ps->Play();
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 25);
  // At 1000 per second this step asks for 120000 particles and outlasts the ten-second lifetime of
  // all those alive before it.
  ps->Simulate(120);  // one long step, the kind a resumed app delivers, stays bounded
  EXPECT_EQ(ps->particleCount(), 25);
}

TEST_F(Particles, GravityPullsAndLifetimeCurvesShapeSizeAndColour) {
  auto* ps = Make();
  ps->shape.type = ParticleShapeType::Point;
  ps->startSpeed = 0.0f;
  ps->startSize = 2.0f;
  ps->startColor = Color{1, 0.5f, 0, 1};
  ps->startLifetime = 2.0f;
  ps->gravityModifier = 1;
  ps->sizeOverLifetime.keys = {{0, 1}, {1, 0}};
  ps->colorOverLifetime.keys = {{0, Color::White()}, {1, Color{1, 1, 1, 0}}};
  ps->Emit(1);
  ps->Simulate(1);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  // One second in a single step gives half of g, the exact fall. Adding the final velocity times
  // the step would give the full 9.81.
  EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 1e-4f);
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-4f);
  // Age 1 of 2 reads both curves at 0.5, so the start size of 2 becomes 1.
  EXPECT_FLOAT_EQ(p.size, 1.0f);  // half its life: half the curve
  EXPECT_FLOAT_EQ(p.color.a, 0.5f);
  EXPECT_FLOAT_EQ(p.color.g, 0.5f);  // times the start colour
}

TEST_F(Particles, WorldSpaceParticlesStayWhereTheyWereBornAndLocalOnesMoveWithTheEmitter) {
  auto* local = Make();
  local->shape.type = ParticleShapeType::Point;
  local->startSpeed = 0.0f;
  SceneObject* other = rt.CreateObject("world");
  auto* world = other->AddComponent<ParticleSystem>();
  world->Stop();
  world->shape.type = ParticleShapeType::Point;
  world->startSpeed = 0.0f;
  world->startLifetime = 10.0f;
  world->simulationSpace = ParticleSimulationSpace::World;
  fx->transform().SetPosition({1, 0, 0});
  other->transform().SetPosition({1, 0, 0});
  local->Emit(1);
  world->Emit(1);
  fx->transform().SetPosition({5, 0, 0});
  other->transform().SetPosition({5, 0, 0});
  EXPECT_FLOAT_EQ(local->bounds().center.x, 5);
  EXPECT_FLOAT_EQ(world->bounds().center.x, 1);
  // World-space particles already hold world positions, so drawing with the emitter's matrix would
  // move them a second time.
  EXPECT_EQ(world->drawMatrix(), Matrix4(1));
}

TEST_F(Particles, DeactivatingClearsAndReactivatingPlaysOnAwakeAfresh) {
  // Skips Make, which would stop the system and hide the start on awake.
  auto* ps = fx->AddComponent<ParticleSystem>();  // plays on awake
  Run(0.5f);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  fx->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  fx->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FLOAT_EQ(ps->playbackTime(), 0);

  // A copy takes the settings, not the running state.
  ps->rateOverTime = 77;
  // Gives the source particles and a clock above zero, so running state carried into the copy
  // would show.
  Run(0.5f);
  SceneObject* copy = rt.Instantiate(*fx);
  auto* twin = copy->GetComponent<ParticleSystem>();
  EXPECT_FLOAT_EQ(twin->rateOverTime, 77);
  EXPECT_FLOAT_EQ(twin->playbackTime(), 0);  // played afresh on its own awake
  EXPECT_EQ(twin->particleCount(), 0);
}
