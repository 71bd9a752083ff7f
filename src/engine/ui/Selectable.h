// Controls the player presses: the Selectable base, Button, Toggle and ToggleGroup.
//
// A Selectable is interactable when its own flag is set and every canvas group above it allows it;
// one that is not still catches pointers (nothing under it is pressed) but ignores them. Its
// colour-tint transition tints targetGraphic: normal, highlighted (pointer over it), pressed,
// disabled (not interactable), fading over colors.fadeDuration of unscaled time in Update. The
// state is worked out every frame, so toggling a canvas group shows at once. A deactivated control
// drops its pressed and highlighted state. The sprite-swap transition shows spriteState's sprite for
// the state on targetGraphic (an Image) at once, and the image's own sprite where the state has
// none; a sprite the game sets on the image while the control runs becomes its own sprite.
//
// Button: a click (down and up on it) runs onClick when it is interactable.
// Toggle: a click flips isOn and runs onValueChanged(isOn); `graphic` (the check mark) is shown while
// on. In a ToggleGroup, turning one on turns the others off, and one that is on cannot be switched off
// by a click unless the group allows it.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCommon.h"

namespace engine::ui {

class Graphic;
class ToggleGroup;

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

struct SpriteState {
  std::shared_ptr<Sprite> highlightedSprite;
  std::shared_ptr<Sprite> pressedSprite;
  std::shared_ptr<Sprite> disabledSprite;
};

class Selectable : public Component, public PointerHandler {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  Handle<Graphic> targetGraphic;

  // Own flag and every canvas group above.
  bool IsInteractable() const;
  State currentState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  // Applies the transition at once (no fade).
  void ApplyTransitionNow();

  bool HandlesPointer(PointerEventType type) const override;
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnRemap(const Remap& remap) override { remap(targetGraphic); }

 private:
  Color TargetTint() const;
  void SwapSprite();
  std::shared_ptr<Sprite> ownSprite_;    // the image's sprite outside the swapped states
  std::shared_ptr<Sprite> shownSprite_;  // what the swap last set
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool tintStarted_ = false;
  Color fadeFrom_ = Color::White();
  Color fadeTo_ = Color::White();
  float fadeTime_ = 0;
};

class Button : public Selectable {
 public:
  Event<> onClick;

  bool HandlesPointer(PointerEventType type) const override;
  void OnPointerClick(PointerEventData& data) override;
  // What a click does, without the pointer: runs onClick when active and interactable.
  void Press();
};

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  Handle<Graphic> graphic;  // shown while on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  bool HandlesPointer(PointerEventType type) const override;
  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDestroy() override;
  void OnRemap(const Remap& remap) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic() const;
  bool isOn_ = false;
  Handle<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  ToggleGroup() = default;
  // A copy starts empty; the copied toggles join it as they are remapped.
  ToggleGroup(const ToggleGroup& other);

  bool allowSwitchOff = false;

  const std::vector<Handle<Toggle>>& toggles() const { return toggles_; }
  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t, bool notify);
  std::vector<Handle<Toggle>> toggles_;
};

}  // namespace engine::ui
