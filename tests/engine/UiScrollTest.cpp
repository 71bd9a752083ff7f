#include <gtest/gtest.h>

#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr float kFrame = 1.0f / 60;

// A 400 x 400 vertical list of 1000 units on a full-size screen, centred: the view spans screen
// y 760..1160 and the content starts with its top at the view's top (anchored y 0). Scrolled to the
// bottom, the content sits at anchored y 600.
class UiScroll : public testing::Test {
 protected:
  UiScroll() {
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    root = CanvasRect(*CreateCanvas(rt, "Canvas"));
    scroll = CreateScrollView("list", *root, {.size = {400, 400}}, 1000);
    scroll->horizontal = false;
    content = scroll->content.get();
    rt.Frame(kFrame);
  }
  float y() const { return content->anchoredPosition().y; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  // Drags by `dy` pixels in `steps` moves, one frame apart, and lets go.
  void Fling(float dy, int steps, bool release = true) {
    Vector2 p{540, 960};
    events.PointerDown(p);
    events.PointerMove(p + Vector2(0, 20));  // past the threshold: the drag starts here
    for (int i = 1; i <= steps; ++i) {
      events.PointerMove(p + Vector2(0, 20 + dy * i / steps));
      rt.Frame(kFrame);
    }
    if (release) events.PointerUp(p + Vector2(0, 20 + dy));
  }

  Runtime rt{1};
  EventSystem& events = rt.Extension<EventSystem>();
  RectTransform* root;
  ScrollRect* scroll;
  RectTransform* content;
};

}  // namespace

TEST_F(UiScroll, ClampedContentStopsAtItsEdges) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->inertia = false;
  Fling(300, 3);
  EXPECT_FLOAT_EQ(y(), 300);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
  Fling(1000, 4);  // far past the bottom
  EXPECT_FLOAT_EQ(y(), 600);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
  Fling(-2000, 4);  // far past the top
  EXPECT_FLOAT_EQ(y(), 0);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0) << "horizontal scrolling is off";
}

TEST_F(UiScroll, ElasticContentStretchesPastTheEdgeAndSpringsBack) {
  scroll->inertia = false;
  Fling(-200, 2, false);  // pulls the top down by 200
  EXPECT_LT(y(), 0);
  EXPECT_GT(y(), -200) << "resistance grows past the edge";
  events.PointerUp({540, 960 + 20 - 200});
  Frames(60);  // elasticity 0.1 s: settled within a second
  EXPECT_NEAR(y(), 0, 0.5f);
  EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
}

TEST_F(UiScroll, InertiaCarriesARealeasedFlingAndFadesOut) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  Fling(200, 4);
  float atRelease = y();
  EXPECT_GT(scroll->velocity().y, 0);
  Frames(1);
  EXPECT_GT(y(), atRelease) << "keeps moving after release";
  Frames(600);
  EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
  float settled = y();
  Frames(10);
  EXPECT_FLOAT_EQ(y(), settled);
  EXPECT_LE(settled, 600 + 1e-3f);
}

TEST_F(UiScroll, NormalizedPositionAndScrollbarMoveTheContent) {
  scroll->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(y(), 450, 1e-3f);  // a quarter up from the bottom
  Image* track = CreateImage("bar", *root, {.position = {250, 0}, .size = {20, 400}});
  RectTransform* handle = CreateRect("handle", *track->rectTransform(),
                                     {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}});
  auto* bar = track->gameObject()->AddComponent<Scrollbar>();
  bar->handleRect = handle;
  bar->direction = Scrollbar::Direction::BottomToTop;
  scroll->verticalScrollbar = bar;
  Frames(1);
  EXPECT_NEAR(bar->value(), 0.25f, 1e-4f);
  EXPECT_NEAR(bar->size(), 0.4f, 1e-4f);  // 400 of 1000 shown
  EXPECT_NEAR(handle->anchorMin().y, 0.25f * 0.6f, 1e-4f);
  EXPECT_NEAR(handle->anchorMax().y, 0.25f * 0.6f + 0.4f, 1e-4f);
  bar->SetValue(1);
  EXPECT_NEAR(y(), 0, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  // Dragging the handle to the bottom of its track scrolls to the end.
  Vector2 handleCentre = ScreenCenterOf(*handle);
  events.Drag(handleCentre, handleCentre - Vector2(0, 400), 4);
  EXPECT_NEAR(bar->value(), 0, 1e-4f);
  EXPECT_NEAR(y(), 600, 1e-3f);
}

TEST_F(UiScroll, ContentSmallerThanTheViewStaysAtTheTop) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  content->SetSizeDelta({0, 150});
  Fling(300, 3);
  EXPECT_FLOAT_EQ(y(), 0);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  scroll->SetVerticalNormalizedPosition(0.5f);  // nothing to scroll
  EXPECT_FLOAT_EQ(y(), 0);
}
