// The names of the eleven item categories, in one table: the record, catalogue and icon classes, the
// list members of their stored form, and the folder that holds their packaged files. Everything that
// differs between the categories by name alone is generated from this table, so a category is never
// written out eleven times by hand.
//
//   CatalogueKey(ItemType::Hat)       -> "catalogues/hats"        (content/catalogues/hats.json)
//   IconCatalogueKey(ItemType::Hat)   -> "catalogues/hats_icons"
//   TemplateKey(ItemType::Hat, "Bow5", TemplatePart::Deco) -> "templates/hats/Bow5_deco"
//   ForEachCategory([]<ItemType C>(CategoryTag<C>) { ... });   // in ItemType order
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Enums.h"
#include "core/ItemTypes.h"

namespace engine {
struct Sprite;
}

// X(Category, Record, Catalogue, listField, IconCatalogue, iconListField, IconRecord, folder), in
// ItemType order.
#define RUNWAY_ITEM_CATEGORIES(X)                                                                            \
  X(Hat, HatData, ScriptableHat, listHat, ScriptableHatIcon, listIconHat, HatIconData, hats)                 \
  X(Skirt, SkirtData, ScriptableSkirt, listSkirt, ScriptableSkirtIcon, listIconSkirt, SkirtIconData, skirts) \
  X(Shirt, ShirtData, ScriptableShirt, listShirt, ScriptableShirtIcon, listIconShirt, ShirtIconData, shirts) \
  X(Shoe, ShoeData, ScriptableShoe, listShoe, ScriptableShoeIcon, listIconShoe, ShoeIconData, shoes)         \
  X(Emotion, EmotionData, ScriptableEmotion, listEmotion, ScriptableEmotionIcon, listIconEmotion,            \
    EmotionIconData, emotions)                                                                               \
  X(Hair, HairData, ScriptableHair, listHair, ScriptableHairIcon, listIconHair, HairIconData, hairs)         \
  X(FullDress, DressData, ScriptableDress, listDress, ScriptableDressIcon, listIconDress, DressIconData,     \
    dresses)                                                                                                 \
  X(Glass, GlassData, ScriptableGlass, listGlass, ScriptableGlassIcon, listIconGlass, GlassIconData,         \
    glasses)                                                                                                 \
  X(Bag, BagData, ScriptableBag, listBag, ScriptableBagIcon, listIconBag, BagIconData, bags)                 \
  X(Wing, WingData, ScriptableWing, listWing, ScriptableWingIcon, listIconWing, WingIconData, wings)         \
  X(Neck, NeckData, ScriptableNeck, listNeck, ScriptableNeckIcon, listIconNeck, NeckIconData, necks)

template <ItemType C>
using CategoryTag = std::integral_constant<ItemType, C>;

// Calls f(CategoryTag<C>{}) for the eleven categories in ItemType order.
template <class F>
constexpr void ForEachCategory(F&& f) {
#define RUNWAY_FOR_EACH_CATEGORY_(Category, ...) f(CategoryTag<ItemType::Category>{});
  RUNWAY_ITEM_CATEGORIES(RUNWAY_FOR_EACH_CATEGORY_)
#undef RUNWAY_FOR_EACH_CATEGORY_
}

struct CategoryNames {
  ItemType category;
  std::string_view record;         // "HatData"
  std::string_view catalogue;      // "ScriptableHat"
  std::string_view list;           // "listHat", the list member of the stored catalogue
  std::string_view iconCatalogue;  // "ScriptableHatIcon"
  std::string_view iconList;       // "listIconHat"
  std::string_view iconRecord;     // "HatIconData"
  std::string_view folder;         // "hats"
};

namespace catalogue_detail {
#define RUNWAY_CATEGORY_NAMES_(Category, Record, Catalogue, listField, IconCatalogue, iconListField, \
                               IconRecord, folder)                                                   \
  CategoryNames{ItemType::Category, #Record,        #Catalogue,  #listField,                         \
                #IconCatalogue,     #iconListField, #IconRecord, #folder},
inline constexpr CategoryNames kCategoryNames[] = {RUNWAY_ITEM_CATEGORIES(RUNWAY_CATEGORY_NAMES_)};
#undef RUNWAY_CATEGORY_NAMES_
}  // namespace catalogue_detail

namespace catalogue_detail {
constexpr bool InItemTypeOrder() {
  for (std::size_t i = 0; i < std::size(kCategoryNames); ++i)
    if (static_cast<std::size_t>(kCategoryNames[i].category) != i) return false;
  return true;
}
}  // namespace catalogue_detail
static_assert(std::size(catalogue_detail::kCategoryNames) == EnumCount<ItemType>(),
              "every ItemType needs its line in RUNWAY_ITEM_CATEGORIES");
static_assert(catalogue_detail::InItemTypeOrder(),
              "RUNWAY_ITEM_CATEGORIES lists the categories in ItemType order");

// The names of a category; the table is in ItemType order.
constexpr const CategoryNames& NamesOf(ItemType category) {
  return catalogue_detail::kCategoryNames[static_cast<int>(category)];
}

// Hats and necks split into shelf lines by typeGroup: hats 1 headphones, 2 hats and bands, 3 bows;
// necks 1 necklaces, 2 scarves. The other categories have no groups.
constexpr bool HasTypeGroup(ItemType category) {
  return category == ItemType::Hat || category == ItemType::Neck;
}
constexpr int TypeGroupCount(ItemType category) {
  return category == ItemType::Hat ? 3 : category == ItemType::Neck ? 2 : 0;
}

// Packaged-content keys.
std::string CatalogueKey(ItemType category);
std::string IconCatalogueKey(ItemType category);

enum class TemplatePart { Deco, Item };
// The display ("_deco") or wearable ("_item") template of one item, "templates/<folder>/<Type>_<part>".
std::string TemplateKey(ItemType category, std::string_view typeName, TemplatePart part);
// The picture of one item, "icons/<folder>/<Type>".
std::string IconKey(ItemType category, std::string_view typeName);

// A sprite standing for the picture under `key`, which the back end loads; null for an empty key.
std::shared_ptr<engine::Sprite> SpriteForKey(const std::string& key);
