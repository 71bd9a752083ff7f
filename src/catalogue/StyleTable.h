// The style table (content/styles/styles.json) and its loading into CustomStyleManager::styleList.
//
//   {"styleList": [
//     {"type": "OutfitPack", "styleId": 0, "currency": "FREE", "icon": "icons/styles/default",
//      "name": "default", "skinColorCode": 0, "emoType": "EmotionBase", "shirtType": "Shirt3", ...},
//     {"type": "Title", "styleId": 1, "currency": "Event", "starRequired": 5, "titTxt": "AMATEUR", ...},
//     {"type": "Effect", "styleId": 4, "currency": "Event", "effectPrefab": "templates/effects/Hearts",
//     ...}]}
//
// Members are StyleData's, enumerations by name, hairColor as {"r", "g", "b", "a"}; a member left out
// keeps StyleData's default. icon and effectPrefab are content keys: the icon becomes a sprite whose
// texture carries the key, and effectPrefab's key is kept beside the style for whoever builds the
// effect templates. Unknown members, names that are no enumeration member, a styleId twice and keys
// the content loader refuses are errors naming the style.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/StyleData.h"
#include "engine/Content.h"

struct StyleEntry {
  StyleData data;
  // Effect styles: the content key of the template effectPrefab is made from; empty otherwise.
  std::string effectKey;
};

std::optional<std::vector<StyleEntry>> ParseStyleTable(std::string_view text,
                                                       std::vector<std::string>& errors);

namespace engine {
class SceneObject;
}

// Makes (or finds) the effect template of an effect style's content key; null when there is none.
using EffectTemplateSource = std::function<engine::SceneObject*(const std::string& key)>;

// Replaces the manager's styleList with the table's styles, in table order. With `effects`, each
// effect style's effectPrefab is the template made for its key (a key without one is warned about).
void FillStyleList(CustomStyleManager& manager, const std::vector<StyleEntry>& table,
                   const EffectTemplateSource& effects = {});

// The parsed table as packaged content (registered by RegisterCatalogueContent).
class StyleTableAsset : public engine::Asset {
 public:
  explicit StyleTableAsset(std::vector<StyleEntry> entries) : entries_(std::move(entries)) {}
  const std::vector<StyleEntry>& entries() const { return entries_; }

 private:
  std::vector<StyleEntry> entries_;
};

inline constexpr std::string_view kStyleTableKey = "styles/styles";
