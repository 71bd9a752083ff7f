// The calls the screen framework makes into the game's sounds, ads, judging and rating prompt, one
// set per runtime (runtime.Extension<ScreenCalls>()). The game scene joins each to its piece once
// here, not at every caller; a call not joined yet does nothing but say so in the log, once.
//
//   calls.playClickSound = [] { if (auto* f = FeelingManager::ins()) f->PlayOneShot(f->clickSound); };
#pragma once

#include <functional>
#include <set>
#include <string>

namespace engine {
class Runtime;
}

class ScreenCalls {
 public:
  explicit ScreenCalls(engine::Runtime&) {}

  std::function<void()> playClickSound;  // every button handler plays it first
  std::function<void()> playDrumSound;   // the curtain's drum roll
  std::function<void(bool)> showMRECAd;  // the placement controller's medium-rectangle ad
  std::function<void()> judgeAll;        // the map judges and ranks every contestant
  std::function<void()> showRatePopup;   // the store-rating popup

  void PlayClickSound() { Call(playClickSound, "the click sound"); }
  void PlayDrumSound() { Call(playDrumSound, "the drum sound"); }
  void ShowMRECAd(bool show);
  void JudgeAll() { Call(judgeAll, "judging"); }
  void ShowRatePopup() { Call(showRatePopup, "the rating popup"); }

 private:
  void Call(const std::function<void()>& f, const char* what);
  void NotYet(const char* what);
  std::set<std::string> told_;
};
