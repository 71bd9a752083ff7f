/*
 * Assembles ready-made UI elements out of scene objects, rectangles and components. Each Create
 * function makes its root under the given parent, adds its child objects, links them into the
 * control's fields and returns the control for further setup. Placement goes through CreateRect
 * and AddRect, so one Place describes anchors, pivot, size and position for them all. Size is
 * relative to the span of the anchors, which is why stretched children use zero or negative sizes.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/Runtime.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {
// Anchors on the parent's opposite corners with a zero size make the rectangle match the parent
// and follow it when it resizes.
RectTransform* Stretched(const std::string& name, RectTransform& parent) {
  return CreateRect(name, parent, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}});
}
}  // namespace

Canvas* CreateCanvas(Runtime& runtime, const std::string& name, RenderMode mode, int sortingOrder) {
  SceneObject* o = runtime.CreateObject(name);
  o->AddComponent<RectTransform>();
  auto* canvas = o->AddComponent<Canvas>();
  canvas->renderMode = mode;
  canvas->sortingOrder = sortingOrder;
  // Comes after the mode and sorting order are set, so the update works with the final values.
  canvas->UpdateRoot();
  return canvas;
}

RectTransform* CanvasRect(Canvas& canvas) { return canvas.gameObject()->GetComponent<RectTransform>(); }

RectTransform* AddRect(SceneObject& object, const Place& place) {
  auto* rt = object.AddComponent<RectTransform>();
  rt->SetAnchors(place.anchorMin, place.anchorMax);
  rt->SetPivot(place.pivot);
  rt->SetSizeDelta(place.size);
  rt->SetAnchoredPosition(place.position);
  return rt;
}

RectTransform* CreateRect(const std::string& name, RectTransform& parent, const Place& place) {
  // The object is created under its parent first, so the anchors set by AddRect already have a
  // parent rectangle to refer to.
  SceneObject* o = parent.runtime().CreateObject(name, &parent.transform());
  return AddRect(*o, place);
}

Image* CreateImage(const std::string& name, RectTransform& parent, const Place& place, Color color) {
  auto* image = CreateRect(name, parent, place)->gameObject()->AddComponent<Image>();
  image->color = color;
  return image;
}

Text* CreateText(const std::string& name, RectTransform& parent, const std::string& text, const Place& place,
                 float fontSize) {
  auto* t = CreateRect(name, parent, place)->gameObject()->AddComponent<Text>();
  t->fontSize = fontSize;
  t->SetText(text);
  return t;
}

Button* CreateButton(const std::string& name, RectTransform& parent, const std::string& label,
                     const Place& place) {
  Image* bg = CreateImage(name, parent, place);
  auto* button = bg->gameObject()->AddComponent<Button>();
  button->targetGraphic = bg;
  RectTransform* labelRect = Stretched("Label", *bg->rectTransform());
  auto* text = labelRect->gameObject()->AddComponent<Text>();
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::Black();
  // The font follows the height in place, so a button 50 high gets size 20. The height must
  // therefore be given in place.size.y; with vertically stretched anchors that value is only an
  // offset from the parent's height.
  text->fontSize = place.size.y * 0.4f;
  text->SetText(label);
  return button;
}

Toggle* CreateToggle(const std::string& name, RectTransform& parent, const std::string& label,
                     const Place& place, bool isOn) {
  Image* bg = CreateImage(name, parent, place);
  auto* toggle = bg->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = bg;
  // The control's height sets a square at the left for the checkmark, and the label takes the
  // rest. At 200 by 40, the mark is 32 by 32 and centred at x = 20. With a centred pivot, the
  // label is 160 wide and runs from 40 to 200.
  float box = place.size.y;
  Image* check = CreateImage("Checkmark", *bg->rectTransform(),
                             {.position = {box * 0.5f, 0},
                              .size = {box * 0.8f, box * 0.8f},
                              .anchorMin = {0, 0.5f},
                              .anchorMax = {0, 0.5f}},
                             Color::Black());
  toggle->graphic = check;
  Text* text =
      CreateText("Label", *bg->rectTransform(), label,
                 {.position = {box * 0.5f, 0}, .size = {-box, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}},
                 place.size.y * 0.4f);
  text->alignment = TextAnchor::MiddleLeft;
  text->color = Color::Black();
  // Left until the checkmark is linked, so the starting state is set on a complete toggle.
  toggle->SetIsOnWithoutNotify(isOn);
  return toggle;
}

ScrollRect* CreateScrollView(const std::string& name, RectTransform& parent, const Place& place,
                             float contentHeight) {
  Image* bg = CreateImage(name, parent, place, Color{1, 1, 1, 0.4f});
  auto* scroll = bg->gameObject()->AddComponent<ScrollRect>();
  RectTransform* viewport = Stretched("Viewport", *bg->rectTransform());
  viewport->gameObject()->AddComponent<RectMask2D>();
  // Content is as wide as the viewport and hangs from its top edge, because anchors and pivot are
  // both at the top. A taller contentHeight therefore extends downwards: 600 in a view 200 high
  // leaves 400 below the lower edge. Being a child of the viewport puts it under that object's
  // mask.
  RectTransform* content =
      CreateRect("Content", *viewport,
                 {.size = {0, contentHeight}, .anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}});
  scroll->viewport = viewport;
  scroll->content = content;
  return scroll;
}

Dropdown* CreateDropdown(const std::string& name, RectTransform& parent, const Place& place) {
  Image* bg = CreateImage(name, parent, place);
  auto* dropdown = bg->gameObject()->AddComponent<Dropdown>();
  dropdown->targetGraphic = bg;
  // The caption starts empty and no options are added here, so filling them in is left to the
  // caller.
  Text* caption = CreateText(
      "Label", *bg->rectTransform(), "",
      {.position = {10, 0}, .size = {-20, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}}, place.size.y * 0.4f);
  caption->alignment = TextAnchor::MiddleLeft;
  caption->color = Color::Black();
  dropdown->captionText = caption;
  return dropdown;
}

InputField* CreateInputField(const std::string& name, RectTransform& parent, const Place& place,
                             const std::string& placeholder) {
  Image* bg = CreateImage(name, parent, place);
  auto* field = bg->gameObject()->AddComponent<InputField>();
  field->targetGraphic = bg;
  // Hint and typed text share this one place and the same font size, so typing starts exactly
  // where the hint stood. The negative width makes both 20 narrower than the field.
  Place inner{.position = {10, 0}, .size = {-20, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}};
  Text* hint = CreateText("Placeholder", *bg->rectTransform(), placeholder, inner, place.size.y * 0.4f);
  hint->color = Color{0.5f, 0.5f, 0.5f, 1};
  hint->alignment = TextAnchor::MiddleLeft;
  Text* text = CreateText("Text", *bg->rectTransform(), "", inner, place.size.y * 0.4f);
  text->color = Color::Black();
  text->alignment = TextAnchor::MiddleLeft;
  field->textComponent = text;
  field->placeholder = hint;
  return field;
}

Joystick* CreateJoystick(const std::string& name, RectTransform& parent, const Place& area,
                         Vector2 backgroundSize) {
  // The root image has a clear colour, so it covers the whole area without showing; only the
  // background and handle are seen.
  Image* zone = CreateImage(name, parent, area, Color::Clear());
  auto* joystick = zone->gameObject()->AddComponent<Joystick>();
  Image* bg =
      CreateImage("Background", *zone->rectTransform(), {.size = backgroundSize}, Color{1, 1, 1, 0.5f});
  // The handle is a child of the background, so it moves along when the background is moved. It is
  // 40% of the background's size, 80 across for one of 200.
  Image* knob = CreateImage("Handle", *bg->rectTransform(), {.size = backgroundSize * 0.4f});
  joystick->background = bg->rectTransform();
  joystick->handle = knob->rectTransform();
  return joystick;
}

}  // namespace engine::ui
