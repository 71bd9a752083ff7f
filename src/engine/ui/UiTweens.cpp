/*
 * Animates UI properties by handing the runtime's tween manager a getter, a setter and an end
 * value. Float and Vector adapt single numbers and 2D values to it, while colours go to it
 * directly. Each tween is started with its target component's address, the same one DOKill later
 * passes to find it.
 */
#include "engine/ui/UiTweens.h"

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
TweenManager& Tweens(const Component& c) { return c.runtime().tweens(); }

Tween Float(Component& target, std::function<float()> get, std::function<void(float)> set, float to,
            float duration) {
  return Tweens(target).ToFloat(std::move(get), std::move(set), to, duration, &target, &target);
}

Tween Vector(RectTransform& r, std::function<Vector2()> get, std::function<void(const Vector2&)> set,
             Vector2 to, float duration) {
  // A 2D value travels with z = 0 and the setter drops z: a target of (30, 40) runs as (30, 40,
  // 0).
  return Tweens(r).ToVector3(
      [get] {
        Vector2 v = get();
        return Vector3(v, 0);
      },
      [set](const Vector3& v) {
        set({v.x, v.y});
      },
      Vector3(to, 0), duration, &r, &r);
}
}  // namespace

Tween DOFade(CanvasGroup& group, float to, float duration) {
  // The lambdas hold a raw pointer, so they may run only while the component lives; passing it as
  // the tween's target is what ties the two together.
  CanvasGroup* g = &group;
  return Float(
      group, [g] { return g->alpha; }, [g](float v) { g->alpha = v; }, to, duration);
}

Tween DOFade(Graphic& graphic, float to, float duration) {
  Graphic* g = &graphic;
  return Float(
      graphic, [g] { return g->color.a; }, [g](float v) { g->color.a = v; }, to, duration);
}

Tween DOColor(Graphic& graphic, const Color& to, float duration) {
  Graphic* g = &graphic;
  // Writes alpha too, so a DOFade running on the same graphic would compete with it.
  return Tweens(graphic).ToColor([g] { return g->color; }, [g](const Color& c) { g->color = c; }, to,
                                 duration, &graphic, &graphic);
}

Tween DOFillAmount(Image& image, float to, float duration) {
  Image* i = &image;
  return Float(
      image, [i] { return i->fillAmount(); }, [i](float v) { i->SetFillAmount(v); }, to, duration);
}

Tween DOAnchorPos(RectTransform& rect, const Vector2& to, float duration) {
  RectTransform* r = &rect;
  return Vector(
      rect, [r] { return r->anchoredPosition(); }, [r](const Vector2& v) { r->SetAnchoredPosition(v); }, to,
      duration);
}

Tween DOAnchorPosX(RectTransform& rect, float to, float duration) {
  RectTransform* r = &rect;
  return Float(
      rect, [r] { return r->anchoredPosition().x; },
      [r](float v) {
        // Reads y afresh at each step, so a DOAnchorPosY can run alongside: if y has moved from 10
        // to 20, this writes (v, 20).
        r->SetAnchoredPosition({v, r->anchoredPosition().y});
      },
      to, duration);
}

Tween DOAnchorPosY(RectTransform& rect, float to, float duration) {
  RectTransform* r = &rect;
  return Float(
      rect, [r] { return r->anchoredPosition().y; },
      [r](float v) {
        r->SetAnchoredPosition({r->anchoredPosition().x, v});
      },
      to, duration);
}

Tween DOSizeDelta(RectTransform& rect, const Vector2& to, float duration) {
  RectTransform* r = &rect;
  return Vector(
      rect, [r] { return r->sizeDelta(); }, [r](const Vector2& v) { r->SetSizeDelta(v); }, to, duration);
}

// Matches the component, not its object: killing a rect's tweens leaves a fade on the graphic
// beside it running.
int DOKill(const Component& target, bool complete) { return Tweens(target).Kill(&target, complete); }

}  // namespace engine::ui
