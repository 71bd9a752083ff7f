/*
 * Keeps a runtime's enabled canvases laid out, driven by the Layout hook. A pass first compares
 * the digests of the watched inputs and marks the outermost canvas above each changed one; then it
 * fits the screen-space root canvases to the screen or camera and lays out the trees whose mark is
 * set, parents before children. A change therefore has to reach layoutDirty_ on the outermost
 * canvas, as the pass does not look at the marks of nested ones. The rest orders root canvases and
 * combines canvas groups up the hierarchy.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Runtime.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace {

// Every enabled canvas and every watched layout input of a runtime, and the layout pass's hook.
struct CanvasRegistry {
  explicit CanvasRegistry(Runtime& rt) {
    rt.AddHook(HookSlot::Layout, [&rt] { Canvas::UpdateCanvases(rt); });
  }
  struct Watched {
    Handle<Component> component;
    LayoutInput* input;
  };
  std::vector<Handle<Canvas>> canvases;
  std::vector<Watched> watched;
};

void LayoutNode(const RectTransform& rt, const Vector2& parentSize, const Vector2& parentPivot);

// Inactive branches are skipped whole. A child without a RectTransform passes zero size and pivot
// on, so rects below it are not sized from the rect above it.
void LayoutChildren(const Transform& t, const Vector2& size, const Vector2& pivot) {
  for (Transform* child : t.children()) {
    SceneObject* o = child->gameObject();
    if (!o->activeSelf() || o->IsDestroyPending()) continue;
    if (RectTransform* crt = detail::Find<RectTransform>(*o))
      LayoutNode(*crt, size, pivot);
    else
      LayoutChildren(*child, {0, 0}, {0, 0});
  }
}

// The order matters: the rect takes its parent's size, the fitter and then the group act on it,
// and the size passed down is read after both, so children see what they left.
void LayoutNode(const RectTransform& rt, const Vector2& parentSize, const Vector2& parentPivot) {
  rt.SyncWith(parentSize, parentPivot);
  SceneObject& o = *rt.gameObject();
  if (auto* fitter = detail::Find<ContentSizeFitter>(o); fitter && fitter->enabled()) fitter->Apply();
  if (auto* group = detail::Find<LayoutGroup>(o); group && group->enabled() && group->NeedsRebuild())
    group->Rebuild();
  LayoutChildren(rt.transform(), rt.SizeIn(parentSize), rt.pivot());
}

// Position of an object in the hierarchy, for ordering canvases of equal sorting order: the root's
// place among the roots (their creation order), then the sibling index at each level.
std::vector<uint64_t> HierarchyPath(const SceneObject& o) {
  // The second child of a root with creation order 7 gives {7, 1}. Indices are collected leaf
  // first, hence the reversal; compared as vectors, an object sorts before its descendants.
  std::vector<uint64_t> path;
  const Transform* t = &o.transform();
  while (t->parent()) {
    const auto& siblings = t->parent()->children();
    path.push_back(static_cast<uint64_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
    t = t->parent();
  }
  path.push_back(t->gameObject()->creationOrder());
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

namespace detail {

void MarkCanvasDirty(const Transform& t) {
  // Each canvas met on the way up replaces the last, so the outermost one gets the mark; with no
  // canvas above, nothing happens.
  Canvas* outer = nullptr;
  for (const Transform* p = &t; p; p = p->parent())
    if (Canvas* c = Find<Canvas>(*p->gameObject())) outer = c;
  if (outer) outer->layoutDirty_ = true;
}

void LayoutWatch::Join(Component& c, LayoutInput& input) {
  input.digest_ = input.LayoutDigest();
  // Leave keeps the list entry until Check drops it, so an input that leaves and joins between two
  // passes still has its flag set and is not listed twice.
  if (!input.watched_) {
    input.watched_ = true;
    c.runtime().Extension<CanvasRegistry>().watched.push_back({Handle<Component>(&c), &input});
  }
  MarkCanvasDirty(c.transform());
}

void LayoutWatch::Leave(Component& c) { MarkCanvasDirty(c.transform()); }

void LayoutWatch::Check(Runtime& runtime) {
  auto& list = runtime.Extension<CanvasRegistry>().watched;
  std::erase_if(list, [](const CanvasRegistry::Watched& w) {
    Component* c = w.component.get();
    // Once the component is gone the input pointer must not be followed, so this test comes first.
    if (!c) return true;
    if (!c->isActiveAndEnabled()) {
      w.input->watched_ = false;  // joins again when enabled
      return true;
    }
    if (uint64_t d = w.input->LayoutDigest(); d != w.input->digest_) {
      w.input->digest_ = d;
      MarkCanvasDirty(c->transform());
    }
    return false;
  });
}

}  // namespace detail

float Canvas::scaleFactor() const {
  if (!isRootCanvas())
    if (Canvas* root = const_cast<Canvas*>(this)->rootCanvas(); root && root != this)
      return root->scaleFactor();
  if (renderMode == RenderMode::WorldSpace) return 1;
  if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1;
  const ScreenSize& screen = runtime().Extension<ScreenSize>();
  if (screen.width <= 0 || screen.height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1;
  // Blending the logarithms makes opposite ratios cancel: twice the reference width and half its
  // height at m = 0.5 give 1 and -1, so a factor of 1, where a plain mean would give 1.25.
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  float lw = std::log2(screen.width / referenceResolution.x);
  float lh = std::log2(screen.height / referenceResolution.y);
  return std::pow(2.0f, lw + (lh - lw) * m);
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (detail::Find<Canvas>(*t->gameObject())) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* found = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = detail::Find<Canvas>(*t->gameObject())) found = c;
  return found;
}

// The root's mode and camera decide, also for a nested canvas. Null for an overlay, and when
// worldCamera does not hold a camera.
const Component* Canvas::eventCamera() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  const Component* cam = root->worldCamera.get();
  return IsCamera(cam) ? cam : nullptr;
}

void Canvas::UpdateRoot() {
  if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  const ScreenSize& screen = runtime().Extension<ScreenSize>();
  float s = scaleFactor();
  Vector2 pixels = screen.size();
  Transform& tr = transform();
  Vector3 position{pixels.x * 0.5f, pixels.y * 0.5f, 0};
  Quaternion rotation = math::Identity();
  float unitsPerCanvasUnit = s;
  const Component* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
  // Without a usable camera, camera mode falls back to the overlay's pose: centred in pixels, s
  // units per canvas unit.
  if (IsCamera(cam) && pixels.x > 0 && pixels.y > 0) {
    float d = planeDistance;
    auto at = [&](float x, float y) { return CameraScreenToWorld(*cam, {x, y, d}); };
    position = at(pixels.x * 0.5f, pixels.y * 0.5f);
    Vector3 right = at(pixels.x, pixels.y * 0.5f) - at(0, pixels.y * 0.5f);
    Vector3 up = at(pixels.x * 0.5f, pixels.y) - at(pixels.x * 0.5f, 0);
    if (glm::length(right) > 0 && glm::length(up) > 0) {
      rotation = math::LookRotation(glm::normalize(glm::cross(right, up)), glm::normalize(up));
      // A view 16 world units wide over 1920 pixels at s = 2 makes 1/60 unit per canvas unit.
      unitsPerCanvasUnit = glm::length(right) / pixels.x * s;
    }
  }
  // With both anchors in one point the size delta is the whole size, whatever the parent's. 1920
  // pixels at s = 2 make it 960 units.
  if (rt->anchorMin() != Vector2(0, 0) || rt->anchorMax() != Vector2(0, 0)) rt->SetAnchors({0, 0}, {0, 0});
  if (rt->pivot() != Vector2(0.5f, 0.5f)) rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(s > 0 ? pixels / s : pixels);
  if (tr.position() != position) tr.SetPosition(position);
  if (tr.rotation() != rotation) tr.SetRotation(rotation);
  Vector3 parentScale = tr.parent() ? tr.parent()->lossyScale() : Vector3(1);
  // The local scale cancels the parent's: 1 wanted under a parent of 2 gives 0.5. An axis the
  // parent flattens to 0 gets 0 instead of a division by zero.
  Vector3 scale(parentScale.x != 0 ? unitsPerCanvasUnit / parentScale.x : 0,
                parentScale.y != 0 ? unitsPerCanvasUnit / parentScale.y : 0,
                parentScale.z != 0 ? unitsPerCanvasUnit / parentScale.z : 0);
  if (tr.localScale() != scale) tr.SetLocalScale(scale);
  rt->Sync();
}

void Canvas::OnEnable() {
  auto& list = runtime().Extension<CanvasRegistry>().canvases;
  std::erase_if(list, [this](const Handle<Canvas>& h) { return !h || h.get() == this; });
  list.emplace_back(this);
  // What changed while it was off went unheard; a canvas that became part of another changes that one.
  layoutDirty_ = true;
  detail::MarkCanvasDirty(transform());
  UpdateRoot();
}

void Canvas::OnDisable() {
  auto& list = runtime().Extension<CanvasRegistry>().canvases;
  std::erase_if(list, [this](const Handle<Canvas>& h) { return !h || h.get() == this; });
  detail::MarkCanvasDirty(transform());
}

void Canvas::SetLayoutDirty() { detail::MarkCanvasDirty(transform()); }

std::vector<Canvas*> Canvas::RootCanvases(Runtime& runtime) {
  std::vector<Canvas*> out;
  for (const Handle<Canvas>& h : runtime.Extension<CanvasRegistry>().canvases) {
    Canvas* c = h.get();
    if (c && c->isActiveAndEnabled() && !c->gameObject()->IsDestroyPending() && c->isRootCanvas())
      out.push_back(c);
  }
  if (out.size() < 2) return out;
  struct Keyed {
    Canvas* canvas;
    int overlay;
    int order;
    std::vector<uint64_t> path;
  };
  std::vector<Keyed> keyed;
  for (Canvas* c : out)
    keyed.push_back({c, c->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0, c->sortingOrder,
                     HierarchyPath(*c->gameObject())});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    // Overlay canvases come after the others, whatever their sortingOrder; that only orders
    // canvases within each kind.
    if (a.overlay != b.overlay) return a.overlay < b.overlay;
    if (a.order != b.order) return a.order < b.order;
    return a.path < b.path;
  });
  for (size_t k = 0; k < keyed.size(); ++k) out[k] = keyed[k].canvas;
  return out;
}

void Canvas::UpdateCanvases(Runtime& runtime) {
  // Runs first so that a changed digest is laid out in this pass, not the next.
  detail::LayoutWatch::Check(runtime);
  // Order does not matter here: each tree is laid out on its own.
  std::vector<Handle<Canvas>> canvases = runtime.Extension<CanvasRegistry>().canvases;
  // The loop runs over a copy, since enabling or disabling a canvas during layout edits the list;
  // each handle is resolved at its turn because the canvas may be gone by then.
  for (const Handle<Canvas>& h : canvases) {
    Canvas* c = h.get();
    if (!c || !c->isActiveAndEnabled() || c->gameObject()->IsDestroyPending() || !c->isRootCanvas()) continue;
    c->UpdateRoot();  // a new screen size or camera pose marks the tree
    if (!c->layoutDirty_) continue;
    // Cleared first: a change the pass itself makes (a text that wraps anew at the width its group
    // gave it) lays the tree out again in the next frame, until nothing moves.
    c->layoutDirty_ = false;
    if (RectTransform* rt = detail::Find<RectTransform>(*c->gameObject())) LayoutTree(*rt);
  }
}

GroupState ResolveGroups(const SceneObject& object) {
  GroupState state;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    detail::ForEach<CanvasGroup>(*t->gameObject(), [&](CanvasGroup* g) {
      if (!g->enabled()) return;
      state.alpha *= g->alpha;
      state.interactable = state.interactable && g->interactable;
      state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
      // Noted instead of ending the walk at once, so other groups on the same object still count.
      // Alpha multiplies on the way up: 0.5 under 0.5 gives 0.25.
      stop = stop || g->ignoreParentGroups;
    });
    if (stop) break;
  }
  return state;
}

void MarkLayoutForRebuild(RectTransform& rect) {
  detail::MarkCanvasDirty(rect.transform());
  SceneObject* o = rect.gameObject();
  if (auto* g = o->GetComponent<LayoutGroup>()) g->SetLayoutDirty();
  for (Transform* t = o->transform().parent(); t; t = t->parent()) {
    SceneObject* p = t->gameObject();
    auto* g = p->GetComponent<LayoutGroup>();
    // The chain ends at the first parent with neither a group nor a fitter; groups above it are
    // not marked.
    if (!g && !p->GetComponent<ContentSizeFitter>()) break;
    if (g) g->SetLayoutDirty();
  }
}

// For a subtree the parent's present size and pivot are taken as they are; the parent itself is
// not laid out. Without a parent rect both are zero.
void LayoutTree(RectTransform& root) {
  Vector2 ps{0, 0}, pp{0, 0};
  if (RectTransform* parent = root.parentRect()) {
    ps = parent->size();
    pp = parent->pivot();
  }
  LayoutNode(root, ps, pp);
}

}  // namespace engine::ui
