// The dressed figure's skin surface, which the figure's body is turned from (characters/
// CharacterFigure) and which garments that lie on the skin (necklaces, scarves) follow. Sizes are for
// Figure's 1.6 m skeleton; the torso is in the Spine bone's space, the neck in the Neck bone's.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace body_shape {

// The torso's profile, (radius, height) from the crotch up to the base of the neck, turned about the
// spine and flattened front to back by kTorsoDepth.
const std::vector<engine::Vector2>& TorsoProfile();
inline constexpr float kTorsoDepth = 0.86f;
// How much wider the clothing layer (prints, bare legs) is than the skin under it.
inline constexpr float kClothGap = 0.004f;
// The neck: a frustum whose middle is kNeckCentre above the Neck joint.
inline constexpr float kNeckBottomRadius = 0.055f;
inline constexpr float kNeckTopRadius = 0.046f;
inline constexpr float kNeckHeight = 0.13f;
inline constexpr float kNeckCentre = 0.045f;

// The torso profile's radius at a height in spine space; 0 above or below the torso.
float TorsoRadius(float spineY);
// How far the skin of the torso or the neck (whichever is further out) lies from the figure's middle
// line at a height in the Neck bone's space, towards `angle` radians about it (0: the front, +z;
// a quarter turn: +x). 0 where neither is.
float SkinRadius(float neckY, float angle);

}  // namespace body_shape
