// What the framework's own panels need beyond the screens' shared style (src/screens/framework/Style.h):
// their draw orders and the curtain's velvet, which no other screen uses.
#pragma once

#include "engine/Math.h"

namespace framework_look {

// Canvas draw orders: the curtain over the screens, the fade cover over all screens, the question
// over the cover's place, messages over everything.
constexpr int kCurtainOrder = 40;
constexpr int kCoverOrder = 900;
constexpr int kQuestionOrder = 950;
constexpr int kMessageOrder = 1000;

// The curtain's folds, light and dark, and the shadow along each fold's inner edge.
inline const engine::Color kVelvet{0.62f, 0.06f, 0.12f, 1};
inline const engine::Color kVelvetDark{0.45f, 0.03f, 0.09f, 1};
inline const engine::Color kVelvetShade{0.2f, 0.0f, 0.04f, 0.35f};

}  // namespace framework_look
