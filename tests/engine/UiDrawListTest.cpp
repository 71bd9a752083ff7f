/*
 * Checks the list of graphics that the UI hands out for drawing: its order, what it leaves out,
 * its transforms and its clip rectangles. Both tests build a small canvas tree in a fresh Runtime,
 * call CollectDrawList and compare the result by object name. The first also holds the list
 * against a raycast, so that drawing and hit testing agree on what is in front.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;

namespace {
std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
  std::vector<std::string> out;
  for (const UiDrawItem& i : items) out.push_back(i.graphic->gameObject()->name);
  return out;
}
}  // namespace

TEST(UiDrawList, DrawsBackToFrontInTheReverseOfHitTestingOrder) {
  Runtime rt(1);
  auto& screen = rt.Extension<ScreenSize>();
  screen.width = 1080;
  screen.height = 1920;
  // Made first but with sorting order 3, so its c must still come last in the list.
  Canvas* top = CreateCanvas(rt, "top", RenderMode::ScreenSpaceOverlay, 3);
  Canvas* base = CreateCanvas(rt, "base");
  Image* a = CreateImage("a", *CanvasRect(*base), {.size = {500, 500}});
  CreateImage("a1", *a->rectTransform());
  CreateImage("b", *CanvasRect(*base), {.size = {300, 300}});
  CreateImage("hidden", *CanvasRect(*base))->gameObject()->SetActive(false);
  Image* faded = CreateImage("faded", *CanvasRect(*base));
  faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
  CreateImage("c", *CanvasRect(*top), {.size = {50, 50}});
  Canvas::UpdateCanvases(rt);

  std::vector<UiDrawItem> items = CollectDrawList(rt);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"a", "a1", "b", "c"}));
  std::vector<std::string> hits;
  // Hits arrive front object first; inserting at the beginning turns them into back-to-front
  // order. The point is the screen's centre, where the rects overlap.
  for (const RaycastHit& h : rt.Extension<EventSystem>().RaycastAll({540, 960}))
    if (h.object->name != "faded") hits.insert(hits.begin(), h.object->name);
  EXPECT_EQ(hits, Names(items));
  // Overlay canvases are in screen pixels: a's rect spans 290..790 across.
  Vector4 corner = items[0].localToWorld * Vector4(-250, -250, 0, 1);
  EXPECT_NEAR(corner.x, 290, 1e-3f);
  EXPECT_NEAR(corner.y, 710, 1e-3f);
  EXPECT_EQ(items[3].canvas, top);
}

TEST(UiDrawList, MasksClipTheirSubtreeToTheirRects) {
  Runtime rt(1);
  RectTransform* root = CanvasRect(*CreateCanvas(rt, "Canvas"));  // 1080 x 1920 units at half scale
  RectTransform* outer = CreateRect("outer", *root, {.size = {400, 400}});
  outer->gameObject()->AddComponent<RectMask2D>();
  RectTransform* inner = CreateRect("inner", *outer, {.position = {150, 0}, .size = {200, 200}});
  inner->gameObject()->AddComponent<RectMask2D>();
  CreateImage("free", *root);
  CreateImage("once", *outer);
  CreateImage("twice", *inner);
  std::vector<UiDrawItem> items = CollectDrawList(rt);
  // A subtree is finished before the next sibling starts: inner was made before once, and outer
  // before free. The assert ends the test on a mismatch, since the lines below index into the
  // list.
  ASSERT_EQ(Names(items), (std::vector<std::string>{"twice", "once", "free"}));
  EXPECT_EQ(items[0].clip, (Rect{50, -100, 150, 200}));  // inner's 50..250 cut at outer's 200
  EXPECT_TRUE(items[1].clipped);
  EXPECT_EQ(items[1].clip, (Rect{-200, -200, 400, 400}));
  EXPECT_FALSE(items[2].clipped);
}
