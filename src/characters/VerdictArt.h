// The instant verdict's pictures, drawn in code so no artwork is packaged: a white glyph per item
// category (the label tints it) and the two badges, PERFECT with sparkles cut into it and GOOD a
// plain, duller one, both the shape of the label's own badge.
#pragma once

#include <memory>

#include "core/Enums.h"

namespace engine {
struct Sprite;
}
class GameConfig;

// A new sprite each call.
std::shared_ptr<engine::Sprite> DrawCategoryIcon(ItemType category);
std::shared_ptr<engine::Sprite> DrawVerdictBadge(bool perfect);

// Sets every verdict picture of the configuration the scene has not set.
void PaintVerdictPictures(GameConfig& config);
