// Colours, sizes and draw orders of the framework's own panels (message, question, fade cover,
// curtain), kept together so they can follow the screens' shared style in one edit.
#pragma once

#include "engine/Math.h"

namespace framework_look {

// Canvas draw orders: the curtain over the screens, the fade cover over all screens, the question
// over the cover's place, messages over everything.
constexpr int kCurtainOrder = 40;
constexpr int kCoverOrder = 900;
constexpr int kQuestionOrder = 950;
constexpr int kMessageOrder = 1000;

inline const engine::Color kInk{0.24f, 0.09f, 0.20f, 1};     // dark plum text
inline const engine::Color kPaper{1.0f, 0.97f, 0.98f, 1};    // panel white
inline const engine::Color kAccent{0.93f, 0.35f, 0.58f, 1};  // the game's pink
inline const engine::Color kQuiet{0.80f, 0.74f, 0.79f, 1};   // secondary button
inline const engine::Color kMessageBack{0.24f, 0.09f, 0.20f, 0.92f};
inline const engine::Color kDim{0.05f, 0.02f, 0.05f, 0.55f};  // under a question
// The fade cover is the loading screen's pink, so a reload under it looks like loading.
inline const engine::Color kCover{0.98f, 0.80f, 0.87f, 1};
inline const engine::Color kVelvet{0.62f, 0.06f, 0.12f, 1};  // curtain folds, light and dark
inline const engine::Color kVelvetDark{0.45f, 0.03f, 0.09f, 1};
inline const engine::Color kGold{0.93f, 0.74f, 0.30f, 1};

constexpr float kBodySize = 54;
constexpr float kTitleSize = 64;
constexpr float kButtonTextSize = 56;

}  // namespace framework_look
