/*
 * Drives the on-screen joystick through the event system and checks the input it reports and where
 * its handle ends up. Build makes a canvas holding a transparent touch area, a background and a
 * handle, and hands back the joystick with its handle. Tests then send pointer events in screen
 * pixels, or write the joystick's input directly, and read the result straight afterwards, mostly
 * without running a frame. RecordingJoystick and FakeCamera serve the camera-canvas test, which
 * looks at the arguments the base class passes to its virtual HandleInput.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

// One pixel per 0.01 world units from (0, 0, -10) along +z.
class FakeCamera : public Component, public ScreenCamera {
 public:
  // The projection is centred on this size, so it has to agree with the width and height given to
  // Build, or the middle of the screen would stop mapping to world (0, 0).
  Vector2 screen{1080, 1920};
  Vector3 WorldToScreenPoint(const Vector3& w) const override {
    return {w.x / 0.01f + screen.x / 2, w.y / 0.01f + screen.y / 2, w.z + 10};
  }
  // Inverse of WorldToScreenPoint, with s.z as the distance in front of the camera: screen (740,
  // 960) at depth 10 gives world (2, 0, 0).
  Vector3 ScreenToWorldPoint(const Vector3& s) const override {
    return {(s.x - screen.x / 2) * 0.01f, (s.y - screen.y / 2) * 0.01f, s.z - 10};
  }
};

// A joystick of the kind the game derives: it records what the base hands to HandleInput.
class RecordingJoystick : public Joystick {
 public:
  struct Step {
    float magnitude;
    Vector2 normalised, radius;
    const Component* camera;
  };
  std::vector<Step> steps;
  int releases = 0;
  // Counts the release and then forwards it, because the base does the work of resetting the input
  // and the handle.
  void OnPointerUp(PointerEventData& data) override {
    ++releases;
    Joystick::OnPointerUp(data);
  }

 protected:
  // Records the arguments before the base sees them, so a step holds the raw values and not the
  // input that results from them.
  void HandleInput(float magnitude, Vector2 normalised, Vector2 radius, const Component* camera) override {
    steps.push_back({magnitude, normalised, radius, camera});
    Joystick::HandleInput(magnitude, normalised, radius, camera);
  }
};

struct Stick {
  Joystick* joystick;
  RectTransform* handle;
};

// A 1000 x 1000 joystick area in the middle of the screen with a background of radius 100 units.
template <class J = Joystick>
Stick Build(Runtime& rt, int width, int height, RenderMode mode = RenderMode::ScreenSpaceOverlay,
            Component* camera = nullptr) {
  // The screen size goes in before the canvas exists. The camera is assigned after creation, so
  // UpdateRoot is called by hand; most tests send pointer events without a frame that could do it
  // for them.
  auto& screen = rt.Extension<ScreenSize>();
  screen.width = width;
  screen.height = height;
  Canvas* canvas = CreateCanvas(rt, "Canvas", mode);
  canvas->worldCamera = camera;
  canvas->UpdateRoot();
  // The joystick sits on this large area and not on the small background, so a press 300 pixels
  // off centre on both axes still reaches it.
  Image* area = CreateImage("moveJoystick", *CanvasRect(*canvas), {.size = {1000, 1000}}, Color::Clear());
  auto* j = area->gameObject()->AddComponent<J>();
  Image* bg = CreateImage("Background", *area->rectTransform(), {.size = {200, 200}});
  Image* knob = CreateImage("Handle", *bg->rectTransform(), {.size = {80, 80}});
  j->background = bg->rectTransform();
  j->handle = knob->rectTransform();
  return {j, knob->rectTransform()};
}

struct DragCase {
  const char* name;
  int width, height;
  AxisOptions axis;
  float deadZone;
  Vector2 offset;  // pixels from the background's centre
  Vector2 input;
  Vector2 handle;  // with handleRange 0.8 and a radius of 100
};

// The handle sits at input x 0.8 x 100. Offset (300, 300) is 4.24 radii long, so it is cut to unit
// length, 0.70711 per axis, and the handle to 56.569. With one axis the other is dropped before
// the cut, which is why the same offset gives a full 1 there. Offset (20, 10) is 0.224 radii,
// inside the 0.3 dead zone; past the zone the input is not rescaled, so 0.4 stays 0.4.
const DragCase kDragCases[] = {
    {"touch at the centre", 1080, 1920, AxisOptions::Both, 0, {0, 0}, {0, 0}, {0, 0}},
    {"twice the radius to the right", 1080, 1920, AxisOptions::Both, 0, {200, 0}, {1, 0}, {80, 0}},
    {"half the radius up", 1080, 1920, AxisOptions::Both, 0, {0, 50}, {0, 0.5f}, {0, 40}},
    {"half the radius left", 1080, 1920, AxisOptions::Both, 0, {-50, 0}, {-0.5f, 0}, {-40, 0}},
    {"far on the diagonal",
     1080,
     1920,
     AxisOptions::Both,
     0,
     {300, 300},
     {0.70711f, 0.70711f},
     {56.569f, 56.569f}},
    {"inside the dead zone", 1080, 1920, AxisOptions::Both, 0.3f, {20, 10}, {0, 0}, {0, 0}},
    {"just past the dead zone", 1080, 1920, AxisOptions::Both, 0.3f, {40, 0}, {0.4f, 0}, {32, 0}},
    {"horizontal only, diagonal", 1080, 1920, AxisOptions::Horizontal, 0, {60, 60}, {0.6f, 0}, {48, 0}},
    {"horizontal only, far diagonal", 1080, 1920, AxisOptions::Horizontal, 0, {300, 300}, {1, 0}, {80, 0}},
    {"vertical only, diagonal", 1080, 1920, AxisOptions::Vertical, 0, {60, 60}, {0, 0.6f}, {0, 48}},
    // At half scale the radius of 100 units is 50 pixels.
    {"half-size screen, twice the radius", 540, 960, AxisOptions::Both, 0, {100, 0}, {1, 0}, {80, 0}},
    {"half-size screen, half the radius", 540, 960, AxisOptions::Both, 0, {25, 0}, {0.5f, 0}, {40, 0}},
};

}  // namespace

TEST(UiJoystick, PressesAndDragsGiveTheInputOfTheDragSteps) {
  // Each row runs twice, as a press at the offset and as a press at the centre followed by a move;
  // both must give the same input. A fresh Runtime per run keeps one case's pointer state out of
  // the next.
  for (const DragCase& c : kDragCases) {
    for (bool drag : {false, true}) {
      std::string what = std::string(c.name) + (drag ? " (drag)" : " (press)");
      Runtime rt(1);
      Stick s = Build(rt, c.width, c.height);
      s.joystick->axisOptions = c.axis;
      s.joystick->deadZone = c.deadZone;
      s.joystick->handleRange = 0.8f;
      EventSystem& es = rt.Extension<EventSystem>();
      Vector2 centre(c.width / 2.0f, c.height / 2.0f);
      if (drag) {
        es.PointerDown(centre);
        es.PointerMove(centre + c.offset);  // no drag threshold: every move counts
      } else {
        es.PointerDown(centre + c.offset);
      }
      ExpectNear(s.joystick->input, c.input, what);
      ExpectNear(s.handle->anchoredPosition(), c.handle, what, 1e-2f);
      ExpectNear(s.joystick->Direction(), c.input, what);
      es.PointerUp(centre + c.offset);
      // Letting go away from the centre must still bring both the input and the handle back to
      // zero.
      ExpectNear(s.joystick->input, {0, 0}, what + ", released");
      ExpectNear(s.handle->anchoredPosition(), {0, 0}, what + ", released");
    }
  }
}

TEST(UiJoystick, ABotHoldsTheJoystickByName) {
  Runtime rt(1);
  Stick s = Build(rt, 540, 960);
  EventSystem& es = rt.Extension<EventSystem>();
  // At half scale the radius is 50 pixels, so 100 pixels is twice the radius and the input is held
  // to length 1.
  ASSERT_TRUE(es.DragObject("Background", {0, 100}, 4, false));  // 100 px up, held
  ExpectNear(s.joystick->Direction(), {0, 1}, "held up");
  // A frame without a pointer event must leave a held input as it is.
  rt.Frame(1.0f / 60);
  ExpectNear(s.joystick->Direction(), {0, 1}, "still held");
  es.PointerUp({270, 480 + 100});
  ExpectNear(s.joystick->Direction(), {0, 0}, "let go");
  // The sink has to exist before the failing call for its message to be caught.
  TestLogSink log;
  EXPECT_FALSE(es.DragObject("nothing", {1, 1}));
  EXPECT_TRUE(log.Contains("EventSystem:DragObject: no active object named 'nothing'"));
}

TEST(UiJoystick, AScreenSpaceCameraCanvasGivesTheSameInput) {
  Runtime rt(1);
  auto* cam = rt.CreateObject("cam")->AddComponent<FakeCamera>();
  Stick s = Build<RecordingJoystick>(rt, 1080, 1920, RenderMode::ScreenSpaceCamera, cam);
  // The cast is valid because Build was instantiated with RecordingJoystick; Stick stores just the
  // base pointer.
  auto* j = static_cast<RecordingJoystick*>(s.joystick);
  EventSystem& es = rt.Extension<EventSystem>();
  es.PointerDown({540 + 200, 960});
  ExpectNear(j->input, {1, 0}, "twice the radius");
  // One press means one HandleInput call. ASSERT leaves the test here if the list is empty, before
  // steps[0] is read.
  ASSERT_EQ(j->steps.size(), 1u);
  EXPECT_EQ(j->steps[0].camera, cam);
  EXPECT_EQ(j->cam.get(), cam);
  // The magnitude is 200 / 100 = 2 when it reaches HandleInput, while the input above is already
  // held to 1.
  EXPECT_NEAR(j->steps[0].magnitude, 2, 1e-3f);
  ExpectNear(j->steps[0].normalised, {1, 0}, "normalised");
  ExpectNear(j->steps[0].radius, {100, 100}, "radius");
  es.PointerUp({540 + 200, 960});
  EXPECT_EQ(j->releases, 1);
  ExpectNear(j->input, {0, 0}, "released");
}

TEST(UiJoystick, LeavingTheAreaChangesNothingAndTheBackgroundStaysPut) {
  Runtime rt(1);
  Stick s = Build(rt, 1080, 1920);
  EventSystem& es = rt.Extension<EventSystem>();
  Vector2 bgBefore = s.joystick->background->anchoredPosition();
  es.PointerDown({540 + 50, 960});
  // The area ends 500 pixels from the centre, so x = 1440 lies beyond it and beyond the screen
  // edge as well.
  es.PointerMove({540 + 900, 960});  // off the area: still this joystick's drag
  ExpectNear(s.joystick->input, {1, 0}, "dragged off the area");
  ExpectNear(s.joystick->background->anchoredPosition(), bgBefore, "background");
}

struct SnapCase {
  AxisOptions axis;
  bool snapX, snapY;
  Vector2 input;
  Vector2 direction;
};

// With both axes snapping, the angle decides: (0.9, 0.2) is close enough to horizontal for y to
// become 0, while a diagonal keeps both signs. With snapX alone y passes through as 0.2. In the
// single-axis modes even a small value becomes a full sign, -0.1 giving -1.
TEST(UiJoystick, SnappingTurnsEachAxisIntoASign) {
  const SnapCase cases[] = {
      {AxisOptions::Both, true, true, {0.9f, 0.2f}, {1, 0}},      // nearly horizontal
      {AxisOptions::Both, true, true, {0.3f, 0.9f}, {0, 1}},      // nearly vertical
      {AxisOptions::Both, true, true, {-0.5f, -0.5f}, {-1, -1}},  // diagonal
      {AxisOptions::Both, true, false, {0.9f, 0.2f}, {1, 0.2f}},
      {AxisOptions::Both, false, false, {0.3f, 0.9f}, {0.3f, 0.9f}},
      {AxisOptions::Horizontal, true, true, {0.2f, 0}, {1, 0}},
      {AxisOptions::Vertical, true, true, {0, -0.1f}, {0, -1}},
  };
  Runtime rt(1);
  Stick s = Build(rt, 1080, 1920);
  for (const SnapCase& c : cases) {
    s.joystick->axisOptions = c.axis;
    s.joystick->snapX = c.snapX;
    s.joystick->snapY = c.snapY;
    // Written directly, with no pointer involved, so one joystick can serve all the cases.
    s.joystick->input = c.input;
    ExpectNear(s.joystick->Direction(), c.direction,
               "input " + std::to_string(c.input.x) + ", " + std::to_string(c.input.y));
  }
}

TEST(UiJoystick, StartCentresTheHandleAndComplainsOutsideACanvas) {
  Runtime rt(1);
  Stick s = Build(rt, 1080, 1920);
  // Anchors and position are put wrong on purpose before the first frame, which must set both back
  // to the centre.
  s.handle->SetAnchors({0, 0}, {0, 0});
  s.handle->SetAnchoredPosition({30, 30});
  rt.Frame(1.0f / 60);
  EXPECT_EQ(s.handle->anchorMin(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(s.handle->anchoredPosition(), Vector2(0, 0));
  EXPECT_EQ(s.joystick->canvas.get(), rt.FindObjectOfType<Canvas>());

  TestLogSink log;
  // Created without a parent, so there is no canvas above it to find.
  rt.CreateObject("stray")->AddComponent<Joystick>();
  rt.Frame(1.0f / 60);
  EXPECT_EQ(log.Count(LogLevel::Error, "Joystick: 'stray' is not placed inside a canvas"), 1);
}
