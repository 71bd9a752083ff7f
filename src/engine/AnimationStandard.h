// The character controller every dressed figure plays: keyframed clips made in code for the bones of
// a Figure, and the states, parameters and transitions the game drives.
//
// States: "Move" (the default; a blend by the float "Speed" from standing idle at 0 to walking at 1),
// "Show" (a twirl that returns to "Move" when it ends), and the looping "Dance", "Excited", "Jump",
// "Cheer", "Cute", "Dancing" and "Dacing". The trigger "StandTrigger" fades from any state back to
// "Move". Animated garments use the same controller on their own skeleton, so that a garment and
// the body restarted in the same frame move together.
//
// Each call builds a new controller; build one per figure height and share it between animators.
#pragma once

#include <memory>

#include "engine/Animation.h"
#include "engine/Figure.h"

namespace engine::StandardAnimations {

inline constexpr const char* kMove = "Move";
inline constexpr const char* kShow = "Show";
inline constexpr const char* kDance = "Dance";
inline constexpr const char* kExcited = "Excited";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kCheer = "Cheer";
inline constexpr const char* kCute = "Cute";
inline constexpr const char* kDancing = "Dancing";
inline constexpr const char* kDacing = "Dacing";
inline constexpr const char* kSpeed = "Speed";
inline constexpr const char* kStandTrigger = "StandTrigger";

std::shared_ptr<AnimatorController> CharacterController(float figureHeight = Figure::kReferenceHeight);

// The clips on their own (hip heights scaled to the figure), for previews and tools.
std::shared_ptr<AnimationClip> Idle(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Walk(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Show(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Dance(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Excited(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Jump(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Cheer(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Cute(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Dancing(float figureHeight = Figure::kReferenceHeight);
std::shared_ptr<AnimationClip> Dacing(float figureHeight = Figure::kReferenceHeight);

}  // namespace engine::StandardAnimations
