// The move joystick as the store scene builds it: drags, release, the exit handler, and steering by
// the arrow keys and WASD on the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Keyboard.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/backend/Backend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiCommon.h"
#include "screens/framework/Style.h"
#include "world/MoveJoystick.h"

using namespace engine;
using namespace engine::ui;

namespace {
// One frame at 60 per second. The tests use frames to get the joystick started and laid out and to
// let held keys take effect.
constexpr float kFrame = 1.0f / 60;
// The pad's radius in canvas units and the knob's reach at full deflection.
constexpr float kRadius = movejoy::kBackgroundSize / 2;
// The handle is expected at input times this, so an input of (0, -0.5) puts it half of this below
// the pad's centre.
constexpr float kReach = movejoy::kHandleRange * kRadius;

// The tolerance applies to each axis by itself. The default suits inputs, which run from -1 to 1;
// handle positions are in the larger canvas units, so some callers pass 1e-2, which also absorbs
// the rounding of 0.70711.
void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

// Holds one runtime for the tests that need a single joystick. The table tests make a new Runtime
// for each case instead, so that no held key or pointer carries over into the next one. joy stays
// null until Build has run, and Centre and Handle dereference it without a check.
struct Joy : testing::Test {
  Runtime rt{1};
  FloatingMoveJoy* joy = nullptr;

  // The screen size goes in before the joystick is built and before the frame that lays it out,
  // because the positions read afterwards depend on it.
  void Build(int width = 1080, int height = 1920) {
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = width;
    screen.height = height;
    joy = BuildMoveJoystick(rt);
    rt.Frame(kFrame);  // start and lay out, as the player sees it before touching
  }
  // The pad's centre on the screen.
  Vector2 Centre() const {
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre. The result goes
    // straight into pointer events as a screen position.
    auto corners = joy->background->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }
  // Measured in canvas units from the pad's centre, so it reads zero at rest whatever the screen
  // size.
  Vector2 Handle() const { return joy->handle->anchoredPosition(); }
  EventSystem& Events() { return rt.Extension<EventSystem>(); }
  Keyboard& Keys() { return rt.Extension<Keyboard>(); }
};
}  // namespace

TEST_F(Joy, SitsAtTheLowerMiddleOfThePortraitScreenInsideTheSafeMargins) {
  // Both screens have the same shape and the second is half the size, so every distance on it
  // should come out halved.
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
    Runtime other(1);
    auto& screen = other.Extension<ScreenSize>();
    screen.width = w;
    screen.height = h;
    FloatingMoveJoy* j = BuildMoveJoystick(other);
    other.Frame(kFrame);
    // Converts canvas units to screen pixels, with a 1080 wide screen as scale one. At 540 wide s
    // is 0.5, so the safe margin is half as many pixels.
    float s = static_cast<float>(w) / 1080, margin = style::kSafeMargin * s;
    std::string what = std::to_string(w) + "x" + std::to_string(h);
    auto pad = j->background->GetWorldCorners();
    EXPECT_NEAR((pad[0].x + pad[2].x) / 2, w / 2.0f, 0.5f) << what;
    // Y grows upwards: corner 0 is the lower left and corner 2 the upper right. The two checks
    // together keep the whole pad between the bottom margin and the middle of the screen.
    EXPECT_GE(pad[0].y, margin) << what;
    EXPECT_LT(pad[2].y, h / 2.0f) << what;
    // Where the knob reaches at full deflection is on the screen, clear of the margins too.
    EXPECT_GE((pad[0].y + pad[2].y) / 2 - kReach * s - movejoy::kHandleSize * s / 2, margin) << what;
    // The joystick's own rectangle is much wider than the pad: it spans the screen from margin to
    // margin. Its top edge is not checked here.
    auto area = j->gameObject()->GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_NEAR(area[0].x, margin, 0.5f) << what;
    EXPECT_NEAR(area[2].x, w - margin, 0.5f) << what;
    EXPECT_NEAR(area[0].y, margin, 0.5f) << what;
    // As a child of the pad, the handle moves along when the pad is moved, and its anchored
    // position stays relative to the pad.
    EXPECT_TRUE(j->handle->transform().IsChildOf(&j->background->transform())) << what;
    EXPECT_TRUE(j->background->gameObject()->activeInHierarchy()) << what;
  }
}

