// Builders for common UI trees, for scene builders and tests. Each makes the objects with their rect
// transforms and components wired to work at once (a button's label passes clicks to it, a scroll
// view's content sits in its viewport), and returns the main component; the pieces are named so they
// can be found ("Label", "Viewport", "Content", ...).
//
//   auto* canvas = ui::CreateCanvas(rt, "CanvasStart");
//   auto* root = canvas->gameObject()->GetComponent<ui::RectTransform>();
//   auto* start = ui::CreateButton("startBtn", *root, "Start", {.position = {0, -600}, .size = {400, 160}});
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/ui/Canvas.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace engine::ui {

class RectTransform;
class Image;
class Text;
class Button;
class Toggle;
class ScrollRect;
class Dropdown;
class InputField;
class Joystick;

// Where an element goes; the defaults centre a 100 x 100 rect on its parent.
struct Place {
  Vector2 position{0, 0};  // anchored position
  Vector2 size{100, 100};  // size delta
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
};

Canvas* CreateCanvas(Runtime& runtime, const std::string& name,
                     RenderMode mode = RenderMode::ScreenSpaceOverlay, int sortingOrder = 0);
RectTransform* CanvasRect(Canvas& canvas);
RectTransform* CreateRect(const std::string& name, RectTransform& parent, const Place& place = {});
// A rect transform on an object that already exists (anchors and sizes from `place`).
RectTransform* AddRect(SceneObject& object, const Place& place = {});
Image* CreateImage(const std::string& name, RectTransform& parent, const Place& place = {},
                   Color color = Color::White());
Text* CreateText(const std::string& name, RectTransform& parent, const std::string& text,
                 const Place& place = {}, float fontSize = 40);
// An image with a Button and a stretched "Label" text.
Button* CreateButton(const std::string& name, RectTransform& parent, const std::string& label,
                     const Place& place = {});
// An image with a Toggle, a "Checkmark" image child and a "Label".
Toggle* CreateToggle(const std::string& name, RectTransform& parent, const std::string& label,
                     const Place& place = {}, bool isOn = false);
// A scroll rect with a "Viewport" (stretched, clipping) and a "Content" anchored at its top, as wide
// as the viewport and `contentHeight` high.
ScrollRect* CreateScrollView(const std::string& name, RectTransform& parent, const Place& place,
                             float contentHeight);
// An image with a Dropdown and a "Label" caption; no template, so it opens the plain list.
Dropdown* CreateDropdown(const std::string& name, RectTransform& parent, const Place& place = {});
// An image with an InputField, a "Text" and a "Placeholder".
InputField* CreateInputField(const std::string& name, RectTransform& parent, const Place& place = {},
                             const std::string& placeholder = "");
// A joystick area (an invisible raycast image) holding a "Background" image of `backgroundSize`
// centred on it and its "Handle".
Joystick* CreateJoystick(const std::string& name, RectTransform& parent, const Place& area,
                         Vector2 backgroundSize);

}  // namespace engine::ui
