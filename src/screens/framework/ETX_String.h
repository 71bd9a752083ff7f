// Sets a text's localisation key through the StringTableEntryReference on the text's object. A text
// without one keeps what it shows; "StringTableEntryReference IS NULL" is logged.
#pragma once

#include <string>

namespace engine {
class Component;
class TextMesh;
}  // namespace engine
namespace engine::ui {
class Text;
}

struct ETX_String {
  static void ChangeReferenStringText(engine::ui::Text* text, const std::string& key);
  // World-space rich text.
  static void ChangeReferenStringPro(engine::TextMesh* text, const std::string& key);
  // Any other text component (whatever implements the runtime's text target).
  static void ChangeReferenStringProUGUI(engine::Component* text, const std::string& key);
};
