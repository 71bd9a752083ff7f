// The cosmetic effects the player can wear: particle effects made in code, one template per effect
// style of the style table, found by the style's content key ("templates/effects/Hearts"). Each
// template's root carries a PlayerEffect saying which of the player's holders it hangs on.
//
//   SceneObject* hearts = EffectTemplate(rt, "templates/effects/Hearts");  // built once, then shared
//
// Templates live as long as the runtime. Pictures (sparkle, heart, petal, ...) are drawn in code.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

// The effect keys this builder knows, in the style table's order.
const std::vector<std::string>& EffectTemplateKeys();

// The template made for `key`; null (and a warning) for a key it does not know.
engine::SceneObject* EffectTemplate(engine::Runtime& runtime, const std::string& key);
