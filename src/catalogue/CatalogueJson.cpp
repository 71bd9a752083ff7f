/*
 * Converts catalogues and icon catalogues between JSON text and the typed records of a category. A
 * parse turns the text into a JSON tree, picks the single list member out of it and reads the
 * entries through a RecordReader, with messages going to the caller's errors vector. The ParseAny
 * functions first find the category from the member name, then run the same typed reader. Writing
 * builds the text by hand, which fixes member order and line breaks. Reader and writer must agree
 * on member names, because the reader refuses members it does not know.
 */
#include "catalogue/CatalogueJson.h"

#include <array>
#include <map>
#include <nlohmann/json.hpp>

#include "catalogue/RecordReader.h"
#include "engine/Json.h"

namespace {

using json = nlohmann::json;

std::string QuoteValue(const json& value) { return RecordReader::QuoteJson(value); }
std::string Quote(std::string_view text) { return RecordReader::QuoteText(text); }
bool IsInt32(const json& value) { return RecordReader::IsInt32(value); }

// Appends each sound entry to out and counts its theme in seen; after the loop, a theme with a
// count of zero is reported as missing. A faulty entry is not counted, so a lone {"theme":
// "Modern", "score": "x"} gives two messages: one for the score, and one that Modern has no score.
void ReadScores(RecordReader& reader, const json& list, std::vector<ThemeScoreMapping>& out) {
  if (!list.is_array()) return reader.Problem("\"mappingList\" must be a list, not " + QuoteValue(list));
  // Indexed by enum value, so the values of ThemePool must run from 0 to the count minus 1 without
  // gaps.
  std::array<int, EnumCount<ThemePool>()> seen{};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    const std::string place = "mappingList[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      reader.Problem(place + " must be an object, not " + QuoteValue(entry));
      continue;
    }
    ThemeScoreMapping mapping;
    // Delays the rejection until the whole entry has been checked, so an unknown member, a bad
    // theme and a bad score in one entry are reported together.
    bool good = true;
    for (const auto& [name, value] : entry.items())
      if (name != "theme" && name != "score") {
        reader.Problem(place + ": unknown member " + Quote(name));
        good = false;
      }
    auto theme = entry.find("theme");
    // The type is tested before get, which throws when the JSON value is not a string.
    if (theme == entry.end() || !theme->is_string()) {
      reader.Problem(place + ": \"theme\" must be a theme name");
      good = false;
    } else if (auto value = EnumFromString<ThemePool>(theme->get<std::string>())) {
      mapping.theme = *value;
    } else {
      reader.Problem(place + ": unknown theme " + QuoteValue(*theme));
      good = false;
    }
    auto score = entry.find("score");
    // get<int> would quietly cut off a fraction or mangle a number too large for an int, so this
    // check has to come first.
    if (score == entry.end() || !IsInt32(*score)) {
      reader.Problem(place + ": \"score\" must be a whole number");
      good = false;
    } else {
      mapping.score = score->get<int>();
    }
    if (!good) continue;
    // The comparison uses the count before this entry: 0 for the first, 1 for the second, which is
    // reported, and 2 for the third, which is not. A theme listed four times therefore gives one
    // message.
    if (seen[static_cast<int>(mapping.theme)]++ == 1)
      reader.Problem("mappingList names " + std::string(ToString(mapping.theme)) + " twice");
    out.push_back(mapping);
  }
  for (const auto& entry : EnumEntries<ThemePool>())
    if (seen[static_cast<int>(entry.value)] == 0)
      reader.Problem("mappingList has no score for " + std::string(entry.name));
}

// The list member of a stored catalogue; null (with the reason) when the document is not one.
const json* ListMember(const json& doc, std::string_view list, std::vector<std::string>& errors) {
  if (!doc.is_object()) {
    errors.push_back("expected an object with the member " + QuoteValue(list));
    return nullptr;
  }
  // Unknown members do not end the check, so a misspelt list name gives both halves of the story:
  // {"listHats": []} read for listHat reports the unknown listHats and the absent listHat.
  bool good = true;
  for (const auto& [name, value] : doc.items())
    if (name != list) {
      errors.push_back("unknown member " + Quote(name) + " (expected only " + Quote(list) + ")");
      good = false;
    }
  auto it = doc.find(list);
  if (it == doc.end()) {
    errors.push_back("expected the member " + QuoteValue(list));
    return nullptr;
  }
  if (!it->is_array()) {
    errors.push_back(Quote(list) + " must be a list");
    return nullptr;
  }
  // The pointer leads into doc, so it is good only while the caller keeps doc alive and unchanged.
  // A proper list with an unknown member beside it still gives null.
  return good ? &*it : nullptr;
}

