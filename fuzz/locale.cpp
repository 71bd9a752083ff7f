// Localisation: the locale list (content/locales/locales.json) and the string tables
// (content/locales/<code>.json). Each input is read as both, then its strings are formatted.
#include <exception>

#include "FuzzSupport.h"
#include "engine/ContentJson.h"
#include "engine/Localization.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<engine::JsonAsset> document;
  try {
    document = engine::DecodeJsonAsset(fuzz::Text(data, size));
  } catch (const std::exception&) {
    return 0;  // the loader logs it and the file counts as missing
  }
  engine::Localization::ReadIndex(document.get());
  engine::Localization::StringTable strings;
  if (!engine::Localization::ReadTable("en", document.get(), strings)) return 0;
  const std::vector<std::string> arguments = {"3", "{1}", ""};
  for (const auto& [key, text] : strings) engine::FormatString(text, arguments);
  return 0;
}
