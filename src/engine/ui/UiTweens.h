// Tweens on UI values, on top of the runtime's tweens (see engine/Tween.h): they start from the
// value the target has when the delay ends, end silently when the target's object is destroyed, and
// are keyed by the target component, so DOKill(target) stops them all.
#pragma once

#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {
class Component;
}

namespace engine::ui {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

Tween DOFade(CanvasGroup& group, float to, float duration);
Tween DOFade(Graphic& graphic, float to, float duration);
Tween DOColor(Graphic& graphic, const Color& to, float duration);
Tween DOFillAmount(Image& image, float to, float duration);
Tween DOAnchorPos(RectTransform& rect, const Vector2& to, float duration);
Tween DOAnchorPosX(RectTransform& rect, float to, float duration);
Tween DOAnchorPosY(RectTransform& rect, float to, float duration);
Tween DOSizeDelta(RectTransform& rect, const Vector2& to, float duration);

// Kills the tweens keyed by this component; returns how many.
int DOKill(const Component& target, bool complete = false);

}  // namespace engine::ui
