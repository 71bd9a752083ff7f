/*
 * Checks the geometry of rect transforms and the scaling, ordering and group rules of canvases.
 * The UiRect fixture gives a canvas at unit scale, on which tests create rectangles and compare
 * local rects, anchored positions and world corners with hand-worked numbers, mostly right after a
 * setter and without a frame. The UiCanvas tests make their own runtimes because they vary the
 * screen size or need several canvases. Group state is read by resolving it from a nested object
 * up through its ancestors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

// A full-size screen, so canvas units are pixels and the canvas centre is (540, 960).
class UiRect : public testing::Test {
 protected:
  // The screen size is set first because CreateCanvas already sizes the root from it, and no
  // UpdateRoot call follows.
  UiRect() {
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    canvas = CreateCanvas(rt, "Canvas");
    root = CanvasRect(*canvas);
  }
  Runtime rt{1};
  Canvas* canvas;
  RectTransform* root;
};

}  // namespace

struct AnchorCase {
  const char* name;
  // The size delta is added to the span between the anchors, and the position places the pivot
  // relative to a point in that span. In the offset band case the anchors span half of 400, so the
  // width is 200 + 0 and the height 200 - 100 = 100, and the position moves the pivot 30 to the
  // right.
  Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
  // Measured from the pivot, so a pivot at the top right gives a rect running from -50 to 0 on
  // both axes.
  Rect rect;         // local rect
  Vector2 localPos;  // the Transform's local x, y inside a 400 x 200 parent with a centred pivot
};

TEST_F(UiRect, AnchorsAndPivotPlaceTheRectInItsParent) {
  const AnchorCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {0, 0}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {-190, -80}},
      {"stretched with insets",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -10},
       {-190, -95, 380, 190},
       {0, 0}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {-50, -50, 50, 50}, {195, 95}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}, {-200, -40, 400, 40}, {0, 90}},
      {"quarter anchors, top-left pivot",
       {0.25f, 0.75f},
       {0.25f, 0.75f},
       {0, 1},
       {0, 0},
       {100, 50},
       {0, -50, 100, 50},
       {-100, 50}},
      {"stretched band, offset",
       {0.25f, 0},
       {0.75f, 1},
       {0.5f, 0.5f},
       {30, 0},
       {0, -100},
       {-100, -50, 200, 100},
       {30, 0}},
  };
  // The parent's centred pivot puts its edges at -200 and 200 across and -100 and 100 up. The
  // top-right case thus lands at (200 - 5, 100 - 5) = (195, 95), and the top bar at 100 - 10 = 90.
  RectTransform* parent = CreateRect("parent", *root, {.size = {400, 200}});
  for (const AnchorCase& c : cases) {
    RectTransform* r = CreateRect(c.name, *parent,
                                  {.position = c.position,
                                   .size = c.sizeDelta,
                                   .anchorMin = c.anchorMin,
                                   .anchorMax = c.anchorMax,
                                   .pivot = c.pivot});
    EXPECT_EQ(r->rect(), c.rect) << c.name;
    Vector3 lp = r->transform().localPosition();
    ExpectNear({lp.x, lp.y}, c.localPos, c.name);
    ExpectNear(r->anchoredPosition(), c.position, c.name);
    // World corners: the canvas sits at the screen centre with unit scale here.
    auto corners = r->GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right.
    ExpectNear({corners[0].x, corners[0].y},
               Vector2(540, 960) + c.localPos + Vector2(c.rect.xMin(), c.rect.yMin()), c.name);
    ExpectNear({corners[2].x, corners[2].y},
               Vector2(540, 960) + c.localPos + Vector2(c.rect.xMax(), c.rect.yMax()), c.name);
  }
}

TEST_F(UiRect, ChildrenFollowTheirParentsSize) {
  RectTransform* parent = CreateRect("parent", *root, {.size = {400, 200}});
  RectTransform* corner = CreateRect(
      "corner", *parent,
      {.position = {-5, -5}, .size = {50, 50}, .anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}});
  RectTransform* fill =
      CreateRect("fill", *parent, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}});
  // No frame or layout pass runs after this, so the children must follow within the setter call or
  // when they are read. The corner child moves to (300 - 5, 150 - 5) = (295, 145).
  parent->SetSizeDelta({600, 300});
  Vector3 lp = corner->transform().localPosition();
  ExpectNear({lp.x, lp.y}, {295, 145}, "corner stays at the top right");
  ExpectNear(corner->anchoredPosition(), {-5, -5}, "anchored position kept");
  ExpectNear(fill->size(), {600, 300}, "stretched child");
  // The parent's rect now runs from 0 to 600 and 0 to 300, so the same child is found at (595,
  // 295) although its anchored position has not changed.
  parent->SetPivot({0, 0});  // the parent's origin moves to its corner
  lp = corner->transform().localPosition();
  ExpectNear({lp.x, lp.y}, {595, 295}, "after the parent's pivot moved");
}

TEST_F(UiRect, OffsetsAndSizeWithCurrentAnchors) {
  RectTransform* parent = CreateRect("parent", *root, {.size = {400, 200}});
  RectTransform* r = CreateRect("r", *parent, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}});
  // Offsets are measured from the anchors at the parent's corners: the width becomes 400 - 10 - 30
  // = 360 and the height 200 - 20 - 40 = 140.
  r->SetOffsetMin({10, 20});
  r->SetOffsetMax({-30, -40});
  EXPECT_EQ(r->rect().size(), Vector2(360, 140));
  ExpectNear(r->offsetMin(), {10, 20}, "offsetMin");
  ExpectNear(r->offsetMax(), {-30, -40}, "offsetMax");
  // The anchors still span 400, so a width of 100 has to be stored as a size delta of 100 - 400 =
  // -300.
  r->SetSizeWithCurrentAnchors(Axis::Horizontal, 100);
  EXPECT_FLOAT_EQ(r->size().x, 100);
  EXPECT_FLOAT_EQ(r->sizeDelta().x, -300);
}

// Whoever moves the Transform moves the element: tweens on the transform, reparenting, conversion.
TEST_F(UiRect, TransformMovesBecomeAnchoredPositions) {
  RectTransform* parent = CreateRect("parent", *root, {.position = {100, 0}, .size = {400, 200}});
  RectTransform* r = CreateRect("r", *parent, {.position = {10, 10}, .size = {50, 50}});
  // World x is the canvas centre 540, plus the parent's 100, plus the wanted 70.
  r->transform().SetPosition({540 + 100 + 70, 960 + 30, 0});
  ExpectNear(r->anchoredPosition(), {70, 30}, "moved in world space");

  // The world pose is kept, so the parent's offset of 100 moves into the anchored position: 100 +
  // 70 = 170.
  r->transform().SetParent(&root->transform(), true);
  ExpectNear(r->anchoredPosition(), {170, 30}, "reparented keeping the world pose");
  // Here the local values are kept instead; the position stays (170, 30) and the element shifts on
  // screen by the parent's 100.
  r->transform().SetParent(&parent->transform(), false);
  ExpectNear(r->anchoredPosition(), {170, 30}, "reparented keeping the local values");

  SceneObject* plain = rt.CreateObject("plain", &parent->transform());
  plain->transform().SetLocalPosition({-40, 25, 0});
  // Adding the component to an object that already has a local position must derive the anchored
  // position from it and leave the Transform alone.
  auto* converted = plain->AddComponent<RectTransform>();
  ExpectNear(converted->anchoredPosition(), {-40, 25}, "a new rect transform keeps the object in place");
  EXPECT_FLOAT_EQ(plain->transform().localPosition().x, -40);
}

struct ScaleCase {
  int width, height;
  // 0 follows the width, 1 follows the height, and values between blend the two.
  float match;
  float scale;
};

// The reference is 1080 x 1920. A 1080 x 1080 screen matched on height gives 1080 / 1920 = 0.5625.
// At 2160 x 1920 the ratios are 2 and 1, and a match of 0.5 gives the square root of 2, so the
// blend is geometric; a plain average would be 1.5. When both ratios agree, as at 720 x 1280, the
// match makes no difference.
TEST(UiCanvas, ScalesTheReferenceResolutionToTheScreen) {
  const ScaleCase cases[] = {
      {1080, 1920, 0, 1},
      {540, 960, 0, 0.5f},
      {540, 960, 1, 0.5f},
      {1080, 1080, 0, 1},
      {1080, 1080, 1, 0.5625f},
      {2160, 1920, 0.5f, std::sqrt(2.0f)},
      {720, 1280, 0.3f, 2.0f / 3.0f},
  };
  for (const ScaleCase& c : cases) {
    Runtime rt(1);
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = c.width;
    screen.height = c.height;
    Canvas* canvas = CreateCanvas(rt, "Canvas");
    canvas->matchWidthOrHeight = c.match;
    // The match value changed after the canvas was created, so the root has to be updated before
    // its scale is read.
    canvas->UpdateRoot();
    std::string what =
        std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << what;
    RectTransform* root = CanvasRect(*canvas);
    // The root is measured in canvas units: 540 x 960 at scale 0.5 is 1080 x 1920 units.
    ExpectNear(root->size(), Vector2(c.width, c.height) / c.scale, what, 1e-2f);
    Vector3 p = canvas->transform().position();
    ExpectNear({p.x, p.y}, Vector2(c.width, c.height) * 0.5f, what);
    EXPECT_NEAR(canvas->transform().localScale().x, c.scale, 1e-4f) << what;
    // The canvas covers the screen exactly: its corners are the screen's corners in pixels.
    auto corners = root->GetWorldCorners();
    ExpectNear({corners[0].x, corners[0].y}, {0, 0}, what, 1e-2f);
    ExpectNear({corners[2].x, corners[2].y}, Vector2(c.width, c.height), what, 1e-2f);
  }
}

TEST(UiCanvas, FollowsAScreenResizeInTheLayoutPass) {
  Runtime rt(1);
  Canvas* canvas = CreateCanvas(rt, "Canvas");
  RectTransform* root = CanvasRect(*canvas);
  RectTransform* topBar = CreateRect(
      "top", *root, {.size = {0, 100}, .anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}});
  EXPECT_EQ(root->size(), Vector2(1080, 1920));  // 540 x 960 at half scale
  auto& screen = rt.Extension<ScreenSize>();
  screen.width = 1080;
  screen.height = 2400;  // a taller phone, matched on width
  // No UpdateRoot call here: the frame has to notice the new screen size by itself.
  rt.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
  EXPECT_EQ(root->size(), Vector2(1080, 2400));
  // Corner 1 is the top left, so the bar anchored to the top edge must have followed the new
  // height.
  EXPECT_NEAR(topBar->GetWorldCorners()[1].y, 2400, 1e-3f);
}

// The world canvas comes first in spite of its sorting order of 50, because the render mode is
// compared before the order. Among the overlays, first and second tie at 0 and keep their
// hierarchy order, and top follows with 10.
TEST(UiCanvas, ListsRootCanvasesByOverlayThenSortingOrderThenHierarchy) {
  Runtime rt(1);
  Canvas* world = CreateCanvas(rt, "world", RenderMode::WorldSpace, 50);
  Canvas* top = CreateCanvas(rt, "top", RenderMode::ScreenSpaceOverlay, 10);
  Canvas* first = CreateCanvas(rt, "first", RenderMode::ScreenSpaceOverlay, 0);
  Canvas* second = CreateCanvas(rt, "second", RenderMode::ScreenSpaceOverlay, 0);
  Canvas* nested = CreateCanvas(rt, "nested", RenderMode::ScreenSpaceOverlay, 99);
  // Under another canvas it is no longer a root, so its sorting order of 99 has no say in the
  // list; it reports the parent's root and scale.
  nested->transform().SetParent(&first->transform(), false);
  Canvas* off = CreateCanvas(rt, "off", RenderMode::ScreenSpaceOverlay, 5);
  // An inactive canvas is left out, otherwise it would come between second and top.
  off->gameObject()->SetActive(false);
  EXPECT_EQ(Canvas::RootCanvases(rt), (std::vector<Canvas*>{world, first, second, top}));
  EXPECT_EQ(nested->rootCanvas(), first);
  EXPECT_FLOAT_EQ(nested->scaleFactor(), first->scaleFactor());
}

TEST(UiCanvas, GroupsMultiplyAlphaAndAndTheirFlags) {
  Runtime rt(1);
  Canvas* canvas = CreateCanvas(rt, "Canvas");
  RectTransform* a = CreateRect("a", *CanvasRect(*canvas));
  RectTransform* b = CreateRect("b", *a);
  RectTransform* c = CreateRect("c", *b);
  auto* ga = a->gameObject()->AddComponent<CanvasGroup>();
  auto* gb = b->gameObject()->AddComponent<CanvasGroup>();
  ga->alpha = 0.5f;
  gb->alpha = 0.5f;
  ga->interactable = false;
  gb->blocksRaycasts = false;
  // The object has no group of its own; the state comes from its ancestors, 0.5 x 0.5 = 0.25 for
  // alpha, and a false flag in either group wins.
  GroupState s = ResolveGroups(*c->gameObject());
  EXPECT_FLOAT_EQ(s.alpha, 0.25f);
  EXPECT_FALSE(s.interactable);
  EXPECT_FALSE(s.blocksRaycasts);
  // The walk now ends at this group, so the outer one's alpha and its interactable = false drop
  // out.
  gb->ignoreParentGroups = true;
  s = ResolveGroups(*c->gameObject());
  EXPECT_FLOAT_EQ(s.alpha, 0.5f);
  EXPECT_TRUE(s.interactable);
  // Its ignoreParentGroups goes with it, so the outer group counts again: alpha is still 0.5 but
  // now comes from that group, as does the false interactable.
  gb->SetEnabled(false);  // a disabled group counts for nothing
  s = ResolveGroups(*c->gameObject());
  EXPECT_FLOAT_EQ(s.alpha, 0.5f);
  EXPECT_FALSE(s.interactable);
  EXPECT_TRUE(s.blocksRaycasts);
}
