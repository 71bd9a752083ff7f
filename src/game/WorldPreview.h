// World views for --preview: the store from the shopping camera with items on its shelves, the store
// from above, the hair-desk and skin-capsule close-ups, the ceremony, and each stage map from the stage
// camera. The screens are put away so the world shows.
#pragma once

#include <string_view>

#include "engine/Task.h"

namespace engine {
class Runtime;
}

namespace game {

// "store", "store-top", "salon-hair", "salon-skin", "ceremony", "stage-beach", "stage-city",
// "stage-classroom", "stage-dreamworld", "stage-noel".
bool IsWorldPreviewName(std::string_view name);
// Runs once the game scene has started; ends when the view is set up.
engine::Task ShowWorldPreview(engine::Runtime& runtime, std::string name);

}  // namespace game
