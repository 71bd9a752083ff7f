/*
 * Keeps the settings screen's switches, button row and panel size in step with its flags and with
 * the state of the level. Each opening lays out the buttons first and the panel after them, then
 * pauses the game; closing sets the time scale back to 1. The four switch handlers share Flip(),
 * and the shopping time, playTime and consent answers come in through function fields that may be
 * unset.
 */
#include "screens/lobby/CanvasSetting.h"

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "characters/FeelingManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/UIManager.h"

namespace {

void PlaceX(engine::ui::RectTransform* rect, float x) {
  if (rect) rect->SetAnchoredPosition({x, CanvasSetting::kButtonRowY});
}

void Show(engine::ui::RectTransform* rect, bool show) {
  if (rect) rect->gameObject()->SetActive(show);
}

}  // namespace

void CanvasSetting::Start() {
  if (privacyBtn) privacyBtn->gameObject()->SetActive(PrivacyRequired());
}

void CanvasSetting::Opened() {
  SetupBtn();
  runtime().Extension<ScreenCalls>().ShowMRECAd(true);
  if (UIManager* ui = UIManager::ins())
    if (ui->moveJoystick) ui->moveJoystick->SetActive(false);
  runtime().time.timeScale = 0;
}

void CanvasSetting::Closed() {
  runtime().Extension<ScreenCalls>().ShowMRECAd(false);
  // The joystick comes back only if the rating screen is not open, which would otherwise have it
  // showing during the rating.
  if (UIManager* ui = UIManager::ins())
    if (ui->moveJoystick && !ui->IsOpen(CanvasID::CanvasRatePerformance)) ui->moveJoystick->SetActive(true);
  runtime().time.timeScale = 1;
}

void CanvasSetting::OnClickClose() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  OnClose();
  if (LongAdController* ads = LongAdController::Instance()) ads->ShowInterAd(AdPlacement::kCloseSetting);
}

void CanvasSetting::SetupBtn() {
  PlaceX(bacHomeBtn.get(), PrivacyRequired() ? kHomeXWithPrivacy : 0);
  UIManager* ui = UIManager::ins();
  // An open gameplay screen stands for a running level. With privacy required and playTime 5 the
  // row is home at -235 and privacy at 71; with playTime 1 the check below hides home again and
  // puts privacy at 0.
  const bool levelRunning = ui && ui->IsOpen(CanvasID::CanvasGameplay);
  Show(bacHomeBtn.get(), levelRunning);
  PlaceX(privacyBtn.get(), levelRunning ? kPrivacyXBesideHome : 0);
  // The first level is the tutorial: nothing to abandon it for.
  if ((playTime ? playTime() : 0) <= 1) {
    Show(bacHomeBtn.get(), false);
    PlaceX(privacyBtn.get(), 0);
  }
  // Must come last: FitPanel() reads whether the home button is active, which the lines above
  // decide.
  FitPanel();
}

void CanvasSetting::FitPanel() {
  if (!panel || panelTop <= panelBottom) return;
  const bool buttons = (bacHomeBtn && bacHomeBtn->gameObject()->activeSelf()) || PrivacyRequired();
  const float bottom = buttons ? panelBottom : panelBottomWithoutButtons;
  // With top 300, bottom -300 and -200 without buttons, hiding both moves the centre from 0 to 50
  // and the height from 600 to 500, and the content goes to -50 to cancel the shift.
  const float centre = (panelTop + bottom) / 2;
  panel->SetSizeDelta({panel->sizeDelta().x, panelTop - bottom});
  panel->SetAnchoredPosition({panel->anchoredPosition().x, centre});
  // The content is laid out from the panel's first centre; keep it where it was on the screen.
  if (panelContent) panelContent->SetAnchoredPosition({panelContent->anchoredPosition().x, -centre});
}

void CanvasSetting::Flip(bool& state, engine::SceneObject* offBg, engine::ui::RectTransform* circle,
                         engine::ui::Toggle* toggle) {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  state = !state;
  if (offBg) offBg->SetActive(!state);
  if (circle) circle->SetAnchoredPosition({state ? cỉrclePos : -cỉrclePos, circle->anchoredPosition().y});
  if (toggle) toggle->SetIsOnWithoutNotify(state);
}

void CanvasSetting::OnClickHaptic() {
  Flip(isHaptic, hapticOffBg.get(), hapticCircle.get(), hapticToggle.get());
}

void CanvasSetting::OnClickMusic() {
  Flip(isMusic, musicOffBg.get(), musicCircle.get(), musicToggle.get());
  if (FeelingManager* feeling = FeelingManager::ins()) {
    if (isMusic)
      feeling->PlayBackgroundSound(feeling->bgSound, true);
    else
      feeling->StopBgMusic();
  }
}

void CanvasSetting::OnClickSound() { Flip(isSound, soundOffBg.get(), soundCircle.get(), soundToggle.get()); }

void CanvasSetting::OnClickFlashLigh() {
  Flip(isLight, lightOffBg.get(), lightCircle.get(), lightToggle.get());
}

void CanvasSetting::OnClickBackHome() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  // Read before OnClose() runs, so closing cannot affect the value. An unset function gives 0,
  // which is below kMinShoppingLeft, and the tap then just closes the settings.
  const float left = shoppingTimeLeft ? shoppingTimeLeft() : 0;
  OnClose();
  if (left < kMinShoppingLeft) return;
  if (UIManager* ui = UIManager::ins()) ui->CloseCanvas(CanvasID::CanvasGameplay);
  ScreenSwitch* cover = ScreenSwitch::ins();
  if (!cover) {
    engine::Log::Warning("CanvasSetting: no fade cover; reloading the level at once");
    if (reloadLevel) reloadLevel();
    return;
  }
  // The callback holds its own copy of reloadLevel, so it does not depend on this screen still
  // existing when it runs.
  cover->ShowOn([reload = reloadLevel] {
    if (reload) reload();
  });
}

void CanvasSetting::ShowPrivacyOptionsForm() {
  if (!showPrivacyOptionsForm) {
    engine::Log::Info("CanvasSetting: the consent platform has no privacy options form");
    return;
  }
  // The form may be dismissed after this screen is gone; the handle lets the callback find that
  // out, where a raw this would dangle.
  engine::Handle<CanvasSetting> self(this);
  showPrivacyOptionsForm([self] {
    if (self && self->_privacyButton) self->_privacyButton->interactable = self->PrivacyRequired();
  });
}

void CanvasSetting::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(hapticOffBg);
  remap(musicOffBg);
  remap(soundOffBg);
  remap(lightOffBg);
  remap(hapticCircle);
  remap(musicCircle);
  remap(soundCircle);
  remap(lightCircle);
  remap(bacHomeBtn);
  remap(privacyBtn);
  remap(_privacyButton);
  remap(hapticToggle);
  remap(musicToggle);
  remap(soundToggle);
  remap(lightToggle);
}
