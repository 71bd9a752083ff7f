// The calls the store and the figures make into the level's screens and judging, one set per runtime
// (runtime.Extension<LevelCalls>()). The game scene joins each to its screen once; until a screen is in
// the game the call answers its neutral value (no countdown, no tutorial, skip not clickable).
#pragma once

#include <functional>
#include <string>

namespace engine {
class Runtime;
class Component;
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
  // The rating screen during the runway walks.
  std::function<void(bool)> showRateTable;    // the star vote panel
  std::function<void()> rateSetup;            // reset for a new vote (Setup)
  std::function<void(engine::Component&)> startPhotoFlash;  // flash task on this walker, kept as the running one
  std::function<void()> stopPhotoFlash;       // stop the running flash task, if any
  std::function<void()> hideWhitePanel;       // the full-screen flash
  std::function<std::string()> chosenAnim;    // the picked pose; empty when none
  std::function<void()> lockAnimChoices;      // the pose can no longer change
  std::function<void()> tutorialLevelStarted; // the tutorial hears that the level's countdown began
  std::function<void()> tutorialHidePointers; // the tutorial hides its pointing hands
  std::function<void()> tutorialHideHand;     // the start screen's pointing hand
  std::function<void()> tutorialStartStep1;   // the tutorial's first step, as a level starts
  std::function<void()> tutorialCloseStepBefore;  // a salon closes the tutorial and its pointers

  float Countdown() const { return countdown ? countdown() : 0.f; }
  bool RateSkipClickable() const { return rateSkipClickable && rateSkipClickable(); }
  bool TutorialActive() const { return tutorialActive && tutorialActive(); }
  void TutorialWearStep() const { if (tutorialWearStep) tutorialWearStep(); }
  void InstantJudge(Item& item) const { if (instantJudge) instantJudge(item); }
  void ShowGold(int gold) const { if (showGold) showGold(gold); }
  void HideGameplay() const { if (hideGameplay) hideGameplay(); }
  void ShowRateTable(bool show) const { if (showRateTable) showRateTable(show); }
  void RateSetup() const { if (rateSetup) rateSetup(); }
  void StartPhotoFlash(engine::Component& walker) const { if (startPhotoFlash) startPhotoFlash(walker); }
  void StopPhotoFlash() const { if (stopPhotoFlash) stopPhotoFlash(); }
  void HideWhitePanel() const { if (hideWhitePanel) hideWhitePanel(); }
  std::string ChosenAnim() const { return chosenAnim ? chosenAnim() : std::string(); }
  void LockAnimChoices() const { if (lockAnimChoices) lockAnimChoices(); }
  void TutorialLevelStarted() const { if (tutorialLevelStarted) tutorialLevelStarted(); }
  void TutorialHidePointers() const { if (tutorialHidePointers) tutorialHidePointers(); }
  void TutorialHideHand() const { if (tutorialHideHand) tutorialHideHand(); }
  void TutorialStartStep1() const { if (tutorialStartStep1) tutorialStartStep1(); }
  void TutorialCloseStepBefore() const { if (tutorialCloseStepBefore) tutorialCloseStepBefore(); }
};
