// Category catalogues: the ordered records of one category (ScriptableHat, its list listHat, ...) and
// the icon catalogues (ScriptableHatIcon, listIconHat of HatIconData). One template each; the named
// list member of every category is generated from catalogue/ItemCategories.h, and Records() reaches
// it without knowing the name:
//
//   ScriptableHat hats = ...;
//   hats.listHat.size() == hats.Records().size();
//   hats.Init();                                   // every record's mappingDict
//   const HatData* bow = hats.Find(HatType::Bow5); // first in list order, or null
//
// Every packaged catalogue holds a record for each member of its enumeration, the None record first:
// shelves never offer position 0, and judging reads None for a category that is not worn.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "catalogue/ItemCategories.h"
#include "catalogue/ItemData.h"

template <ItemType C>
struct CatalogueFields;
template <ItemType C>
struct IconCatalogueFields;

#define RUNWAY_CATALOGUE_FIELDS_(Category, Record, Catalogue, listField, IconCatalogue, iconListField, \
                                 IconRecord, folder)                                                   \
  template <>                                                                                          \
  struct CatalogueFields<ItemType::Category> {                                                         \
    std::vector<Record> listField;                                                                     \
    std::vector<Record>& Records() { return listField; }                                               \
    const std::vector<Record>& Records() const { return listField; }                                   \
  };                                                                                                   \
  template <>                                                                                          \
  struct IconCatalogueFields<ItemType::Category> {                                                     \
    std::vector<IconRecord> iconListField;                                                             \
    std::vector<IconRecord>& Records() { return iconListField; }                                       \
    const std::vector<IconRecord>& Records() const { return iconListField; }                           \
  };
RUNWAY_ITEM_CATEGORIES(RUNWAY_CATALOGUE_FIELDS_)
#undef RUNWAY_CATALOGUE_FIELDS_

template <ItemType C>
struct ScriptableCatalogue : CatalogueFields<C> {
  using Record = ItemData<C>;
  using TypeEnum = TypeEnumOf<C>;
  static constexpr ItemType kCategory = C;

  // Builds the score table of every record, in list order.
  void Init() {
    for (Record& record : this->Records()) record.Init();
  }

  // The first record of `type` in list order; null when the catalogue has none.
  const Record* Find(TypeEnum type) const {
    for (const Record& record : this->Records())
      if (record.type == type) return &record;
    return nullptr;
  }
  Record* Find(TypeEnum type) {
    return const_cast<Record*>(static_cast<const ScriptableCatalogue*>(this)->Find(type));
  }
};

template <ItemType C>
struct ScriptableIconCatalogue : IconCatalogueFields<C> {
  using Record = IconData<C>;
  using TypeEnum = TypeEnumOf<C>;
  static constexpr ItemType kCategory = C;

  const Record* Find(TypeEnum type) const {
    for (const Record& record : this->Records())
      if (record.type == type) return &record;
    return nullptr;
  }
};

#define RUNWAY_CATALOGUE_ALIASES_(Category, Record, Catalogue, listField, IconCatalogue, iconListField, \
                                  IconRecord, folder)                                                   \
  using Catalogue = ScriptableCatalogue<ItemType::Category>;                                            \
  using IconCatalogue = ScriptableIconCatalogue<ItemType::Category>;
RUNWAY_ITEM_CATEGORIES(RUNWAY_CATALOGUE_ALIASES_)
#undef RUNWAY_CATALOGUE_ALIASES_

// A catalogue of any category; the alternative's index is the ItemType value.
#define RUNWAY_CATALOGUE_ALTERNATIVE_(Category, Record, Catalogue, ...) , Catalogue
#define RUNWAY_ICON_CATALOGUE_ALTERNATIVE_(Category, Record, Catalogue, listField, IconCatalogue, ...) \
  , IconCatalogue
namespace catalogue_detail {
// Each generated alternative starts with a comma; a leading placeholder takes the first one.
template <class Ignored, class... Ts>
using VariantTail = std::variant<Ts...>;
}  // namespace catalogue_detail
using AnyCatalogue =
    catalogue_detail::VariantTail<void RUNWAY_ITEM_CATEGORIES(RUNWAY_CATALOGUE_ALTERNATIVE_)>;
using AnyIconCatalogue =
    catalogue_detail::VariantTail<void RUNWAY_ITEM_CATEGORIES(RUNWAY_ICON_CATALOGUE_ALTERNATIVE_)>;
#undef RUNWAY_CATALOGUE_ALTERNATIVE_
#undef RUNWAY_ICON_CATALOGUE_ALTERNATIVE_

static_assert(std::is_same_v<std::variant_alternative_t<static_cast<int>(ItemType::Neck), AnyCatalogue>,
                             ScriptableNeck>);
