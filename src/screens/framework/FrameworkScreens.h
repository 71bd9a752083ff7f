// Builds the framework's panels into the game scene: the message popup, the back key's question,
// the fade cover and the curtain, and hands them to the screen manager.
#pragma once

namespace engine {
class Runtime;
}
namespace engine::ui {
class UiAnimationSet;
}

#include <memory>

class UIManager;
class MessagePopup;
class ScreenSwitch;
class CanvasCurtain;

namespace screens {

MessagePopup* BuildMessagePopup(engine::Runtime& rt);
MessagePopup* BuildQuestionPopup(engine::Runtime& rt);
ScreenSwitch* BuildScreenSwitch(engine::Runtime& rt);
CanvasCurtain* BuildCanvasCurtain(engine::Runtime& rt);
// The drapes' "animation2" (they close) and "animation3" (they open).
std::shared_ptr<const engine::ui::UiAnimationSet> CurtainAnimations();
// All of the above, set on `ui`.
void BuildScreenFramework(engine::Runtime& rt, UIManager& ui);

}  // namespace screens