TEST_F(Joy, PressesAndDragsTurnIntoInputAndTheHandleFollows) {
  struct Case {
    const char* name;
    AxisOptions axis;
    Vector2 offset;  // canvas units from the pad's centre
    Vector2 input;
  };
  const float r = kRadius;
  // The expected input is the offset divided by the radius, cut to length one: (3r, 3r) gives (3,
  // 3) and so (0.70711, 0.70711). The dead zone case has a length of about 0.086. With horizontal
  // only, y is dropped before the cut, so (3r, 2r) gives 1 and not 0.83.
  const Case cases[] = {
      {"at the centre", AxisOptions::Both, {0, 0}, {0, 0}},
      {"twice the radius right", AxisOptions::Both, {2 * r, 0}, {1, 0}},
      {"half the radius down", AxisOptions::Both, {0, -r / 2}, {0, -0.5f}},
      {"far on the diagonal", AxisOptions::Both, {3 * r, 3 * r}, {0.70711f, 0.70711f}},
      // 0.1 of the radius and a little: the dead zone holds it.
      {"inside the dead zone", AxisOptions::Both, {0.07f * r, 0.05f * r}, {0, 0}},
      {"horizontal only, diagonal", AxisOptions::Horizontal, {0.6f * r, 0.6f * r}, {0.6f, 0}},
      {"horizontal only, far diagonal", AxisOptions::Horizontal, {3 * r, 2 * r}, {1, 0}},
  };
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
    for (const Case& c : cases) {
      // A press away from the centre must give the same input as a drag to that point. This also
      // shows that the pad stays where it is on a press and does not jump under the pointer.
      for (bool drag : {false, true}) {
        Runtime other(1);
        other.Extension<ScreenSize>().width = w;
        other.Extension<ScreenSize>().height = h;
        FloatingMoveJoy* j = BuildMoveJoystick(other);
        j->axisOptions = c.axis;
        other.Frame(kFrame);
        float s = static_cast<float>(w) / 1080;
        auto pad = j->background->GetWorldCorners();
        Vector2 centre((pad[0].x + pad[2].x) / 2, (pad[0].y + pad[2].y) / 2);
        std::string what = std::string(c.name) + (drag ? " (drag) " : " (press) ") + std::to_string(w);
        EventSystem& es = other.Extension<EventSystem>();
        if (drag) {
          es.PointerDown(centre);
          // The offset is in canvas units and the pointer in pixels, hence the factor s. On the
          // 540 wide screen the pointer moves half as far for the same input.
          es.PointerMove(centre + c.offset * s);
        } else {
          es.PointerDown(centre + c.offset * s);
        }
        // Read with no frame in between, so the pointer event itself has to set the input and move
        // the handle.
        ExpectNear(j->input, c.input, what);
        ExpectNear(j->handle->anchoredPosition(), c.input * kReach, what, 1e-2f);
        other.Frame(kFrame);  // held: no key steering gets in
        ExpectNear(j->input, c.input, what + ", a frame on");
        es.PointerUp(centre + c.offset * s);
        ExpectNear(j->input, {0, 0}, what + ", released");
        ExpectNear(j->handle->anchoredPosition(), {0, 0}, what + ", released");
      }
    }
  }
}

TEST_F(Joy, TheExitHandlerMovesThePadAndReleases) {
  Build();
  // On the 1080 wide screen a canvas unit is one pixel, so this lands 100 units right of the
  // centre. The assertion after it makes sure there is an input to clear.
  Events().PointerDown(Centre() + Vector2(100, 0));
  ASSERT_GT(joy->input.x, 0);
  PointerEventData data;
  // Called directly with default event data while the pointer is still down, so the zero input can
  // only come from the handler and not from a release.
  joy->HandlleExit(data);
  ExpectNear(joy->input, {0, 0}, "released");
  ExpectNear(Handle(), {0, 0}, "handle centred");
  ExpectNear(joy->background->anchoredPosition(), {300, 200}, "pad moved");
}

