// The images of the feedback effects, drawn in code at 128 x 128 so no artwork is packaged: a gold
// coin, a star, and three happy and three sad faces (each of the three with its own eyes and mouth,
// so a row of emoji does not look copied).
#pragma once

#include <memory>

namespace engine {
struct Sprite;
}

enum class FeedbackArt { Coin, Star, Fun1, Fun2, Fun3, Sad1, Sad2, Sad3 };

// A new sprite each call; the manager makes each once.
std::shared_ptr<engine::Sprite> DrawFeedbackArt(FeedbackArt art);
