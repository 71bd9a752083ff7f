/*
 * Keeps the font, key and first argument of a translated text object up to date. Bind finds the
 * parts on the same object; Awake and both setters call it, and it looks up just the handles that
 * are still empty. The ETX_String functions reach this component from a bare text and log a
 * warning when there is none.
 */
#include "screens/framework/StringTableEntryReference.h"

#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Text.h"
#include "screens/framework/ETX_String.h"
#include "screens/framework/UIManager.h"

void StringTableEntryReference::Awake() { Bind(); }

// Also on a key set before the object was first active, so the key is not lost.
void StringTableEntryReference::Bind() {
  if (!textComp) textComp = gameObject()->GetComponent<engine::ui::Text>();
  if (!textPro) textPro = gameObject()->GetComponent<engine::TextMesh>();
  if (!localString) {
    auto* local = gameObject()->GetComponent<engine::LocalizedText>();
    localString = local ? local : gameObject()->AddComponent<engine::LocalizedText>();
  }
}

void StringTableEntryReference::Start() { StartTask(ie_SetFonts()); }

engine::Task StringTableEntryReference::ie_SetFonts() {
  // A text may start before the screen manager exists, so the font waits for it.
  co_await engine::WaitUntil([] { return UIManager::ins() != nullptr; });
  UIManager& ui = *UIManager::ins();
  if (textComp && !ui.linotteBoldSDF.empty()) textComp->font = ui.linotteBoldSDF;
  if (textPro && !ui.linotteBoldSDFPro.empty()) textPro->font = ui.linotteBoldSDFPro;
}

void StringTableEntryReference::OnEnable() {
  // Passes a whole new list, so an argument set earlier through SetStringArguments gives way to
  // index at the next enable.
  if (localString) localString->SetArguments({std::to_string(index)});
}

void StringTableEntryReference::ChangeReferenString(const std::string& stringRef) {
  Bind();
  if (localString) localString->SetKey(stringRef);
}

void StringTableEntryReference::SetStringArguments(const std::string& s) {
  Bind();
  engine::LocalizedText* local = localString.get();
  if (!local) return;
  // Edits a copy so that later arguments survive: {"3", "x"} given "5" becomes {"5", "x"}.
  std::vector<std::string> arguments = local->arguments;
  if (arguments.empty())
    arguments.push_back(s);
  else
    arguments[0] = s;
  local->SetArguments(std::move(arguments));
}

void StringTableEntryReference::OnRemap(const engine::Remap& remap) {
  remap(localString);
  remap(textComp);
  remap(textPro);
}

namespace {

// A null text takes the same path as a text without the component.
void ChangeOn(engine::Component* text, const std::string& key) {
  StringTableEntryReference* ref =
      text ? text->gameObject()->GetComponent<StringTableEntryReference>() : nullptr;
  if (!ref) {
    engine::Log::Warning("StringTableEntryReference IS NULL");
    return;
  }
  ref->ChangeReferenString(key);
}

}  // namespace

void ETX_String::ChangeReferenStringText(engine::ui::Text* text, const std::string& key) {
  ChangeOn(text, key);
}
void ETX_String::ChangeReferenStringPro(engine::TextMesh* text, const std::string& key) {
  ChangeOn(text, key);
}
void ETX_String::ChangeReferenStringProUGUI(engine::Component* text, const std::string& key) {
  ChangeOn(text, key);
}
