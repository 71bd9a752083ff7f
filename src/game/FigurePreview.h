// Views of the dressed figures for --preview and --screenshot, in a small photo studio built away from
// the store (its own camera, lights, floor and backdrop; the screens' overlays are hidden while it
// shows): "figure" is the bare body; "outfit1", "outfit2" and "outfit3" are the player in three full
// outfits of the style table; "effect1" … "effect7" the player in the first outfit wearing each
// cosmetic effect (the fourth, wings of light, from behind); "dance", "cheer" and "walk" the player
// dressed and in motion (garments move with the body); "cast" the six contestants side by side as a
// level starts them; "shopping" the six in the store, eight seconds into shopping. A "-q" after a
// figure or an outfit shows it from three quarters.
#pragma once

#include <string_view>

#include "engine/Task.h"

namespace engine {
class Runtime;
class Component;
}  // namespace engine

namespace game {

bool IsFigurePreviewName(std::string_view name);
// Builds the view; await it from a preview task once the game scene has started (it ends when the
// view is ready). `owner` carries what keeps the screens' overlays hidden.
engine::Task ShowFigurePreview(engine::Runtime& runtime, engine::Component& owner, std::string name);

}  // namespace game
