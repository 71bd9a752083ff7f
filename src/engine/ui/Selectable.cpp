/*
 * Turns pointer events into a visible state and adds the click behaviour of buttons and toggles.
 * The handlers only record whether the pointer is inside and down; Update derives the state from
 * these flags and from interactability each frame, then fades a tint or swaps a sprite on
 * targetGraphic. A toggle that goes on tells its group, which switches the other members off.
 * Group and toggles refer to each other by handles, and toggles register themselves.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

namespace {
// Alpha is scaled as well, so a multiplier of 2 makes a half-transparent tint opaque.
Color Times(const Color& c, float m) { return {c.r * m, c.g * m, c.b * m, c.a * m}; }
}  // namespace

bool Selectable::IsInteractable() const { return interactable && ResolveGroups(*gameObject()).interactable; }

// The order of the tests is the priority. A held pointer that slides off shows Normal, and Pressed
// again when it returns, because pointerDown_ stays set until the release.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

Color Selectable::TargetTint() const {
  switch (currentState()) {
    case State::Normal: return Times(colors.normalColor, colors.colorMultiplier);
    case State::Highlighted: return Times(colors.highlightedColor, colors.colorMultiplier);
    case State::Pressed: return Times(colors.pressedColor, colors.colorMultiplier);
    case State::Disabled: return Times(colors.disabledColor, colors.colorMultiplier);
  }
  return Color::White();
}

void Selectable::SwapSprite() {
  auto* image = dynamic_cast<Image*>(targetGraphic.get());
  if (!image) return;
  // A sprite other than the one last shown here was set by other code, so it becomes the new
  // resting sprite. This has to happen before the image is written below, or that sprite would be
  // lost.
  if (image->sprite != shownSprite_) ownSprite_ = image->sprite;
  std::shared_ptr<Sprite> want;
  switch (currentState()) {
    case State::Normal: break;
    case State::Highlighted: want = spriteState.highlightedSprite; break;
    case State::Pressed: want = spriteState.pressedSprite; break;
    case State::Disabled: want = spriteState.disabledSprite; break;
  }
  // Normal, and any state without a sprite of its own, shows the resting sprite.
  if (!want) want = ownSprite_;
  if (image->sprite != want) image->sprite = want;
  shownSprite_ = want;
}

void Selectable::ApplyTransitionNow() {
  if (transition == Transition::SpriteSwap) SwapSprite();
  if (transition != Transition::ColorTint) return;
  // Both ends of the fade are the same and its time is used up, so Update finds it finished and
  // does not fade toward this state.
  fadeTo_ = fadeFrom_ = TargetTint();
  fadeTime_ = colors.fadeDuration;
  tintStarted_ = true;
  if (Graphic* g = targetGraphic.get()) g->SetTint(fadeTo_);
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
  ApplyTransitionNow();
}

// Clearing the flags keeps an element that is disabled under the pointer from coming back
// highlighted or pressed.
void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = false;
  ApplyTransitionNow();
}

void Selectable::Update() {
  if (transition == Transition::SpriteSwap) SwapSprite();
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color want = TargetTint();
  // Still unset when the transition became ColorTint after Awake; the first tint is then shown
  // without a fade.
  if (!tintStarted_) {
    ApplyTransitionNow();
    return;
  }
  // A new fade starts from the tint on screen, so a state that changes halfway through does not
  // jump. Comparing colours rather than states also catches edited colours.
  if (!(want == fadeTo_)) {
    fadeFrom_ = g->tint();
    fadeTo_ = want;
    fadeTime_ = 0;
  }
  // The finished tint is written again each frame, so a tint set by other code does not last. A
  // duration of 0 lands here too and never reaches the division.
  if (colors.fadeDuration <= 0 || fadeTime_ >= colors.fadeDuration) {
    g->SetTint(fadeTo_);
    return;
  }
  fadeTime_ += time().unscaledDeltaTime;
  g->SetTint(Lerp(fadeFrom_, fadeTo_, std::min(1.0f, fadeTime_ / colors.fadeDuration)));
}

bool Selectable::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::Down || type == PointerEventType::Up || type == PointerEventType::Enter ||
         type == PointerEventType::Exit;
}

void Selectable::OnPointerDown(PointerEventData&) { pointerDown_ = true; }
void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

// ---- Button ----------------------------------------------------------------------------------------

bool Button::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::Click || Selectable::HandlesPointer(type);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  // Checked here and not only on clicks, so calling Press from code on a disabled button does
  // nothing.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle ----------------------------------------------------------------------------------------

bool Toggle::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::Click || Selectable::HandlesPointer(type);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// Stores the value and updates the graphic before any event goes out. The other toggles of the
// group go off first, so their events come before this one's.
void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) {
    ShowGraphic();
    return;
  }
  ToggleGroup* g = group_.get();
  // The one that is on stays on unless the group lets all go off.
  if (!on && g && !g->allowSwitchOff && g->ActiveToggle() == this && isActiveAndEnabled()) {
    ShowGraphic();
    return;
  }
  isOn_ = on;
  ShowGraphic();
  if (on && g) g->NotifyOn(this, notify);
  if (notify) onValueChanged.Invoke(isOn_);
}

// Only alpha is changed, so the graphic keeps its colour.
void Toggle::ShowGraphic() const {
  if (Graphic* g = graphic.get()) {
    Color t = g->tint();
    t.a = isOn_ ? 1.0f : 0.0f;
    g->SetTint(t);
  }
}

// Leaves the old group before joining the new one. A toggle that is already on switches the new
// group's others off, with events; null just leaves.
void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get(); old && old != group) old->Unregister(this);
  group_ = group;
  if (group) {
    group->Register(this);
    if (isOn_) group->NotifyOn(this, true);
  }
}

void Toggle::OnEnable() {
  ShowGraphic();
  if (ToggleGroup* g = group_.get()) g->Register(this);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void Toggle::OnRemap(const Remap& remap) {
  Selectable::OnRemap(remap);
  remap(graphic);
  remap(group_);
  // A copied group starts with an empty list, so the toggle has to enter itself again.
  if (ToggleGroup* g = group_.get()) g->Register(this);
}

// The member list is left out on purpose of the initialisers: the copy starts empty and fills as
// toggles register.
ToggleGroup::ToggleGroup(const ToggleGroup& other) : Component(other), allowSwitchOff(other.allowSwitchOff) {}

// Clears out handles of toggles that are gone and skips one already listed, so repeated calls from
// OnEnable and OnRemap do no harm.
void ToggleGroup::Register(Toggle* t) {
  std::erase_if(toggles_, [](const Handle<Toggle>& h) { return !h; });
  for (const Handle<Toggle>& h : toggles_)
    if (h.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(toggles_, [t](const Handle<Toggle>& h) { return !h || h.get() == t; });
}

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
  // Walks a copy because a listener may register or remove toggles, which would invalidate the
  // iteration. Handles are resolved one by one, so a toggle destroyed on the way is skipped.
  for (const Handle<Toggle>& h : std::vector<Handle<Toggle>>(toggles_)) {
    Toggle* t = h.get();
    if (!t || t == on || !t->isOn_) continue;
    // Written directly instead of through Set, whose rule for keeping one toggle on could refuse
    // it.
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

// The first in order of registration. One that is on but inactive or disabled does not count.
Toggle* ToggleGroup::ActiveToggle() const {
  for (const Handle<Toggle>& h : toggles_)
    if (Toggle* t = h.get(); t && t->isOn_ && t->isActiveAndEnabled()) return t;
  return nullptr;
}

// Clears the members even when allowSwitchOff is false, since it does not go through Toggle::Set.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  for (const Handle<Toggle>& h : std::vector<Handle<Toggle>>(toggles_)) {
    Toggle* t = h.get();
    if (!t || !t->isOn_) continue;
    t->isOn_ = false;
    t->ShowGraphic();
    if (sendCallback) t->onValueChanged.Invoke(false);
  }
}

}  // namespace engine::ui
