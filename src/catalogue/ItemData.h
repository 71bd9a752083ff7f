// Item records of the eleven categories, made from one definition: ItemData<ItemType::Hat> is HatData,
// and so on (the aliases are generated from catalogue/ItemCategories.h). The categories differ only in
// their type enumeration and in typeGroup, which only hats and necks use; the stored form writes it
// for those two alone.
//
//   HatData hat;
//   hat.type = HatType::Bow5;
//   hat.mappingList = {{ThemePool::Modern, 3}, ...};   // one entry per theme
//   hat.Init();                                        // builds mappingDict
//   int s = hat.Score(ThemePool::Modern);              // 0 for a theme the record does not list
//
// afDeco and afItem hold the content keys of the item's display and wearable templates; loading them
// and the live tables they fill belong to the game configuration, not to the record's data.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ItemCategories.h"
#include "core/Enums.h"
#include "core/ItemTypes.h"
#include "engine/Content.h"

struct ThemeScoreMapping {
  ThemePool theme = ThemePool::Modern;
  int score = 0;

  ThemeScoreMapping() = default;
  ThemeScoreMapping(ThemePool theme, int score) : theme(theme), score(score) {}
  friend bool operator==(const ThemeScoreMapping&, const ThemeScoreMapping&) = default;
};

// The object templates an item's asset references load; defined together with the templates.
class ItemTemplateAsset;
class Item;
namespace engine {
class SceneObject;
}
using ItemTemplateReference = engine::AssetReference<ItemTemplateAsset>;

template <ItemType C>
struct ItemData {
  using TypeEnum = TypeEnumOf<C>;
  static constexpr ItemType kCategory = C;

  TypeEnum type = TypeEnum::None;
  int itemId = 0;
  Currency currency = Currency::FREE;
  int price = 0;  // -1: never put on a shelf
  int typeGroup = 0;
  std::vector<ThemeScoreMapping> mappingList;
  // Built by Init; every score look-up reads it.
  std::map<ThemePool, int> mappingDict;
  ItemTemplateReference afDeco;
  ItemTemplateReference afItem;

  // Rebuilds mappingDict from mappingList in list order. A theme listed twice keeps its first score
  // and the second is reported as an error.
  void Init();
  // The score for `theme`; 0 when mappingDict has none, as judging counts a missing theme.
  int Score(ThemePool theme) const {
    auto it = mappingDict.find(theme);
    return it == mappingDict.end() ? 0 : it->second;
  }
  std::string_view TypeName() const { return ToString(type); }

  // Starts loading both templates into the live item tables (GameLiveData); returns at once.
  void LoadAsset();
  // The loaded templates of this record's type, or null until they are in the live tables.
  engine::SceneObject* GetDeco() const;
  Item* GetItem() const;
};

// One picture per item type, for the lobby screens. `icon` is the picture's content key.
template <ItemType C>
struct IconData {
  using TypeEnum = TypeEnumOf<C>;
  static constexpr ItemType kCategory = C;

  TypeEnum type = TypeEnum::None;
  std::string icon;
};

#define RUNWAY_ITEM_RECORD_ALIASES_(Category, Record, Catalogue, listField, IconCatalogue, iconListField, \
                                    IconRecord, folder)                                                   \
  using Record = ItemData<ItemType::Category>;                                                            \
  using IconRecord = IconData<ItemType::Category>;                                                        \
  extern template struct ItemData<ItemType::Category>;
RUNWAY_ITEM_CATEGORIES(RUNWAY_ITEM_RECORD_ALIASES_)
#undef RUNWAY_ITEM_RECORD_ALIASES_
