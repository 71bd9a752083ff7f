// The short message shown over every screen for 1.8 seconds (scaled time). A new message replaces the
// one showing and gets its full time. The text is the localised string of a key followed directly by
// an extra string (empty for plain messages; " Anna" after "msg_next_up").
//
// Ask is the same popup put as a question with two answers, for the back key on the start screen: it
// stays until answered, blocks the screens under it, and Yes runs the given action after hiding.
// While a question is up, the back key answers No.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Text;
class UiAnimationPlayer;
}  // namespace engine::ui

class MessagePopup : public engine::Component {
 public:
  static constexpr float kShowSeconds = 1.8f;

  engine::Handle<engine::ui::Text> popupTxt;           // carries the localized-text component
  engine::Handle<engine::ui::UiAnimationPlayer> anim;  // plays the appear animation when enabled
  // Only for questions; hidden for plain messages.
  engine::Handle<engine::ui::Button> yesButton;
  engine::Handle<engine::ui::Button> noButton;
  engine::Handle<engine::ui::CanvasGroup> group;  // blocks the screens under a question

  void ShowText(const std::string& key, const std::string& str);
  void Ask(const std::string& key, std::function<void()> onYes);
  bool isAsking() const { return asking_; }
  // The back key's answer to a question: No, through its button.
  void AnswerNo();

  std::string TypeName() const override { return "MessagePopup"; }

 protected:
  void OnRemap(const engine::Remap& remap) override;

 private:
  void Show(const std::string& key, const std::string& str, bool question);
  void Answer(bool yes);
  void WireButtons();
  bool wired_ = false;
  bool asking_ = false;
  std::function<void()> onYes_;
};
