/*
 * Checks a JSON list of themes and turns it into a table, adding each problem it finds in the
 * entries to the caller's list rather than stopping at the first. Each record goes through a
 * reader that reports under the entry's place in the list. A table comes back only if the whole
 * text passed.
 */
#include "catalogue/ThemeData.h"

#include <array>
#include <nlohmann/json.hpp>

#include "catalogue/ItemCategories.h"
#include "catalogue/RecordReader.h"
#include "engine/Json.h"

std::optional<std::vector<ThemeEntry>> ParseThemeTable(std::string_view text,
                                                       std::vector<std::string>& errors) {
  using json = nlohmann::json;
  // The list may already hold messages from the caller, so success is judged by whether it grew,
  // not by whether it is empty.
  const std::size_t before = errors.size();
  std::string reason;
  auto doc = engine::ParseJson(text, &reason);
  if (!doc) {
    errors.push_back("not JSON: " + reason);
    return std::nullopt;
  }
  if (!doc->is_object() || doc->size() != 1 || !doc->contains("listTheme") ||
      !(*doc)["listTheme"].is_array()) {
    errors.push_back("expected an object with only the member \"listTheme\", a list of themes");
    return std::nullopt;
  }
  const json& list = (*doc)["listTheme"];
  std::vector<ThemeEntry> table;
  // Holds, for each theme value, the index of the latest entry with it, or -1. If entries 2, 5 and
  // 7 share a theme, entry 5 is reported against 2 and entry 7 against 5.
  std::array<int, EnumCount<ThemePool>()> seenAt;
  seenAt.fill(-1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string place = "listTheme[" + std::to_string(i) + "]";
    RecordReader r(list[i], place, errors);
    if (!list[i].is_object()) {
      r.Problem("a theme must be an object, not " + RecordReader::QuoteJson(list[i]));
      continue;
    }
    r.OnlyMembers({"theme", "sprite", "achievementStyle"});
    ThemeEntry entry;
    if (r.Enum("theme", "theme", entry.data.theme)) {
      r.Rename(place + " (" + std::string(ToString(entry.data.theme)) + ")");
      int& at = seenAt[static_cast<int>(entry.data.theme)];
      if (at >= 0) r.Problem("the theme is also listTheme[" + std::to_string(at) + "]");
      at = static_cast<int>(i);
    }
    std::string sprite;
    if (r.Key("sprite", sprite)) entry.data.sprite = SpriteForKey(sprite);
    r.Int("achievementStyle", entry.achievementStyle);
    table.push_back(std::move(entry));
  }
  for (const auto& e : EnumEntries<ThemePool>())
    if (seenAt[static_cast<int>(e.value)] < 0)
      errors.push_back("listTheme has no entry for " + std::string(e.name));
  if (errors.size() != before) return std::nullopt;
  return table;
}