// Each record must pass its own checks, then be the first with its type, then the first with its
// itemId, before it joins the catalogue; accepted records keep the order of the document. The
// score tables are not built here, so Init() still has to run on the result.
template <ItemType C>
std::optional<ScriptableCatalogue<C>> CatalogueFromJson(const json& doc, std::vector<std::string>& errors) {
  using Record = ItemData<C>;
  using TypeEnum = TypeEnumOf<C>;
  const std::string_view listName = NamesOf(C).list;
  const std::string enumName = std::string(ToString(C)) + "Type";
  // The vector may already hold messages from earlier work; only growth beyond this size counts as
  // a failure of this parse.
  const std::size_t before = errors.size();
  const json* list = ListMember(doc, listName, errors);
  if (!list) return std::nullopt;

  ScriptableCatalogue<C> catalogue;
  // Both maps hold the index in the JSON list, not the position in Records(): skipped records
  // would shift the latter, and the messages must point at the place in the document.
  std::map<TypeEnum, std::size_t> typeAt;
  std::map<int, std::size_t> idAt;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& object = (*list)[i];
    const std::string place = std::string(listName) + "[" + std::to_string(i) + "]";
    RecordReader reader(object, place, errors);
    if (!object.is_object()) {
      reader.Problem("a record must be an object, not " + QuoteValue(object));
      continue;
    }
    Record record;
    // The type is read first so that messages about the other members can name it. When it cannot
    // be read, they carry the bare place, such as listHat[12].
    if (reader.Enum("type", enumName, record.type))
      reader.Rename(place + " (" + std::string(ToString(record.type)) + ")");
    // The permitted members depend on the category: where there is no type group, a typeGroup
    // member is reported as unknown rather than ignored.
    if constexpr (HasTypeGroup(C)) {
      reader.OnlyMembers(
          {"type", "itemId", "currency", "price", "typeGroup", "mappingList", "afDeco", "afItem"});
      reader.Int("typeGroup", record.typeGroup);
    } else {
      reader.OnlyMembers({"type", "itemId", "currency", "price", "mappingList", "afDeco", "afItem"});
    }
    reader.Int("itemId", record.itemId);
    reader.Enum("currency", "currency", record.currency);
    reader.Int("price", record.price);
    if (const json* scores = reader.Member("mappingList")) ReadScores(reader, *scores, record.mappingList);
    reader.Key("afDeco", record.afDeco.key);
    reader.Key("afItem", record.afItem.key);
    // A record that fails its own checks leaves no trace in typeAt or idAt, so a later record with
    // the same type is not reported as its duplicate.
    if (!reader.ok()) continue;

    // try_emplace leaves an existing entry alone, so it->second is the earlier index. With Bow5 at
    // 3 and again at 7, record 7 is reported as "type Bow5 is also listHat[3]".
    if (auto [it, added] = typeAt.try_emplace(record.type, i); !added) {
      reader.Problem("type " + std::string(ToString(record.type)) + " is also " + std::string(listName) +
                     "[" + std::to_string(it->second) + "]");
      continue;
    }
    // Reached only by a record with a new type, so one that repeats both type and itemId gets just
    // the type message. A record refused here keeps its place in typeAt.
    if (auto [it, added] = idAt.try_emplace(record.itemId, i); !added) {
      reader.Problem("itemId " + std::to_string(record.itemId) + " is also that of " + std::string(listName) +
                     "[" + std::to_string(it->second) + "]");
      continue;
    }
    catalogue.Records().push_back(std::move(record));
  }
  // Faulty records were skipped above, so the catalogue may be short; this turns any such case
  // into no result.
  if (errors.size() != before) return std::nullopt;
  return catalogue;
}

