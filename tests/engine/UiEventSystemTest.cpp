/*
 * Drives the UI event system with simulated pointers and checks which object reacts, in what order
 * and with what reported result. A shared fixture sets up a 1080 x 1920 screen with one canvas;
 * button listeners append to clicks and Recorder components append to journal, and the tests
 * compare those lists with the expected sequence. The cases run from plain hit order through
 * blocking, drags, masks and failing handlers to canvases seen through a camera, for which
 * FakeCamera supplies simple, exact projections.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Writes every pointer event it gets to a shared journal, as "<object>:<event>".
class Recorder : public Component, public PointerHandler {
 public:
  // Several recorders can be given the same journal, which puts the events of different objects
  // into one common order. With drags left false the object declines the three drag events, so a
  // moving press adds no drag entries.
  explicit Recorder(std::vector<std::string>* journal, bool drags = false)
      : journal_(journal), drags_(drags) {}
  // The event system asks this before it delivers an event, so the answer also decides whether
  // this object can become the target of a drag.
  bool HandlesPointer(PointerEventType type) const override {
    bool drag = type == PointerEventType::BeginDrag || type == PointerEventType::Drag ||
                type == PointerEventType::EndDrag;
    return drags_ || !drag;
  }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }

 private:
  void Note(const char* what) { journal_->push_back(gameObject()->name + ":" + what); }
  std::vector<std::string>* journal_;
  bool drags_;
};

// Accepts the down event alone and fails in it, so a test can tell what still happens to the rest
// of the same press.
class Thrower : public Component, public PointerHandler {
 public:
  bool HandlesPointer(PointerEventType type) const override { return type == PointerEventType::Down; }
  void OnPointerDown(PointerEventData&) override { throw std::runtime_error("handler broke"); }
};

// A camera looking along +z from (0, 0, -10) that maps one pixel to 0.01 world units at every depth
// (an orthographic camera with its screen centred on its axis).
class FakeCamera : public Component, public ScreenCamera {
 public:
  Vector2 screen{1080, 1920};
  // The centre of the screen is world x and y 0, and the returned z is the distance in front of
  // the camera. World (1, 0, 0) gives (640, 960, 10): 1 / 0.01 + 540 across, 0 + 960 up, 0 + 10
  // deep.
  Vector3 WorldToScreenPoint(const Vector3& w) const override {
    return {w.x / 0.01f + screen.x / 2, w.y / 0.01f + screen.y / 2, w.z + 10};
  }
  // The exact inverse of WorldToScreenPoint: x and y do not depend on depth, so points that differ
  // only in s.z lie on a line parallel to the z axis.
  Vector3 ScreenToWorldPoint(const Vector3& s) const override {
    return {(s.x - screen.x / 2) * 0.01f, (s.y - screen.y / 2) * 0.01f, s.z - 10};
  }
};

class UiEvents : public testing::Test {
 protected:
  // The screen size is set before the canvas is made, so that one canvas unit is one pixel and the
  // positions in the tests can be read as pixel offsets from the centre.
  UiEvents() {
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    canvas = CreateCanvas(rt, "Canvas");
    root = CanvasRect(*canvas);
  }
  // Screen point of an anchored position on the canvas (unit scale, centre at 540, 960).
  static Vector2 At(Vector2 anchored) { return Vector2(540, 960) + anchored; }
  Button* NewButton(const std::string& name, RectTransform& parent, Vector2 pos = {0, 0},
                    Vector2 size = {200, 100}) {
    Button* b = CreateButton(name, parent, name, {.position = pos, .size = size});
    // The name is captured by copy because the parameter is a reference that may be gone by the
    // time the button is clicked.
    b->onClick.AddListener(*b, [this, name] { clicks.push_back(name); });
    return b;
  }

  // Must stay above events, which is initialised from it: members are initialised in the order
  // they are declared.
  Runtime rt{1};
  EventSystem& events = rt.Extension<EventSystem>();
  Canvas* canvas;
  RectTransform* root;
  std::vector<std::string> clicks;
  std::vector<std::string> journal;
};

}  // namespace

TEST_F(UiEvents, TheTopmostTargetGetsTheClick) {
  NewButton("under", *root);
  NewButton("over", *root);  // a later sibling draws on top
  Button* parent = NewButton("parent", *root, {0, 300});
  NewButton("child", *parent->gameObject()->GetComponent<RectTransform>(), {0, 0}, {50, 50});
  // The child is 50 wide and so reaches 25 units from the centre it shares with its 200 wide
  // parent. A click 90 units to the side therefore misses the child and lands on the parent.
  events.Click(At({0, 0}));
  events.Click(At({0, 300}));
  events.Click(At({90, 300}));  // outside the child, inside its parent
  EXPECT_THAT(clicks, ElementsAre("over", "child", "parent"));
}

// Pointer events are cast against the last layout pass, which is what the player saw: a change made
// since then shows from the next frame on.
TEST_F(UiEvents, APointerHitsWhatTheLastFrameLaidOut) {
  RectTransform* column = CreateRect("column", *root, {.size = {200, 300}});
  auto* group = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  // With height control and expansion off, the buttons keep their own 100 units and stack from the
  // top of the column, which spans -150 to 150: first covers 50 to 150 and second -50 to 50.
  group->childControlHeight = false;
  group->childForceExpandHeight = false;
  NewButton("first", *column, {0, 0}, {200, 100});
  NewButton("second", *column, {0, 0}, {200, 100});
  rt.Frame(1.0f / 60);
  events.Click(At({0, 100}));  // the first button, at the column's top
  events.Click(At({0, 0}));
  group->padding.top = 100;  // both move down in the next pass
  // No frame has run since the padding changed, so this still hits first at its old place. After
  // the next frame first covers -50 to 50, the click at 100 finds nothing, and the one at 0 adds
  // the fourth entry.
  events.Click(At({0, 100}));
  rt.Frame(1.0f / 60);
  events.Click(At({0, 100}));  // the padding now
  events.Click(At({0, 0}));
  EXPECT_THAT(clicks, ElementsAre("first", "second", "first", "first"));
}

TEST_F(UiEvents, CanvasesAreHitBySortingOrderThenHierarchy) {
  Canvas* high = CreateCanvas(rt, "high", RenderMode::ScreenSpaceOverlay, 5);
  Canvas* later = CreateCanvas(rt, "later", RenderMode::ScreenSpaceOverlay, 0);
  NewButton("onHigh", *CanvasRect(*high));
  NewButton("onLater", *CanvasRect(*later), {300, 0});
  NewButton("onFirst", *root);
  NewButton("onFirstToo", *root, {300, 0});
  // At 0 the canvas with order 5 wins over order 0. At 300 both candidates have order 0, so the
  // canvas that comes later in the hierarchy wins. With high disabled, the click at 0 falls
  // through to the first canvas.
  events.Click(At({0, 0}));
  events.Click(At({300, 0}));
  high->SetEnabled(false);
  events.Click(At({0, 0}));
  EXPECT_THAT(clicks, ElementsAre("onHigh", "onLater", "onFirst"));
}

// The object hit and the object that handles the click differ here: the hit is the label, and the
// click goes up the hierarchy to the button that has a handler for it.
TEST_F(UiEvents, ALabelPassesItsClickToTheButton) {
  NewButton("start", *root);
  RaycastHit hit = events.Raycast(At({0, 0}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object->name, "Label");  // the label is on top and catches the pointer
  events.Click(At({0, 0}));
  EXPECT_THAT(clicks, ElementsAre("start"));
}

// What is changed around the button in one case. The Panel values act on an image drawn over it,
// the Group values on a CanvasGroup placed on its parent, and the last one on the button itself.
enum class Cover {
  None,
  Panel,
  PanelNotBlocking,
  PanelWithoutRaycast,
  PanelInactive,
  GroupNotInteractable,
  GroupNotBlocking,
  ButtonNotInteractable
};

// The expected return value of ClickButton is kept apart from whether the listener ran, so a wrong
// report and a wrong delivery show up separately.
struct BlockCase {
  const char* name;
  Cover cover;
  PressResult result;
  bool clicked;
};

TEST_F(UiEvents, BlockingGroupsAndPanelsDecideWhetherTheClickReachesTheButton) {
  const BlockCase cases[] = {
      {"nothing over it", Cover::None, PressResult::Clicked, true},
      {"a covering panel", Cover::Panel, PressResult::Covered, false},
      {"a covering panel that lets pointers through", Cover::PanelNotBlocking, PressResult::Clicked, true},
      {"a covering image that is no raycast target", Cover::PanelWithoutRaycast, PressResult::Clicked, true},
      {"an inactive covering panel", Cover::PanelInactive, PressResult::Clicked, true},
      {"a group that is not interactable", Cover::GroupNotInteractable, PressResult::NotInteractable, false},
      {"a group that does not block raycasts", Cover::GroupNotBlocking, PressResult::Covered, false},
      {"a button that is not interactable", Cover::ButtonNotInteractable, PressResult::NotInteractable,
       false},
  };
  for (const BlockCase& c : cases) {
    // A fresh runtime for each case keeps the components and flags of one case from leaking into
    // the next.
    Runtime local(1);
    auto& screen = local.Extension<ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    RectTransform* r = CanvasRect(*CreateCanvas(local, "Canvas"));
    Image* backdrop = CreateImage("backdrop", *r, {.size = {1000, 1000}});  // what is under the button
    RectTransform* holder = CreateRect("holder", *r, {.size = {400, 400}});
    Button* button = CreateButton("buy", *holder, "Buy", {.size = {200, 100}});
    int clicked = 0;
    button->onClick.AddListener(*button, [&] { ++clicked; });
    // Made after holder, so it draws above the button, and at 600 x 600 it covers all of the 200 x
    // 100 button.
    Image* panel = CreateImage("panel", *r, {.size = {600, 600}}, Color{0, 0, 0, 0.5f});
    panel->gameObject()->SetActive(c.cover != Cover::None);
    if (c.cover == Cover::PanelNotBlocking)
      panel->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    if (c.cover == Cover::PanelWithoutRaycast) panel->raycastTarget = false;
    if (c.cover == Cover::PanelInactive) panel->gameObject()->SetActive(false);
    if (c.cover == Cover::GroupNotInteractable || c.cover == Cover::GroupNotBlocking) {
      // The panel is switched off so that the group alone decides the outcome. One of its two
      // flags is false in each of these cases, and the other stays true.
      panel->gameObject()->SetActive(false);
      auto* group = holder->gameObject()->AddComponent<CanvasGroup>();
      group->interactable = c.cover != Cover::GroupNotInteractable;
      group->blocksRaycasts = c.cover != Cover::GroupNotBlocking;
    }
    if (c.cover == Cover::ButtonNotInteractable) {
      panel->gameObject()->SetActive(false);
      button->interactable = false;
    }
    EventSystem& es = local.Extension<EventSystem>();
    TestLogSink log;
    // ClickButton acts like a real pointer instead of calling the listener directly. That is why a
    // group that lets raycasts through gives Covered: the pointer reaches the backdrop, not the
    // button.
    EXPECT_EQ(es.ClickButton("buy"), c.result) << c.name;
    EXPECT_EQ(clicked, c.clicked ? 1 : 0) << c.name;
    if (c.cover == Cover::GroupNotBlocking) {  // the pointer went through to what is below
      EXPECT_EQ(es.Raycast({540, 960}).graphic, backdrop) << c.name;
    }
    if (c.result == PressResult::Covered) {
      EXPECT_TRUE(log.Contains("'buy' is covered by")) << c.name;
    }
  }
}

TEST_F(UiEvents, ClickButtonFindsNamesAndPathsAndSaysWhatIsMissing) {
  RectTransform* popup = CreateRect("popup", *root, {.size = {600, 600}});
  NewButton("close", *popup, {0, 200});
  NewButton("close", *root, {0, -500});
  EXPECT_EQ(events.ClickButton("popup/close"), PressResult::Clicked);
  EXPECT_THAT(clicks, ElementsAre("close"));
  // Both buttons are called close, so the parent tells which one was found. The path selects the
  // one in the popup; once the popup is inactive, the bare name finds the one on the root.
  EXPECT_EQ(events.FindUiObject("popup/close")->transform().parent(), &popup->transform());
  popup->gameObject()->SetActive(false);
  EXPECT_EQ(events.FindUiObject("close")->transform().parent(), &root->transform());
  TestLogSink log;
  EXPECT_EQ(events.ClickButton("popup/close"), PressResult::NotFound);
  EXPECT_EQ(events.ClickButton("nothing"), PressResult::NotFound);
  // The sink was created after the successful click, so the count covers just the two failed
  // lookups, one warning for each.
  EXPECT_EQ(log.Count(LogLevel::Warning, "EventSystem:ClickButton: no active object named"), 2);
}

TEST_F(UiEvents, WindowPixelsFromTheBackEndAreFlippedToScreenPoints) {
  NewButton("top", *root, {0, 800});  // screen y 1760, window y 160
  HeadlessBackend backend;
  AttachBackend(rt, backend, EventSystem::Sink(rt));
  // Window y runs down and screen y runs up, so 1920 - 160 = 1760, the button's centre. Injected
  // events wait until the next Frame delivers them.
  backend.Inject({.type = PlatformEvent::Type::PointerDown, .x = 540, .y = 160});
  backend.Inject({.type = PlatformEvent::Type::PointerUp, .x = 540, .y = 160});
  rt.Frame(1.0f / 60);
  EXPECT_THAT(clicks, ElementsAre("top"));
  // Window y 1760 is screen y 160, far below the button, so the list must still hold the single
  // earlier click. Without the flip this press would be the one that hits.
  backend.Inject({.type = PlatformEvent::Type::PointerDown, .x = 540, .y = 1760});
  backend.Inject({.type = PlatformEvent::Type::PointerUp, .x = 540, .y = 1760});
  rt.Frame(1.0f / 60);
  EXPECT_THAT(clicks, ElementsAre("top"));
}

TEST_F(UiEvents, PressReleaseClickAndHoverInOrder) {
  RectTransform* a = CreateImage("a", *root, {.position = {-200, 0}})->rectTransform();
  a->gameObject()->AddComponent<Recorder>(&journal);
  RectTransform* b = CreateImage("b", *root, {.position = {200, 0}})->rectTransform();
  b->gameObject()->AddComponent<Recorder>(&journal);
  events.PointerMove(At({-200, 0}));
  events.PointerDown(At({-200, 0}));
  events.PointerMove(At({200, 0}));  // slides off a onto b while pressed
  events.PointerUp(At({200, 0}));
  // The release goes to a, which took the press, although the pointer is over b by then. There is
  // no click, since press and release ended on different objects, and b loses its hover once the
  // pointer is up.
  EXPECT_THAT(journal, ElementsAre("a:enter", "a:down", "a:exit", "b:enter", "a:up", "b:exit"));
  journal.clear();
  events.Click(At({200, 0}));
  EXPECT_THAT(journal, ElementsAre("b:enter", "b:down", "b:up", "b:click", "b:exit"));
}

TEST_F(UiEvents, ADragOnAScrollViewCancelsTheButtonPressUnderIt) {
  ScrollRect* scroll = CreateScrollView("list", *root, {.size = {400, 400}}, 1000);
  scroll->horizontal = false;
  Button* item = NewButton("item", *scroll->content.get(), {0, -100});
  // Equal anchors at (0.5, 1) pin the item to the middle of the content's top edge. The press
  // point is then read back from the laid out rect, so the test does not depend on the scroll
  // view's inner layout.
  item->gameObject()->GetComponent<RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});
  Vector2 p = ScreenCenterOf(*item->gameObject()->GetComponent<RectTransform>());
  events.PointerDown(p);
  events.PointerMove(p + Vector2(0, 5));  // under the drag threshold: still a press
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_TRUE(item->isPointerDown());
  // The button takes no drags, so the scroll view above it becomes the drag target. As that is not
  // the pressed object, the press is cancelled, and coming back over the button before the release
  // does not revive it.
  events.PointerMove(p + Vector2(0, 60));
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_FALSE(item->isPointerDown());    // the button was told the press is over
  events.PointerMove(p + Vector2(0, 5));  // back onto the button
  events.PointerUp(p + Vector2(0, 5));
  EXPECT_THAT(clicks, IsEmpty());
  EXPECT_FALSE(scroll->isDragging());
}

TEST_F(UiEvents, ADragHandlerThatIsAlsoPressedKeepsItsClick) {
  RectTransform* r = CreateImage("knob", *root)->rectTransform();
  r->gameObject()->AddComponent<Recorder>(&journal, true);
  // Three steps to 30 give moves to 10, 20 and 30. The knob is both the pressed object and the
  // drag target, so its press is not cancelled and the click comes between up and end.
  events.Drag(At({0, 0}), At({30, 0}), 3);
  // The first move reaches the threshold and starts the drag; every move is a drag step.
  EXPECT_THAT(journal, ElementsAre("knob:enter", "knob:down", "knob:begin", "knob:drag", "knob:drag",
                                   "knob:drag", "knob:up", "knob:click", "knob:end", "knob:exit"));
}

TEST_F(UiEvents, AThrowingHandlerIsLoggedAndTheNextEventStillWorks) {
  Button* b = NewButton("ok", *root);
  b->gameObject()->AddComponent<Thrower>();
  TestLogSink log;
  // The exception must not escape Click. The button on the same object still receives its events,
  // and the pointer is released afterwards rather than left down.
  events.Click(At({0, 0}));
  EXPECT_EQ(log.Count(LogLevel::Error, "EventSystem: OnPointerDown threw: handler broke"), 1);
  EXPECT_THAT(clicks, ElementsAre("ok"));
  EXPECT_FALSE(events.IsPointerDown());
}

TEST_F(UiEvents, AMaskClipsHitsToItsRect) {
  Image* behind = CreateImage("behind", *root, {.size = {1000, 1000}});
  RectTransform* viewport = CreateRect("viewport", *root, {.size = {200, 200}});
  viewport->gameObject()->AddComponent<RectMask2D>();
  Image* big = CreateImage("big", *viewport, {.size = {800, 800}});
  EXPECT_EQ(events.Raycast(At({0, 0})).graphic, big);
  // The image itself reaches 400 units from the centre, but its viewport only 100, so at 300 the
  // hit is cut away and the image behind gets it. The viewport has no graphic and does not count
  // as a hit itself.
  EXPECT_EQ(events.Raycast(At({300, 0})).graphic, behind);
  EXPECT_EQ(events.RaycastAll(At({0, 0})).size(), 2u);
}

TEST_F(UiEvents, ScreenSpaceCameraAndWorldSpaceCanvasesAreHitThroughTheirCamera) {
  auto* cam = rt.CreateObject("cam")->AddComponent<FakeCamera>();
  Canvas* camCanvas = CreateCanvas(rt, "camCanvas", RenderMode::ScreenSpaceCamera);
  camCanvas->worldCamera = cam;
  // Places the canvas in front of the camera that was just assigned, so the transform can be
  // checked without running a frame.
  camCanvas->UpdateRoot();
  // 100 units before a camera at z -10, one pixel per 0.01 units, canvas units are pixels here.
  Vector3 p = camCanvas->transform().position();
  EXPECT_NEAR(p.z, 90, 1e-4f);
  EXPECT_NEAR(camCanvas->transform().localScale().x, 0.01f, 1e-6f);
  NewButton("camButton", *CanvasRect(*camCanvas), {100, 100});
  events.Click(At({100, 100}));
  // Goes the other way round: the button's world position projected through the camera must come
  // back to the pixel that was clicked.
  Vector2 seen = ScreenCenterOf(*events.FindUiObject("camButton")->GetComponent<RectTransform>());
  EXPECT_NEAR(seen.x, At({100, 100}).x, 1e-2f);
  EXPECT_NEAR(seen.y, At({100, 100}).y, 1e-2f);

  Canvas* world = CreateCanvas(rt, "worldCanvas", RenderMode::WorldSpace);
  RectTransform* wr = CanvasRect(*world);
  wr->SetSizeDelta({200, 100});
  // World x 3 is 3 / 0.01 = 300 pixels right of the centre. At scale 0.01 the 200 unit sign is as
  // wide as 200 pixels when it faces the camera.
  world->transform().SetPosition({3, 0, 5});
  world->transform().SetLocalScale(Vector3(0.01f));
  world->transform().SetLocalEulerAngles({0, 30, 0});  // turned away a little: the ray still finds it
  Image* sign = CreateImage("sign", *wr, {.size = {200, 100}});
  Vector2 screen = At({300, 0});  // straight ahead of the sign's centre
  EXPECT_FALSE(events.Raycast(screen)) << "no event camera: the world canvas gets no pointers";
  world->worldCamera = cam;
  EXPECT_EQ(events.Raycast(screen).graphic, sign);
  // Turned by 30 degrees, half the sign covers 100 * cos 30, about 87 pixels. An offset of 95
  // would hit it if it faced the camera, but misses it here.
  EXPECT_FALSE(events.Raycast(At({300 + 95, 0})));  // beyond its foreshortened edge
  EXPECT_THAT(clicks, ElementsAre("camButton"));
}
