// --preview: shows one of the screen framework's panels as soon as the lobby has started and ends the
// run a given time of real time later, so --screenshot catches it at that moment (artwork checks:
// "fade@0.25" is the fade cover half-way in).
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace game {

// "message", "question", "fade", "curtain", "loading", "internet", "novideo", "settings", "language",
// "gameplay", "start", "cabin", "hairsalon", "skinsalon", "rate" (the runway rating with a vote
// given), "end" (the reward panel), and the figure views of FigurePreview.h and the world views of
// WorldPreview.h.
bool IsPreviewName(std::string_view name);
// Call once the first scene is loaded.
void StartPreview(engine::Runtime& runtime, const std::string& name, double seconds);

}  // namespace game
