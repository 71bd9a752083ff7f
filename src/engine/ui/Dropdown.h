// Drop-downs and input fields.
//
// Dropdown shows options[value] in captionText. A click opens the list on top of the dropdown's root
// canvas, under a full-screen blocker; choosing an item sets value (onValueChanged runs when it
// changes) and closes the list, a click anywhere else closes it with no change. The list is a copy of
// `templateRect` (an inactive child laid out as the open list, holding one item with a Toggle, whose
// label is `itemText`) or, without a template, a plain column of items under the dropdown. Items are
// named "Item <i>: <text>" so tests and bots can press them. The list is destroyed when it closes
// and when the dropdown is disabled. value is kept within the options (0 when there are none).
//
// InputField edits `text` while it is selected (focused): a press on it selects it, a press anywhere
// else ends the edit. Typed text and keys come from the event system: Backspace deletes the last
// character, Return ends the edit, Escape ends it and restores the text it had when editing began.
// characterLimit (0: none) counts characters, not bytes; IntegerNumber accepts digits and one leading
// minus sign. Text set from code is held to the same rules. onValueChanged runs on every change,
// onEndEdit when the edit ends. textComponent shows the text, placeholder shows while it is empty.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Text;
class Image;
class RectTransform;

class Dropdown : public Selectable {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  std::vector<OptionData> options;
  Handle<Text> captionText;
  Handle<Image> captionImage;
  Handle<RectTransform> templateRect;
  Handle<Text> itemText;
  Event<int> onValueChanged;

  int value() const { return value_; }
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }
  SceneObject* list() const { return list_.get(); }

  bool HandlesPointer(PointerEventType type) const override;
  void OnPointerClick(PointerEventData& data) override;

 protected:
  void Start() override;
  void OnDisable() override;
  void OnRemap(const Remap& remap) override;

 private:
  void Set(int v, bool notify);
  SceneObject* BuildFromTemplate(RectTransform& parent);
  SceneObject* BuildDefault(RectTransform& parent);
  int value_ = 0;
  Handle<SceneObject> list_;
  Handle<SceneObject> blocker_;
};

class InputField : public Selectable, public KeyboardHandler {
 public:
  enum class ContentType { Standard, IntegerNumber };

  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  Handle<Text> textComponent;
  Handle<Graphic> placeholder;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  bool HandlesPointer(PointerEventType type) const override;
  void OnPointerClick(PointerEventData& data) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view utf8) override;
  void OnKeyDown(int key) override;

 protected:
  void Start() override { UpdateLabel(); }
  void OnDisable() override;
  void OnRemap(const Remap& remap) override;

 private:
  std::string Validate(std::string_view candidate) const;
  void Set(const std::string& text, bool notify);
  void EndEdit(bool cancel);
  void UpdateLabel() const;
  std::string text_;
  std::string textAtFocus_;
  bool focused_ = false;
};

}  // namespace engine::ui
