/*
 * Runs the curtain from Opened with two clocks started together: the task ie_Hide, which carries
 * the sequence to its end, and a one-second timer for the label and the ad. Sound, judging and ads
 * go through ScreenCalls.
 */
#include "screens/framework/CanvasCurtain.h"

#include "core/Timer.h"
#include "core/Yielders.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/UiAnimationPlayer.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/UIManager.h"

void CanvasCurtain::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(sklAnim);
  remap(waitTxt);
}

void CanvasCurtain::Opened() {
  runtime().Extension<ScreenCalls>().PlayDrumSound();
  StartTask(ie_Hide());
  if (sklAnim) sklAnim->SetAnimation(0, "animation2", false);
  if (waitTxt) waitTxt->SetActive(false);
  // The handle tests false once the curtain is gone, so a late timer touches nothing.
  engine::Handle<CanvasCurtain> self(this);
  Timer::Schedule(this, 1.0f, [self] {
    if (!self) return;
    if (self->waitTxt) self->waitTxt->SetActive(true);
    self->runtime().Extension<ScreenCalls>().ShowMRECAd(true);
  });
}

engine::Task CanvasCurtain::ie_Hide() {
  runtime().Extension<ScreenCalls>().JudgeAll();
  co_await Yielders::Get(1.5f);
  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
  co_await Yielders::Get(1.5f);
  runtime().Extension<ScreenCalls>().ShowMRECAd(false);
  if (waitTxt) waitTxt->SetActive(false);
  if (sklAnim) sklAnim->SetAnimation(0, "animation3", false);
  // animation3 has its last key at 1.3 s, so the drapes are at rest before the curtain closes.
  co_await Yielders::Get(2.0f);
  OnClose();
}
