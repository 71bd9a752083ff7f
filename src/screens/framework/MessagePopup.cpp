/*
 * Shows plain messages and yes/no questions through one routine, Show, which restarts the popup
 * and sets its text. asking_ and onYes_ hold the open question; Answer closes it, whether it came
 * from a button or the back key.
 */
#include "screens/framework/MessagePopup.h"

#include "core/Timer.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimationPlayer.h"
#include "screens/framework/ScreenCalls.h"

// Wired when first shown rather than on waking, so the buttons may be set after the component is added.
void MessagePopup::WireButtons() {
  if (wired_) return;
  wired_ = true;
  if (yesButton) yesButton->onClick.AddListener(*this, [](MessagePopup& p) { p.Answer(true); });
  if (noButton) noButton->onClick.AddListener(*this, [](MessagePopup& p) { p.Answer(false); });
}

void MessagePopup::OnRemap(const engine::Remap& remap) {
  remap(popupTxt);
  remap(anim);
  remap(yesButton);
  remap(noButton);
  remap(group);
}

void MessagePopup::ShowText(const std::string& key, const std::string& str) {
  Show(key, str, false);
  engine::Handle<MessagePopup> self(this);
  Timer::Schedule(this, kShowSeconds, [self] {
    if (self) self->gameObject()->SetActive(false);
  });
}

void MessagePopup::Ask(const std::string& key, std::function<void()> onYes) {
  // Stored before Show, which clears the action for plain messages only.
  onYes_ = std::move(onYes);
  Show(key, "", true);
}

void MessagePopup::AnswerNo() {
  if (!asking_) return;
  // Pressing the real button takes the same path as a tap; the direct answer covers a missing or
  // inactive button.
  if (noButton && noButton->isActiveAndEnabled())
    noButton->Press();
  else
    Answer(false);
}

void MessagePopup::Show(const std::string& key, const std::string& str, bool question) {
  // Going inactive also drops the hide an earlier message scheduled.
  gameObject()->SetActive(false);
  gameObject()->SetActive(true);
  WireButtons();
  asking_ = question;
  // A message that replaces an open question drops its action, so that question can no longer be
  // answered.
  if (!question) onYes_ = nullptr;
  if (yesButton) yesButton->gameObject()->SetActive(question);
  if (noButton) noButton->gameObject()->SetActive(question);
  if (group) group->blocksRaycasts = question;
  // Turning the player off and on replays the appear animation.
  if (engine::ui::UiAnimationPlayer* a = anim.get()) {
    a->SetEnabled(false);
    a->SetEnabled(true);
  }
  engine::ui::Text* text = popupTxt.get();
  if (!text) return;
  if (auto* localized = text->gameObject()->GetComponent<engine::LocalizedText>()) {
    // As a suffix, the extra stays when the language changes while the message shows.
    localized->suffix = str;
    localized->SetKey(key);
    // Until the component can supply a translation, the raw key and the extra are shown.
    if (!localized->isActiveAndEnabled() || !runtime().Extension<engine::Localization>().IsInitialized())
      text->SetText(key + str);
  } else {
    engine::Log::Warning("StringTableEntryReference IS NULL");
    text->SetText(text->GetText() + str);
  }
}

void MessagePopup::Answer(bool yes) {
  if (!asking_) return;
  runtime().Extension<ScreenCalls>().PlayClickSound();
  asking_ = false;
  // Taken out and cleared before it runs, so an action that calls Ask again keeps its new
  // question.
  std::function<void()> action = std::move(onYes_);
  onYes_ = nullptr;
  gameObject()->SetActive(false);
  if (yes && action) action();
}
