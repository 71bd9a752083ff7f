/*
 * Turns platform pointer, key and text events into calls on UI components. A pointer event casts a
 * ray through the root canvases, topmost first, and the handler is looked up from the object hit
 * through its parents. The state in pointers_ spans a press: PointerDown records the press and
 * drag targets, PointerMove may turn the press into a drag, and PointerUp settles both and clears
 * them. Keys and text go to the selected Selectable. Click, Drag and the helpers that work by name
 * use the same steps, so simulated input takes the path of real input.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace {

// Points on the ray are origin + dir * t. dir need not have unit length, since t is only compared
// with zero.
struct Ray {
  Vector3 origin;
  Vector3 dir;
  bool anySide;  // overlay: the screen plane is hit from either side
};

// The ray in the object's local space, from the ray in its parent's space.
Ray ToLocal(const Transform& t, const Ray& r) {
  // Undoes the local transform in reverse: translation, then rotation, then scale. The direction
  // takes no translation.
  Ray out{r.origin - t.localPosition(), r.dir, r.anySide};
  // Most elements are neither turned nor scaled.
  const Quaternion& q = t.localRotation();
  if (q.w != 1) {
    Quaternion inv = glm::conjugate(q);
    out.origin = inv * out.origin;
    out.dir = inv * out.dir;
  }
  const Vector3& s = t.localScale();
  // A zero scale produces infinities or NaN here, which HitPlane turns into a miss.
  if (s != Vector3(1, 1, 1)) {
    out.origin /= s;
    out.dir /= s;
  }
  return out;
}

// Meets the ray with the plane z = 0 of the element: origin z -10 and direction z 2 give t = 5. A
// ray parallel to the plane misses, and so does a plane behind the origin unless anySide is set.
bool HitPlane(const Ray& r, Vector2& local) {
  if (!std::isfinite(r.dir.z) || std::abs(r.dir.z) < 1e-12f) return false;
  float t = -r.origin.z / r.dir.z;
  if (t < 0 && !r.anySide) return false;
  Vector3 p = r.origin + r.dir * t;
  local = {p.x, p.y};
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Keeps an exception thrown by a handler inside the event system, so the calls and state changes
// that follow it still happen.
template <class F>
void Guard(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("EventSystem: ") + what + " threw: " + e.what());
  } catch (...) {
    Log::Error(std::string("EventSystem: ") + what + " threw");
  }
}

bool Usable(const Component* c) {
  return c && c->isActiveAndEnabled() && !c->gameObject()->IsDestroyPending();
}

// Depth first in reverse drawing order: children (last first) before their parent. The parent's size
// comes down the walk so no element climbs its chain of parents.
bool Visit(SceneObject& o, const Ray& parentRay, Vector2 parentSize, bool blocked, const Canvas& canvas,
           const Component* camera, std::vector<RaycastHit>* all, RaycastHit& first) {
  if (!o.activeSelf() || o.IsDestroyPending()) return false;
  const Transform& t = o.transform();
  Ray ray = ToLocal(t, parentRay);
  RectTransform* rt = nullptr;
  RectMask2D* mask = nullptr;
  bool others = false;  // any other component, perhaps a graphic
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    if (auto* r = detail::As<RectTransform>(comp)) {
      rt = r;
    } else if (auto* g = detail::As<CanvasGroup>(comp)) {
      // A group that ignores its parents replaces the state from above, so it can make its subtree
      // hittable again under a blocking group.
      if (g->enabled()) blocked = g->ignoreParentGroups ? !g->blocksRaycasts : blocked || !g->blocksRaycasts;
    } else if (auto* m = detail::As<RectMask2D>(comp)) {
      if (m->enabled()) mask = m;
    } else {
      others = true;
    }
  }
  Vector2 size = rt ? rt->SizeIn(parentSize) : Vector2(0, 0);
  Vector2 local{0, 0};
  bool inside = false;
  if (rt && HitPlane(ray, local)) {
    Vector2 pivot = rt->pivot();
    // Local space has its origin at the pivot: a 100 x 40 element with pivot 0.5, 0.5 covers x
    // from -50 to 50 and y from -20 to 20.
    inside = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}.Contains(local);
  }
  // Only a mask cuts off the subtree here. Without one, children may reach outside their parent's
  // rect and still have to be tested.
  if (!inside && mask) return false;
  const auto& children = t.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Visit(*(*it)->gameObject(), ray, size, blocked, canvas, camera, all, first) && !all) return true;
  // Checked after the children, because a group further down may have lifted the block for its own
  // subtree.
  if (blocked || !inside || !others) return false;
  for (Graphic* g : o.GetComponents<Graphic>()) {
    if (!g->enabled() || !g->raycastTarget) continue;
    RaycastHit hit{&o, g, const_cast<Canvas*>(&canvas), camera};
    // When gathering, an object adds one entry at most and returns false so the walk goes on. When
    // only the first hit is wanted, true unwinds the whole walk.
    if (all) {
      all->push_back(hit);
      return false;
    }
    first = hit;
    return true;
  }
  return false;
}

void RaycastCanvases(Runtime& runtime, const Vector2& screen, std::vector<RaycastHit>* all,
                     RaycastHit& first) {
  // The list comes back to front, so it is walked in reverse to test the topmost canvas first.
  std::vector<Canvas*> canvases = Canvas::RootCanvases(runtime);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    const Component* camera = canvas->eventCamera();
    if (canvas->renderMode == RenderMode::WorldSpace && !camera) continue;
    Ray ray;
    if (IsCamera(camera)) {
      // Two points under the same pixel, at depths 0 and 1, give the ray; with anySide false,
      // planes behind its start are not hit.
      Vector3 a = CameraScreenToWorld(*camera, {screen.x, screen.y, 0});
      Vector3 b = CameraScreenToWorld(*camera, {screen.x, screen.y, 1});
      ray = {a, b - a, false};
    } else {
      // An overlay canvas lies in world units equal to pixels, so the screen position is used
      // directly, with a ray straight along z.
      ray = {{screen.x, screen.y, 0}, {0, 0, 1}, true};
    }
    const Transform& t = canvas->transform();
    if (const Transform* parent = t.parent()) {
      // Visit applies the canvas's own transform, so the ray is needed in the space of its parent.
      // Subtracting two transformed points leaves the translation out of the direction.
      Matrix4 inv = parent->worldToLocalMatrix();
      Vector3 o = Vector3(inv * Vector4(ray.origin, 1));
      ray = {o, Vector3(inv * Vector4(ray.origin + ray.dir, 1)) - o, ray.anySide};
    }
    Vector2 parentSize{0, 0};
    if (const Transform* parent = t.parent())
      if (auto* prt = detail::Find<RectTransform>(*parent->gameObject())) parentSize = prt->size();
    if (Visit(*canvas->gameObject(), ray, parentSize, false, *canvas, camera, all, first) && !all) return;
  }
}

// Finds the nearest usable Selectable from the object upwards, whether or not it is interactable;
// PointerDown checks that itself.
Selectable* FindSelectable(SceneObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    for (Selectable* s : t->gameObject()->GetComponents<Selectable>())
      if (Usable(s)) return s;
  return nullptr;
}

void Call(PointerHandler& h, PointerEventType type, PointerEventData& d) {
  switch (type) {
    case PointerEventType::Down: h.OnPointerDown(d); break;
    case PointerEventType::Up: h.OnPointerUp(d); break;
    case PointerEventType::Click: h.OnPointerClick(d); break;
    case PointerEventType::InitializePotentialDrag: h.OnInitializePotentialDrag(d); break;
    case PointerEventType::BeginDrag: h.OnBeginDrag(d); break;
    case PointerEventType::Drag: h.OnDrag(d); break;
    case PointerEventType::EndDrag: h.OnEndDrag(d); break;
    case PointerEventType::Enter: h.OnPointerEnter(d); break;
    case PointerEventType::Exit: h.OnPointerExit(d); break;
  }
}

// Indexed by the value of PointerEventType, so the order here must stay the same as in the enum.
const char* kEventNames[] = {"OnPointerDown", "OnPointerUp", "OnPointerClick", "OnInitializePotentialDrag",
                             "OnBeginDrag",   "OnDrag",      "OnEndDrag",      "OnPointerEnter",
                             "OnPointerExit"};

bool Handles(SceneObject& o, PointerEventType type) {
  // PointerHandler is an interface, so each one is cast back to Component to ask whether it is
  // active.
  for (PointerHandler* h : o.GetComponents<PointerHandler>())
    if (Usable(dynamic_cast<Component*>(h)) && h->HandlesPointer(type)) return true;
  return false;
}

}  // namespace

const char* ToString(PressResult r) {
  switch (r) {
    case PressResult::Clicked: return "Clicked";
    case PressResult::NotFound: return "NotFound";
    case PressResult::Covered: return "Covered";
    case PressResult::NotInteractable: return "NotInteractable";
  }
  return "?";
}

// The search starts at the object itself and climbs, so a press on a label inside a button reaches
// the button. A null object gives null.
SceneObject* FindHandlerObject(SceneObject* object, PointerEventType type) {
  for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
    if (Handles(*t->gameObject(), type)) return t->gameObject();
  return nullptr;
}

// Returns how many handlers were called, including those that threw. A null object counts as none,
// so callers pass on lookups that found nothing.
int ExecutePointer(SceneObject* object, PointerEventType type, PointerEventData& data) {
  if (!object) return 0;
  int n = 0;
  for (PointerHandler* h : object->GetComponents<PointerHandler>()) {
    // Checked one by one: an earlier handler may have switched a later one off.
    if (!Usable(dynamic_cast<Component*>(h)) || !h->HandlesPointer(type)) continue;
    Guard(kEventNames[static_cast<int>(type)], [&] { Call(*h, type, data); });
    ++n;
  }
  return n;
}

// ---- EventSystem -----------------------------------------------------------------------------------

EventSystem::EventSystem(Runtime& runtime) : runtime_(runtime) {}
EventSystem::~EventSystem() = default;

// The callback keeps a reference to the runtime and must not be called after the runtime is gone.
std::function<void(const PlatformEvent&)> EventSystem::Sink(Runtime& runtime) {
  return [&runtime](const PlatformEvent& e) { runtime.Extension<EventSystem>().OnPlatformEvent(e); };
}

void EventSystem::OnPlatformEvent(const PlatformEvent& e) {
  float height = static_cast<float>(runtime_.Extension<ScreenSize>().height);
  // Platform events count y from the top and the UI counts it from the bottom: on a screen 1920
  // high, 100 becomes 1820.
  Vector2 p(e.x, height - e.y);
  switch (e.type) {
    case PlatformEvent::Type::PointerDown: PointerDown(p, e.pointerId); break;
    case PlatformEvent::Type::PointerMove: PointerMove(p, e.pointerId); break;
    case PlatformEvent::Type::PointerUp: PointerUp(p, e.pointerId); break;
    case PlatformEvent::Type::KeyDown: SendKey(e.key); break;
    case PlatformEvent::Type::TextInput: SendText(e.text); break;
    default: break;
  }
}

RaycastHit EventSystem::Raycast(const Vector2& screen) const {
  RaycastHit first;
  RaycastCanvases(runtime_, screen, nullptr, first);
  return first;
}

std::vector<RaycastHit> EventSystem::RaycastAll(const Vector2& screen) const {
  std::vector<RaycastHit> all;
  RaycastHit unused;
  RaycastCanvases(runtime_, screen, &all, unused);
  return all;
}

SceneObject* EventSystem::HitObject(const Vector2& screen, Pointer& p, bool press) {
  RaycastHit hit = Raycast(screen);
  p.data.pointerCurrent = hit.object;
  p.data.enterEventCamera = const_cast<Component*>(hit.camera);
  // Written on a press only, so during a drag the press camera stays the one the gesture began
  // with, even over another canvas.
  if (press) p.data.pressEventCamera = const_cast<Component*>(hit.camera);
  return hit.object;
}

// Compares the object hit and all its parents with the previous chain. Moving between two children
// of one panel sends Exit and Enter to the children alone, because the panel is in both chains.
void EventSystem::UpdateHover(Pointer& p, SceneObject* hit) {
  std::vector<Handle<SceneObject>> chain;
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    chain.emplace_back(t->gameObject());
  auto contains = [](const std::vector<Handle<SceneObject>>& list, SceneObject* o) {
    return std::any_of(list.begin(), list.end(), [o](const Handle<SceneObject>& h) { return h.get() == o; });
  };
  std::vector<Handle<SceneObject>> old = std::move(p.hovered);
  // Stored before any handler runs, so handlers see the new hover state. The chains hold handles
  // because a handler may destroy objects further along.
  p.hovered = chain;
  for (const Handle<SceneObject>& h : old)
    if (SceneObject* o = h.get(); o && !contains(chain, o)) ExecutePointer(o, PointerEventType::Exit, p.data);
  for (const Handle<SceneObject>& h : chain)
    if (SceneObject* o = h.get(); o && !contains(old, o)) ExecutePointer(o, PointerEventType::Enter, p.data);
}

void EventSystem::ExitAll(Pointer& p) {
  std::vector<Handle<SceneObject>> old = std::move(p.hovered);
  p.hovered.clear();
  for (const Handle<SceneObject>& h : old)
    if (SceneObject* o = h.get()) ExecutePointer(o, PointerEventType::Exit, p.data);
}

// The order matters to handlers: hover is updated first, then the selection, then OnPointerDown
// runs, and last the drag target is told that a drag may follow.
void EventSystem::PointerDown(const Vector2& screen, int pointerId) {
  Pointer& p = pointers_[pointerId];
  if (p.down) PointerUp(p.data.position, pointerId);  // the back end lost a release
  PointerEventData& d = p.data;
  d.delta = {0, 0};
  d.position = d.pressPosition = screen;
  d.pointerId = pointerId;
  d.dragging = false;
  // Reset on each press. OnInitializePotentialDrag receives this same data later on, so a handler
  // can clear the flag and let the first move start the drag.
  d.useDragThreshold = true;
  d.eligibleForClick = true;
  SceneObject* hit = HitObject(screen, p, true);
  UpdateHover(p, hit);

  Selectable* s = FindSelectable(hit);
  // A press on empty space or on a control that refuses interaction clears the selection, which
  // also ends the edit of a focused input field.
  SetSelected(s && s->IsInteractable() ? s : nullptr);

  SceneObject* down = FindHandlerObject(hit, PointerEventType::Down);
  // When nothing handles Down, the Click handler is remembered instead, so that the release can
  // still be matched to it.
  SceneObject* press = down ? down : FindHandlerObject(hit, PointerEventType::Click);
  d.pointerPress = press;
  p.down = true;
  ExecutePointer(down, PointerEventType::Down, d);
  SceneObject* drag = FindHandlerObject(hit, PointerEventType::Drag);
  p.dragObject = drag;
  ExecutePointer(drag, PointerEventType::InitializePotentialDrag, d);
}

void EventSystem::PointerMove(const Vector2& screen, int pointerId) {
  Pointer& p = pointers_[pointerId];
  PointerEventData& d = p.data;
  d.delta = screen - d.position;
  d.position = screen;
  d.pointerId = pointerId;
  SceneObject* hit = HitObject(screen, p, false);
  UpdateHover(p, hit);
  if (!p.down) return;
  SceneObject* drag = p.dragObject.get();
  if (!drag) return;
  // The distance is measured from the press position and not from the last move, so small moves
  // add up: from (0, 0) to (6, 8) counts as 10.
  if (!d.dragging && (!d.useDragThreshold || glm::length(screen - d.pressPosition) >= dragThreshold)) {
    ExecutePointer(drag, PointerEventType::BeginDrag, d);
    // Set after the call, so OnBeginDrag still reads dragging as false.
    d.dragging = true;
  }
  if (!d.dragging) return;
  // Dragging something other than the pressed object, such as a scroll area behind a button, takes
  // the press away: the button gets Up and no Click. The reset keeps the release from sending a
  // second Up. When both are the same object, the click stays possible.
  if (SceneObject* press = d.pointerPress.get(); press && press != drag) {
    ExecutePointer(press, PointerEventType::Up, d);
    d.eligibleForClick = false;
    d.pointerPress.Reset();
  }
  ExecutePointer(drag, PointerEventType::Drag, d);
}

void EventSystem::PointerUp(const Vector2& screen, int pointerId) {
  Pointer& p = pointers_[pointerId];
  PointerEventData& d = p.data;
  d.delta = screen - d.position;
  d.position = screen;
  d.pointerId = pointerId;
  SceneObject* hit = HitObject(screen, p, false);
  if (p.down) {
    // Cleared before the handlers run, so IsPointerDown is already false inside them.
    p.down = false;
    SceneObject* press = d.pointerPress.get();
    ExecutePointer(press, PointerEventType::Up, d);
    // Press and release must lead to the same object for a click, so sliding off a button before
    // letting go cancels it.
    SceneObject* clickTarget = FindHandlerObject(hit, PointerEventType::Click);
    if (press && d.eligibleForClick && press == clickTarget)
      ExecutePointer(press, PointerEventType::Click, d);
    // EndDrag comes after Up and Click, with dragging still true, so all three can tell that a
    // drag took place.
    if (d.dragging) ExecutePointer(p.dragObject.get(), PointerEventType::EndDrag, d);
  }
  d.dragging = false;
  d.eligibleForClick = false;
  d.pointerPress.Reset();
  p.dragObject.Reset();
  // A released pointer hovers over nothing; the next move or press sends Enter again.
  ExitAll(p);
}

void EventSystem::Click(const Vector2& screen, int pointerId) {
  PointerDown(screen, pointerId);
  PointerUp(screen, pointerId);
}

// Spreads the way over even moves, at least one: 100 pixels in 4 steps stop at 25, 50, 75 and 100.
// With release false the pointer stays down, and a later PointerUp has to finish the gesture.
void EventSystem::Drag(const Vector2& from, const Vector2& to, int steps, int pointerId, bool release) {
  PointerDown(from, pointerId);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i)
    PointerMove(from + (to - from) * (static_cast<float>(i) / steps), pointerId);
  if (release) PointerUp(to, pointerId);
}

// Works out the result before clicking, since handlers may change the tree. The click is sent even
// when the target is covered, and then whatever lies on top receives it; only NotFound sends
// nothing.
PressResult EventSystem::ClickObject(SceneObject& target) {
  RectTransform* rt = target.GetComponent<RectTransform>();
  if (!rt || !target.activeInHierarchy() || target.IsDestroyPending() || !rt->rootCanvas())
    return PressResult::NotFound;
  Vector2 screen = ScreenCenterOf(*rt);
  RaycastHit hit = Raycast(screen);
  PressResult result = PressResult::Covered;
  if (hit && hit.object->transform().IsChildOf(&target.transform())) {
    result = PressResult::NotInteractable;
    // The handler may also sit above the target, and its own Selectables decide whether the press
    // counts as interactable.
    if (SceneObject* handler = FindHandlerObject(hit.object, PointerEventType::Click)) {
      result = PressResult::Clicked;
      for (Selectable* s : handler->GetComponents<Selectable>())
        if (s->HandlesPointer(PointerEventType::Click) && !s->IsInteractable())
          result = PressResult::NotInteractable;
    }
  }
  Click(screen);
  return result;
}

// The name may be a path: "Panel/Ok" looks for an object "Panel" and then for "Ok" under it. If
// that fails the search goes on, so a second "Panel" can still match. The topmost canvas is
// searched first, and an empty name finds nothing.
SceneObject* EventSystem::FindUiObject(const std::string& name) const {
  if (name.empty()) return nullptr;
  size_t slash = name.find('/');
  std::string first = name.substr(0, slash);
  std::string rest = slash == std::string::npos ? "" : name.substr(slash + 1);
  std::vector<Canvas*> canvases = Canvas::RootCanvases(runtime_);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    std::vector<Transform*> stack{&(*it)->transform()};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      SceneObject* o = t->gameObject();
      if (!o->activeSelf() || o->IsDestroyPending()) continue;
      if (o->name == first) {
        if (rest.empty()) return o;
        if (Transform* found = t->Find(rest); found && found->gameObject()->activeInHierarchy())
          return found->gameObject();
      }
      const auto& children = t->children();
      // Pushed last to first, so the stack gives siblings back in their own order, each with its
      // subtree before the next.
      for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(*c);
    }
  }
  return nullptr;
}

PressResult EventSystem::ClickButton(const std::string& name) {
  SceneObject* o = FindUiObject(name);
  if (!o) {
    Log::Warning("EventSystem:ClickButton: no active object named '" + name + "' on a canvas");
    return PressResult::NotFound;
  }
  // Taken before the click, because the click may close or move what was on top and the warning
  // has to name it.
  RaycastHit top = Raycast(ScreenCenterOf(*o->GetComponent<RectTransform>()));
  PressResult r = ClickObject(*o);
  if (r == PressResult::Covered)
    Log::Warning("EventSystem:ClickButton: '" + name + "' is covered by '" +
                 (top ? top.object->name : "nothing") + "'");
  else if (r == PressResult::NotInteractable)
    Log::Warning("EventSystem:ClickButton: '" + name + "' is not interactable");
  return r;
}

// True means that the object was found and the drag was sent, not that anything reacted to it.
bool EventSystem::DragObject(const std::string& name, const Vector2& by, int steps, bool release,
                             int pointerId) {
  SceneObject* o = FindUiObject(name);
  RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
  if (!rt) {
    Log::Warning("EventSystem:DragObject: no active object named '" + name + "' on a canvas");
    return false;
  }
  Vector2 from = ScreenCenterOf(*rt);
  Drag(from, from + by, steps, pointerId, release);
  return true;
}

// False again after a release, since that empties the hover chain, until the pointer next moves or
// presses.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && !it->second.hovered.empty();
}

bool EventSystem::IsPointerDown(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.down;
}

Selectable* EventSystem::currentSelected() const {
  Component* c = selected_.get();
  // The cast holds because selected_ is assigned only in SetSelected, from a Selectable.
  return c ? static_cast<Selectable*>(c) : nullptr;
}

void EventSystem::SetSelected(Selectable* selectable) {
  Selectable* old = currentSelected();
  if (old == selectable) return;
  // Stored before the callbacks, so a handler that asks for the selection, or changes it, works
  // with the new state.
  selected_ = selectable;
  if (old) Guard("OnDeselect", [&] { old->OnDeselect(); });
  // OnDeselect may have selected something else; in that case the outdated OnSelect is skipped.
  if (selectable && currentSelected() == selectable) Guard("OnSelect", [&] { selectable->OnSelect(); });
}

void EventSystem::SendText(std::string_view utf8) {
  Selectable* s = currentSelected();
  // Text is dropped when the selected control takes no keyboard input or is switched off.
  if (auto* k = dynamic_cast<KeyboardHandler*>(s); k && Usable(s))
    Guard("OnTextInput", [&] { k->OnTextInput(utf8); });
}

// A selected keyboard handler receives every key, Escape included, so backPressed runs only while
// no such control is selected and usable.
void EventSystem::SendKey(int key) {
  Selectable* s = currentSelected();
  if (auto* k = dynamic_cast<KeyboardHandler*>(s); k && Usable(s)) {
    Guard("OnKeyDown", [&] { k->OnKeyDown(key); });
    return;
  }
  if (key == keys::Escape) Guard("backPressed", [&] { backPressed.Invoke(); });
}

}  // namespace engine::ui
