#include "engine/AnimationStandard.h"

#include <functional>

namespace engine::StandardAnimations {
namespace {

// A whole-body key: every bone gets a key at every key time, so the motion between keys is exactly
// what the two poses say. Euler degrees; the arms of the left side are given and mirrored to the
// right (x stays, y and z flip). With the arms hanging down, -x swings a limb forward, -z raises the
// left arm sideways; +x bends a knee; +x on a foot points its toes down.
struct Pose {
  Vector3 hipsOffset{0, 0, 0};  // added to the rest position of the hips, in metres of a 1.6 m figure
  Vector3 hips{}, spine{}, chest{}, neck{}, head{};
  Vector3 upperArmL{}, lowerArmL{}, handL{}, upperArmR{}, lowerArmR{}, handR{};
  Vector3 upperLegL{}, lowerLegL{}, footL{}, upperLegR{}, lowerLegR{}, footR{};

  Pose& Arms(const Vector3& upperL, const Vector3& lowerL, const Vector3& hand = {}) {
    upperArmL = upperL;
    lowerArmL = lowerL;
    handL = hand;
    upperArmR = Mirror(upperL);
    lowerArmR = Mirror(lowerL);
    handR = Mirror(hand);
    return *this;
  }
  Pose& Legs(const Vector3& upper, const Vector3& lower, const Vector3& foot) {
    upperLegL = upper;
    lowerLegL = lower;
    footL = foot;
    upperLegR = Mirror(upper);
    lowerLegR = Mirror(lower);
    footR = Mirror(foot);
    return *this;
  }
  // Knees bent on a beat; the hips drop just enough to keep the soles on the floor.
  Pose& Bounce() {
    Legs({-12, 0, 0}, {24, 0, 0}, {-12, 0, 0});
    hipsOffset.y = -0.016f;
    return *this;
  }
  // Standing on the toes; the hips rise by the height the pointed foot adds.
  Pose& Toes() {
    Legs({}, {}, {18, 0, 0});
    hipsOffset.y = 0.04f;
    return *this;
  }
  static Vector3 Mirror(const Vector3& e) { return {e.x, -e.y, -e.z}; }
};

class ClipBuilder {
 public:
  ClipBuilder(const char* name, float length, bool loop, float height, CurveInterpolation mode)
      : clip_(std::make_shared<AnimationClip>(name, length, loop)),
        scale_(height / Figure::kReferenceHeight) {
    clip_->interpolation = mode;
  }

  ClipBuilder& Key(float time, const Pose& p) {
    using B = FigureBone;
    auto rot = [&](B b, const Vector3& e) { clip_->AddRotation(Figure::BoneName(b), time, e); };
    clip_->AddPosition(
        Figure::BoneName(B::Hips), time,
        Figure::RestOffset(B::Hips, Figure::kReferenceHeight * scale_) + p.hipsOffset * scale_);
    rot(B::Hips, p.hips);
    rot(B::Spine, p.spine);
    rot(B::Chest, p.chest);
    rot(B::Neck, p.neck);
    rot(B::Head, p.head);
    rot(B::UpperArmL, p.upperArmL);
    rot(B::LowerArmL, p.lowerArmL);
    rot(B::HandL, p.handL);
    rot(B::UpperArmR, p.upperArmR);
    rot(B::LowerArmR, p.lowerArmR);
    rot(B::HandR, p.handR);
    rot(B::UpperLegL, p.upperLegL);
    rot(B::LowerLegL, p.lowerLegL);
    rot(B::FootL, p.footL);
    rot(B::UpperLegR, p.upperLegR);
    rot(B::LowerLegR, p.lowerLegR);
    rot(B::FootR, p.footR);
    return *this;
  }
  std::shared_ptr<AnimationClip> Done() { return clip_; }

