// Display names of the opponents, shuffled and handed out in order at each level. They stand side by
// side in the ranking, so they must be distinct, and none may read "You" (the player's entry).
#pragma once

#include <array>

namespace NameUtility {

inline constexpr std::array<const char*, 24> NAME_LIST = {
    "Mira",  "Pippa", "Rosie", "Tilly", "Juno", "Hazel", "Ivy",  "Maple", "Sunny", "Poppy", "Willa", "Daisy",
    "Elsie", "Fern",  "Lolo",  "Nell",  "Suki", "Bree",  "Kira", "Opal",  "Wren",  "Zuzu",  "Mabel", "Talia",
};

}  // namespace NameUtility
