// Small builders shared by the catalogue tests.
#pragma once

#include <filesystem>
#include <string>

#include "catalogue/Catalogues.h"

namespace catalogue_test {

inline std::filesystem::path PackagedContent() { return RUNWAY_CONTENT_DIR; }
inline std::filesystem::path Fixtures() { return std::filesystem::path(RUNWAY_FIXTURES) / "catalogues"; }

// A record that parses: one score per theme (score = theme value + base), keys after its type.
template <ItemType C>
ItemData<C> MakeRecord(TypeEnumOf<C> type, int itemId, int base = 0) {
  ItemData<C> record;
  record.type = type;
  record.itemId = itemId;
  record.currency = Currency::COIN;
  record.price = 120;
  if (HasTypeGroup(C)) record.typeGroup = 1;
  for (const auto& theme : EnumEntries<ThemePool>())
    record.mappingList.emplace_back(theme.value, base + static_cast<int>(theme.value));
  record.afDeco.key = TemplateKey(C, ToString(type), TemplatePart::Deco);
  record.afItem.key = TemplateKey(C, ToString(type), TemplatePart::Item);
  return record;
}

// The member of value 1 in C's enumeration (the first item after None), and of value 2.
template <ItemType C>
TypeEnumOf<C> FirstType() {
  return EnumEntries<TypeEnumOf<C>>()[1].value;
}
template <ItemType C>
TypeEnumOf<C> SecondType() {
  return EnumEntries<TypeEnumOf<C>>()[2].value;
}

}  // namespace catalogue_test