// Follows the steps of CatalogueFromJson with two members per entry. Only the type has to be
// unique; two types may share one icon key.
template <ItemType C>
std::optional<ScriptableIconCatalogue<C>> IconCatalogueFromJson(const json& doc,
                                                                std::vector<std::string>& errors) {
  using TypeEnum = TypeEnumOf<C>;
  const std::string_view listName = NamesOf(C).iconList;
  const std::string enumName = std::string(ToString(C)) + "Type";
  const std::size_t before = errors.size();
  const json* list = ListMember(doc, listName, errors);
  if (!list) return std::nullopt;

  ScriptableIconCatalogue<C> catalogue;
  std::map<TypeEnum, std::size_t> typeAt;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& object = (*list)[i];
    const std::string place = std::string(listName) + "[" + std::to_string(i) + "]";
    RecordReader reader(object, place, errors);
    if (!object.is_object()) {
      reader.Problem("an entry must be an object, not " + QuoteValue(object));
      continue;
    }
    IconData<C> entry;
    if (reader.Enum("type", enumName, entry.type))
      reader.Rename(place + " (" + std::string(ToString(entry.type)) + ")");
    reader.OnlyMembers({"type", "icon"});
    reader.Key("icon", entry.icon);
    if (!reader.ok()) continue;
    if (auto [it, added] = typeAt.try_emplace(entry.type, i); !added) {
      reader.Problem("type " + std::string(ToString(entry.type)) + " is also " + std::string(listName) + "[" +
                     std::to_string(it->second) + "]");
      continue;
    }
    catalogue.Records().push_back(std::move(entry));
  }
  if (errors.size() != before) return std::nullopt;
  return catalogue;
}

std::optional<json> ParseDocument(std::string_view text, std::vector<std::string>& errors) {
  std::string reason;
  auto doc = engine::ParseJson(text, &reason);
  if (!doc) errors.push_back("not JSON: " + reason);
  return doc;
}

// The category whose list member the document holds, looked up with `listOf`.
template <class ListOf>
std::optional<ItemType> CategoryOfDocument(const json& doc, ListOf listOf, std::vector<std::string>& errors) {
  // Members are visited in key order and the first match decides. If a document holds the lists of
  // two categories, ListMember later refuses the second as unknown. A document that is not an
  // object falls through to the message below.
  if (doc.is_object())
    for (const auto& [name, value] : doc.items())
      for (const auto& entry : EnumEntries<ItemType>())
        if (listOf(entry.value) == name) return entry.value;
  std::string expected;
  for (const auto& entry : EnumEntries<ItemType>())
    expected += (expected.empty() ? "" : ", ") + std::string(listOf(entry.value));
  errors.push_back("expected an object with one of the members " + expected);
  return std::nullopt;
}

// The stored form's strings, whole and escaped.
std::string Exact(std::string_view text) {
  // The result includes the quotation marks. Text outside ASCII stays as UTF-8, and invalid bytes
  // become the replacement character, where the default handler would throw.
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

void AppendKey(std::string& out, std::string_view name, const std::string& value) {
  out += Exact(name) + ": " + Exact(value);
}

}  // namespace

template <ItemType C>
std::optional<ScriptableCatalogue<C>> ParseCatalogue(std::string_view text,
                                                     std::vector<std::string>& errors) {
  auto doc = ParseDocument(text, errors);
  if (!doc) return std::nullopt;
  return CatalogueFromJson<C>(*doc, errors);
}

template <ItemType C>
std::optional<ScriptableIconCatalogue<C>> ParseIconCatalogue(std::string_view text,
                                                             std::vector<std::string>& errors) {
  auto doc = ParseDocument(text, errors);
  if (!doc) return std::nullopt;
  return IconCatalogueFromJson<C>(*doc, errors);
}

std::optional<AnyCatalogue> ParseAnyCatalogue(std::string_view text, std::vector<std::string>& errors) {
  auto doc = ParseDocument(text, errors);
  if (!doc) return std::nullopt;
  auto category = CategoryOfDocument(
      *doc, [](ItemType c) { return NamesOf(c).list; }, errors);
  if (!category) return std::nullopt;
  std::optional<AnyCatalogue> result;
  // Turns the run-time category into a template argument: the lambda is instantiated per category,
  // and the one equal to *category does the parse. If that parse fails, result stays empty and the
  // reasons are in errors.
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    if (C != *category) return;
    if (auto catalogue = CatalogueFromJson<C>(*doc, errors))
      result.emplace(std::in_place_type<ScriptableCatalogue<C>>, std::move(*catalogue));
  });
  return result;
}