TEST_F(Joy, HeldKeysSteerUntilLetGoAndAPointerOnTheJoystickWins) {
  // key matters only to Press and Release, and offset only to Touch; the other kinds ignore both.
  struct Step {
    enum Kind { Press, Release, Touch, Lift, Hide, Show } kind;
    int key = 0;
    Vector2 offset{0, 0};  // Touch: canvas units from the pad's centre
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // a frame runs after each
    Vector2 input;
    AxisOptions axis = AxisOptions::Both;
  };
  using K = Step;
  namespace kc = keycodes;
  const float r = kRadius;
  const float d = 0.70711f;
  // Opposite keys add up to zero, and two keys for one direction count as one. W and D give (1,
  // 1), which is shortened to length one, about 0.70711 on each axis. A touch at half the radius
  // gives 0.5, so a result of 1 there would mean that a key had overruled the pointer.
  const Case cases[] = {
      {"right arrow", {{K::Press, kc::Right}}, {1, 0}},
      {"A", {{K::Press, kc::A}}, {-1, 0}},
      {"up arrow", {{K::Press, kc::Up}}, {0, 1}},
      {"S", {{K::Press, kc::S}}, {0, -1}},
      {"W and D: a diagonal of length one", {{K::Press, kc::W}, {K::Press, kc::D}}, {d, d}},
      {"left arrow and A count once", {{K::Press, kc::Left}, {K::Press, kc::A}}, {-1, 0}},
      {"left and right cancel out", {{K::Press, kc::Left}, {K::Press, kc::Right}}, {0, 0}},
      {"a released key returns input to zero", {{K::Press, kc::Right}, {K::Release, kc::Right}}, {0, 0}},
      {"one of two keys let go", {{K::Press, kc::Up}, {K::Press, kc::Right}, {K::Release, kc::Up}}, {1, 0}},
      {"a pointer wins while it holds the joystick",
       {{K::Press, kc::Right}, {K::Touch, 0, {0, r / 2}}},
       {0, 0.5f}},
      {"a key pressed while the pointer holds changes nothing",
       {{K::Touch, 0, {0, r / 2}}, {K::Press, kc::Left}},
       {0, 0.5f}},
      {"keys steer again once the pointer lifts",
       {{K::Press, kc::Right}, {K::Touch, 0, {0, r / 2}}, {K::Lift}},
       {1, 0}},
      {"lifting the pointer with no key held leaves no input", {{K::Touch, 0, {r, 0}}, {K::Lift}}, {0, 0}},
      {"a key let go while the pointer holds leaves the pointer's input",
       {{K::Press, kc::Right}, {K::Touch, 0, {0, -r / 2}}, {K::Release, kc::Right}},
       {0, -0.5f}},
      {"horizontal only ignores W", {{K::Press, kc::W}}, {0, 0}, AxisOptions::Horizontal},
      {"horizontal only keeps D", {{K::Press, kc::W}, {K::Press, kc::D}}, {1, 0}, AxisOptions::Horizontal},
      // Hidden while touched (the stage view), the release never comes.
      {"hiding the joystick ends the keys' steering", {{K::Press, kc::Right}, {K::Hide}}, {0, 0}},
      {"shown again while the key is still held, it steers again",
       {{K::Press, kc::Right}, {K::Hide}, {K::Show}},
       {1, 0}},
      {"a pointer held while the joystick was hidden no longer blocks the keys",
       {{K::Touch, 0, {r, 0}}, {K::Hide}, {K::Show}, {K::Press, kc::Down}},
       {0, -1}},
  };
  for (const Case& c : cases) {
    Runtime other(1);
    other.Extension<ScreenSize>().width = 1080;
    other.Extension<ScreenSize>().height = 1920;
    FloatingMoveJoy* j = BuildMoveJoystick(other);
    j->axisOptions = c.axis;
    other.Frame(kFrame);
    auto pad = j->background->GetWorldCorners();
    Vector2 centre((pad[0].x + pad[2].x) / 2, (pad[0].y + pad[2].y) / 2);
    Keyboard& keys = other.Extension<Keyboard>();
    EventSystem& es = other.Extension<EventSystem>();
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Press: keys.Press(s.key); break;
        case Step::Release: keys.Release(s.key); break;
        case Step::Touch: es.PointerDown(centre + s.offset); break;
        // The pointer lifts at the centre, wherever it touched: the place of the release does not
        // matter.
        case Step::Lift: es.PointerUp(centre); break;
        case Step::Hide: j->gameObject()->SetActive(false); break;
        case Step::Show: j->gameObject()->SetActive(true); break;
      }
      // Held keys reach the input during a frame, so each step needs its own; a press and release
      // within one frame would never steer.
      other.Frame(kFrame);
    }
    ExpectNear(j->input, c.input, c.name);
    ExpectNear(j->Direction(), c.input, c.name);
    // Steering by keys moves the handle too: the right arrow alone puts it at (kReach, 0).
    ExpectNear(j->handle->anchoredPosition(), c.input * kReach, c.name, 1e-2f);
  }
}

TEST_F(Joy, InputClearedFromOutsideStaysClearedWhileNoKeyIsHeld) {
  Build();
  // Steering by a key and letting go comes first, because the return to zero belongs to the
  // release alone. If it were repeated on later idle frames, it would wipe out the value set
  // below.
  Keys().Press(keycodes::Up);
  rt.Frame(kFrame);
  Keys().Release(keycodes::Up);
  rt.Frame(kFrame);
  // The camera clears the input when it leaves the shopping view; a stray frame must not undo that,
  // nor may an input a bot set be overwritten by the idle keys.
  joy->input = {0.3f, 0.4f};
  rt.Frame(kFrame);
  ExpectNear(joy->input, {0.3f, 0.4f}, "set from outside");
}
