// The full-screen fade cover that hides a level reload. ShowOn(c) fades the cover in over 0.5 s, runs
// c, holds the cover for 2 s and fades it out over 0.5 s; input is blocked for the whole 3 s.
//
// A ShowOn made while a fade runs is queued: its action runs under a fade of its own once the running
// one has ended, in the order the calls came. Callers have usually closed their screens already (the
// settings' home button), so dropping it would leave the player on no screen at all.
//
// The fades run on real time, so a cover asked for while the game is paused still lifts.
#pragma once

#include <deque>
#include <functional>

#include "core/SingletonComponent.h"

namespace engine::ui {
class CanvasGroup;
}

class ScreenSwitch : public SingletonComponent<ScreenSwitch> {
 public:
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kHoldSeconds = 2.0f;

  bool doBlock = false;
  engine::Handle<engine::ui::CanvasGroup> group;

  void ShowOn(std::function<void()> c);
  int queuedCount() const { return static_cast<int>(queue_.size()); }

  std::string TypeName() const override { return "ScreenSwitch"; }

 protected:
  void OnRemap(const engine::Remap& remap) override;

 private:
  void Run(std::function<void()> c);
  void Covered(std::function<void()> c);
  void Uncovered();
  std::deque<std::function<void()>> queue_;
};
