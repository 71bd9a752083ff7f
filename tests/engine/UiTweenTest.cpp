/*
 * Runs tweens on a canvas group, an image and its rect, and reads the values back after a known
 * number of fixed frames. The group and the image sit on one object, yet each component is a tween
 * target of its own, which the kill and destroy tests rely on. Time passes only through Frames, so
 * each expected value follows from the frame count.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiTweens.h"

using namespace engine;
using namespace engine::ui;

namespace {
// A quarter is exact in binary, so four frames add up to exactly one second and two land exactly
// on the midpoint.
constexpr float kStep = 0.25f;

class UiTweens : public testing::Test {
 protected:
  UiTweens() {
    root = CanvasRect(*CreateCanvas(rt, "Canvas"));
    image = CreateImage("bar", *root);
    rect = image->rectTransform();
    group = image->gameObject()->AddComponent<CanvasGroup>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }
  Runtime rt{1};
  RectTransform* root;
  Image* image;
  RectTransform* rect;
  CanvasGroup* group;
};
}  // namespace

TEST_F(UiTweens, TweensReachTheirTargetsLinearly) {
  DOFade(*group, 0, 1).SetEase(Ease::Linear);
  DOFade(*image, 0.5f, 1).SetEase(Ease::Linear);
  DOColor(*image, Color{0, 0, 0, 1}, 1).SetEase(Ease::Linear);
  DOAnchorPos(*rect, {100, -50}, 1).SetEase(Ease::Linear);
  DOSizeDelta(*rect, {300, 20}, 1).SetEase(Ease::Linear);
  image->type = Image::Type::Filled;
  // The fill must start from 0 for the halfway reading to be 0.5.
  image->SetFillAmount(0);
  DOFillAmount(*image, 1, 1).SetEase(Ease::Linear);
  Frames(2);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(50, -25));
  Frames(2);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FLOAT_EQ(image->color.r, 0);
  EXPECT_FLOAT_EQ(image->color.a, 1);  // the colour tween, made later, wins the alpha
  EXPECT_EQ(rect->anchoredPosition(), Vector2(100, -50));
  EXPECT_EQ(rect->sizeDelta(), Vector2(300, 20));
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
}

TEST_F(UiTweens, FillTweensStayClampedAndSingleAxisMovesKeepTheOther) {
  rect->SetAnchoredPosition({10, 20});
  // The target lies beyond the full amount, and the fill must stop at 1.
  DOFillAmount(*image, 3, 1).SetEase(Ease::Linear);
  DOAnchorPosY(*rect, 120, 1).SetEase(Ease::Linear);
  // Five frames are 1.25 s, so the one-second tweens are stepped past their end and must rest on
  // the target.
  Frames(5);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(10, 120));
  DOAnchorPosX(*rect, -90, 0.5f).SetEase(Ease::Linear);
  Frames(3);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(-90, 120));
}

TEST_F(UiTweens, KillByTargetStopsOnlyThatTargetsTweens) {
  DOFade(*group, 0, 1);
  DOAnchorPos(*rect, {100, 0}, 1);
  DOSizeDelta(*rect, {10, 10}, 1);
  // The count covers the position and size tweens. The fade targets the group, so it survives and
  // still reaches 0. No frame has run yet, which is why the position is still 0, 0.
  EXPECT_EQ(DOKill(*rect), 2);
  Frames(5);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 0));
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(DOKill(*rect), 0);
}

TEST_F(UiTweens, ATweenEndsSilentlyWhenItsComponentGoes) {
  bool completed = false;
  DOFade(*group, 0, 1).OnComplete([&] { completed = true; });
  Frames(2);
  // The fade is halfway when its target goes. The six further frames would take it past its end,
  // so a tween still alive would have completed by then.
  rt.Destroy(group);
  Frames(6);
  EXPECT_FALSE(completed);
  EXPECT_EQ(rt.tweens().Count(), 0);
}
