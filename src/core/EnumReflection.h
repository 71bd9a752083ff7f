// Name <-> value conversion for the game's enumerations.
//
// The values of these enumerations are stored data (catalogues, style records, the save record hold
// them as integers) and their names are exchanged with tools (the catalogue import reads "Bow5"), so
// every enumeration is declared once, as a list of (name, value) pairs, through RUNWAY_DEFINE_ENUM.
// That one list yields both the `enum class X : int` and its table, and the operations below work
// the same for every enumeration:
//
//   ToString(ThemePool::Beach)              -> "Beach"   (empty for a value outside the enumeration)
//   EnumFromString<ThemePool>("Beach")      -> ThemePool::Beach, nullopt for an unknown name
//   EnumFromInt<CanvasID>(19)               -> nullopt (range-check a stored integer before use)
//   EnumCount<HatType>()                    -> 138
//   EnumEntries<HatType>()                  -> every (value, name) pair, in ascending value order
//
// Names match exactly: no case folding, no trimming.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

// Specialised by RUNWAY_DEFINE_ENUM only.
template <class E>
struct EnumTraits;

template <class E>
concept ReflectedEnum = requires {
  EnumTraits<E>::entries;
};

namespace enum_detail {

template <class E, std::size_t N>
constexpr bool StrictlyAscending(const std::array<EnumEntry<E>, N>& entries) {
  for (std::size_t i = 1; i < N; ++i) {
    if (static_cast<int>(entries[i - 1].value) >= static_cast<int>(entries[i].value)) return false;
  }
  return true;
}

}  // namespace enum_detail

template <ReflectedEnum E>
constexpr std::span<const EnumEntry<E>> EnumEntries() {
  return EnumTraits<E>::entries;
}

template <ReflectedEnum E>
constexpr std::size_t EnumCount() {
  return EnumTraits<E>::entries.size();
}

namespace enum_detail {

inline constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

// An index rather than a pointer, so that the look-up stays a constant expression.
template <ReflectedEnum E>
constexpr std::size_t FindIndex(int value) {
  const auto& entries = EnumTraits<E>::entries;
  // Most enumerations run contiguously from their first value, so try the direct slot first.
  const int first = static_cast<int>(entries.front().value);
  if (value >= first && value - first < static_cast<int>(entries.size())) {
    const auto slot = static_cast<std::size_t>(value - first);
    if (static_cast<int>(entries[slot].value) == value) return slot;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (static_cast<int>(entries[i].value) == value) return i;
  }
  return kNoEntry;
}

}  // namespace enum_detail

template <ReflectedEnum E>
constexpr std::string_view ToString(E value) {
  const std::size_t index = enum_detail::FindIndex<E>(static_cast<int>(value));
  return index == enum_detail::kNoEntry ? std::string_view{} : EnumTraits<E>::entries[index].name;
}

template <ReflectedEnum E>
constexpr std::optional<E> EnumFromInt(int value) {
  const std::size_t index = enum_detail::FindIndex<E>(value);
  return index == enum_detail::kNoEntry ? std::nullopt
                                        : std::optional<E>(EnumTraits<E>::entries[index].value);
}

template <ReflectedEnum E>
constexpr std::optional<E> EnumFromString(std::string_view name) {
  for (const auto& entry : EnumTraits<E>::entries) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

#define RUNWAY_ENUM_MEMBER_(name, value) name = value,
#define RUNWAY_ENUM_ENTRY_(name, value) {Enum::name, #name},

// MEMBERS is a macro taking one argument X and expanding to X(Name, value) for every member, in
// ascending value order.
#define RUNWAY_DEFINE_ENUM(Type, MEMBERS)                                                          \
  enum class Type : int { MEMBERS(RUNWAY_ENUM_MEMBER_) };                                          \
  template <>                                                                                      \
  struct EnumTraits<Type> {                                                                        \
    using Enum = Type;                                                                             \
    static constexpr auto entries = std::to_array<EnumEntry<Type>>({MEMBERS(RUNWAY_ENUM_ENTRY_)}); \
  };                                                                                               \
  static_assert(enum_detail::StrictlyAscending(EnumTraits<Type>::entries),                         \
                #Type " members must be listed in strictly ascending value order")
