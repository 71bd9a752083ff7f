// The settings screen: four switches (haptics, music, sound, flash light), the privacy-options button
// when the consent platform asks for one, and during a level a home button that abandons it. It pauses
// the game while open (time scale 0) and shows the medium-rectangle ad.
//
// The switches are not stored: every run starts with the values the scene builds them with. isSound
// gates every one-shot sound (FeelingManager reads it); isMusic is read by the level reload; haptics
// and flash light only change their own switch.
//
// Button row (SetupBtn), y -228 in the panel:
//   lobby, or the first level (playTime <= 1):  home hidden, privacy at x 0
//   a later level:                              home shown, privacy at x 71
//   the home button's x is -235 with privacy options required, else 0.
#pragma once

#include <functional>

#include "engine/Handle.h"
#include "screens/framework/UICanvas.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class RectTransform;
class Toggle;
}  // namespace engine::ui

class CanvasSetting : public UICanvas {
 public:
  static constexpr float kButtonRowY = -228;
  static constexpr float kHomeXWithPrivacy = -235;
  static constexpr float kPrivacyXBesideHome = 71;
  static constexpr float kMinShoppingLeft = 2;  // seconds; less and home only closes the settings

  engine::Handle<engine::SceneObject> hapticOffBg, musicOffBg, soundOffBg, lightOffBg;
  bool isHaptic = true, isMusic = true, isSound = true, isLight = true;
  engine::Handle<engine::ui::RectTransform> hapticCircle, musicCircle, soundCircle, lightCircle;
  engine::Handle<engine::ui::RectTransform> bacHomeBtn, privacyBtn;
  engine::Handle<engine::ui::Button> _privacyButton;
  // The panel and the content it carries. With neither button to show, the panel ends below the
  // last switch instead of keeping an empty band for them; its top stays where it is.
  engine::Handle<engine::ui::RectTransform> panel, panelContent;
  float panelTop = 0, panelBottom = 0, panelBottomWithoutButtons = 0;
  float cỉrclePos = 45;
  // The switches' own toggles, kept showing the states above (a tap flips nothing by itself).
  engine::Handle<engine::ui::Toggle> hapticToggle, musicToggle, soundToggle, lightToggle;

  // The consent platform's answers; the consent flow joins them. Unset: options are not required
  // and there is no form.
  std::function<bool()> privacyOptionsRequired;
  std::function<void(std::function<void()> onDismissed)> showPrivacyOptionsForm;
  // The shopping time left in the running level, from the gameplay overlay; unset reads 0.
  std::function<float()> shoppingTimeLeft;
  // From the level cycle, which sits above the screens: the player's playTime (unset reads 0) and
  // the level reload that abandons the level and brings the start screen back.
  std::function<int()> playTime;
  std::function<void()> reloadLevel;

  void OnClickClose();
  void OnClickHaptic();
  void OnClickMusic();
  void OnClickSound();
  void OnClickFlashLigh();
  void SetupBtn();
  void OnClickBackHome();
  void ShowPrivacyOptionsForm();
  void FitPanel();
  bool PrivacyRequired() const { return privacyOptionsRequired && privacyOptionsRequired(); }

  std::string TypeName() const override { return "CanvasSetting"; }

 protected:
  void Start() override;
  void Opened() override;
  void Closed() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void Flip(bool& state, engine::SceneObject* offBg, engine::ui::RectTransform* circle,
            engine::ui::Toggle* toggle);
};
