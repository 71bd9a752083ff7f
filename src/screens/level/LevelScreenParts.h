// Pieces the level's screens share: the theme caption and picture, and the frozen countdown.
#pragma once

namespace engine {
class Runtime;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace screens {

// The level theme's name ("key_theme_<name>", localised) and picture; the picture hides without one.
void ShowLevelTheme(engine::ui::Text* title, engine::ui::Image* icon);
// Whole seconds of the gameplay countdown, truncated, while it is not 0.
void ShowCountdown(engine::Runtime& runtime, engine::ui::Text* timer);

}  // namespace screens
