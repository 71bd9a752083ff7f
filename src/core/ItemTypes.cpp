/*
 * Answers name, value and count lookups for a category known only at run time. VisitTypeEnum picks
 * the category's enumeration and calls a generic lambda with it, so one body serves all
 * categories; the empty or zero fallback comes back for a number that is no ItemType.
 */
#include "core/ItemTypes.h"

std::optional<std::string_view> TypeNameInCategory(ItemType category, int value) {
  return VisitTypeEnum(category, std::optional<std::string_view>{},
                       [value]<class E>(std::type_identity<E>) -> std::optional<std::string_view> {
                         if (auto member = EnumFromInt<E>(value)) return ToString(*member);
                         return std::nullopt;
                       });
}

std::optional<int> TypeValueInCategory(ItemType category, std::string_view name) {
  return VisitTypeEnum(category, std::optional<int>{},
                       [name]<class E>(std::type_identity<E>) -> std::optional<int> {
                         if (auto member = EnumFromString<E>(name)) return static_cast<int>(*member);
                         return std::nullopt;
                       });
}

std::size_t TypeCountInCategory(ItemType category) {
  return VisitTypeEnum(category, std::size_t{0},
                       []<class E>(std::type_identity<E>) { return EnumCount<E>(); });
}
