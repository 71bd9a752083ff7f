/*
 * Runs one action at a time behind a fading cover. ShowOn passes an action to Run, whose finished
 * fade-in calls Covered; that runs the action and starts the fade-out, which ends in Uncovered.
 * doBlock is true from Run until Uncovered, so a ShowOn made from inside an action is queued too.
 */
#include "screens/framework/ScreenSwitch.h"

#include <exception>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTweens.h"

void ScreenSwitch::ShowOn(std::function<void()> c) {
  if (doBlock) {
    queue_.push_back(std::move(c));
    engine::Log::Info("ScreenSwitch:ShowOn: a fade is running; this one follows it");
    return;
  }
  Run(std::move(c));
}

void ScreenSwitch::Run(std::function<void()> c) {
  engine::ui::CanvasGroup* g = group.get();
  if (!g) {
    engine::Log::Warning("ScreenSwitch:ShowOn: no cover; running the action at once");
    if (c) c();
    return;
  }
  doBlock = true;
  engine::ui::DOKill(*g);
  g->alpha = 0;
  g->blocksRaycasts = true;
  // The tween's callback can outlive this component, so it holds a handle and tests it instead of
  // capturing a bare pointer.
  engine::Handle<ScreenSwitch> self(this);
  engine::ui::DOFade(*g, 1, kFadeSeconds)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(true)
      .OnComplete([self, c = std::move(c)]() mutable {
        if (self) self->Covered(std::move(c));
      });
}

void ScreenSwitch::Covered(std::function<void()> c) {
  // The cover must lift whatever the action does, or input would stay blocked for good.
  try {
    if (c) c();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("ScreenSwitch:ShowOn: the action failed: ") + e.what());
  }
  // Read again because the action may have destroyed the cover; without one, Uncovered is called
  // directly so that doBlock is still cleared.
  engine::ui::CanvasGroup* g = group.get();
  if (!g) {
    Uncovered();
    return;
  }
  engine::ui::DOKill(*g);
  engine::Handle<ScreenSwitch> self(this);
  engine::ui::DOFade(*g, 0, kFadeSeconds)
      .SetDelay(kHoldSeconds)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(true)
      .OnComplete([self] {
        if (self) self->Uncovered();
      });
}

void ScreenSwitch::Uncovered() {
  if (engine::ui::CanvasGroup* g = group.get()) g->blocksRaycasts = false;
  doBlock = false;
  if (queue_.empty()) return;
  std::function<void()> next = std::move(queue_.front());
  queue_.pop_front();
  Run(std::move(next));
}

void ScreenSwitch::OnRemap(const engine::Remap& remap) { remap(group); }
