// The pictures of the level themes and of the theme not chosen yet, painted in code on a round badge
// (a 24-unit grid, like the icons) the first time each is asked for.
#pragma once

#include <memory>

#include "core/Enums.h"

namespace engine {
struct Sprite;
}

namespace style {

std::shared_ptr<engine::Sprite> ThemePicture(ThemePool theme);
// A question mark on the badge: the start screen before its roulette.
std::shared_ptr<engine::Sprite> RandomThemePicture();

}  // namespace style
