// The stored form of catalogues and icon catalogues (content/catalogues/<folder>.json and
// <folder>_icons.json). Names, not numbers, stand for types, currencies and themes: the names are
// stable and are what authors read and write.
//
//   {"listHat": [
//     {"type": "Bow5", "itemId": 339, "currency": "COIN", "price": 120, "typeGroup": 3,
//      "mappingList": [{"theme": "Modern", "score": 2}, ... one entry per theme],
//      "afDeco": "templates/hats/Bow5_deco", "afItem": "templates/hats/Bow5_item"},
//     ...]}
//   {"listIconHat": [{"type": "Bow5", "icon": "icons/hats/Bow5"}, ...]}
//
// typeGroup is written for hats and necks only. Parsing is strict, since a catalogue is authored data
// checked before it ships: an unknown or misspelt member, a type or currency that names nothing, a
// type or itemId twice, a theme missing or twice, or a key the content loader would refuse is an
// error naming the record ("listHat[12] (Band6): ..."). Every problem is reported, not only the first;
// with any problem the parse gives nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Catalogues.h"

template <ItemType C>
std::optional<ScriptableCatalogue<C>> ParseCatalogue(std::string_view text, std::vector<std::string>& errors);
template <ItemType C>
std::optional<ScriptableIconCatalogue<C>> ParseIconCatalogue(std::string_view text,
                                                             std::vector<std::string>& errors);

// A catalogue of whichever category its list member names.
std::optional<AnyCatalogue> ParseAnyCatalogue(std::string_view text, std::vector<std::string>& errors);
std::optional<AnyIconCatalogue> ParseAnyIconCatalogue(std::string_view text,
                                                      std::vector<std::string>& errors);

// The stored form: one record per few lines, members in the order above, ending with a newline.
template <ItemType C>
std::string WriteCatalogue(const ScriptableCatalogue<C>& catalogue);
template <ItemType C>
std::string WriteIconCatalogue(const ScriptableIconCatalogue<C>& catalogue);
