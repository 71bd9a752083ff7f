// The calls the screen framework makes into the game's sounds, ads, judging and rating prompt. They
// are the one place these pieces meet the framework, so each is joined here once, not at every
// caller; until a piece is in the game its call does nothing but say so in the log once.
#pragma once

namespace screens {

void PlayClickSound();       // the click every button handler plays first
void PlayDrumSound();        // the curtain's drum roll
void ShowMRECAd(bool show);  // the placement controller's medium-rectangle ad
void JudgeAll();             // the map judges and ranks every contestant
void ShowRatePopup();        // the store-rating popup

}  // namespace screens
