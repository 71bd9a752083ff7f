// The eleven per-category item type enumerations, HatType ... WingType. Each names every item of its
// category; None (0) always means that nothing of the category is worn or chosen. The members are
// generated from core/ItemTypeFamilies.txt (see cmake/GenerateItemTypes.cmake), so the table is the
// one place to add items. Per enumeration, use the operations of core/EnumReflection.h:
//
//   EnumFromString<FullDressType>("Dress18")   -> FullDressType::Dress18 (value 46)
//   EnumCount<HatType>()                       -> 138
//
// When the category is only known at run time (item tables, catalogue records), go through ItemType:
//
//   TypeValueInCategory(ItemType::Hat, "Bow5") -> 39
//   TypeNameInCategory(ItemType::Hat, 39)      -> "Bow5"
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/Enums.h"
#include "core/ItemTypes.generated.h"

template <ItemType Category>
struct TypeEnumFor;
template <class E>
struct CategoryFor;

#define RUNWAY_ITEM_TYPE_LINK_(Category, Enum)            \
  template <>                                             \
  struct TypeEnumFor<ItemType::Category> {                \
    using type = Enum;                                    \
  };                                                      \
  template <>                                             \
  struct CategoryFor<Enum> {                              \
    static constexpr ItemType value = ItemType::Category; \
  };
RUNWAY_ITEM_TYPE_ENUMS(RUNWAY_ITEM_TYPE_LINK_)
#undef RUNWAY_ITEM_TYPE_LINK_

// TypeEnumOf<ItemType::Hat> is HatType; CategoryOf<HatType> is ItemType::Hat.
template <ItemType Category>
using TypeEnumOf = typename TypeEnumFor<Category>::type;
template <class E>
inline constexpr ItemType CategoryOf = CategoryFor<E>::value;

namespace item_types_detail {
#define RUNWAY_ITEM_TYPE_COUNT_(Category, Enum) +1
inline constexpr std::size_t kTypeEnumCount = 0 RUNWAY_ITEM_TYPE_ENUMS(RUNWAY_ITEM_TYPE_COUNT_);
#undef RUNWAY_ITEM_TYPE_COUNT_
}  // namespace item_types_detail
static_assert(item_types_detail::kTypeEnumCount == EnumCount<ItemType>(),
              "every ItemType category needs its type enumeration in ItemTypeFamilies.txt");

// Calls visitor(std::type_identity<E>{}) with the type enumeration E of `category` and returns its
// result; returns `fallback` for a number that is no ItemType.
template <class R, class Visitor>
R VisitTypeEnum(ItemType category, R fallback, Visitor&& visitor) {
  switch (category) {
#define RUNWAY_ITEM_TYPE_CASE_(Category, Enum) \
  case ItemType::Category: return visitor(std::type_identity<Enum>{});
    RUNWAY_ITEM_TYPE_ENUMS(RUNWAY_ITEM_TYPE_CASE_)
#undef RUNWAY_ITEM_TYPE_CASE_
  }
  return fallback;
}

// Name of the member with `value` in the type enumeration of `category`; nullopt when there is none.
std::optional<std::string_view> TypeNameInCategory(ItemType category, int value);
// Value of the member called `name` (exact match) in the type enumeration of `category`.
std::optional<int> TypeValueInCategory(ItemType category, std::string_view name);
// Number of members, None included; 0 for a number that is no ItemType.
std::size_t TypeCountInCategory(ItemType category);
