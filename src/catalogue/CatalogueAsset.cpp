/*
 * Teaches the content loader to build four asset types from JSON: item catalogues, icon
 * catalogues, the style table and the theme table. Their decoders work alike: a parser returns
 * records or fills a list of problems, and Refuse turns that list into the exception that fails
 * the load.
 */
#include "catalogue/CatalogueAsset.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/CatalogueJson.h"
#include "catalogue/StyleTable.h"
#include "catalogue/ThemeData.h"

namespace {

// A badly broken file names its first problems and counts the rest, to keep the line readable.
[[noreturn]] void Refuse(const std::vector<std::string>& errors) {
  constexpr std::size_t kShown = 10;
  std::string message;
  // With 13 problems, the first ten are joined by "; " and the line ends in "; and 3 more
  // problems".
  for (std::size_t i = 0; i < errors.size() && i < kShown; ++i) message += (i == 0 ? "" : "; ") + errors[i];
  if (errors.size() > kShown) message += "; and " + std::to_string(errors.size() - kShown) + " more problems";
  // A parser may fail without naming a problem; the exception still needs a text.
  throw std::runtime_error(message.empty() ? "unreadable" : message);
}

}  // namespace

void RegisterCatalogueContent(engine::ContentLoader& loader) {
  // The four types share ".json", so the asset type asked for decides the parser, not the file
  // name.
  loader.RegisterType<CatalogueAsset>(
      {.decode = [](const std::string&, std::string bytes) -> std::shared_ptr<engine::Asset> {
         // Local to the call, so decodes running on different workers share no state.
         std::vector<std::string> errors;
         auto catalogue = ParseAnyCatalogue(bytes, errors);
         // Refuse throws, so the dereference below is reached only with a parsed catalogue.
         if (!catalogue) Refuse(errors);
         return std::make_shared<CatalogueAsset>(std::move(*catalogue));
       },
       .extensions = {".json"}});
  loader.RegisterType<IconCatalogueAsset>(
      {.decode = [](const std::string&, std::string bytes) -> std::shared_ptr<engine::Asset> {
         std::vector<std::string> errors;
         auto catalogue = ParseAnyIconCatalogue(bytes, errors);
         if (!catalogue) Refuse(errors);
         return std::make_shared<IconCatalogueAsset>(std::move(*catalogue));
       },
       .extensions = {".json"}});
  loader.RegisterType<StyleTableAsset>(
      {.decode = [](const std::string&, std::string bytes) -> std::shared_ptr<engine::Asset> {
         std::vector<std::string> errors;
         auto styles = ParseStyleTable(bytes, errors);
         if (!styles) Refuse(errors);
         return std::make_shared<StyleTableAsset>(std::move(*styles));
       },
       .extensions = {".json"}});
  loader.RegisterType<ThemeTableAsset>(
      {.decode = [](const std::string&, std::string bytes) -> std::shared_ptr<engine::Asset> {
         std::vector<std::string> errors;
         auto themes = ParseThemeTable(bytes, errors);
         if (!themes) Refuse(errors);
         return std::make_shared<ThemeTableAsset>(std::move(*themes));
       },
       .extensions = {".json"}});
}
