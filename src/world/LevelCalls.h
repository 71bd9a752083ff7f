// The calls the store and the figures make into the level's screens and judging, one set per runtime
// (runtime.Extension<LevelCalls>()). The game scene joins each to its screen once; until a screen is in
// the game the call answers its neutral value (no countdown, no tutorial, skip not clickable).
#pragma once

#include <functional>

namespace engine {
class Runtime;
}
class Item;

class LevelCalls {
 public:
  explicit LevelCalls(engine::Runtime&) {}

  std::function<float()> countdown;           // the gameplay screen's currentTime, seconds
  std::function<bool()> rateSkipClickable;    // the rating screen's skip button is interactable
  std::function<bool()> tutorialActive;       // the tutorial screen is showing
  std::function<void()> tutorialWearStep;     // advance the tutorial to its wearing step
  std::function<void(Item&)> instantJudge;    // the player's verdict on a worn item
  std::function<void(int)> showGold;          // the gameplay screen's gold text
  std::function<void()> hideGameplay;         // hide the gameplay overlay keeping its level state

  float Countdown() const { return countdown ? countdown() : 0.f; }
  bool RateSkipClickable() const { return rateSkipClickable && rateSkipClickable(); }
  bool TutorialActive() const { return tutorialActive && tutorialActive(); }
  void TutorialWearStep() const { if (tutorialWearStep) tutorialWearStep(); }
  void InstantJudge(Item& item) const { if (instantJudge) instantJudge(item); }
  void ShowGold(int gold) const { if (showGold) showGold(gold); }
  void HideGameplay() const { if (hideGameplay) hideGameplay(); }
};
