// Names of the character animation states played as reactions (a verdict, a rank, a reward).
#pragma once

namespace AnimUtility {

inline constexpr const char* DANCE = "Dance";
inline constexpr const char* EXCITED = "Excited";
inline constexpr const char* JUMP = "Jump";
inline constexpr const char* CHEER = "Cheer";
inline constexpr const char* CUTE = "Cute";

}  // namespace AnimUtility
