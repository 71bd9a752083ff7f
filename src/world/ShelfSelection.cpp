/*
 * Picks the catalogue records for one shelf line in a single pass, then trims and shuffles the
 * list. The pass gathers candidates with the pinned and featured ones at the front, and the trim
 * relies on those positions, so the shuffle has to come last. The result points into the
 * catalogue's own records and holds only while they stay in place.
 */
#include "world/ShelfSelection.h"

#include <algorithm>

#include "core/GameHelper.h"
#include "engine/Random.h"
#include "save/PlayerData.h"

namespace {
bool Owned(const PlayerData* record, int itemId) {
  if (!record) return false;
  const auto& owned = record->listItemOwned;
  return std::find(owned.begin(), owned.end(), itemId) != owned.end();
}
}  // namespace

template <ItemType C>
std::vector<ItemData<C>*> ChooseLine(ScriptableCatalogue<C>& catalogue, const LineRule& rule,
                                     const SelectionContext& context, engine::Random& random) {
  using Record = ItemData<C>;
  const bool firstLevel = context.record && context.record->playTime == 0;
  std::vector<Record*> list;
  bool pinned = false, featured = false;
  auto& records = catalogue.Records();
  for (size_t i = 1; i < records.size(); ++i) {
    Record& r = records[i];
    if (r.currency == Currency::Event && !Owned(context.record, r.itemId)) continue;
    if (r.price == -1) continue;
    const int score = r.Score(context.theme);
    if (score == 0) continue;
    if (rule.typeGroup != 0 && r.typeGroup != rule.typeGroup) continue;

    if (!pinned && r.currency == Currency::FREE) {
      bool take = true;
      if constexpr (C == ItemType::Hair) {
        take = firstLevel ? static_cast<int>(r.type) == kFirstLevelHair : random.Value() < kHairPinChance;
      }
      if (take) {
        pinned = true;
        list.insert(list.begin(), &r);
        continue;
      }
    }
    if (rule.HasFeatured() && !featured && score > rule.featuredAbove && random.Value() < kFeaturedChance) {
      featured = true;
      list.insert(list.begin(), &r);
      continue;
    }
    list.push_back(&r);
  }

  // These front places are kept whether or not anything was pinned or featured: with 2 protected
  // and 15 candidates for 12 places, three go from index 2 onward. rule.count must not be below
  // this number, or the range could run empty.
  const int keep = rule.ProtectedPositions();
  while (static_cast<int>(list.size()) > rule.count) {
    int at = random.Range(keep, static_cast<int>(list.size()));
    list.erase(list.begin() + at);
  }
  if (rule.Shuffled()) GameHelper::Shuffle(list, random);
  return list;
}

#define RUNWAY_CHOOSE_LINE_INSTANCE_(Category, ...)                                                    \
  template std::vector<ItemData<ItemType::Category>*> ChooseLine<ItemType::Category>(                  \
      ScriptableCatalogue<ItemType::Category>&, const LineRule&, const SelectionContext&, engine::Random&);
// The template body is only here, so each category has to be instantiated for other files to link.
RUNWAY_ITEM_CATEGORIES(RUNWAY_CHOOSE_LINE_INSTANCE_)
#undef RUNWAY_CHOOSE_LINE_INSTANCE_
