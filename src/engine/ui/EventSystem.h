// Pointer input for the UI, one EventSystem per runtime (runtime.Extension<ui::EventSystem>()).
//
// Feed it the back end's pointer events (window pixels, origin top left):
//   AttachBackend(rt, backend, ui::EventSystem::Sink(rt));
// or inject them (tests, bots) with PointerDown/Move/Up in screen points (pixels, origin bottom
// left), Click, Drag, ClickObject, ClickButton and DragObject. Every event is handled at once, against the
// layout of the last layout pass (see Canvas.h), which is what the player saw: it is cast at the topmost
// raycast target under the pointer: canvases front to back, inside a canvas later siblings and children
// before their parents; subtrees under a CanvasGroup that does not block raycasts are skipped, and so are
// points outside a RectMask2D.
//
// From the object hit, each event goes to the nearest object up the hierarchy with an active and
// enabled component that handles it (PointerHandler::HandlesPointer), to every such component on
// that object, so a button's label passes its click to the button:
//   down   to the handler of Down (or, without one, of Click): it becomes the pressed object;
//          the selection moves to the Selectable above the object hit (or is cleared)
//   drag   the nearest Drag handler starts dragging (BeginDrag) once the pointer has moved
//          dragThreshold pixels from the press, unless it switched the threshold off in
//          OnInitializePotentialDrag; then Drag on every move, EndDrag on release. When the drag
//          handler is not the pressed object, the pressed object gets Up at once and no click
//   up     to the pressed object
//   click  after up, when the Click handler under the pointer is the pressed object
//   enter/exit  as the pointer moves onto and off objects (the hit object and its parents); a
//          released pointer leaves everything, as a lifted finger does
// Handlers that are destroyed or deactivated meanwhile are skipped. A handler that throws is logged
// and the event system goes on.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/backend/Backend.h"
#include "engine/ui/UiCommon.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class Canvas;
class Graphic;
class Selectable;

enum class PointerEventType {
  Down,
  Up,
  Click,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Enter,
  Exit
};

struct PointerEventData {
  Vector2 position{0, 0};       // screen point now
  Vector2 delta{0, 0};          // since the last event of this pointer
  Vector2 pressPosition{0, 0};  // where it went down
  int pointerId = 0;
  bool dragging = false;
  bool useDragThreshold = true;
  bool eligibleForClick = false;
  Handle<SceneObject> pointerPress;    // the pressed object
  Handle<SceneObject> pointerCurrent;  // the object hit now
  Handle<Component> pressEventCamera;  // the camera of the canvas pressed (empty for overlay)
  Handle<Component> enterEventCamera;
};

// Implemented by components that take pointer events; HandlesPointer says which.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPointer(PointerEventType type) const = 0;
  virtual void OnPointerDown(PointerEventData& data) {}
  virtual void OnPointerUp(PointerEventData& data) {}
  virtual void OnPointerClick(PointerEventData& data) {}
  virtual void OnInitializePotentialDrag(PointerEventData& data) {}
  virtual void OnBeginDrag(PointerEventData& data) {}
  virtual void OnDrag(PointerEventData& data) {}
  virtual void OnEndDrag(PointerEventData& data) {}
  virtual void OnPointerEnter(PointerEventData& data) {}
  virtual void OnPointerExit(PointerEventData& data) {}
};

// Implemented by components that take typed text and keys while selected (input fields).
class KeyboardHandler {
 public:
  virtual ~KeyboardHandler() = default;
  virtual void OnTextInput(std::string_view utf8) = 0;
  virtual void OnKeyDown(int key) = 0;
};

// Key codes of PlatformEvent::key for the keys the UI reads (the ASCII control codes).
namespace keys {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Delete = 127;
}  // namespace keys

struct RaycastHit {
  SceneObject* object = nullptr;  // the graphic's object; null: nothing hit
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // its root canvas
  const Component* camera = nullptr;
  explicit operator bool() const { return object != nullptr; }
};

enum class PressResult {
  Clicked,         // the click reached the object and a control on it took it
  NotFound,        // no active object of that name under an active canvas
  Covered,         // something else is on top at the object's centre
  NotInteractable  // the click reached the object but no interactable control took it
};
const char* ToString(PressResult r);

class EventSystem {
 public:
  explicit EventSystem(Runtime& runtime);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // For AttachBackend: turns the runtime's back-end events into UI events.
  static std::function<void(const PlatformEvent&)> Sink(Runtime& runtime);

  // Pixels the pointer must travel from its press before a drag starts.
  float dragThreshold = 10;

  // Pointer and key events in window pixels (origin top left); other kinds are ignored.
  void OnPlatformEvent(const PlatformEvent& e);
  void PointerDown(const Vector2& screen, int pointerId = 0);
  void PointerMove(const Vector2& screen, int pointerId = 0);
  void PointerUp(const Vector2& screen, int pointerId = 0);
  // Typed text and keys go to the selected object's KeyboardHandler. The back key (Escape, a phone's
  // back button) that no selected handler takes goes to the backPressed listeners instead: the game
  // decides what going back means.
  void SendText(std::string_view utf8);
  void SendKey(int key);
  Event<> backPressed;

  // Down and up at one point.
  void Click(const Vector2& screen, int pointerId = 0);
  // Down at `from`, `steps` moves to `to`, then up unless `release` is false.
  void Drag(const Vector2& from, const Vector2& to, int steps = 5, int pointerId = 0, bool release = true);
  // Clicks the centre of the object's rect through the normal path, so whatever covers it gets the
  // click instead. Says what became of it.
  PressResult ClickObject(SceneObject& target);
  // The same for the active object of that name (or "parent/child" path) under any active canvas;
  // not found and covered are logged as warnings, which is what a bot wants to see.
  PressResult ClickButton(const std::string& name);
  // Presses the centre of the named object and drags by `by` pixels (a bot moving the joystick keeps
  // holding with release = false, and lets go with PointerUp). False, with a warning, when no such
  // object is found.
  bool DragObject(const std::string& name, const Vector2& by, int steps = 5, bool release = true,
                  int pointerId = 0);
  // The active object of that name (or path) under an active root canvas, topmost canvas first.
  SceneObject* FindUiObject(const std::string& name) const;

  // The topmost raycast target at a screen point in the present layout (no layout pass).
  RaycastHit Raycast(const Vector2& screen) const;
  // Every raycast target at the point, topmost first.
  std::vector<RaycastHit> RaycastAll(const Vector2& screen) const;
  bool IsPointerOverGameObject(int pointerId = 0) const;
  bool IsPointerDown(int pointerId = 0) const;

  Selectable* currentSelected() const;
  void SetSelected(Selectable* selectable);

 private:
  struct Pointer {
    PointerEventData data;
    bool down = false;
    Handle<SceneObject> dragObject;
    std::vector<Handle<SceneObject>> hovered;  // the hit object and its parents, deepest first
  };

  void UpdateHover(Pointer& p, SceneObject* hit);
  void ExitAll(Pointer& p);
  SceneObject* HitObject(const Vector2& screen, Pointer& p, bool press);

  Runtime& runtime_;
  std::map<int, Pointer> pointers_;
  Handle<Component> selected_;
};

// The nearest object from `object` up with an active, enabled component that handles `type`.
SceneObject* FindHandlerObject(SceneObject* object, PointerEventType type);
// Sends the event to every component of `object` that handles it; returns how many took it.
int ExecutePointer(SceneObject* object, PointerEventType type, PointerEventData& data);

}  // namespace engine::ui
