// Icon catalogues (content/catalogues/<folder>_icons.json).
#include <variant>

#include "FuzzSupport.h"
#include "catalogue/CatalogueJson.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  auto any = ParseAnyIconCatalogue(fuzz::Text(data, size), errors);
  if (!any) return 0;
  std::visit(
      [](auto& catalogue) {
        // decay_t strips the reference from the deduced type, so that its static kCategory can be
        // named.
        constexpr ItemType C = std::decay_t<decltype(catalogue)>::kCategory;
        std::string stored = WriteIconCatalogue(catalogue);
        // A separate list keeps messages of the first parse out of the failure report.
        std::vector<std::string> again;
        auto back = ParseIconCatalogue<C>(stored, again);
        if (!back) fuzz::Fail("the written icon catalogue does not parse: " + again.front() + "\n" + stored);
        // Both sides are written forms, so the input's own spacing or layout cannot cause a
        // mismatch.
        if (WriteIconCatalogue(*back) != stored) fuzz::Fail("the written icon catalogue parses different:\n" + stored);
      },
      *any);
  return 0;
}
