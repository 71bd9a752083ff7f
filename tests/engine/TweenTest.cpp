/*
 * Runs tweens frame by frame and compares the values they write with results worked out by hand.
 * Most tests create a tween on the fixture's object, advance the runtime by quarter-second frames
 * and read the target, so a one-second tween is sampled at four exact points. The tests go from
 * the kinds of tween through rotation, easing, delays and loops to callbacks, time scale, killing
 * and the lifetime of owners. Linear easing is set wherever a halfway value is checked by
 * proportion, because the default ease would bend it. The manager's tween count shows whether
 * ended tweens have also been removed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

using namespace engine;
using testing::FloatNear;
using testing::Pointwise;

namespace {
// Steps of a quarter second add up exactly and stay under the runtime's longest scaled step.
constexpr float kStep = 0.25f;

// Compares each component separately, so a failure names the axis that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Degrees between a rotation and the one named by Euler angles; robust to 0 vs 360 and the like.
float DegreesOff(const Quaternion& q, const Vector3& euler) { return math::Angle(q, math::Euler(euler)); }

// Runs the given code from inside the frame loop's Update or LateUpdate.
class Hooks : public Component {
 public:
  // Either function may stay empty. Many tests use this component merely as the owner of a virtual
  // tween, with no hook set.
  std::function<void()> onUpdate, onLateUpdate;

 protected:
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate();
  }
};

class TweenTest : public testing::Test {
 protected:
  // Declared first because the members below are created from it in declaration order.
  Runtime rt{1};
  SceneObject* obj = rt.CreateObject("box");
  Transform& tr = obj->transform();
  Hooks* host = obj->AddComponent<Hooks>();  // owns the virtual tweens

  // With the default step, four frames complete a one-second tween.
  void Frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
};
}  // namespace

// ---- kinds -----------------------------------------------------------------------------------------

TEST_F(TweenTest, MovesInWorldAndLocalSpace) {
  SceneObject* parent = rt.CreateObject("parent");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  SceneObject* world = rt.CreateObject("world", &parent->transform());
  SceneObject* local = rt.CreateObject("local", &parent->transform());

  DOMove(world->transform(), {4, 4, 0}, 1).SetEase(Ease::Linear);
  DOLocalMove(local->transform(), {4, 4, 0}, 1).SetEase(Ease::Linear);
  Frames(2);
  ExpectNear(world->transform().position(), {7, 2, 0});  // halfway from the parent's (10, 0, 0)
  ExpectNear(local->transform().localPosition(), {2, 2, 0});
  Frames(2);
  ExpectNear(world->transform().position(), {4, 4, 0});
  ExpectNear(local->transform().localPosition(), {4, 4, 0});
  // The parent's offset and scale apply to the local result: 10 + 2 * 4 = 18 and 0 + 2 * 4 = 8.
  // The other object reached (4, 4, 0) in world space under the same parent, so the two kinds
  // cannot be confused.
  ExpectNear(local->transform().position(), {18, 8, 0});
}

TEST_F(TweenTest, AxisMovesChangeOnlyTheirAxis) {
  // The axis is an index into Vector3, and the flag picks the space in which the value is read and
  // disturbed, so one body covers all six functions.
  struct Case {
    const char* name;
    Tween (*move)(Transform&, float, float);
    int axis;
    bool local;
  };
  const Case cases[] = {
      {"DOMoveX", DOMoveX, 0, false},          {"DOMoveY", DOMoveY, 1, false},
      {"DOMoveZ", DOMoveZ, 2, false},          {"DOLocalMoveX", DOLocalMoveX, 0, true},
      {"DOLocalMoveY", DOLocalMoveY, 1, true}, {"DOLocalMoveZ", DOLocalMoveZ, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A moved and scaled parent makes world and local values differ on every axis.
    SceneObject* parent = rt.CreateObject("parent");
    parent->transform().SetLocalPosition({10, 20, 30});
    parent->transform().SetLocalScale({2, 2, 2});
    Transform& t = rt.CreateObject("mover", &parent->transform())->transform();
    t.SetLocalPosition({1, 2, 3});
    auto read = [&] { return c.local ? t.localPosition() : t.position(); };
    // For the world moves this is (12, 24, 36), parent offset plus twice the local position, and
    // for the local moves (1, 2, 3). DOMoveX is therefore at (12 + 100) / 2 = 56 halfway, and
    // DOLocalMoveX at 50.5.
    Vector3 start = read();

    c.move(t, 100, 1).SetEase(Ease::Linear);
    Frames(2);
    Vector3 half = start;
    half[c.axis] = (start[c.axis] + 100) / 2;
    ExpectNear(read(), half);
    // Another writer on a different axis is not undone by the axis tween.
    Vector3 p = read();
    // The remainder wraps the neighbour of Z round to X. The tween must write only its own
    // component and take the others from the current position on each step; writing back a stored
    // start vector would erase the -7.
    p[(c.axis + 1) % 3] = -7;
    c.local ? t.SetLocalPosition(p) : t.SetPosition(p);
    Frames(2);
    Vector3 end = p;
    end[c.axis] = 100;
    // A wider tolerance, since values near 100 that pass through the parent's transform lose more
    // float precision.
    ExpectNear(read(), end, 1e-3f);
  }
}

TEST_F(TweenTest, ScalesByVectorAndByUniformFactor) {
  Transform& other = rt.CreateObject("other")->transform();
  // Starting from scale 1, the halfway values are (1 + 3) / 2 = 2 and (1 + 5) / 2 = 3, while Y
  // stays at 1 because its start and end agree.
  DOScale(tr, Vector3(3, 1, 5), 1).SetEase(Ease::Linear);
  // A single float selects the overload that scales all three axes alike.
  DOScale(other, 0.0f, 1).SetEase(Ease::Linear);
  Frames(2);
  ExpectNear(tr.localScale(), {2, 1, 3});
  ExpectNear(other.localScale(), {0.5f, 0.5f, 0.5f});
  Frames(2);
  ExpectNear(tr.localScale(), {3, 1, 5});
  ExpectNear(other.localScale(), {0, 0, 0});
}

TEST_F(TweenTest, ToColorAndToFloatDriveAnyValue) {
  Color color{0, 0, 0, 1};
  float alpha = 1;
  // The start comes from the getter and each step goes through the setter, so the manager needs to
  // know nothing about the variable. Its address is passed only as the key of the tween.
  rt.tweens()
      .ToColor([&] { return color; }, [&](const Color& c) { color = c; }, Color{1, 0.5f, 0, 0}, 1, nullptr,
               &color)
      .SetEase(Ease::Linear);
  rt.tweens()
      .ToFloat([&] { return alpha; }, [&](float v) { alpha = v; }, 0, 1, nullptr, &alpha)
      .SetEase(Ease::Linear);
  Frames(2);
  EXPECT_FLOAT_EQ(color.r, 0.5f);
  EXPECT_FLOAT_EQ(color.g, 0.25f);
  EXPECT_FLOAT_EQ(color.b, 0);
  EXPECT_FLOAT_EQ(color.a, 0.5f);
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  Frames(2);
  EXPECT_EQ(color, (Color{1, 0.5f, 0, 0}));
  EXPECT_FLOAT_EQ(alpha, 0);
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(TweenTest, VirtualFloatHandsEveryStepToItsCallback) {
  std::vector<float> seen;
  bool done = false;
  Tween t = DOVirtualFloat(*host, 10, 20, 1, [&](float v) { seen.push_back(v); })
                .SetEase(Ease::Linear)
                .OnComplete([&] { done = true; });
  Frames(6);
  // The first value delivered is 12.5, one step in: creating the tween does not report the start
  // value 10. The fifth and sixth frames add nothing because the tween ended on the fourth.
  EXPECT_THAT(seen, Pointwise(FloatNear(1e-5f), std::vector<float>{12.5f, 15, 17.5f, 20}));
  EXPECT_TRUE(done);
  EXPECT_FALSE(t.IsActive());
}

// ---- rotations -------------------------------------------------------------------------------------

TEST_F(TweenTest, FastRotationTakesTheShortestWay) {
  struct Case {
    Vector3 from, to, quarter, half;
  };
  // The difference is reduced to the nearer direction before it is interpolated. From 350 to 10 it
  // is +20 and not -340, so a quarter of the way is 355 and the middle is 0. The intermediate
  // samples matter, since both directions end at the same orientation.
  const Case cases[] = {
      {{0, 350, 0}, {0, 10, 0}, {0, 355, 0}, {0, 0, 0}},  // across 0, not back through 180
      {{0, 10, 0}, {0, 350, 0}, {0, 5, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 270}, {0, 0, -22.5f}, {0, 0, -45}},  // 270 is nearer as -90
      {{20, 0, 0}, {340, 0, 0}, {10, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from y " << c.from.y << " z " << c.from.z << " x " << c.from.x);
    tr.SetLocalEulerAngles(c.from);
    DORotate(tr, c.to, 1).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_LT(DegreesOff(tr.rotation(), c.quarter), 0.1f);
    Frames(1);
    EXPECT_LT(DegreesOff(tr.rotation(), c.half), 0.1f);
    Frames(2);
    EXPECT_LT(DegreesOff(tr.rotation(), c.to), 0.1f);
    // The finished tween is gone before the next case sets a new start rotation on the same
    // transform.
    EXPECT_EQ(rt.tweens().Count(), 0);
  }
}

TEST_F(TweenTest, WorldAndLocalRotationsUnderATurnedParent) {
  SceneObject* parent = rt.CreateObject("parent");
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  Transform& world = rt.CreateObject("world", &parent->transform())->transform();
  Transform& local = rt.CreateObject("local", &parent->transform())->transform();
  DORotate(world, {0, 30, 0}, 1);
  DOLocalRotate(local, {0, 30, 0}, 1);
  Frames(4);
  EXPECT_LT(DegreesOff(world.rotation(), {0, 30, 0}), 0.1f);
  EXPECT_LT(DegreesOff(local.localRotation(), {0, 30, 0}), 0.1f);
  // The parent's 90 degrees and the local 30 add up to 120 about the same axis. Only end values
  // are compared here, so the default ease makes no difference.
  EXPECT_LT(DegreesOff(local.rotation(), {0, 120, 0}), 0.1f);
}

TEST_F(TweenTest, BeyondThreeSixtyTurnsThroughEveryAngle) {
  struct Case {
    Vector3 from, to;
    std::vector<Vector3> quarters;  // after each quarter of the duration
  };
  // The target angle is taken literally and not shortened. From 90 to 450 is a turn of 360, hence
  // 90 degrees per quarter: 180, 270, 0 and 90 again. Going to 270 takes steps of 67.5, where the
  // fast mode would have gone backwards by 22.5.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 360}, {{0, 0, 90}, {0, 0, 180}, {0, 0, 270}, {0, 0, 0}}},
      {{0, 0, 0}, {0, 270, 0}, {{0, 67.5f, 0}, {0, 135, 0}, {0, 202.5f, 0}, {0, 270, 0}}},  // the long way
      {{0, 0, 0}, {0, -120, 0}, {{0, -30, 0}, {0, -60, 0}, {0, -90, 0}, {0, -120, 0}}},
      {{0, 90, 0}, {0, 450, 0}, {{0, 180, 0}, {0, 270, 0}, {0, 0, 0}, {0, 90, 0}}},  // once around from 90
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y << "," << c.to.z);
    tr.SetLocalEulerAngles(c.from);
    DOLocalRotate(tr, c.to, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    for (size_t i = 0; i < c.quarters.size(); ++i) {
      Frames(1);
      // The comparison is between orientations, so 360 and 0 count as equal; the route is proved
      // by the samples in between.
      EXPECT_LT(DegreesOff(tr.localRotation(), c.quarters[i]), 0.1f) << "quarter " << i + 1;
    }
    EXPECT_EQ(rt.tweens().Count(), 0);
  }
}

TEST_F(TweenTest, EndlessFullTurnRestartsForever) {
  int completions = 0;
  Tween spin = DOLocalRotate(tr, {0, 0, 360}, 1, RotateMode::FastBeyond360)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1)
                   .OnComplete([&] { ++completions; });
  // 90, 180, 270, then back at the start, three times over.
  const float once[] = {90, 180, 270, 0};
  // Twelve frames are three full loops. A loop count of -1 has no last loop, so the tween stays
  // active and the completion callback does not run.
  for (int i = 0; i < 12; ++i) {
    rt.Frame(kStep);
    EXPECT_LT(DegreesOff(tr.localRotation(), {0, 0, once[i % 4]}), 0.1f) << "frame " << i + 1;
  }
  EXPECT_TRUE(spin.IsActive());
  EXPECT_EQ(completions, 0);
}

// ---- easing ----------------------------------------------------------------------------------------

TEST_F(TweenTest, EveryEaseHitsItsKnownValues) {
  struct Case {
    const char* name;
    Ease ease;
    float q1, q2, q3;  // at a quarter, half and three quarters of the duration
  };
  // The numbers follow from powers of the progress. InCubic at a quarter is 0.25^3 = 0.015625, and
  // OutCubic mirrors it as 1 - 0.75^3 = 0.578125. The InOut forms join two half-size curves, so
  // they pass through 0.5 in the middle: InOutQuad at a quarter is 2 * 0.25^2 = 0.125.
  const Case cases[] = {
      {"Linear", Ease::Linear, 0.25f, 0.5f, 0.75f},
      {"InQuad", Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
      {"OutQuad", Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
      {"InOutQuad", Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
      {"InCubic", Ease::InCubic, 0.015625f, 0.125f, 0.421875f},
      {"OutCubic", Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
      {"InOutCubic", Ease::InOutCubic, 0.0625f, 0.5f, 0.9375f},
      {"InQuint", Ease::InQuint, 0.0009765625f, 0.03125f, 0.2373046875f},
      {"OutQuint", Ease::OutQuint, 0.7626953125f, 0.96875f, 0.9990234375f},
      {"InOutQuint", Ease::InOutQuint, 0.015625f, 0.5f, 0.984375f},
      {"Default is out-quad", Ease::Default, 0.4375f, 0.75f, 0.9375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
    // Through a real tween, so SetEase and the step timing are covered too.
    float v = 0;
    // The variable runs from 0 to 1, so its value after each frame is the eased progress itself.
    rt.tweens().ToFloat([&] { return v; }, [&](float x) { v = x; }, 1, 1, nullptr, &v).SetEase(c.ease);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
      rt.Frame(kStep);
      seen.push_back(v);
    }
    EXPECT_THAT(seen, Pointwise(FloatNear(1e-6f), std::vector<float>{c.q1, c.q2, c.q3, 1}));
  }
}

TEST_F(TweenTest, DefaultEaseIsUsedWhenNoneIsSet) {
  DOMoveX(tr, 1, 1);
  Frames(2);
  // Halfway through, out-quad gives 1 - 0.5^2 = 0.75, where a linear tween would give 0.5.
  EXPECT_FLOAT_EQ(tr.position().x, 0.75f);
}

// ---- timing: start, delay, loops -------------------------------------------------------------------

// A tween advances in every frame after the one that created it, wherever in the frame it was made.
TEST_F(TweenTest, AdvancesFromTheFrameAfterItsCreation) {
  enum class Where { BetweenFrames, Update, LateUpdate, CompletionCallback };
  const std::pair<Where, const char*> cases[] = {{Where::BetweenFrames, "between frames"},
                                                 {Where::Update, "Update"},
                                                 {Where::LateUpdate, "LateUpdate"},
                                                 {Where::CompletionCallback, "a completion callback"}};
  for (auto [where, name] : cases) {
    SCOPED_TRACE(name);
    // A separate runtime for each case keeps the frame counter, the hooks and the tweens of one
    // case out of the next.
    Runtime r(1);
    Transform& t = r.CreateObject("t")->transform();
    auto* hooks = t.gameObject()->AddComponent<Hooks>();
    int createdIn = -1;
    auto start = [&] {
      // The hooks run in every frame, so this lets only the first call create a tween and record
      // its frame.
      if (createdIn >= 0) return;
      createdIn = r.time.frameCount;
      DOMoveX(t, 1, 1).SetEase(Ease::Linear);
    };
    r.Frame(kStep);  // a first frame starts the component
    switch (where) {
      case Where::BetweenFrames: start(); break;
      case Where::Update: hooks->onUpdate = start; break;
      case Where::LateUpdate: hooks->onLateUpdate = start; break;
      // A virtual tween of zero duration completes in the next frame's tween step, which runs the
      // creation code from inside the manager's own pass over its tweens.
      case Where::CompletionCallback: DOVirtualFloat(*hooks, 0, 1, 0, nullptr).OnComplete(start); break;
    }
    while (createdIn < 0 || r.time.frameCount == createdIn) r.Frame(kStep);
    // The waiting loop leaves after the first frame that follows the creation, so exactly one step
    // of 0.25 is expected. A value of 0.5 would mean that the creating frame had been counted, and
    // 0 that the following one had been skipped.
    EXPECT_FLOAT_EQ(t.position().x, 0.25f)
        << "after frame " << r.time.frameCount << ", made in " << createdIn;
    r.Frame(kStep);
    EXPECT_FLOAT_EQ(t.position().x, 0.5f);
  }
}

TEST_F(TweenTest, ChainedTweensKeepTheirTotalDuration) {
  int done = 0;
  DOMoveX(tr, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    DOMoveX(tr, 2, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  });
  // The first move ends on frame two and its callback creates the second, which takes its first
  // step on frame three: from 1 to 1.5. The chain ends on frame four, after 0.5 + 0.5 seconds,
  // with no frame lost at the join.
  Frames(3);
  EXPECT_FLOAT_EQ(tr.position().x, 1.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(tr.position().x, 2);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, DelayLeavesTheTargetAloneAndCapturesTheStartWhenItEnds) {
  tr.SetPosition({0, 0, 0});
  DOMoveX(tr, 10, 1).SetEase(Ease::Linear).SetDelay(1);
  Frames(2);
  EXPECT_FLOAT_EQ(tr.position().x, 0);
  tr.SetPosition({4, 0, 0});  // someone else moves it while the tween waits
  Frames(2);                  // the delay ends exactly here
  EXPECT_FLOAT_EQ(tr.position().x, 4);
  Frames(2);
  // The start was captured as 4, so the middle is (4 + 10) / 2 = 7. A start captured at creation
  // would have given 5 and made the object jump back.
  EXPECT_FLOAT_EQ(tr.position().x, 7);  // halfway from where it was when the delay ended
  Frames(2);
  EXPECT_FLOAT_EQ(tr.position().x, 10);
}

TEST_F(TweenTest, TheRestOfTheFrameAfterADelayCounts) {
  float v = 0;
  DOVirtualFloat(*host, 0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear).SetDelay(0.1f);
  Frames(1);
  // The frame is 0.25 s long and the delay uses 0.1 of it, so the remaining 0.15 s already moves
  // the value. Discarding the remainder would make every delayed tween late by up to a frame.
  EXPECT_NEAR(v, 0.15f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartFromTheStartAndCompleteOnce) {
  int completions = 0;
  Tween t = DOMoveX(tr, 10, 1).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
  std::vector<float> xs;
  for (int i = 0; i < 14; ++i) {
    rt.Frame(kStep);
    xs.push_back(tr.position().x);
    // Three loops of four frames end on frame twelve, which has index 11, so in all the frames
    // before it the callback must not have run.
    if (i < 11) {
      EXPECT_EQ(completions, 0) << "frame " << i + 1;
    }
  }
  // On an inner loop edge, frames four and eight, the value is already the start of the next loop,
  // 0, and not 10. The last loop has no successor and stays at the end value.
  EXPECT_THAT(xs, Pointwise(FloatNear(1e-4f), std::vector<float>{2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 0, 2.5f, 5,
                                                                 7.5f, 10, 10, 10}));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, OneLongStepCanFinishSeveralLoops) {
  int completions = 0;
  float last = -1;
  DOVirtualFloat(*host, 0, 1, 0.1f, [&](float v) { last = v; }).SetLoops(2).OnComplete([&] {
    ++completions;
  });
  // Two loops of 0.1 s fit into this one step of 0.25 s. The final value is still the end of the
  // last loop, and completion is reported once for the tween, not once per loop.
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(last, 1);
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(TweenTest, ZeroAndTinyDurationsNeverSpin) {
  struct Case {
    const char* name;
    float duration;
    int loops;
    bool ends;
  };
  const Case cases[] = {
      {"zero, once", 0, 1, true},
      {"zero, endless", 0, -1, false},
      {"tiny, three loops", 1e-10f, 3, true},
      {"tiny, endless", 1e-10f, -1, false},  // a step covers billions of loops
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime r(1);
    auto* owner = r.CreateObject("owner")->AddComponent<Hooks>();
    float v = -1;
    int completions = 0;
    Tween t =
        DOVirtualFloat(*owner, 0, 1, c.duration, [&](float x) { v = x; }).SetLoops(c.loops).OnComplete([&] {
          ++completions;
        });
    // Loop counting has to work without iterating over the loops or dividing by a zero duration,
    // or a single one of these frames could hang or yield an invalid number.
    for (int i = 0; i < 3; ++i) r.Frame(1.0f / 60);
    // The variable starts at -1, so this also proves that the callback ran. An endless tween may
    // be anywhere within its loop, so only the range is checked.
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
    EXPECT_EQ(t.IsActive(), !c.ends);
    EXPECT_EQ(completions, c.ends ? 1 : 0);
  }
}

// ---- callbacks -------------------------------------------------------------------------------------

TEST_F(TweenTest, CompletionRunsOnceAndMayStartOrKillTweens) {
  Transform& other = rt.CreateObject("other")->transform();
  Transform& third = rt.CreateObject("third")->transform();
  int completions = 0;
  DOMoveY(other, 1, 10).SetEase(Ease::Linear);
  // Declared ahead of the callback that captures it by reference and assigned afterwards, so that
  // its tween is created last and comes after the completing one in the list.
  Tween later;
  DOMoveX(tr, 1, 0.5f).OnComplete([&] {
    ++completions;
    DOKill(other);     // a tween earlier in the list, already stepped this frame
    later.Kill();      // and one later in the list, not yet stepped
    DOKill(tr, true);  // its own target: it has already ended, so no second call
    DOScale(tr, 2.0f, 0.5f);
  });
  later = DOMoveZ(third, 1, 10).SetEase(Ease::Linear);
  Frames(1);
  float otherY = other.position().y, thirdZ = third.position().z;
  EXPECT_GT(thirdZ, 0);
  Frames(1);  // the first tween completes here
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(third.position().z, thirdZ);  // killed before its step in this frame
  EXPECT_GT(other.position().y, otherY);        // stepped before the callback killed it
  otherY = other.position().y;
  Frames(4);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(other.position().y, otherY);
  EXPECT_FLOAT_EQ(third.position().z, thirdZ);
  // The scale tween survives although its target was killed just before: a kill reaches the tweens
  // that exist at that moment, not later ones.
  ExpectNear(tr.localScale(), {2, 2, 2});
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(TweenTest, CallbackMayKillEveryTween) {
  float a = 0, b = 0;
  DOVirtualFloat(*host, 0, 1, 0.25f, nullptr).OnComplete([&] { rt.tweens().KillAll(); });
  DOVirtualFloat(*host, 0, 1, 1, [&](float v) { a = v; });
  Frames(1);
  DOVirtualFloat(*host, 0, 1, 1, [&](float v) { b = v; });  // made after the purge: runs normally
  Frames(4);
  // The purge ran during the first frame, before the second tween had its step, so its setter was
  // not called even once.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
  TestLogSink log;
  float v = 0;
  Tween bad =
      DOVirtualFloat(*host, 0, 1, 0.25f, nullptr).OnComplete([] { throw std::runtime_error("boom"); });
  DOVirtualFloat(*host, 0, 1, 0.5f, [&](float x) { v = x; });
  // The callback throws in the first frame and the other tween finishes in the second. The third
  // frame shows that the throwing callback is not tried again, since the error is counted once.
  Frames(3);
  EXPECT_EQ(log.Count(LogLevel::Error, "A tween callback threw: boom"), 1);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(v, 1);
}

// ---- time scale ------------------------------------------------------------------------------------

TEST_F(TweenTest, ScaledTweensFollowTheTimeScaleAndUnscaledOnesDoNot) {
  struct Case {
    bool unscaled;
    float timeScale;
    float delay;
    float progress;  // after four quarter-second frames of a one-second linear tween
  };
  // Four frames are one real second. At scale 0.5 a scaled tween gets 4 * 0.125 = 0.5 of it, while
  // an unscaled one gets it all. In the last case the delay also runs on unscaled time, which
  // leaves 1 - 0.5 = 0.5 for the tween.
  const Case cases[] = {
      {false, 1, 0, 1},      {false, 0.5f, 0, 0.5f}, {false, 0, 0, 0},
      {true, 0, 0, 1},       {true, 0.5f, 0, 1},     {false, 0, 0.5f, 0},  // a scaled delay is held too
      {true, 0, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unscaled " << c.unscaled << ", scale " << c.timeScale << ", delay "
                                    << c.delay);
    Runtime r(1);
    r.time.timeScale = c.timeScale;
    auto* owner = r.CreateObject("owner")->AddComponent<Hooks>();
    float v = 0;
    DOVirtualFloat(*owner, 0, 1, 1, [&](float x) { v = x; })
        .SetEase(Ease::Linear)
        .SetUpdate(c.unscaled)
        .SetDelay(c.delay);
    for (int i = 0; i < 4; ++i) r.Frame(kStep);
    EXPECT_FLOAT_EQ(v, c.progress);
  }
}

// ---- kill ------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillByHandle) {
  struct Case {
    const char* name;
    bool complete;
    int loops;
    float delay;
    float x;  // right after the kill
    int completions;
  };
  // Two frames bring an undelayed tween halfway, to 5. Killing with completion writes the end
  // value and runs the callback once, even for an endless tween that would not complete by itself
  // or one whose delay has not run out. Killing without it leaves the position alone and stays
  // silent.
  const Case cases[] = {
      {"stop where it is", false, 1, 0, 5, 0},
      {"jump to the end", true, 1, 0, 10, 1},
      {"jump to the end of an endless tween", true, -1, 0, 10, 1},
      {"jump to the end while still delayed", true, 1, 5, 10, 1},
      {"stop while still delayed", false, 1, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tr.SetPosition({0, 0, 0});
    int completions = 0;
    Tween t = DOMoveX(tr, 10, 1).SetEase(Ease::Linear).SetLoops(c.loops).SetDelay(c.delay).OnComplete([&] {
      ++completions;
    });
    Frames(2);
    t.Kill(c.complete);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(static_cast<bool>(t));
    EXPECT_FLOAT_EQ(tr.position().x, c.x);
    t.Kill(true);  // a second kill changes nothing
    // These 7.5 seconds outlast the longest delay plus duration, 5 + 1, so a tween that had
    // survived its kill would have moved the object by now.
    Frames(30);
    EXPECT_FLOAT_EQ(tr.position().x, c.x);
    EXPECT_EQ(completions, c.completions);
  }
  Tween empty;
  // An empty handle accepts the same calls as a used one and does nothing.
  empty.Kill(true);  // a handle that never held a tween
  EXPECT_FALSE(empty.IsActive());
}

TEST_F(TweenTest, KillByTargetTouchesOnlyThatTarget) {
  Transform& other = rt.CreateObject("other")->transform();
  int completions = 0;
  auto count = [&] { ++completions; };
  DOMoveX(tr, 10, 1).SetEase(Ease::Linear).OnComplete(count);
  DOScale(tr, 3.0f, 1).SetEase(Ease::Linear).OnComplete(count);
  DOMoveX(other, 10, 1).SetEase(Ease::Linear).OnComplete(count);
  Frames(2);
  // The return value is the number of tweens ended, here the move and the scale. The second call
  // finds none left.
  EXPECT_EQ(DOKill(tr), 2);
  EXPECT_EQ(DOKill(tr), 0);
  Frames(2);
  EXPECT_FLOAT_EQ(tr.position().x, 5);
  ExpectNear(tr.localScale(), {2, 2, 2});
  EXPECT_FLOAT_EQ(other.position().x, 10);
  EXPECT_EQ(completions, 1);  // only the other transform's tween

  DOMoveY(tr, 4, 1).OnComplete(count);
  DOLocalRotate(tr, {0, 90, 0}, 1).OnComplete(count);
  Frames(1);
  EXPECT_EQ(DOKill(tr, true), 2);
  EXPECT_FLOAT_EQ(tr.position().y, 4);
  EXPECT_LT(DegreesOff(tr.localRotation(), {0, 90, 0}), 0.1f);
  // One completion from the other transform's tween plus the two just completed by the kill. The
  // first pair, killed without completing, contributed none.
  EXPECT_EQ(completions, 3);

  // Any key works for tweens made through the manager.
  float v = 0;
  int key = 0;
  // Only the address of the key is used to find the tween; the integer itself is not read or
  // written.
  rt.tweens().ToFloat([&] { return v; }, [&](float x) { v = x; }, 1, 1, nullptr, nullptr).SetTarget(&key);
  EXPECT_EQ(rt.tweens().Kill(&key, true), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(rt.tweens().Count(), 0);
}

// ---- lifetime --------------------------------------------------------------------------------------

TEST_F(TweenTest, DestroyedObjectsEndTheirTweensSilently) {
  SceneObject* parent = rt.CreateObject("parent");
  Transform& child = rt.CreateObject("child", &parent->transform())->transform();
  // A second component on the same object, so that its destruction can be tested while the object
  // and the fixture's own component live on.
  auto* owner = obj->AddComponent<Hooks>();
  int calls = 0, completions = 0;
  auto count = [&] { ++completions; };
  DOMove(child, {5, 5, 5}, 1).OnComplete(count);
  Tween rotation = DORotate(child, {0, 90, 0}, 1).SetLoops(-1).OnComplete(count);
  Tween virt = DOVirtualFloat(*owner, 0, 1, 1, [&](float) { ++calls; }).OnComplete(count);
  Frames(1);
  rt.Destroy(parent);  // the child goes with it
  rt.Destroy(owner);   // a component owner is enough
  Frames(1);           // the objects live until the end of this frame
  int callsBefore = calls;
  // Before any further frame has noticed: completing must not touch the destroyed transform.
  rotation.Kill(true);
  Frames(8);
  // Counted from after the frame of destruction, because the owner was still alive during that
  // frame and its tween may have stepped.
  EXPECT_EQ(calls, callsBefore);
  EXPECT_FALSE(virt.IsActive());
  virt.Kill(true);
  // Asking for completion does not run the callbacks either once the target or owner is gone.
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(TweenTest, SceneLoadEndsTheTweensOfItsObjects) {
  rt.RegisterScene(1, "next", [](Runtime&) {});
  int completions = 0;
  DOMoveX(tr, 1, 1).OnComplete([&] { ++completions; });
  Frames(1);
  rt.LoadScene(1);
  // Two seconds, twice the tween's duration, so a tween that had outlived its scene would have
  // reported completion.
  Frames(8);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(TweenTest, DeactivatedObjectsKeepTweening) {
  DOMoveX(tr, 1, 1).SetEase(Ease::Linear);
  // Tweens are stepped by the runtime's manager and not by the object's own updates, so switching
  // the object off does not hold them.
  obj->SetActive(false);
  Frames(4);
  EXPECT_FLOAT_EQ(tr.position().x, 1);
}