// Matches icon list names only, so a document with listHat is refused here with a message naming
// the icon lists it could have held.
std::optional<AnyIconCatalogue> ParseAnyIconCatalogue(std::string_view text,
                                                      std::vector<std::string>& errors) {
  auto doc = ParseDocument(text, errors);
  if (!doc) return std::nullopt;
  auto category = CategoryOfDocument(
      *doc, [](ItemType c) { return NamesOf(c).iconList; }, errors);
  if (!category) return std::nullopt;
  std::optional<AnyIconCatalogue> result;
  ForEachCategory([&]<ItemType C>(CategoryTag<C>) {
    if (C != *category) return;
    if (auto catalogue = IconCatalogueFromJson<C>(*doc, errors))
      result.emplace(std::in_place_type<ScriptableIconCatalogue<C>>, std::move(*catalogue));
  });
  return result;
}

// Text is joined piece by piece because a json object would sort its members by name. Nothing is
// checked on the way out: a catalogue with a repeated type is written as it stands, and
// ParseCatalogue then refuses the text.
template <ItemType C>
std::string WriteCatalogue(const ScriptableCatalogue<C>& catalogue) {
  const auto& records = catalogue.Records();
  std::string out = "{\n  " + Exact(NamesOf(C).list) + ": [";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ItemData<C>& r = records[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"type\": " + Exact(ToString(r.type)) + ", \"itemId\": " + std::to_string(r.itemId) +
           ", \"currency\": " + Exact(ToString(r.currency)) + ", \"price\": " + std::to_string(r.price);
    // Must use the same condition as the reader, which refuses typeGroup in the other categories.
    if constexpr (HasTypeGroup(C)) out += ", \"typeGroup\": " + std::to_string(r.typeGroup);
    out += ",\n     \"mappingList\": [";
    for (std::size_t m = 0; m < r.mappingList.size(); ++m) {
      out += m == 0 ? "" : ", ";
      out += "{\"theme\": " + Exact(ToString(r.mappingList[m].theme)) +
             ", \"score\": " + std::to_string(r.mappingList[m].score) + "}";
    }
    out += "],\n     ";
    AppendKey(out, "afDeco", r.afDeco.key);
    out += ", ";
    AppendKey(out, "afItem", r.afItem.key);
    out += "}";
  }
  // An empty catalogue closes its bracket on the same line, as "listHat": [], while a filled one
  // puts the bracket on a line of its own.
  out += records.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

template <ItemType C>
std::string WriteIconCatalogue(const ScriptableIconCatalogue<C>& catalogue) {
  const auto& records = catalogue.Records();
  std::string out = "{\n  " + Exact(NamesOf(C).iconList) + ": [";
  for (std::size_t i = 0; i < records.size(); ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    out += "{\"type\": " + Exact(ToString(records[i].type)) + ", ";
    AppendKey(out, "icon", records[i].icon);
    out += "}";
  }
  out += records.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

// The templates are defined in this source, so callers elsewhere can link only to the instances
// made here. A further template declared in the header needs its own line in this macro.
#define RUNWAY_CATALOGUE_JSON_INSTANCES_(Category, ...)                                                    \
  template std::optional<ScriptableCatalogue<ItemType::Category>> ParseCatalogue<ItemType::Category>(      \
      std::string_view, std::vector<std::string>&);                                                        \
  template std::optional<ScriptableIconCatalogue<ItemType::Category>>                                      \
  ParseIconCatalogue<ItemType::Category>(std::string_view, std::vector<std::string>&);                     \
  template std::string WriteCatalogue<ItemType::Category>(const ScriptableCatalogue<ItemType::Category>&); \
  template std::string WriteIconCatalogue<ItemType::Category>(                                             \
      const ScriptableIconCatalogue<ItemType::Category>&);
// Expands to four instances per category in the list, so a category added there needs no change
// here.
RUNWAY_ITEM_CATEGORIES(RUNWAY_CATALOGUE_JSON_INSTANCES_)
#undef RUNWAY_CATALOGUE_JSON_INSTANCES_
