// Item template descriptions (content/templates/<folder>/<type>_{deco,item}.json), read and planned
// as a content worker does.
#include "FuzzSupport.h"
#include "catalogue/TemplateDescription.h"
#include "catalogue/TemplateGeometry.h"

RUNWAY_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> problems;
  auto description = ParseTemplateDescription(fuzz::Text(data, size), problems);
  if (!description) return 0;
  std::string stored = WriteTemplateDescription(*description);
  std::vector<std::string> again;
  auto back = ParseTemplateDescription(stored, again);
  if (!back) fuzz::Fail("the written description does not parse: " + again.front() + "\n" + stored);
  if (WriteTemplateDescription(*back) != stored) fuzz::Fail("the written description parses different:\n" + stored);
  // A geometry of its own, so that the meshes of earlier inputs do not pile up in its caches.
  TemplateGeometry geometry;
  geometry.Plan(*description);
  return 0;
}
