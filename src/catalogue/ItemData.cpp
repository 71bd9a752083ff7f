/*
 * Turns a record's score list into the dictionary that Score reads, and instantiates the record
 * for each category.
 */
#include "catalogue/ItemData.h"

#include "engine/Log.h"

template <ItemType C>
void ItemData<C>::Init() {
  mappingDict.clear();
  for (const ThemeScoreMapping& mapping : mappingList) {
    // try_emplace leaves an existing entry alone: Modern 3 followed by Modern 5 keeps 3 and logs
    // the error.
    auto [it, added] = mappingDict.try_emplace(mapping.theme, mapping.score);
    if (!added)
      engine::Log::Error(std::string(NamesOf(C).record) + " " + std::string(TypeName()) + " (itemId " +
                         std::to_string(itemId) + "): theme " + std::string(ToString(mapping.theme)) +
                         " is listed twice; its first score " + std::to_string(it->second) + " is kept");
  }
}

#define RUNWAY_ITEM_DATA_INSTANCE_(Category, ...) template struct ItemData<ItemType::Category>;
RUNWAY_ITEM_CATEGORIES(RUNWAY_ITEM_DATA_INSTANCE_)
#undef RUNWAY_ITEM_DATA_INSTANCE_
