// Which records of a category stand on one shelf line for a level. One pass over the catalogue from
// position 1 (position 0 is never offered) keeps the eligible records: an Event item only once owned,
// never a price of -1, a score for the theme, and the line's typeGroup when it takes one. The first
// eligible FREE record is pinned to the front; on lines with a featured rule, one record scoring above
// the threshold (not the pinned one) may go to the front with chance 0.3; the rest are appended. Then
// random elements past the protected front positions are removed down to the line's count, and the
// lines with a featured rule are shuffled. Hair pins differently: on the player's first level only the
// free Hair15, otherwise each free hair in turn with chance 0.5.
//
//   LineRule rule{.category = ItemType::Skirt, .count = 12, .featuredAbove = 2};
//   auto chosen = ChooseLine(*config->scriptableSkirt, rule, {ThemePool::Beach, &record}, rt.random);
#pragma once

#include <vector>

#include "catalogue/Catalogues.h"

namespace engine {
class Random;
}
struct PlayerData;

struct LineRule {
  ItemType category = ItemType::Hat;
  int count = 0;
  int typeGroup = 0;       // 0: the whole catalogue
  int featuredAbove = -1;  // the score a featured record must exceed; -1: the line features nothing

  bool HasFeatured() const { return featuredAbove >= 0; }
  int ProtectedPositions() const { return HasFeatured() ? 2 : 1; }
  bool Shuffled() const { return HasFeatured(); }
};

struct SelectionContext {
  ThemePool theme = ThemePool::Modern;
  const PlayerData* record = nullptr;  // none: nothing owned, not the first level
};

inline constexpr float kFeaturedChance = 0.3f;
inline constexpr float kHairPinChance = 0.5f;
inline constexpr int kFirstLevelHair = 15;  // HairType::Hair15

template <ItemType C>
std::vector<ItemData<C>*> ChooseLine(ScriptableCatalogue<C>& catalogue, const LineRule& rule,
                                     const SelectionContext& context, engine::Random& random);
