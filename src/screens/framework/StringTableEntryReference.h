// The localised-text part every translated text object carries, over the runtime's LocalizedText
// (which follows the locale and writes the string into the object's text). On top it gives the text
// the screen manager's font and one argument, `index`, put in when enabled.
//
//   label->AddComponent<StringTableEntryReference>();         // takes the text and LocalizedText beside it
//   ETX_String::ChangeReferenStringText(label, "ui_music");   // from anywhere that holds only the text
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {
class LocalizedText;
class TextMesh;
}  // namespace engine
namespace engine::ui {
class Text;
}

class StringTableEntryReference : public engine::Component {
 public:
  engine::Handle<engine::LocalizedText> localString;  // added beside it when missing
  engine::Handle<engine::ui::Text> textComp;          // plain text, if any
  engine::Handle<engine::TextMesh> textPro;           // rich (world-space) text, if any
  int index = 0;

  // Sets the entry key and refreshes at once.
  void ChangeReferenString(const std::string& stringRef);
  // Replaces the first argument and refreshes.
  void SetStringArguments(const std::string& s);

  std::string TypeName() const override { return "StringTableEntryReference"; }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void Bind();
  engine::Task ie_SetFonts();
};
