// Item catalogues (content/catalogues/<folder>.json).
#include <variant>

#include "FuzzSupport.h"
#include "catalogue/CatalogueJson.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  auto any = ParseAnyCatalogue(fuzz::Text(data, size), errors);
  if (!any) return 0;
  std::visit(
      [](auto& catalogue) {
        // The held alternative's kCategory picks the ParseCatalogue instance at compile time, so
        // the text is read back as the category it was written from.
        constexpr ItemType C = std::decay_t<decltype(catalogue)>::kCategory;
        catalogue.Init();
        // runway-import writes catalogues back: what it writes must parse to the same records.
        std::string stored = WriteCatalogue(catalogue);
        std::vector<std::string> again;
        auto back = ParseCatalogue<C>(stored, again);
        // front() needs a failed parse to have left at least one message in the list.
        if (!back) fuzz::Fail("the written catalogue does not parse: " + again.front() + "\n" + stored);
        // The texts are compared, not the records; Init is called on the first catalogue and not
        // on this one.
        if (WriteCatalogue(*back) != stored) fuzz::Fail("the written catalogue parses different:\n" + stored);
      },
      *any);
  return 0;
}
