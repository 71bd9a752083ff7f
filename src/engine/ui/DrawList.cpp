/*
 * Flattens the active root canvases into one back-to-front list of graphics. CollectDrawList sets
 * up two matrices and a starting alpha for a canvas, and Walk::Visit hands them down the tree by
 * value, so what an element changes reaches its subtree but not its siblings. One matrix chain
 * ends in world space for the back end, the other in the root canvas's local space, where clip
 * rects are kept.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

Matrix4 LocalMatrix(const Transform& t) {
  return glm::translate(Matrix4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
         glm::scale(Matrix4(1.0f), t.localScale());
}

struct Walk {
  std::vector<UiDrawItem>& out;
  Canvas* canvas;

  // `toCanvas` carries the object's parent space into the root canvas's local space.
  void Visit(SceneObject& o, const Matrix4& parentToWorld, const Matrix4& parentToCanvas, bool clipped,
             Rect clip, float alpha) {
    if (!o.activeSelf() || o.IsDestroyPending()) return;
    const Transform& t = o.transform();
    Matrix4 local = LocalMatrix(t);
    Matrix4 toWorld = parentToWorld * local;
    Matrix4 toCanvas = parentToCanvas * local;
    for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
      if (g->enabled()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (RectMask2D* mask = o.GetComponent<RectMask2D>(); mask && mask->enabled() && rt) {
      // The clip is the axis-aligned box around the mask's corners in canvas space, so a turned
      // mask clips to its bounding box.
      Vector2 mn(INFINITY, INFINITY), mx(-INFINITY, -INFINITY);
      for (const Vector3& c : rt->GetLocalCorners()) {
        Vector3 p = Vector3(toCanvas * Vector4(c, 1));
        mn = glm::min(mn, Vector2(p.x, p.y));
        mx = glm::max(mx, Vector2(p.x, p.y));
      }
      if (clipped) {
        mn = glm::max(mn, clip.min());
        mx = glm::min(mx, clip.max());
      }
      // Nested masks that do not overlap leave max below min, for example 300 to 200; the width
      // then becomes 0, not -100.
      Vector2 size = glm::max(mx - mn, Vector2(0, 0));
      clip = {mn.x, mn.y, size.x, size.y};
      clipped = true;
    }
    // Zero alpha skips only this object's graphics. The children are still walked, because a group
    // below with ignoreParentGroups can bring the alpha back.
    if (alpha > 0 && rt)
      for (Graphic* g : o.GetComponents<Graphic>())
        if (g->enabled()) out.push_back({g, canvas, toWorld, clipped, clipped ? clip : Rect{}});
    for (Transform* child : t.children())
      Visit(*child->gameObject(), toWorld, toCanvas, clipped, clip, alpha);
  }
};

}  // namespace

std::vector<UiDrawItem> CollectDrawList(Runtime& runtime) {
  std::vector<UiDrawItem> out;
  for (Canvas* canvas : Canvas::RootCanvases(runtime)) {
    const Transform& t = canvas->transform();
    // Visit applies the canvas's own local matrix first, so the world chain has to start at its
    // parent.
    Matrix4 parentToWorld = t.parent() ? t.parent()->localToWorldMatrix() : Matrix4(1.0f);
    // Into the canvas's own local space: undo its own placement.
    Matrix4 parentToCanvas = glm::inverse(LocalMatrix(t));
    float alpha = 1;
    for (const Transform* p = t.parent(); p; p = p->parent())
      for (CanvasGroup* g : p->gameObject()->GetComponents<CanvasGroup>())
        if (g->enabled()) alpha *= g->alpha;
    Walk{out, canvas}.Visit(*canvas->gameObject(), parentToWorld, parentToCanvas, false, {}, alpha);
  }
  return out;
}

}  // namespace engine::ui
