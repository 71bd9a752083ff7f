// The game's shared enumerations. Their values are stored as integers in catalogues, style records
// and the save record, so a value never changes once shipped; add new members at free values only.
// Conversions (ToString, EnumFromString, EnumFromInt, EnumCount) are in core/EnumReflection.h.
// The per-category item type enumerations (HatType ... WingType) are in core/ItemTypes.h.
#pragma once

#include "core/EnumReflection.h"

// The eleven item categories. Skirt also covers trousers and swim bottoms; Shirt covers tops, coats
// and swim tops; Hat covers headphones, hair bands and bows; Neck covers necklaces and scarves.
#define RUNWAY_ITEM_TYPE_MEMBERS(X) \
  X(Hat, 0)                         \
  X(Skirt, 1)                       \
  X(Shirt, 2)                       \
  X(Shoe, 3)                        \
  X(Emotion, 4)                     \
  X(Hair, 5)                        \
  X(FullDress, 6)                   \
  X(Glass, 7)                       \
  X(Bag, 8)                         \
  X(Wing, 9)                        \
  X(Neck, 10)
RUNWAY_DEFINE_ENUM(ItemType, RUNWAY_ITEM_TYPE_MEMBERS);

// How an item is put on a character: its own model on the category's holder, the category's
// material on the body meshes, or a skinned model whose animator restarts together with the body's.
#define RUNWAY_WEAR_TYPE_MEMBERS(X) \
  X(ModelType, 0)                   \
  X(MaterialType, 1)                \
  X(AdvancedType, 2)
RUNWAY_DEFINE_ENUM(WearType, RUNWAY_WEAR_TYPE_MEMBERS);

// How an item or a style is obtained. Event items show on shelves only once owned.
#define RUNWAY_CURRENCY_MEMBERS(X) \
  X(FREE, 0)                       \
  X(COIN, 1)                       \
  X(ADS, 2)                        \
  X(Event, 3)                      \
  X(ACHIEVEMENT, 4)                \
  X(SPECIALEVENT, 5)
RUNWAY_DEFINE_ENUM(Currency, RUNWAY_CURRENCY_MEMBERS);

// A level's theme. The name is shown on screens and sent to analytics as it is.
#define RUNWAY_THEME_POOL_MEMBERS(X) \
  X(Modern, 0)                       \
  X(School, 1)                       \
  X(Universe, 2)                     \
  X(Ancient, 3)                      \
  X(Summer, 4)                       \
  X(Sport, 5)                        \
  X(Holiday, 6)                      \
  X(Beach, 7)
RUNWAY_DEFINE_ENUM(ThemePool, RUNWAY_THEME_POOL_MEMBERS);

#define RUNWAY_STYLE_TYPE_MEMBERS(X) \
  X(Title, 0)                        \
  X(OutfitPack, 1)                   \
  X(Effect, 2)
RUNWAY_DEFINE_ENUM(StyleType, RUNWAY_STYLE_TYPE_MEMBERS);

#define RUNWAY_ENEMY_STATE_MEMBERS(X) \
  X(Idle, 0)                          \
  X(Shopping, 1)                      \
  X(WearingClothes, 2)                \
  X(Performance, 3)                   \
  X(Wandering, 4)
RUNWAY_DEFINE_ENUM(EnemyState, RUNWAY_ENEMY_STATE_MEMBERS);

// Screen identifiers. There is no 19 or 20: the numbers are stored and configured, so existing ones
// never move to close the gap. Opening None does nothing.
#define RUNWAY_CANVAS_ID_MEMBERS(X) \
  X(None, 0)                        \
  X(CanvasGameplay, 1)              \
  X(CanvasCabin, 2)                 \
  X(CanvasRatePerformance, 3)       \
  X(CanvasStart, 4)                 \
  X(CanvasSetting, 5)               \
  X(CanvasHairSalon, 6)             \
  X(CanvasCurtain, 7)               \
  X(CanvasLeaderBoard, 8)           \
  X(CanvasEnd, 9)                   \
  X(CanvasSkinSalon, 10)            \
  X(CanvasTutorial, 11)             \
  X(CanvasLoading, 12)              \
  X(CanvasInventory, 13)            \
  X(CanvasDailyReward, 14)          \
  X(CanvasOnlineReward, 15)         \
  X(CanvasStylish, 16)              \
  X(CanvasCustomize, 17)            \
  X(CanvasSuggest, 18)              \
  X(CanvasOfferItem, 21)            \
  X(CanvasEvent, 22)                \
  X(CanvasAchievement, 23)          \
  X(CanvasInternet, 24)             \
  X(CanvasOfferGold, 25)            \
  X(CanvasNoVideo, 26)              \
  X(CanvasLocalSelector, 27)
RUNWAY_DEFINE_ENUM(CanvasID, RUNWAY_CANVAS_ID_MEMBERS);
