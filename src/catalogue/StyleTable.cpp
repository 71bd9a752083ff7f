/*
 * Turns the text of the style table into entries and copies them into the manager's list.
 * ParseStyleTable checks the outer shape, then reads style after style through a RecordReader that
 * reports into the caller's error list; it carries on after a bad style, so one run can show
 * several problems, but a single one voids the whole table. FillStyleList takes the finished
 * entries and, when given a source of templates, turns their effect keys into scene objects.
 * Parsing therefore needs no effect templates.
 */
#include "catalogue/StyleTable.h"

#include <map>
#include <nlohmann/json.hpp>

#include "catalogue/ItemCategories.h"
#include "catalogue/RecordReader.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace {

using json = nlohmann::json;

// The name an enumeration goes by in problems, chosen at compile time. The last branch takes every
// type without a category other than StyleType, so a further enumeration of that sort needs a
// branch of its own.
template <class E>
std::string EnumLabel() {
  if constexpr (requires { CategoryFor<E>::value; })
    return std::string(ToString(CategoryOf<E>)) + "Type";
  else if constexpr (std::is_same_v<E, StyleType>)
    return "StyleType";
  else
    return "currency";
}

// An absent member leaves `out` alone, which is how StyleData's default survives.
template <class E>
void OptionalEnum(RecordReader& r, std::string_view name, E& out) {
  if (r.Has(name)) r.Enum(name, EnumLabel<E>(), out);
}

void ReadStyle(RecordReader& r, const json& object, StyleEntry& entry) {
  StyleData& s = entry.data;
  // styleId is listed although ParseStyleTable has already read it; without it here, each style's
  // own id would count as unknown.
  r.OnlyMembers({"type",     "styleId",          "currency",      "icon",     "name",      "starRequired",
                 "titTxt",   "effectPrefab",     "skinColorCode", "emoType",  "shirtType", "skirtType",
                 "hairType", "isUseDefaultHair", "hairColor",     "shoeType", "dressType", "glassType",
                 "neckType", "hatType"});
  r.Enum("type", EnumLabel<StyleType>(), s.type);
  r.Enum("currency", EnumLabel<Currency>(), s.currency);
  if (r.Has("icon")) {
    std::string key;
    if (r.Key("icon", key)) s.icon = SpriteForKey(key);
  }
  if (r.Has("name")) r.String("name", s.name);
  if (r.Has("starRequired")) r.Int("starRequired", s.starRequired);
  if (r.Has("titTxt")) r.String("titTxt", s.titTxt);
  // The key goes into the entry, not the style: effectPrefab is set later, by FillStyleList.
  if (r.Has("effectPrefab")) r.Key("effectPrefab", entry.effectKey);
  if (r.Has("skinColorCode") && r.Int("skinColorCode", s.skinColorCode) && s.skinColorCode < 0)
    r.Problem("\"skinColorCode\" indexes the skin colours and cannot be negative");
  OptionalEnum(r, "emoType", s.emoType);
  OptionalEnum(r, "shirtType", s.shirtType);
  OptionalEnum(r, "skirtType", s.skirtType);
  OptionalEnum(r, "hairType", s.hairType);
  if (r.Has("isUseDefaultHair")) r.Bool("isUseDefaultHair", s.isUseDefaultHair);
  if (const json* colour = r.Has("hairColor") ? r.Member("hairColor") : nullptr) {
    if (!colour->is_object()) {
      r.Problem("\"hairColor\" must be an object with \"r\", \"g\", \"b\" and \"a\"");
    } else {
      RecordReader c = r.Child(*colour, "hairColor");
      c.OnlyMembers({"r", "g", "b", "a"});
      c.Float("r", s.hairColor.r);
      c.Float("g", s.hairColor.g);
      c.Float("b", s.hairColor.b);
      c.Float("a", s.hairColor.a);
    }
  }
  OptionalEnum(r, "shoeType", s.shoeType);
  OptionalEnum(r, "dressType", s.dressType);
  OptionalEnum(r, "glassType", s.glassType);
  OptionalEnum(r, "neckType", s.neckType);
  OptionalEnum(r, "hatType", s.hatType);
}

}  // namespace

std::optional<std::vector<StyleEntry>> ParseStyleTable(std::string_view text,
                                                       std::vector<std::string>& errors) {
  // The caller's list may already hold problems, so failure is judged by growth: 2 on entry and 3
  // at the end means this table is bad.
  const std::size_t before = errors.size();
  std::string reason;
  auto doc = engine::ParseJson(text, &reason);
  if (!doc) {
    errors.push_back("not JSON: " + reason);
    return std::nullopt;
  }
  // Tested from left to right, so the member is indexed only in an object known to hold it.
  if (!doc->is_object() || doc->size() != 1 || !doc->contains("styleList") ||
      !(*doc)["styleList"].is_array()) {
    errors.push_back("expected an object with only the member \"styleList\", a list of styles");
    return std::nullopt;
  }
  const json& list = (*doc)["styleList"];
  std::vector<StyleEntry> table;
  std::map<int, std::size_t> idAt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& object = list[i];
    const std::string place = "styleList[" + std::to_string(i) + "]";
    RecordReader r(object, place, errors);
    if (!object.is_object()) {
      r.Problem("a style must be an object, not " + RecordReader::QuoteJson(object));
      continue;
    }
    StyleEntry entry;
    // Without an id the style cannot be named in later problems, so the rest of it is skipped.
    if (!r.Int("styleId", entry.data.styleId)) continue;
    r.Rename(place + " (style " + std::to_string(entry.data.styleId) + ")");
    // try_emplace keeps the first place seen: with one id at 1, 5 and 7, both later styles are
    // reported against styleList[1]. A duplicate is still read, to find its other problems.
    if (auto [it, added] = idAt.try_emplace(entry.data.styleId, i); !added)
      r.Problem("styleId " + std::to_string(entry.data.styleId) + " is also that of styleList[" +
                std::to_string(it->second) + "]");
    ReadStyle(r, object, entry);
    table.push_back(std::move(entry));
  }
  if (errors.size() != before) return std::nullopt;
  return table;
}

void FillStyleList(CustomStyleManager& manager, const std::vector<StyleEntry>& table,
                   const EffectTemplateSource& effects) {
  manager.styleList.clear();
  manager.styleList.reserve(table.size());
  for (const StyleEntry& entry : table) {
    manager.styleList.push_back(entry.data);
    // An empty function means no templates are wanted; the style is already in the list by then,
    // just without its prefab.
    if (!effects || entry.effectKey.empty()) continue;
    engine::SceneObject* made = effects(entry.effectKey);
    if (!made)
      engine::Log::Warning("CustomStyleManager: style " + std::to_string(entry.data.styleId) +
                           " has no effect template for '" + entry.effectKey + "'");
    manager.styleList.back().effectPrefab = made;
  }
}
