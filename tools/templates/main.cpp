// runway-templates: writes the item template descriptions, content/templates/<folder>/<Type>_deco.json
// and <Type>_item.json, for every member of every item type enumeration, from the designs of
// catalogue/TemplateDesigns.cpp. The files are committed; the game never runs this.
//
//   runway-templates [--content DIR] [--check]
//
// Each record's itemId, typeGroup and template keys come from the packaged catalogue
// (DIR/catalogues/<folder>.json) when it has the record, so that a wearable template's itemId is its
// record's; otherwise the conventional ones are used and the tool says so. --check writes nothing and
// exits 1 when a file is missing or differs from what would be written.
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ItemCategories.h"
#include "catalogue/TemplateDesigns.h"
#include "core/ItemTypes.h"
#include "engine/Json.h"

namespace fs = std::filesystem;

namespace {

// What a catalogue record contributes to a template. The zero and empty defaults mean the record
// had no usable field of that name.
struct RecordFacts {
  int itemId = 0;
  int typeGroup = 0;
  std::string decoKey, itemKey;
};

int Usage() {
  std::fprintf(stderr, "usage: runway-templates [--content DIR] [--check]\n");
  return 2;
}

// The records of one packaged catalogue by type name; empty when there is none.
std::map<std::string, RecordFacts> ReadCatalogue(const fs::path& content, ItemType category, bool& found) {
  std::map<std::string, RecordFacts> records;
  const CategoryNames& names = NamesOf(category);
  std::string error;
  auto doc = engine::ReadJsonFile(content / (std::string(CatalogueKey(category)) + ".json"), &error);
  // The tests run left to right, so the document is only dereferenced once it has been read and
  // the list is known to exist. A catalogue whose list is empty still counts as found, which makes
  // main report each member separately.
  found = doc && doc->is_object() && doc->contains(names.list) && (*doc)[names.list].is_array();
  if (!found) return records;
  for (const auto& r : (*doc)[names.list]) {
    // The type name is the map key, so an entry without one cannot be matched to an enumeration
    // member and is skipped.
    if (!r.is_object() || !r.contains("type") || !r["type"].is_string()) continue;
    RecordFacts f;
    // The type is tested before get, since a mismatched conversion would throw; an itemId written
    // as a string such as "12" leaves the 0 default.
    if (r.contains("itemId") && r["itemId"].is_number_integer()) f.itemId = r["itemId"].get<int>();
    if (r.contains("typeGroup") && r["typeGroup"].is_number_integer())
      f.typeGroup = r["typeGroup"].get<int>();
    if (r.contains("afDeco") && r["afDeco"].is_string()) f.decoKey = r["afDeco"].get<std::string>();
    if (r.contains("afItem") && r["afItem"].is_string()) f.itemKey = r["afItem"].get<std::string>();
    // emplace keeps the existing entry, so when two records share a type name the first in the
    // list wins.
    records.emplace(r["type"].get<std::string>(), f);
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path content = RUNWAY_CONTENT_DIR;
  bool check = false;
  // A trailing --content with no value fails the i + 1 test and ends in Usage, with exit code 2.
  // If the option is repeated, the last directory is used.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--check")
      check = true;
    else if (arg == "--content" && i + 1 < argc)
      content = argv[++i];
    else
      return Usage();
  }

  // Totals over all categories. stale only grows under --check and written only without it.
  int written = 0, unchanged = 0, stale = 0, failures = 0;
  for (const auto& categoryEntry : EnumEntries<ItemType>()) {
    const ItemType category = categoryEntry.value;
    bool haveCatalogue = false;
    std::map<std::string, RecordFacts> records = ReadCatalogue(content, category, haveCatalogue);
    if (!haveCatalogue)
      std::fprintf(stderr, "%s: no catalogue at %s; using the conventional item ids and keys\n",
                   std::string(categoryEntry.name).c_str(),
                   (content / (CatalogueKey(category) + ".json")).c_str());
    // Counts the files compared with the disk for this category, whatever the outcome; a design
    // that does not parse back is left out. Three members whose designs all parse give 6.
    int files = 0;
    // Handles one enumeration member: settles its ids and keys, then produces both its files. It
    // captures by reference, so it adds to the totals and to this category's count.
    auto write = [&](int value, std::string_view name) {
      const std::string typeName(name);
      RecordFacts facts{DefaultItemId(category, value), DefaultTypeGroup(category, value),
                        TemplateKey(category, typeName, TemplatePart::Deco),
                        TemplateKey(category, typeName, TemplatePart::Item)};
      if (auto it = records.find(typeName); it != records.end()) {
        facts.itemId = it->second.itemId;
        facts.typeGroup = it->second.typeGroup;
        // An empty key keeps the conventional one, because the key becomes the file's path below.
        if (!it->second.decoKey.empty()) facts.decoKey = it->second.decoKey;
        if (!it->second.itemKey.empty()) facts.itemKey = it->second.itemKey;
      } else if (haveCatalogue) {
        std::fprintf(stderr, "%s %s: no catalogue record; using the conventional item id and keys\n",
                     std::string(categoryEntry.name).c_str(), typeName.c_str());
      }
      // Both descriptions carry the same itemId and typeGroup; only the design and the destination
      // differ.
      for (TemplateKind kind : {TemplateKind::Deco, TemplateKind::Item}) {
        TemplateDescription d = DesignTemplate(category, value, kind);
        d.itemId = facts.itemId;
        d.typeGroup = facts.typeGroup;
        const std::string text = WriteTemplateDescription(d);
        std::vector<std::string> problems;
        // The text must be readable by the parser before it is compared or written, so a bad
        // design never replaces a file, and it fails a --check run too.
        if (!ParseTemplateDescription(text, problems)) {
          std::fprintf(stderr, "%s: the design does not parse back: %s\n", typeName.c_str(),
                       problems.empty() ? "?" : problems.front().c_str());
          ++failures;
          continue;
        }
        const fs::path path =
            content / ((kind == TemplateKind::Deco ? facts.decoKey : facts.itemKey) + ".json");
        std::string error;
        auto old = engine::ReadFile(path, &error);
        ++files;
        // Identical text is left alone, so a second run over unchanged designs writes nothing. A
        // file that could not be read has no value here and is treated as missing.
        if (old && *old == text) {
          ++unchanged;
          continue;
        }
        if (check) {
          std::fprintf(stderr, "%s is %s\n", path.c_str(), old ? "out of date" : "missing");
          ++stale;
          continue;
        }
        std::error_code ec;
        // The error_code overload does not throw, and ec is not examined: if the directory is
        // still absent, the write that follows reports the failure.
        fs::create_directories(path.parent_path(), ec);
        if (!engine::WriteFileAtomically(path, text, &error)) {
          std::fprintf(stderr, "%s\n", error.c_str());
          ++failures;
          continue;
        }
        ++written;
      }
    };
    // The enumeration type depends on a runtime category, so the visitor passes a tag whose type
    // member names it, and the generic lambda lists that enumeration's entries. The int result is
    // only there to satisfy the visitor and is discarded.
    VisitTypeEnum<int>(category, 0, [&](auto tag) {
      using E = typename decltype(tag)::type;
      for (const auto& entry : EnumEntries<E>()) write(static_cast<int>(entry.value), entry.name);
      return 0;
    });
    std::printf("%s %d\n", std::string(categoryEntry.name).c_str(), files);
  }
  std::string summary = std::to_string(written) + " written, " + std::to_string(unchanged) + " unchanged";
  if (check) summary += ", " + std::to_string(stale) + " out of date";
  std::printf("%s\n", summary.c_str());
  return failures > 0 || stale > 0 ? 1 : 0;
}
