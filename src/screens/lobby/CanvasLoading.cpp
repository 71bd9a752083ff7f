#include "screens/lobby/CanvasLoading.h"

#include "ads/LongAdController.h"
#include "core/GameHelper.h"
#include "core/Yielders.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "save/DataManager.h"
#include "screens/framework/UIManager.h"
#include "services/GAManager.h"
#include "services/ServiceRuntime.h"

void CanvasLoading::Opened() { StartTask(ie_FakeLoading()); }

void CanvasLoading::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  remap(fillImg);
  remap(data);
}

engine::Task CanvasLoading::ie_FakeLoading() {
  finishLoading = false;
  if (engine::ui::Image* bar = fillImg.get()) {
    engine::ui::DOKill(*bar);  // a fill left from an earlier opening
    bar->SetFillAmount(kStartFill);
  }
  if (DataManager* d = data.get()) {
    PlayerData& p = d->playerData;
    if (p.onlineQuitTrack < p.onlineRwTrack + kOnlinePeriodSeconds) {
      p.onlineRwTrack = GameHelper::CurrentTimeInSecond();
      engine::Log::Info("CanvasLoading: the online reward timer starts again");
    }
  } else {
    engine::Log::Warning("CanvasLoading: no save record; the online reward timer is left as it is");
  }
  co_await Yielders::Get(0.1f);

  // The controller lives for the whole run and is made on first use; only a runtime without the
  // service layer has none.
  if (Vemko::Utilities::ServiceRuntime::Get())
    LongAdController::Instance()->SetCustomTimeInterAd(0);
  else
    engine::Log::Warning("CanvasLoading: no ad placement controller to clear the interstitial wait");
  // Not awaited: the bar moves during the wait that follows.
  if (engine::ui::Image* bar = fillImg.get()) engine::ui::DOFillAmount(*bar, kLanguageFill, 0.5f);
  co_await Yielders::Get(0.5f);

  if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasLocalSelector);
  if (engine::ui::Image* bar = fillImg.get()) {
    // The step before may have a frame to go; two fills on one bar would fight over it.
    engine::ui::DOKill(*bar, true);
    fill_ = engine::ui::DOFillAmount(*bar, 1, 0.5f);
    fill_.SetEase(engine::Ease::Linear);
    // Also ends when the bar is taken away or its fill is stopped: the hand-over must not wait on it.
    // (The tween is a member: a predicate capturing it by value would be released twice by the compiler.)
    co_await engine::WaitUntil([this] { return !fill_.IsActive(); });
  } else {
    co_await Yielders::Get(0.5f);
  }
  HandOver();
}

void CanvasLoading::HandOver() {
  UIManager* ui = UIManager::ins();
  // Closing deactivates this object and stops this task; what follows is plain calls.
  if (ui)
    ui->CloseCanvas(CanvasID::CanvasLoading);
  else
    OnClose();
  finishLoading = true;
  engine::Log::Info("CanvasLoading: loading finished");
  if (ui) ui->OpenCanvas(CanvasID::CanvasStart);
  DataManager* d = data.get();
  if (!d) return;
  PlayerData& p = d->playerData;
  if (p.playTime == 0) Vemko::Firebase::Analytics::GAManager::Checkpoint(1, 1);
  if (p.isFirstPlay) {
    if (ui) ui->OpenCanvas(CanvasID::CanvasTutorial);
    p.firstTimeLogin = GameHelper::CurrentTimeInSecond();
    p.isFirstPlay = false;
    d->SaveData();
  }
}
