/*
 * Checks clips, the animator that plays them, the built skeleton and the stock character
 * controller, by running frames and measuring bone rotations and positions. In the animator tests
 * clips go into a controller's states, the controller is assigned to an animator, calls such as
 * Play or SetTrigger steer it, and the next Frame writes the pose to the bones found by name. A
 * state's first frame shows its starting pose without adding time, so expected times count one
 * frame less than were run. Rotations are compared by the angle between them, which is 0 for equal
 * poses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Figure.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Degrees between two rotations.
float Between(const Quaternion& a, const Quaternion& b) { return math::Angle(a, b); }
Quaternion Z(float degrees) { return math::Euler(0, 0, degrees); }

// A clip that holds the bone "Arm" at one rotation about z.
std::shared_ptr<AnimationClip> HoldClip(const std::string& name, float zDegrees, float length = 1) {
  auto c = std::make_shared<AnimationClip>(name, length);
  // Equal keys at both ends keep the pose the same at whatever time the clip is sampled, so a test
  // sees which state plays and not when.
  c->AddRotation("Arm", 0, {0, 0, zDegrees}).AddRotation("Arm", length, {0, 0, zDegrees});
  return c;
}

// "Arm" turns about z from `from` to `to` over the clip, linearly.
std::shared_ptr<AnimationClip> SweepClip(const std::string& name, float from, float to, float length,
                                         bool loop = true) {
  auto c = std::make_shared<AnimationClip>(name, length, loop);
  c->AddRotation("Arm", 0, {0, 0, from}).AddRotation("Arm", length, {0, 0, to});
  return c;
}

// A body with one bone and an animator, for tests that judge a state by the arm's angle. Members
// are initialised in the order written, so arm hangs under body before a frame binds the bones.
struct AnimatorFixture : testing::Test {
  Runtime rt{1};
  SceneObject* body = rt.CreateObject("Body");
  SceneObject* arm = rt.CreateObject("Arm", &body->transform());
  Animator* animator = body->AddComponent<Animator>();

  Quaternion ArmRotation() const { return arm->transform().localRotation(); }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
  // Two held states 80 degrees apart and a sweep of a second.
  std::shared_ptr<AnimatorController> LowHigh() {
    // Low is added first and so is the state a new controller starts in, unless defaultState names
    // another. The holding states sit at 0, 80 and -40 degrees; Sweep turns 90 degrees in its one
    // looping second, so its angle is 90 times the normalized time within a loop.
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Low", HoldClip("Low", 0));
    c->AddState("High", HoldClip("High", 80));
    c->AddState("Back", HoldClip("Back", -40));
    c->AddState("Sweep", SweepClip("Sweep", 0, 90, 1));
    return c;
  }
};

}  // namespace

// ---- clips -----------------------------------------------------------------------------------------

TEST(AnimationClip, SamplesRotationsAndPositionsAtATime) {
  AnimationClip clip("Sweep", 2.0f, true);
  clip.AddRotation("Arm", 0, {0, 0, 0}).AddRotation("Arm", 2, {0, 0, 90});
  clip.AddPosition("Arm", 0, {0, 0, 0}).AddPosition("Arm", 2, {0, 2, 0});
  struct Case {
    float seconds;
    bool loop;
    float z;
    float y;
  };
  // The arm turns 45 degrees and rises 1 unit per second. Looping wraps the time into the 2 s
  // clip: 2.5 becomes 0.5 (22.5 degrees) and -0.5 becomes 1.5 (67.5 degrees). Without the loop,
  // time is held at the ends: 90 degrees past the last key and 0 before the first.
  for (Case c : {Case{0.5f, true, 22.5f, 0.5f}, Case{2.5f, true, 22.5f, 0.5f}, Case{-0.5f, true, 67.5f, 1.5f},
                 Case{2.5f, false, 90, 2}, Case{-1, false, 0, 0}}) {
    clip.loop = c.loop;
    SCOPED_TRACE(testing::Message() << "t=" << c.seconds << " loop=" << c.loop);
    ASSERT_TRUE(clip.SampleRotation("Arm", c.seconds).has_value());
    EXPECT_NEAR(Between(*clip.SampleRotation("Arm", c.seconds), Z(c.z)), 0, 0.01f);
    EXPECT_NEAR(clip.SamplePosition("Arm", c.seconds)->y, c.y, 1e-4f);
  }
  // A bone without a curve gives an empty result, not a zero rotation that could pass for a pose.
  EXPECT_FALSE(clip.SampleRotation("Leg", 1).has_value());

  // A key at an existing time replaces it rather than adding a second one.
  clip.AddRotation("Arm", 2, {0, 0, 60});
  EXPECT_EQ(clip.FindCurve("Arm")->rotation.size(), 2u);
  clip.loop = false;
  EXPECT_NEAR(Between(*clip.SampleRotation("Arm", 2), Z(60)), 0, 0.01f);
}

TEST(AnimationClip, InterpolatesTheShortWayAndEasesWhenSmooth) {
  AnimationClip clip("Turn", 1.0f, false);
  clip.AddRotation("Arm", 0, {0, 170, 0}).AddRotation("Arm", 1, {0, -170, 0});
  // Between 170 and -170 lies 180, not 0.
  EXPECT_NEAR(Between(*clip.SampleRotation("Arm", 0.5f), math::Euler(0, 180, 0)), 0, 0.01f);

  AnimationClip swing("Swing", 1.0f, false);
  swing.AddRotation("Arm", 0, {0, 0, 0}).AddRotation("Arm", 1, {0, 0, 80});
  EXPECT_NEAR(Between(*swing.SampleRotation("Arm", 0.25f), Z(20)), 0, 0.01f);
  swing.interpolation = CurveInterpolation::Smooth;
  // 0.15625 is 3t^2 - 2t^3 at t = 0.25, that is 0.1875 - 0.03125, or 12.5 degrees of 80 where the
  // linear curve gives 20. At t = 0.5 both give half.
  EXPECT_NEAR(Between(*swing.SampleRotation("Arm", 0.25f), Z(80 * 0.15625f)), 0, 0.01f);
  EXPECT_NEAR(Between(*swing.SampleRotation("Arm", 0.5f), Z(40)), 0, 0.01f);
}

// ---- playing and timing ----------------------------------------------------------------------------

TEST_F(AnimatorFixture, PlayShowsTheStartThenAdvancesByFrameTime) {
  animator->controller = LowHigh();
  animator->Play("Sweep");
  rt.Frame(0.25f);  // the frame that starts a state shows its first pose
  EXPECT_EQ(animator->currentStateName(), "Sweep");
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
  EXPECT_NEAR(Between(ArmRotation(), Z(0)), 0, 0.01f);
  rt.Frame(0.25f);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.25f);
  EXPECT_NEAR(Between(ArmRotation(), Z(22.5f)), 0, 0.01f);

  animator->Play("Sweep", 0.5f);
  rt.Frame(0.25f);
  // The second argument of Play is a normalized start, and the starting frame again adds nothing:
  // it stays at 0.5, which is 45 degrees.
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.5f);
  EXPECT_NEAR(Between(ArmRotation(), Z(45)), 0, 0.01f);
}

TEST_F(AnimatorFixture, TimeFollowsTimeScaleUpdateModeAndSpeeds) {
  struct Case {
    const char* what;
    float timeScale;
    AnimatorUpdateMode mode;
    float animatorSpeed;
    float stateSpeed;
    float expected;  // normalized time after 0.5 s of frames on a 2 s clip
  };
  for (Case c : {Case{"plain", 1, AnimatorUpdateMode::Normal, 1, 1, 0.25f},
                 Case{"paused game", 0, AnimatorUpdateMode::Normal, 1, 1, 0},
                 Case{"unscaled in a paused game", 0, AnimatorUpdateMode::UnscaledTime, 1, 1, 0.25f},
                 Case{"animator speed", 1, AnimatorUpdateMode::Normal, 2, 1, 0.5f},
                 Case{"state speed", 1, AnimatorUpdateMode::Normal, 1, 0.5f, 0.125f},
                 Case{"frozen", 1, AnimatorUpdateMode::Normal, 0, 1, 0}}) {
    SCOPED_TRACE(c.what);
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("Slow", SweepClip("Slow", 0, 90, 2), c.stateSpeed);
    // A fresh controller puts the animator back to the start of its default state, so the cases
    // don't build on each other.
    animator->controller = ctrl;
    animator->updateMode = c.mode;
    animator->speed = c.animatorSpeed;
    rt.time.timeScale = c.timeScale;
    rt.Frame(0.1f);
    // The frame before this shows the start and adds nothing. These four make 0.5 s, a quarter of
    // the 2 s clip; an animator speed of 2 doubles that to 0.5 and a state speed of 0.5 halves it
    // to 0.125.
    Frames(4, 0.125f);
    EXPECT_NEAR(animator->normalizedTime(), c.expected, 1e-5f);
  }
}

TEST_F(AnimatorFixture, PoseIsWrittenAfterUpdateAndSeenInLateUpdate) {
  struct Director : Component {
    Animator* target = nullptr;
    Transform* bone = nullptr;
    // An angle between rotations is not negative, so -1 would show that LateUpdate never ran.
    float seen = -1;
    void Update() override { target->Play("High"); }
    void LateUpdate() override { seen = math::Angle(bone->localRotation(), math::Identity()); }
  };
  animator->controller = LowHigh();
  auto* d = rt.CreateObject("director")->AddComponent<Director>();
  d->target = animator;
  d->bone = &arm->transform();
  rt.Frame(kFrame);
  // One frame is enough: Play in Update shows as 80 degrees in the LateUpdate of the same frame,
  // so the pose is written between the two. Code that adjusts animated bones belongs in
  // LateUpdate, or the animator overwrites its work.
  EXPECT_NEAR(d->seen, 80, 0.01f);
}

// ---- cross-fades -----------------------------------------------------------------------------------

TEST_F(AnimatorFixture, CrossFadeBlendsTwoStates) {
  animator->controller = LowHigh();
  rt.Frame(0.25f);
  animator->CrossFade("High", 1.0f);
  EXPECT_TRUE(animator->IsInState("High"));
  EXPECT_TRUE(animator->IsInTransition());
  rt.Frame(0.25f);
  EXPECT_NEAR(Between(ArmRotation(), Z(0)), 0, 0.01f);  // a fade starts from the pose on screen
  // The fade's first frame added no time, so these two bring it to 0.5 of 1.
  Frames(2, 0.25f);
  // Halfway: between the two poses, as far from one as from the other.
  float fromLow = Between(ArmRotation(), Z(0)), fromHigh = Between(ArmRotation(), Z(80));
  // The two angles add up to the full 80 only when the pose lies on the arc between both; 40 from
  // Low then makes it the middle.
  EXPECT_NEAR(fromLow + fromHigh, 80, 0.01f);
  EXPECT_NEAR(fromLow, 40, 0.01f);
  Frames(2, 0.25f);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_NEAR(Between(ArmRotation(), Z(80)), 0, 0.01f);

  // The state faded out keeps playing meanwhile: from a sweep half a second on (45) to 80.
  animator->Play("Sweep");
  rt.Frame(0.25f);
  animator->CrossFade("High", 1.0f);
  // The first of these adds no time and the other two add 0.5 s: the sweep reaches 45 while High
  // holds 80, and half of each gives 62.5.
  Frames(3, 0.25f);
  EXPECT_NEAR(Between(ArmRotation(), Z(62.5f)), 0, 0.01f);
}

TEST_F(AnimatorFixture, CrossFadeInterruptedFadesOnFromWhatIsShown) {
  animator->controller = LowHigh();
  rt.Frame(0.25f);
  animator->CrossFade("High", 1.0f);
  Frames(3, 0.25f);
  // Precondition for the rest: the first fade is half done, at 40, when the second cuts in.
  ASSERT_NEAR(Between(ArmRotation(), Z(40)), 0, 0.01f);
  animator->CrossFade("Back", 1.0f);
  rt.Frame(0.25f);
  EXPECT_NEAR(Between(ArmRotation(), Z(40)), 0, 0.01f);  // no jump to either end
  Frames(2, 0.25f);
  EXPECT_NEAR(Between(ArmRotation(), Z(0)), 0, 0.01f);  // halfway from 40 to -40
  Frames(2, 0.25f);
  EXPECT_NEAR(Between(ArmRotation(), Z(-40)), 0, 0.01f);
  EXPECT_TRUE(animator->IsInState("Back"));
}

TEST_F(AnimatorFixture, PlayDuringAFadeJumpsAtOnce) {
  animator->controller = LowHigh();
  rt.Frame(0.25f);
  animator->CrossFade("High", 1.0f);
  Frames(2, 0.25f);
  animator->Play("Back");
  EXPECT_FALSE(animator->IsInTransition());
  rt.Frame(0.25f);
  EXPECT_NEAR(Between(ArmRotation(), Z(-40)), 0, 0.01f);
}

// ---- parameters ------------------------------------------------------------------------------------

TEST_F(AnimatorFixture, DampedFloatConvergesWithoutOvershoot) {
  auto ctrl = LowHigh();
  ctrl->AddFloat("Speed", 0);
  animator->controller = ctrl;
  struct Case {
    float dampTime, dt, from, to;
  };
  // Covers a time step five times the damping time (0.5 against 0.1), where a plain linear step
  // would shoot past the target, as well as falling and negative values.
  for (Case c : {Case{0.1f, 1 / 60.0f, 0, 1}, Case{0.1f, 0.5f, 0, 1}, Case{0.3f, 1 / 30.0f, 1, 0},
                 Case{0.1f, 0.02f, -2, 3}}) {
    SCOPED_TRACE(testing::Message() << "damp " << c.dampTime << " dt " << c.dt << " " << c.from << "->"
                                    << c.to);
    animator->SetFloat("Speed", c.from);
    // With sign, one pair of checks serves rising and falling cases: a step may not move away from
    // the target, nor go beyond it.
    float previous = c.from, sign = c.to > c.from ? 1.0f : -1.0f;
    for (float t = 0; t < 3.0f; t += c.dt) {
      animator->SetFloat("Speed", c.to, c.dampTime, c.dt);
      float v = animator->GetFloat("Speed");
      EXPECT_GE((v - previous) * sign, 0) << "moved away at t=" << t;
      EXPECT_LE((v - c.to) * sign, 0) << "overshot at t=" << t;
      previous = v;
    }
    EXPECT_NEAR(animator->GetFloat("Speed"), c.to, 1e-3f);
  }
  // The same damping time gives the same value whatever the frame rate.
  auto after = [&](float dt) {
    animator->SetFloat("Speed", 0);
    // 0.2 s is 20 steps of 0.01 or 4 of 0.05. lround keeps a quotient just below a whole number
    // from losing a step.
    for (int i = 0; i < static_cast<int>(std::lround(0.2f / dt)); ++i)
      animator->SetFloat("Speed", 1, 0.2f, dt);
    return animator->GetFloat("Speed");
  };
  EXPECT_NEAR(after(0.01f), after(0.05f), 1e-4f);
  // After one damping time the distance left has shrunk by a factor of e, so the value is 1 - 1/e,
  // about 0.632.
  EXPECT_NEAR(after(0.05f), 1 - std::exp(-1.0f), 1e-4f);

  animator->SetFloat("Speed", 0.25f, 0, kFrame);  // no damping time: at once
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
  animator->SetFloat("Speed", 1, 0.1f, 0);  // no time passed: no change
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
}

TEST_F(AnimatorFixture, ATriggerFiresItsTransitionOnceAndIsConsumed) {
  auto ctrl = LowHigh();
  ctrl->AddTrigger("Go");
  // Both ways on the same trigger: a trigger left set would bounce straight back.
  ctrl->AddTransition("Low", "High", 0).When(AnimatorConditionMode::If, "Go");
  ctrl->AddTransition("High", "Low", 0).When(AnimatorConditionMode::If, "Go");
  animator->controller = ctrl;
  rt.Frame(kFrame);
  animator->SetTrigger("Go");
  EXPECT_TRUE(animator->GetTrigger("Go"));
  // SetTrigger alone changes no state; the transition is taken during the next frame, and taking
  // it clears the trigger.
  rt.Frame(kFrame);
  EXPECT_TRUE(animator->IsInState("High"));
  EXPECT_FALSE(animator->GetTrigger("Go"));
  Frames(3);
  EXPECT_TRUE(animator->IsInState("High"));

  animator->SetTrigger("Go");
  animator->ResetTrigger("Go");
  Frames(2);
  EXPECT_TRUE(animator->IsInState("High"));

  // Set where no transition tests it, it waits for one that does.
  animator->Play("Back");
  animator->SetTrigger("Go");
  Frames(3);
  EXPECT_TRUE(animator->IsInState("Back"));
  EXPECT_TRUE(animator->GetTrigger("Go"));
  animator->Play("Low");
  // Low has a transition on Go, so the trigger left waiting in Back fires here and is used up.
  rt.Frame(kFrame);
  EXPECT_TRUE(animator->IsInState("High"));
  EXPECT_FALSE(animator->GetTrigger("Go"));
}

TEST_F(AnimatorFixture, AnyStateTriggerRestartsItsTargetOnlyWhenAllowed) {
  for (bool toSelf : {true, false}) {
    SCOPED_TRACE(toSelf ? "may transition to itself" : "may not transition to itself");
    auto ctrl = LowHigh();
    ctrl->AddTrigger("Stand");
    // An empty source name makes the transition start from whatever state is playing.
    ctrl->AddTransition("", "Sweep", 0).When(AnimatorConditionMode::If, "Stand").canTransitionToSelf = toSelf;
    animator->controller = ctrl;
    animator->Play("Sweep");
    // The first frame shows the start, so nine steps of 0.05 bring Sweep to about 0.45, far enough
    // from 0 to tell a restart from going on.
    Frames(10, 0.05f);
    float before = animator->normalizedTime();
    animator->SetTrigger("Stand");
    rt.Frame(0.05f);
    EXPECT_TRUE(animator->IsInState("Sweep"));
    // A transition that is not allowed leaves its trigger set; the trigger is used up when the
    // transition is taken.
    EXPECT_EQ(animator->GetTrigger("Stand"), !toSelf);
    if (toSelf)
      EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
    else
      EXPECT_GT(animator->normalizedTime(), before);
  }
}

TEST_F(AnimatorFixture, ConditionsOnFloatsAndBools) {
  struct Case {
    const char* what;
    std::vector<AnimatorCondition> conditions;
    float speed;
    bool flag;
    bool fires;
  };
  using M = AnimatorConditionMode;
  for (const Case& c : std::vector<Case>{
           {"greater", {{M::Greater, "Speed", 0.5f}}, 0.6f, false, true},
           {"greater is strict", {{M::Greater, "Speed", 0.5f}}, 0.5f, false, false},
           {"less", {{M::Less, "Speed", 0.5f}}, 0.4f, false, true},
           {"less is strict", {{M::Less, "Speed", 0.5f}}, 0.5f, false, false},
           {"bool true", {{M::If, "Flag"}}, 0, true, true},
           {"bool false", {{M::If, "Flag"}}, 0, false, false},
           {"bool not", {{M::IfNot, "Flag"}}, 0, false, true},
           {"all must hold", {{M::Greater, "Speed", 0.5f}, {M::If, "Flag"}}, 0.9f, false, false},
           {"all hold", {{M::Greater, "Speed", 0.5f}, {M::If, "Flag"}}, 0.9f, true, true},
       }) {
    SCOPED_TRACE(c.what);
    auto ctrl = LowHigh();
    ctrl->AddFloat("Speed").AddBool("Flag");
    ctrl->AddTransition("Low", "High", 0).conditions = c.conditions;
    animator->controller = ctrl;
    // Values go in after the controller, since assigning a new one resets the parameters to its
    // defaults.
    animator->SetFloat("Speed", c.speed);
    animator->SetBool("Flag", c.flag);
    Frames(2);
    EXPECT_EQ(animator->IsInState("High"), c.fires);
  }
}

TEST_F(AnimatorFixture, ExitTimeFiresAtTheEndOrOncePerLoop) {
  auto ctrl = LowHigh();
  ctrl->AddBool("Ready");
  ctrl->AddState("Once", SweepClip("Once", 0, 90, 1, false));
  ctrl->AddTransition("Once", "Low", 0).ExitTime(1.0f);
  ctrl->AddTransition("Sweep", "High", 0).ExitTime(0.5f).When(AnimatorConditionMode::If, "Ready");
  animator->controller = ctrl;

  animator->Play("Once");
  Frames(4, 0.225f);  // shows 0, then 0.225 .. 0.675
  EXPECT_TRUE(animator->IsInState("Once"));
  // Steps to 0.9 and then 1.125, past the end; this transition has no condition, so the exit time
  // alone fires it.
  Frames(2, 0.225f);  // passes 1.0
  EXPECT_TRUE(animator->IsInState("Low"));

  // Below 1 the exit time comes round every loop; a condition met after it waits for the next loop.
  animator->Play("Sweep");
  Frames(7, 0.1f);  // shows 0, then 0.1 .. 0.6
  // Set at about 0.6, after 0.5 has gone by unmet, so the next chance is 1.5 and not the next
  // frame.
  animator->SetBool("Ready", true);
  Frames(8, 0.1f);  // up to 1.4
  EXPECT_TRUE(animator->IsInState("Sweep"));
  // Steps to about 1.5 and 1.6. Two are run because the sum of 0.1 steps may fall just short of
  // 1.5.
  Frames(2, 0.1f);  // passes 1.5
  EXPECT_TRUE(animator->IsInState("High"));
}

// ---- blend trees -----------------------------------------------------------------------------------

TEST_F(AnimatorFixture, BlendTreeEndsEqualThePureClips) {
  auto idle = SweepClip("Idle", 0, 30, 2);
  auto walk = std::make_shared<AnimationClip>("Walk", 1.0f);
  walk->AddRotation("Arm", 0, {-20, 0, 0})
      .AddRotation("Arm", 0.5f, {20, 0, 60})
      .AddRotation("Arm", 1, {-20, 0, 0});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddFloat("Speed");
  ctrl->AddBlendTreeState("Move", "Speed", {{walk, 1}, {idle, 0}});  // any order of thresholds
  animator->controller = ctrl;
  struct Case {
    float speed;
    std::shared_ptr<AnimationClip> pure;
  };
  // Speeds of -3 and 7 lie outside the thresholds 0 and 1 and must give the nearer end's clip
  // unmixed.
  for (const Case& c : {Case{0, idle}, Case{1, walk}, Case{-3, idle}, Case{7, walk}}) {
    SCOPED_TRACE(testing::Message() << "Speed " << c.speed);
    animator->SetFloat("Speed", c.speed);
    animator->Play("Move", 0.3f);
    // The last two frames add 0.2 s: that is 0.1 of the 2 s idle, reaching 0.4, but 0.2 of the 1 s
    // walk, reaching 0.5. Multiplying by the clip's length turns this back into seconds for
    // sampling.
    Frames(3, 0.1f);
    float n = animator->normalizedTime();
    EXPECT_NEAR(animator->currentStateLength(), c.pure->length, 1e-5f);
    EXPECT_NEAR(Between(ArmRotation(), *c.pure->SampleRotation("Arm", n * c.pure->length)), 0, 1e-3f);
  }
  // In between: a pose between the two, and a length between theirs.
  animator->SetFloat("Speed", 0.5f);
  animator->Play("Move", 0.25f);
  rt.Frame(kFrame);
  // Clips in a tree run in step by normalized time, so at 0.25 the 2 s idle is read at 0.5 s and
  // the 1 s walk at 0.25 s. At equal weights the state's length is (2 + 1) / 2 = 1.5 s.
  Quaternion a = *idle->SampleRotation("Arm", 0.5f), b = *walk->SampleRotation("Arm", 0.25f);
  EXPECT_NEAR(Between(ArmRotation(), a) + Between(ArmRotation(), b), Between(a, b), 0.01f);
  EXPECT_NEAR(Between(ArmRotation(), a), Between(a, b) / 2, 0.01f);
  EXPECT_NEAR(animator->currentStateLength(), 1.5f, 1e-5f);
}

// ---- restart on reactivation -----------------------------------------------------------------------

TEST_F(AnimatorFixture, ReactivationRestartsTheCurrentState) {
  struct Way {
    const char* what;
    std::function<void(bool)> set;
  };
  for (const Way& way : {Way{"object", [&](bool on) { body->SetActive(on); }},
                         Way{"component", [&](bool on) { animator->SetEnabled(on); }}}) {
    SCOPED_TRACE(way.what);
    animator->controller = LowHigh();
    animator->Play("Sweep");
    Frames(6, 0.1f);
    float at = animator->normalizedTime();
    ASSERT_NEAR(at, 0.5f, 1e-5f);
    Quaternion shown = ArmRotation();
    way.set(false);
    // Switched off, the animator neither counts time nor moves the bone: the arm keeps its last
    // pose.
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), at);  // frozen where it was
    EXPECT_NEAR(Between(ArmRotation(), shown), 0, 1e-4f);
    way.set(true);
    // The frame after reactivation shows the state from its beginning, so switching off and on is
    // no way to pause and resume; a speed of 0 holds the time instead.
    rt.Frame(0.1f);
    EXPECT_TRUE(animator->IsInState("Sweep"));
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
    EXPECT_NEAR(Between(ArmRotation(), Z(0)), 0, 0.01f);
  }
}

TEST_F(AnimatorFixture, ReactivationDuringAFadeRestartsItsDestination) {
  animator->controller = LowHigh();
  animator->Play("High");
  rt.Frame(kFrame);
  animator->CrossFade("Sweep", 1.0f);
  Frames(3, 0.1f);
  body->SetActive(false);
  body->SetActive(true);
  rt.Frame(0.1f);
  EXPECT_TRUE(animator->IsInState("Sweep"));
  // Off and on happened between two frames, yet the fade is gone and its destination starts at 0;
  // High is not returned to.
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_NEAR(Between(ArmRotation(), Z(0)), 0, 0.01f);
}

TEST_F(AnimatorFixture, BodyAndGarmentReactivatedInOneFrameRunInStep) {
  // A garment with its own animator and its own "Arm", hung under the body like a worn item.
  SceneObject* holder = rt.CreateObject("holder", &body->transform());
  SceneObject* garment = rt.CreateObject("garment", &holder->transform());
  SceneObject* sleeve = rt.CreateObject("Arm", &garment->transform());
  auto* garmentAnimator = garment->AddComponent<Animator>();
  auto ctrl = LowHigh();
  animator->controller = ctrl;
  // Both animators share one controller object. The playing state and its time belong to the
  // animator, which is why the two can drift apart.
  garmentAnimator->controller = ctrl;
  animator->Play("Sweep");
  Frames(4, 0.1f);
  garmentAnimator->Play("Sweep");  // put on later: out of step
  Frames(3, 0.1f);
  // The body stands at about 0.6 and the garment at 0.2, so the later equality can't hold by
  // chance.
  ASSERT_GT(std::abs(animator->normalizedTime() - garmentAnimator->normalizedTime()), 0.2f);

  // The body first, then the garment, as a figure restarts its animations.
  body->SetActive(false);
  body->SetActive(true);
  garment->SetActive(false);
  garment->SetActive(true);
  // Both show 0 in the first of these and then take the same steps to about 0.6.
  Frames(7, 0.1f);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), garmentAnimator->normalizedTime());
  EXPECT_NEAR(Between(arm->transform().localRotation(), sleeve->transform().localRotation()), 0, 1e-4f);
}

// ---- binding ---------------------------------------------------------------------------------------

TEST_F(AnimatorFixture, BindsBonesByNameInItsOwnSubtreeOnly) {
  // Deep bone, a bone no clip names, the animator's own name, a nested animator's bone.
  SceneObject* mid = rt.CreateObject("Mid", &body->transform());
  SceneObject* hand = rt.CreateObject("Hand", &mid->transform());
  SceneObject* free = rt.CreateObject("Free", &body->transform());
  SceneObject* nested = rt.CreateObject("Nested", &body->transform());
  SceneObject* sleeve = rt.CreateObject("Sleeve", &nested->transform());
  // A nested animator owns the bones below it, so Sleeve is out of reach for the outer one
  // although the clip names it.
  nested->AddComponent<Animator>();
  SceneObject* inactive = rt.CreateObject("Hidden", &body->transform());
  inactive->SetActive(false);
  // Has a name the clip uses but lies outside the body, so matching by name must not search the
  // whole scene.
  SceneObject* outsider = rt.CreateObject("Hand");
  // A pose of its own, to show that a bone without a curve is not written.
  free->transform().SetLocalEulerAngles({0, 33, 0});

  auto clip = std::make_shared<AnimationClip>("Pose", 1.0f);
  for (const char* bone : {"Arm", "Hand", "Hidden", "Body", "Sleeve", "Ghost"})
    clip->AddRotation(bone, 0, {0, 0, 50});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState("Pose", clip);
  animator->controller = ctrl;
  rt.Frame(kFrame);

  EXPECT_EQ(animator->boundBoneCount(), 3);  // Arm, Hand, Hidden; not Body, Sleeve or Ghost
  for (SceneObject* o : {arm, hand, inactive})
    EXPECT_NEAR(Between(o->transform().localRotation(), Z(50)), 0, 0.01f);
  for (SceneObject* o : {body, sleeve, outsider})
    EXPECT_NEAR(Between(o->transform().localRotation(), math::Identity()), 0, 0.01f) << o->name;
  EXPECT_NEAR(free->transform().localEulerAngles().y, 33, 0.01f);

  // A destroyed bone is skipped; a bone added later is bound by Rebind.
  rt.Destroy(hand);
  rt.Frame(kFrame);
  EXPECT_EQ(animator->boundBoneCount(), 2);
  SceneObject* late = rt.CreateObject("Ghost", &body->transform());
  rt.Frame(kFrame);
  // The name matches a curve, but bones are looked up at binding time, so the newcomer stays at
  // its own pose until Rebind.
  EXPECT_NEAR(Between(late->transform().localRotation(), math::Identity()), 0, 0.01f);
  animator->Rebind();
  rt.Frame(kFrame);
  EXPECT_NEAR(Between(late->transform().localRotation(), Z(50)), 0, 0.01f);
}

TEST_F(AnimatorFixture, BonesAStateDoesNotAnimateGoBackToRest) {
  SceneObject* leg = rt.CreateObject("Leg", &body->transform());
  leg->transform().SetLocalPosition({0, -1, 0});
  leg->transform().SetLocalEulerAngles({0, 0, 10});  // its rest pose
  auto kick = std::make_shared<AnimationClip>("Kick", 1.0f);
  kick->AddRotation("Leg", 0, {-45, 0, 0}).AddPosition("Leg", 0, {0, -0.5f, 0});
  auto ctrl = LowHigh();
  ctrl->AddState("Kick", kick);
  // The leg is posed before this, because the values found at binding become the rest pose it
  // later returns to.
  animator->controller = ctrl;
  animator->Play("Kick");
  rt.Frame(kFrame);
  EXPECT_NEAR(leg->transform().localPosition().y, -0.5f, 1e-5f);
  animator->Play("High");  // animates the arm only
  rt.Frame(kFrame);
  // High has no curve for the leg. Were the bone simply left alone, it would stay in the kick at
  // -45 degrees about x.
  EXPECT_NEAR(Between(leg->transform().localRotation(), Z(10)), 0, 0.01f);
  EXPECT_NEAR(leg->transform().localPosition().y, -1, 1e-5f);
}

TEST_F(AnimatorFixture, UnknownNamesWarnAndChangeNothing) {
  auto ctrl = LowHigh();
  ctrl->AddFloat("Speed");
  animator->controller = ctrl;
  animator->Play("Sweep");
  Frames(5, 0.1f);
  float at = animator->normalizedTime();
  TestLogSink log;
  animator->Play("Dnce");
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Dnce\""), 1);
  animator->CrossFade("Dnce", 0.2f);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Dnce\""), 2);
  EXPECT_TRUE(animator->IsInState("Sweep"));
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_FLOAT_EQ(animator->normalizedTime(), at);

  // Parameters are set every frame, so an unknown one is reported once.
  for (int i = 0; i < 3; ++i) animator->SetFloat("Sped", 1, 0.1f, kFrame);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Sped\""), 1);
  EXPECT_FLOAT_EQ(animator->GetFloat("Sped"), 0);
  animator->SetBool("Speed", true);  // the wrong type
  EXPECT_EQ(log.Count(LogLevel::Warning, "bool parameter \"Speed\""), 1);
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);

  Animator* bare = rt.CreateObject("bare")->AddComponent<Animator>();
  bare->Play("Move");  // no controller: every state is unknown
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Move\""), 1);
  rt.Frame(kFrame);
  EXPECT_EQ(bare->currentStateName(), "");
}

TEST_F(AnimatorFixture, AControllerWithAMissingStateOrParameterLeavesThatTransitionOut) {
  auto ctrl = LowHigh();
  ctrl->name = "Broken";
  ctrl->AddTransition("Low", "Nowhere", 0).ExitTime(0.5f);
  ctrl->AddTransition("Low", "High", 0).When(AnimatorConditionMode::If, "Missing");
  ctrl->AddTransition("Low", "Back", 0).ExitTime(0.5f);
  TestLogSink log;
  animator->controller = ctrl;
  // 40 frames are about 0.65 s, past the exit time of 0.5. The first two transitions are unusable
  // and cost one warning each; the third is complete and still has to fire.
  Frames(40);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Broken"), 2);
  EXPECT_TRUE(animator->IsInState("Back"));
}

TEST_F(AnimatorFixture, ANewControllerStartsOverAndRebindKeepsTheState) {
  auto first = LowHigh();
  first->AddFloat("Speed", 0.5f);
  animator->controller = first;
  animator->Play("High");
  animator->SetFloat("Speed", 0.9f);
  rt.Frame(kFrame);

  animator->Rebind();  // same controller: state and values stay
  EXPECT_TRUE(animator->IsInState("High"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.9f);

  auto second = LowHigh();
  second->AddFloat("Speed", 0.25f);
  second->defaultState = "Back";
  animator->controller = second;
  // Holds before a frame has run: taking a new controller resets state and parameters to its
  // defaults.
  EXPECT_TRUE(animator->IsInState("Back"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
  rt.Frame(kFrame);
  EXPECT_NEAR(Between(ArmRotation(), Z(-40)), 0, 0.01f);
}

TEST(AnimatorCopy, InstantiatedFiguresAnimateTheirOwnBones) {
  Runtime rt(1);
  SceneObject* model = rt.CreateTemplate("model");
  // The bones hang in the template, so Instantiate has to copy them and point the copied figure at
  // the copies.
  Figure* templateFigure = Figure::Build(model->transform());
  auto* a = model->AddComponent<Animator>();
  a->controller = StandardAnimations::CharacterController();
  a->speed = 1.5f;

  SceneObject* one = rt.Instantiate(*model);
  SceneObject* two = rt.Instantiate(*model);
  auto* figureOne = one->GetComponent<Figure>();
  ASSERT_NE(figureOne, nullptr);
  EXPECT_TRUE(figureOne->bone(FigureBone::Hips)->IsChildOf(&one->transform()));
  EXPECT_FLOAT_EQ(one->GetComponent<Animator>()->speed, 1.5f);
  one->GetComponent<Animator>()->Play(StandardAnimations::kCheer);
  // About 0.48 s of Cheer at speed 1.5. Played on one copy alone, it must not raise the hands of
  // the other.
  for (int i = 0; i < 20; ++i) rt.Frame(kFrame);

  Transform* handOne = figureOne->bone(FigureBone::HandL);
  Transform* handTwo = two->GetComponent<Figure>()->bone(FigureBone::HandL);
  EXPECT_GT(handOne->position().y, 1.6f);   // cheering
  EXPECT_LT(handTwo->position().y, 0.85f);  // standing
  // The template's own bones are never touched.
  EXPECT_NEAR(Between(templateFigure->bone(FigureBone::UpperArmL)->localRotation(), math::Identity()), 0,
              1e-4f);
}

// ---- figure ----------------------------------------------------------------------------------------

TEST(Figure, BuildsANamedHumanoidSkeleton) {
  Runtime rt(1);
  SceneObject* model = rt.CreateObject("model");
  // Away from the origin, so that world positions prove the bones follow the model: left and right
  // are judged against x = 5.
  model->transform().SetPosition({5, 0, 0});
  Figure* f = Figure::Build(model->transform());
  ASSERT_EQ(f->bones().size(), static_cast<size_t>(kFigureBoneCount));
  const std::vector<std::string> names{"Hips",       "Spine",      "Chest",      "Neck",       "Head",
                                       "UpperArm.L", "LowerArm.L", "Hand.L",     "UpperArm.R", "LowerArm.R",
                                       "Hand.R",     "UpperLeg.L", "LowerLeg.L", "Foot.L",     "UpperLeg.R",
                                       "LowerLeg.R", "Foot.R"};
  for (int i = 0; i < kFigureBoneCount; ++i) {
    const FigureBoneInfo& info = Figure::Skeleton()[i];
    EXPECT_EQ(info.name, names[i]);
    Transform* bone = f->bones()[i];
    EXPECT_EQ(bone->gameObject()->name, names[i]);
    EXPECT_EQ(f->FindBone(names[i]), bone);
    // A negative parent index marks the root bone, which hangs on the model itself; the others
    // index into the same list.
    EXPECT_EQ(bone->parent(), info.parent < 0 ? &model->transform() : f->bones()[info.parent]);
  }
  auto top = [&](Figure* fig) {
    // The crown lies 0.18 above the head bone at scale 1, and the offset has to grow with the
    // figure.
    return fig->bone(FigureBone::Head)->TransformPoint({0, 0.18f * fig->scale(), 0}).y;
  };
  EXPECT_NEAR(top(f), 1.6f, 1e-4f);
  EXPECT_LT(f->bone(FigureBone::HandL)->position().x, 5);  // left is -x
  EXPECT_GT(f->bone(FigureBone::FootR)->position().x, 5);
  const Vector3 toe = Figure::Skeleton()[static_cast<int>(FigureBone::FootL)].segment;
  EXPECT_NEAR(f->bone(FigureBone::FootL)->TransformPoint(toe).y, 0, 1e-4f);  // soles on the floor

  Figure* tall = Figure::Build(rt.CreateObject("tall")->transform(), 1.8f);
  EXPECT_NEAR(top(tall), 1.8f, 1e-4f);

  TestLogSink log;
  // A second Build hands back the existing figure instead of stacking another skeleton; the single
  // child checked below confirms it.
  EXPECT_EQ(Figure::Build(model->transform()), f);
  EXPECT_EQ(log.Count(LogLevel::Warning, "already has a figure"), 1);
  EXPECT_EQ(model->transform().childCount(), 1);

  rt.Destroy(f->bone(FigureBone::HandR)->gameObject());
  rt.Frame(kFrame);
  // The lost bone reads as null and drops out of the list, so after a loss an index into bones()
  // need not match the enum any more.
  EXPECT_EQ(f->bone(FigureBone::HandR), nullptr);
  EXPECT_EQ(f->bones().size(), static_cast<size_t>(kFigureBoneCount - 1));
}

// ---- the character controller ----------------------------------------------------------------------

namespace {

// A full figure driven by the stock controller, which the constructor assigns once the members
// exist. Bones are bound on the first frame, so a test must run one before it reads a pose.
struct CharacterFixture : testing::Test {
  Runtime rt{1};
  SceneObject* model = rt.CreateObject("model");
  Figure* figure = Figure::Build(model->transform());
  Animator* animator = model->AddComponent<Animator>();
  CharacterFixture() { animator->controller = StandardAnimations::CharacterController(); }

  Vector3 At(FigureBone b) const { return figure->bone(b)->position(); }
  float Sole(FigureBone foot) const {
    Transform* t = figure->bone(foot);
    // Looks at two points 0.06 below the foot bone, 0.15 ahead and 0.03 behind, and takes the
    // lower, so a tilted foot is judged by whichever end is down.
    return std::min(t->TransformPoint({0, -0.06f, 0.15f}).y, t->TransformPoint({0, -0.06f, -0.03f}).y);
  }
  float HeadTop() const { return figure->bone(FigureBone::Head)->TransformPoint({0, 0.18f, 0}).y; }
  // Plays a state and runs it to `seconds` into its clip, in short frames (long ones are clamped).
  void PlayTo(const char* state, float seconds, float speedParameter = 0) {
    animator->SetFloat(StandardAnimations::kSpeed, speedParameter);
    animator->Play(state);
    // This frame shows the start and adds no time, so the loop alone accounts for seconds: 0.12 is
    // run as 0.05, 0.05 and 0.02. The 1e-6 bound stops a rounding remainder from running an extra
    // frame.
    rt.Frame(kFrame);
    for (float left = seconds; left > 1e-6f; left -= 0.05f) rt.Frame(std::min(0.05f, left));
  }
};

const char* const kPoseStates[] = {"Show", "Dance", "Excited", "Jump", "Cheer", "Cute", "Dancing", "Dacing"};

}  // namespace

TEST_F(CharacterFixture, HasTheStatesAndParametersTheGameUses) {
  const AnimatorController& c = *animator->controller;
  EXPECT_TRUE(animator->IsInState("Move"));
  for (const char* s : kPoseStates) EXPECT_TRUE(animator->HasState(s)) << s;
  ASSERT_NE(c.FindParameter("Speed"), nullptr);
  EXPECT_EQ(c.FindParameter("Speed")->type, AnimatorControllerParameterType::Float);
  ASSERT_NE(c.FindParameter("StandTrigger"), nullptr);
  EXPECT_EQ(c.FindParameter("StandTrigger")->type, AnimatorControllerParameterType::Trigger);
  EXPECT_EQ(animator->boundBoneCount(), 0);
  rt.Frame(kFrame);
  EXPECT_EQ(animator->boundBoneCount(), kFigureBoneCount);
}

TEST_F(CharacterFixture, StandTriggerFadesBackToMoveFromEveryState) {
  for (const char* s : kPoseStates) {
    SCOPED_TRACE(s);
    PlayTo(s, 0.3f);
    animator->SetTrigger("StandTrigger");
    rt.Frame(kFrame);
    // During a fade the destination already counts as the current state, so both checks hold at
    // once.
    EXPECT_TRUE(animator->IsInState("Move"));
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_FALSE(animator->GetTrigger("StandTrigger"));
  }
  // Already moving: the trigger is still used up, so it cannot cut a later pose short.
  animator->SetTrigger("StandTrigger");
  rt.Frame(kFrame);
  animator->Play("Dance");
  for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
  EXPECT_TRUE(animator->IsInState("Dance"));
}

TEST_F(CharacterFixture, ShowEndsInMoveAndTheOtherPosesLoop) {
  PlayTo("Show", 0);
  // 100 frames are 1.67 s, by which time Show has run out and moved on by itself.
  for (int i = 0; i < 100; ++i) rt.Frame(kFrame);
  EXPECT_TRUE(animator->IsInState("Move"));
  for (const char* s : {"Dance", "Excited", "Jump", "Cheer", "Cute", "Dancing", "Dacing"}) {
    PlayTo(s, 0);
    for (int i = 0; i < 300; ++i) rt.Frame(kFrame);
    EXPECT_TRUE(animator->IsInState(s)) << s;
  }
}

TEST_F(CharacterFixture, MotionsLookLikeWhatTheyName) {
  using B = FigureBone;
  PlayTo("Move", 0.7f, 0);
  EXPECT_LT(std::max(At(B::HandL).y, At(B::HandR).y), 0.85f) << "idle: arms hang";
  PlayTo("Move", 0, 1);
  EXPECT_GT(At(B::FootL).z - At(B::FootR).z, 0.3f) << "walk: left foot ahead";
  PlayTo("Move", 0.4f, 1);
  EXPECT_GT(At(B::FootR).z - At(B::FootL).z, 0.3f) << "walk: right foot ahead half a cycle on";
  EXPECT_GT(At(B::HandL).z, At(B::HandR).z) << "walk: arms swing against the legs";
  PlayTo("Cheer", 0.4f);
  EXPECT_GT(std::min(At(B::HandL).y, At(B::HandR).y), HeadTop()) << "cheer: both hands over the head";
  PlayTo("Jump", 0.55f);
  EXPECT_GT(std::min(Sole(B::FootL), Sole(B::FootR)), 0.15f) << "jump: off the floor";
  PlayTo("Jump", 0.3f);
  EXPECT_LT(At(B::Hips).y, 0.75f) << "jump: crouch first";
  PlayTo("Excited", 0.25f);
  EXPECT_GT(At(B::Hips).y, 0.9f) << "excited: hopping";
  EXPECT_GT(std::min(At(B::HandL).z, At(B::HandR).z), 0.15f) << "excited: fists in front";
  PlayTo("Cute", 0.5f);
  for (B hand : {B::HandL, B::HandR}) {
    EXPECT_NEAR(At(hand).y, 1.3f, 0.12f) << "cute: hands under the chin";
    EXPECT_GT(At(hand).z, 0.1f);
  }
  PlayTo("Show", 0.7f);
  // For a turn about the upright axis, forward().z is the cosine of the angle: 1 when facing
  // ahead, and below -0.9 once the hips have turned more than 154 degrees.
  EXPECT_LT(figure->bone(B::Hips)->forward().z, -0.9f) << "show: turning round";
  PlayTo("Dance", 0);
  float tilt = figure->bone(B::Hips)->up().x;
  PlayTo("Dance", 0.5f);
  // The product of two leans is negative only when they point to opposite sides, whichever comes
  // first.
  EXPECT_LT(tilt * figure->bone(B::Hips)->up().x, -0.005f) << "dance: the hips sway from side to side";
  PlayTo("Dancing", 0.5f);
  EXPECT_GT(At(B::HandR).y, HeadTop()) << "dancing: points up";
  PlayTo("Dacing", 0.3f);
  EXPECT_GT(At(B::HandL).y, HeadTop()) << "dacing: punches up";
  EXPECT_GT(At(B::LowerLegL).y, 0.55f) << "dacing: lifts the knee";
}

TEST_F(CharacterFixture, FeetStayOnTheFloorThroughEveryMotion) {
  struct Case {
    const char* state;
    float speed;
  };
  for (Case c : {Case{"Move", 0}, Case{"Move", 0.5f}, Case{"Move", 1}, Case{"Show", 0}, Case{"Dance", 0},
                 Case{"Excited", 0}, Case{"Jump", 0}, Case{"Cheer", 0}, Case{"Cute", 0}, Case{"Dancing", 0},
                 Case{"Dacing", 0}}) {
    SCOPED_TRACE(testing::Message() << c.state << " at Speed " << c.speed);
    PlayTo(c.state, 0, c.speed);
    // Read after PlayTo, because the length of Move can depend on the Speed set there.
    float length = animator->currentStateLength();
    float lowest = 1, highestLowFoot = -1;
    for (int i = 0; i < 60; ++i) {
      // Sixty equal steps cover the cycle once, whatever its length.
      rt.Frame(length / 60);
      float low = std::min(Sole(FigureBone::FootL), Sole(FigureBone::FootR));
      lowest = std::min(lowest, low);
      // One foot may lift in a step; it is the lower of the two that has to stay near 0.
      highestLowFoot = std::max(highestLowFoot, low);
    }
    EXPECT_GT(lowest, -0.03f) << "a foot sinks into the floor";
    if (std::string(c.state) != "Jump") {
      EXPECT_LT(highestLowFoot, 0.03f) << "both feet leave the floor";
    }
  }
}
