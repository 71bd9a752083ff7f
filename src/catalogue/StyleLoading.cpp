/*
 * Reads the style file, parses it and fills the manager's list only once parsing has succeeded, so
 * a failure at either step does not touch the list.
 */
#include "catalogue/StyleLoading.h"

#include <filesystem>

#include "catalogue/StyleTable.h"
#include "engine/Json.h"
#include "engine/Log.h"

bool LoadStyleTable(CustomStyleManager& manager, const std::string& contentRoot,
                    const EffectTemplateSource& effects) {
  std::filesystem::path path = std::filesystem::path(contentRoot) / "styles" / "styles.json";
  std::string error;
  auto text = engine::ReadFile(path, &error);
  if (!text) {
    engine::Log::Error("CustomStyleManager: cannot read the style table: " + error);
    return false;
  }
  std::vector<std::string> errors;
  auto table = ParseStyleTable(*text, errors);
  // Logged before the result is tested, so that each parse problem appears with the file's path.
  for (const std::string& e : errors) engine::Log::Error("CustomStyleManager: " + path.string() + ": " + e);
  if (!table) return false;
  FillStyleList(manager, *table, effects);
  return true;
}
