// The live item tables: per category, the templates loaded for the level being played, by item type.
// Either half of an entry may arrive first. The tables hold shared templates; whoever needs an object
// in the scene makes its own copy. Emptied between levels; the templates are released by the caller.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "catalogue/Item.h"
#include "core/ItemTypes.h"
#include "core/SingletonComponent.h"

struct DecoAndItem {
  engine::Handle<engine::SceneObject> deco;  // the shelf display template
  engine::Handle<Item> item;                 // the wearable template's Item
  DecoAndItem() = default;
  DecoAndItem(engine::SceneObject* d, Item* i) : deco(d), item(i) {}
};

template <ItemType C>
using LiveTable = std::map<TypeEnumOf<C>, DecoAndItem>;

class GameLiveData : public SingletonComponent<GameLiveData> {
 public:
  LiveTable<ItemType::Hair> hairLiveData;
  LiveTable<ItemType::Hat> hatLiveData;
  LiveTable<ItemType::Emotion> emotionLiveData;
  LiveTable<ItemType::Shirt> shirtLiveData;
  LiveTable<ItemType::Shoe> shoeLiveData;
  LiveTable<ItemType::Skirt> skirtLiveData;
  LiveTable<ItemType::Bag> bagLiveData;
  LiveTable<ItemType::FullDress> dressLiveData;
  LiveTable<ItemType::Glass> glassLiveData;
  LiveTable<ItemType::Neck> neckLiveData;
  LiveTable<ItemType::Wing> wingLiveData;

  // Empty tables; also teaches the runtime's content loader to build item templates.
  void Init();
  void Release();
  // Bumped by every Release, so loads started before it can tell they are stale.
  uint64_t generation() const { return generation_; }

  template <ItemType C>
  LiveTable<C>& Table();

  // The display handler and the wearable handler of a record of type `type`.
  template <ItemType C>
  void OnLoadDeco(TypeEnumOf<C> type, engine::SceneObject* deco) {
    Table<C>()[type].deco = deco;
  }
  template <ItemType C>
  void OnLoadItem(TypeEnumOf<C> type, Item* item) {
    Table<C>()[type].item = item;
  }
  template <ItemType C>
  engine::SceneObject* GetDeco(TypeEnumOf<C> type) {
    auto& t = Table<C>();
    auto it = t.find(type);
    return it == t.end() ? nullptr : it->second.deco.get();
  }
  template <ItemType C>
  Item* GetItem(TypeEnumOf<C> type) {
    auto& t = Table<C>();
    auto it = t.find(type);
    return it == t.end() ? nullptr : it->second.item.get();
  }

 private:
  uint64_t generation_ = 0;
};

// clang-format off
template <> inline LiveTable<ItemType::Hair>& GameLiveData::Table<ItemType::Hair>() { return hairLiveData; }
template <> inline LiveTable<ItemType::Hat>& GameLiveData::Table<ItemType::Hat>() { return hatLiveData; }
template <> inline LiveTable<ItemType::Emotion>& GameLiveData::Table<ItemType::Emotion>() { return emotionLiveData; }
template <> inline LiveTable<ItemType::Shirt>& GameLiveData::Table<ItemType::Shirt>() { return shirtLiveData; }
template <> inline LiveTable<ItemType::Shoe>& GameLiveData::Table<ItemType::Shoe>() { return shoeLiveData; }
template <> inline LiveTable<ItemType::Skirt>& GameLiveData::Table<ItemType::Skirt>() { return skirtLiveData; }
template <> inline LiveTable<ItemType::Bag>& GameLiveData::Table<ItemType::Bag>() { return bagLiveData; }
template <> inline LiveTable<ItemType::FullDress>& GameLiveData::Table<ItemType::FullDress>() { return dressLiveData; }
template <> inline LiveTable<ItemType::Glass>& GameLiveData::Table<ItemType::Glass>() { return glassLiveData; }
template <> inline LiveTable<ItemType::Neck>& GameLiveData::Table<ItemType::Neck>() { return neckLiveData; }
template <> inline LiveTable<ItemType::Wing>& GameLiveData::Table<ItemType::Wing>() { return wingLiveData; }
// clang-format on