 private:
  std::shared_ptr<AnimationClip> clip_;
  float scale_;
};

Pose With(Pose p, const std::function<void(Pose&)>& edit) {
  edit(p);
  return p;
}

// Arms relaxed at the sides, elbows a little soft.
Pose Relaxed() {
  Pose p;
  p.Arms({0, 0, -5}, {-8, 0, 0});
  return p;
}

}  // namespace

std::shared_ptr<AnimationClip> Idle(float h) {
  Pose breatheOut = Relaxed();
  Pose breatheIn = With(Relaxed(), [](Pose& p) {
    p.chest = {-2.5f, 0, 0};
    p.head = {1.5f, 3, 0};
    p.Arms({0, 0, -7}, {-10, 0, 0});
    p.hipsOffset.y = -0.004f;
  });
  return ClipBuilder("Idle", 2.0f, true, h, CurveInterpolation::Smooth)
      .Key(0, breatheOut)
      .Key(1.0f, breatheIn)
      .Key(2.0f, breatheOut)
      .Done();
}

std::shared_ptr<AnimationClip> Walk(float h) {
  constexpr float L = 0.8f;
  // Left heel strikes at the start, the right one half a cycle later; arms swing against the legs.
  Pose leftStrike;
  leftStrike.hipsOffset.y = -0.036f;
  leftStrike.hips = {0, 5, 0};
  leftStrike.spine = {3, 0, 0};
  leftStrike.chest = {0, -6, 0};
  leftStrike.upperLegL = {-22, 0, 0};
  leftStrike.lowerLegL = {5, 0, 0};
  leftStrike.footL = {8, 0, 0};
  leftStrike.upperLegR = {18, 0, 0};
  leftStrike.lowerLegR = {15, 0, 0};
  leftStrike.footR = {-10, 0, 0};
  leftStrike.upperArmL = {16, 0, -5};
  leftStrike.lowerArmL = {-10, 0, 0};
  leftStrike.upperArmR = {-16, 0, 5};
  leftStrike.lowerArmR = {-22, 0, 0};

  Pose rightPassing;  // standing on the left leg, the right one swinging through
  rightPassing.hipsOffset.y = -0.003f;
  rightPassing.spine = {3, 0, 0};
  rightPassing.upperLegL = {-4, 0, 0};
  rightPassing.lowerLegL = {10, 0, 0};
  rightPassing.footL = {-6, 0, 0};
  rightPassing.upperLegR = {-4, 0, 0};
  rightPassing.lowerLegR = {55, 0, 0};
  rightPassing.footR = {-28, 0, 0};
  rightPassing.Arms({0, 0, -5}, {-15, 0, 0});

  auto swapSides = [](const Pose& p) {
    Pose m = p;
    m.hips = Pose::Mirror(p.hips);
    m.chest = Pose::Mirror(p.chest);
    m.upperLegL = Pose::Mirror(p.upperLegR);
    m.lowerLegL = Pose::Mirror(p.lowerLegR);
    m.footL = Pose::Mirror(p.footR);
    m.upperLegR = Pose::Mirror(p.upperLegL);
    m.lowerLegR = Pose::Mirror(p.lowerLegL);
    m.footR = Pose::Mirror(p.footL);
    m.upperArmL = Pose::Mirror(p.upperArmR);
    m.lowerArmL = Pose::Mirror(p.lowerArmR);
    m.upperArmR = Pose::Mirror(p.upperArmL);
    m.lowerArmR = Pose::Mirror(p.lowerArmL);
    return m;
  };
  return ClipBuilder("Walk", L, true, h, CurveInterpolation::Smooth)
      .Key(0, leftStrike)
      .Key(0.25f * L, rightPassing)
      .Key(0.5f * L, swapSides(leftStrike))
      .Key(0.75f * L, swapSides(rightPassing))
      .Key(L, leftStrike)
      .Done();
}

std::shared_ptr<AnimationClip> Show(float h) {
  // Arms out, a full turn on the spot at an even speed, then a hand on the hip and the other arm up.
  Pose start = Relaxed();
  auto turning = [](float yaw) {
    return With(Pose{}, [yaw](Pose& p) {
      p.hips = {0, yaw, 0};
      p.Arms({0, 0, -65}, {-20, 0, 0});
    });
  };
  Pose finish;
  finish.upperArmL = {20, 0, -45};
  finish.lowerArmL = {0, 0, 100};
  finish.upperArmR = {0, 0, 130};
  finish.lowerArmR = {-20, 0, 0};
  finish.head = {-5, 0, -8};
  finish.upperLegR = {-8, 0, 4};
  finish.lowerLegR = {16, 0, 0};
  finish.footR = {-3, 0, 0};
  return ClipBuilder("Show", 1.6f, false, h, CurveInterpolation::Linear)
      .Key(0, start)
      .Key(0.3f, turning(-20))
      .Key(0.5f, turning(75))
      .Key(0.7f, turning(170))
      .Key(0.9f, turning(265))
      .Key(1.1f, turning(360))
      .Key(1.35f, finish)
      .Key(1.6f, finish)
      .Done();
}

std::shared_ptr<AnimationClip> Dance(float h) {
  // Hips sway left and right on every beat with the knees dipping in between; the arms wave in turn.
  auto sway = [](float side, bool leftArmUp) {
    Pose p;
    p.hips = {0, 8 * side, 6 * side};
    p.spine = {0, 0, -9 * side};
    p.head = {0, 0, 5 * side};
    p.upperLegL = {0, 0, -6 * side};
    p.upperLegR = {0, 0, -6 * side};
    p.upperArmL = leftArmUp ? Vector3{0, 0, -110} : Vector3{0, 0, -35};
    p.lowerArmL = leftArmUp ? Vector3{-40, 0, 0} : Vector3{-60, 0, 0};
    p.upperArmR = leftArmUp ? Vector3{0, 0, 35} : Vector3{0, 0, 110};
    p.lowerArmR = leftArmUp ? Vector3{-60, 0, 0} : Vector3{-40, 0, 0};
    return p;
  };
  auto dip = [](bool towardsRightArm) {
    Pose p;
    p.Bounce();
    p.Arms({0, 0, -72}, {-50, 0, 0});
    p.chest = {0, towardsRightArm ? 6.0f : -6.0f, 0};
    return p;
  };
  return ClipBuilder("Dance", 2.0f, true, h, CurveInterpolation::Smooth)
      .Key(0, sway(1, true))
      .Key(0.25f, dip(true))
      .Key(0.5f, sway(-1, true))
      .Key(0.75f, dip(true))
      .Key(1.0f, sway(1, false))
      .Key(1.25f, dip(false))
      .Key(1.5f, sway(-1, false))
      .Key(1.75f, dip(false))
      .Key(2.0f, sway(1, true))
      .Done();
}

std::shared_ptr<AnimationClip> Excited(float h) {
  // Two quick hops a second on the toes, fists pumping in front of the chest.
  auto landed = [](float twist) {
    Pose p;
    p.Legs({-8, 0, 0}, {16, 0, 0}, {-8, 0, 0});
    p.hipsOffset.y = -0.008f;
    p.Arms({-45, 0, -12}, {-100, 0, 0});
    p.head = {4, 0, 0};
    p.chest = {0, twist, 0};
    return p;
  };
  auto up = [](float twist) {
    Pose p;
    p.Legs({}, {}, {25, 0, 0});
    p.hipsOffset.y = 0.06f;
    p.Arms({-95, 0, -12}, {-70, 0, 0});
    p.head = {-8, 0, 0};
    p.chest = {0, twist, 0};
    return p;
  };
  return ClipBuilder("Excited", 1.0f, true, h, CurveInterpolation::Smooth)
      .Key(0, landed(0))
      .Key(0.25f, up(6))
      .Key(0.5f, landed(0))
      .Key(0.75f, up(-6))
      .Key(1.0f, landed(0))
      .Done();
}

std::shared_ptr<AnimationClip> Jump(float h) {
  Pose stand = Relaxed();
  Pose crouch;
  crouch.Legs({-45, 0, 0}, {80, 0, 0}, {-35, 0, 0});
  crouch.hipsOffset.y = -0.178f;
  crouch.spine = {20, 0, 0};
  crouch.chest = {5, 0, 0};
  crouch.Arms({40, 0, -8}, {-10, 0, 0});
  // In-between keys keep the soles on the floor: bent legs shorten the body less than linearly.
  Pose lowering;
  lowering.Legs({-25, 0, 0}, {42, 0, 0}, {-17, 0, 0});
  lowering.hipsOffset.y = -0.052f;
  lowering.spine = {10, 0, 0};
  lowering.Arms({20, 0, -7}, {-10, 0, 0});
  Pose pushing;
  pushing.Legs({-28, 0, 0}, {45, 0, 0}, {0, 0, 0});
  pushing.hipsOffset.y = -0.02f;
  pushing.spine = {14, 0, 0};
  pushing.Arms({-20, 0, -8}, {-10, 0, 0});
  Pose takeOff;
  takeOff.Legs({-10, 0, 0}, {10, 0, 0}, {30, 0, 0});
  takeOff.hipsOffset.y = 0.05f;
  takeOff.spine = {5, 0, 0};
  takeOff.Arms({-70, 0, -8}, {-10, 0, 0});
  Pose peak;
  peak.Legs({-15, 0, 0}, {30, 0, 0}, {20, 0, 0});
  peak.hipsOffset.y = 0.28f;
  peak.spine = {-5, 0, 0};
  peak.head = {-10, 0, 0};
  peak.Arms({-150, 0, -15}, {-10, 0, 0});
  Pose touchDown;
  touchDown.Legs({-15, 0, 0}, {25, 0, 0}, {-10, 0, 0});
  touchDown.hipsOffset.y = -0.02f;
  touchDown.spine = {6, 0, 0};
  touchDown.Arms({-60, 0, -10}, {-15, 0, 0});
  Pose absorb;
  absorb.Legs({-35, 0, 0}, {60, 0, 0}, {-25, 0, 0});
  absorb.hipsOffset.y = -0.10f;
  absorb.spine = {12, 0, 0};
  absorb.Arms({-10, 0, -10}, {-15, 0, 0});
  Pose rising;
  rising.Legs({-18, 0, 0}, {30, 0, 0}, {-12, 0, 0});
  rising.hipsOffset.y = -0.027f;
  rising.spine = {5, 0, 0};
  rising.Arms({-4, 0, -8}, {-10, 0, 0});
  return ClipBuilder("Jump", 1.2f, true, h, CurveInterpolation::Smooth)
      .Key(0, stand)
      .Key(0.15f, lowering)
      .Key(0.3f, crouch)
      .Key(0.36f, pushing)
      .Key(0.42f, takeOff)
      .Key(0.55f, peak)
      .Key(0.72f, touchDown)
      .Key(0.85f, absorb)
      .Key(0.95f, rising)
      .Key(1.05f, stand)
      .Key(1.2f, stand)
      .Done();
}

std::shared_ptr<AnimationClip> Cheer(float h) {
  // Both arms high, pumping, rising on the toes at every pump.
  Pose low;
  low.Arms({0, 0, -150}, {-15, 0, 0});
  low.head = {-10, 0, 0};
  low.chest = {-5, 0, 0};
  low.Legs({-6, 0, 0}, {12, 0, 0}, {-6, 0, 0});
  low.hipsOffset.y = -0.004f;
  auto pump = [](float turn) {
    Pose p;
    p.Toes();
    p.Arms({0, 0, -172}, {-5, 0, 0});
    p.head = {-14, 0, 0};
    p.chest = {-8, 0, 0};
    p.hips = {0, turn, 0};
    return p;
  };
  return ClipBuilder("Cheer", 1.6f, true, h, CurveInterpolation::Smooth)
      .Key(0, low)
      .Key(0.4f, pump(6))
      .Key(0.8f, low)
      .Key(1.2f, pump(-6))
      .Key(1.6f, low)
      .Done();
}

std::shared_ptr<AnimationClip> Cute(float h) {
  // Hands under the chin, head tilting from side to side, one knee popping in turn.
  auto side = [](float s, float armLift) {
    Pose p;
    p.Arms({-28 - armLift, 0, 14 + armLift / 2}, {-130, 0, 0});
    p.head = {4, 0, 12 * s};
    p.hips = {0, 5 * s, -4 * s};
    p.spine = {0, 0, 6 * s};
    Vector3 straight{0, 0, 4 * s};
    Vector3 popped{-10, 0, 4 * s};
    p.upperLegL = s > 0 ? popped : straight;
    p.lowerLegL = s > 0 ? Vector3{25, 0, 0} : Vector3{};
    p.footL = s > 0 ? Vector3{-10, 0, 0} : Vector3{};
    p.upperLegR = s > 0 ? straight : popped;
    p.lowerLegR = s > 0 ? Vector3{} : Vector3{25, 0, 0};
    p.footR = s > 0 ? Vector3{} : Vector3{-10, 0, 0};
    return p;
  };
  return ClipBuilder("Cute", 2.0f, true, h, CurveInterpolation::Smooth)
      .Key(0, side(1, 0))
      .Key(1.0f, side(-1, 4))
      .Key(2.0f, side(1, 0))
      .Done();
}

std::shared_ptr<AnimationClip> Dancing(float h) {
  // The stage routine, eight counts: point right, dip, point left, dip, roll the arms both ways,
  // arms high on the toes, back to the start.
  Pose neutral;
  neutral.Arms({0, 0, -20}, {-20, 0, 0});
  auto point = [](bool right) {
    Pose p;
    p.upperArmR = right ? Vector3{0, 0, 145} : Vector3{0, 0, 25};
    p.lowerArmR = right ? Vector3{} : Vector3{-95, 0, 0};
    p.upperArmL = right ? Vector3{0, 0, -25} : Vector3{0, 0, -145};
    p.lowerArmL = right ? Vector3{-95, 0, 0} : Vector3{};
    float s = right ? 1.0f : -1.0f;
    p.hips = {0, 15 * s, -6 * s};
    p.upperLegL = {0, 0, 6 * s};
    p.upperLegR = {0, 0, 6 * s};
    p.head = {0, 10 * s, 0};
    return p;
  };
  auto dip = [](bool rightArmAcross) {
    Pose p;
    p.Bounce();
    Vector3 across{-40, 0, -10}, onHip{0, 0, -25};
    p.upperArmR = Pose::Mirror(rightArmAcross ? across : onHip);
    p.lowerArmR = rightArmAcross ? Vector3{-30, 0, 0} : Vector3{-95, 0, 0};
    p.upperArmL = rightArmAcross ? onHip : across;
    p.lowerArmL = rightArmAcross ? Vector3{-95, 0, 0} : Vector3{-30, 0, 0};
    return p;
  };
  Pose rollA;
  rollA.Arms({-75, 0, -10}, {-70, 0, 0});
  rollA.chest = {0, 12, 0};
  rollA.hips = {0, -8, 0};
  Pose rollB;
  rollB.Bounce();
  rollB.Arms({-65, 0, -15}, {-100, 0, 0});
  rollB.chest = {0, -12, 0};
  rollB.hips = {0, 8, 0};
  Pose high;
  high.Toes();
  high.Arms({0, 0, -160}, {-10, 0, 0});
  high.head = {-12, 0, 0};
  high.chest = {-6, 0, 0};
  return ClipBuilder("Dancing", 4.0f, true, h, CurveInterpolation::Smooth)
      .Key(0, neutral)
      .Key(0.5f, point(true))
      .Key(1.0f, dip(true))
      .Key(1.5f, point(false))
      .Key(2.0f, dip(false))
      .Key(2.5f, rollA)
      .Key(3.0f, rollB)
      .Key(3.5f, high)
      .Key(4.0f, neutral)
      .Done();
}

std::shared_ptr<AnimationClip> Dacing(float h) {
  // A club shuffle: knee lifts with a punch to the sky on the same side, then arms out and crossed
  // while the hips twist.
  Pose ready;
  ready.Bounce();
  ready.Arms({-30, 0, -15}, {-90, 0, 0});
  auto lift = [](bool left) {
    Pose p;
    Vector3 guardUpper{-30, 0, -15}, guardLower{-90, 0, 0};
    Vector3 punchUpper{-165, 0, -5};
    p.upperArmL = left ? punchUpper : guardUpper;
    p.lowerArmL = left ? Vector3{} : guardLower;
    p.upperArmR = Pose::Mirror(left ? guardUpper : punchUpper);
    p.lowerArmR = left ? guardLower : Vector3{};
    Vector3 liftUpper{-55, 0, 0}, liftLower{80, 0, 0}, liftFoot{10, 0, 0};
    p.upperLegL = left ? liftUpper : Vector3{};
    p.lowerLegL = left ? liftLower : Vector3{};
    p.footL = left ? liftFoot : Vector3{};
    p.upperLegR = left ? Vector3{} : liftUpper;
    p.lowerLegR = left ? Vector3{} : liftLower;
    p.footR = left ? Vector3{} : liftFoot;
    float s = left ? 1.0f : -1.0f;
    p.hips = {0, -12 * s, 0};
    p.chest = {0, 10 * s, 0};
    return p;
  };
  Pose armsOut;
  armsOut.Bounce();
  armsOut.Arms({0, 0, -95}, {-30, 0, 0});
  armsOut.hips = {0, 20, 0};
  armsOut.head = {0, 10, 0};
  Pose armsCrossed;
  armsCrossed.Arms({-80, 0, 25}, {-40, 0, 0});
  armsCrossed.hips = {0, -20, 0};
  armsCrossed.head = {0, -10, 0};
  Pose armsWide;
  armsWide.Bounce();
  armsWide.Arms({0, 0, -110}, {-20, 0, 0});
  return ClipBuilder("Dacing", 2.4f, true, h, CurveInterpolation::Smooth)
      .Key(0, ready)
      .Key(0.3f, lift(true))
      .Key(0.6f, ready)
      .Key(0.9f, lift(false))
      .Key(1.2f, ready)
      .Key(1.5f, armsOut)
      .Key(1.8f, armsCrossed)
      .Key(2.1f, armsWide)
      .Key(2.4f, ready)
      .Done();
}

std::shared_ptr<AnimatorController> CharacterController(float h) {
  if (!(h > 0)) h = Figure::kReferenceHeight;
  auto c = std::make_shared<AnimatorController>();
  c->name = "Character";
  c->AddFloat(kSpeed, 0);
  c->AddTrigger(kStandTrigger);
  c->AddBlendTreeState(kMove, kSpeed, {{Idle(h), 0}, {Walk(h), 1}});
  c->AddState(kShow, Show(h));
  c->AddState(kDance, Dance(h));
  c->AddState(kExcited, Excited(h));
  c->AddState(kJump, Jump(h));
  c->AddState(kCheer, Cheer(h));
  c->AddState(kCute, Cute(h));
  c->AddState(kDancing, Dancing(h));
  c->AddState(kDacing, Dacing(h));
  c->defaultState = kMove;
  c->AddTransition("", kMove, 0.2f).When(AnimatorConditionMode::If, kStandTrigger);
  c->AddTransition(kShow, kMove, 0.3f).ExitTime(1.0f);
  return c;
}

}  // namespace engine::StandardAnimations
