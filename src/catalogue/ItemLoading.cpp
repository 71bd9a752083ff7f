/*
 * Connects item records to the live tables: LoadAsset starts one load for each half of an entry,
 * and the getters look up what has arrived under the record's type. The two loads report
 * separately, so one template can be present while the other is still null. Both callbacks compare
 * generations before they store anything.
 */
#include "catalogue/GameLiveData.h"
#include "catalogue/ItemCategories.h"
#include "catalogue/ItemData.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/LoadAssetRefUtility.h"
#include "engine/Log.h"

template <ItemType C>
void ItemData<C>::LoadAsset() {
  GameLiveData* live = GameLiveData::ins();
  if (!live) {
    engine::Log::Error("ItemData:LoadAsset: there are no live item tables");
    return;
  }
  engine::Runtime& rt = live->runtime();
  // A load that lands after the tables were emptied for the next level must not put its template back.
  uint64_t generation = live->generation();
  // The callbacks capture this handle and a copy of the type, not the record itself, so the record
  // may be gone when a load lands.
  engine::Handle<GameLiveData> tables(live);
  TypeEnum t = type;
  LoadAssetRefUtility::GetAssetAsync<ItemTemplateAsset>(
      afDeco, rt.content(), [tables, generation, t](std::shared_ptr<ItemTemplateAsset> asset) {
        GameLiveData* l = tables.get();
        if (!l || l->generation() != generation) return;
        // A null asset is stored as a null template, which GetDeco reports just like a missing
        // entry.
        l->template OnLoadDeco<C>(t, asset ? asset->root() : nullptr);
      });
  LoadAssetRefUtility::GetAssetAsync<ItemTemplateAsset>(
      afItem, rt.content(), [tables, generation, t](std::shared_ptr<ItemTemplateAsset> asset) {
        GameLiveData* l = tables.get();
        if (!l || l->generation() != generation) return;
        l->template OnLoadItem<C>(t, asset ? asset->item() : nullptr);
      });
}

template <ItemType C>
engine::SceneObject* ItemData<C>::GetDeco() const {
  GameLiveData* live = GameLiveData::ins();
  return live ? live->template GetDeco<C>(type) : nullptr;
}

template <ItemType C>
Item* ItemData<C>::GetItem() const {
  GameLiveData* live = GameLiveData::ins();
  return live ? live->template GetItem<C>(type) : nullptr;
}

// ItemData.cpp instantiates the class without seeing these three definitions, so they are
// instantiated here.
#define RUNWAY_ITEM_LOADING_INSTANCE_(Category, ...)                              \
  template void ItemData<ItemType::Category>::LoadAsset();                        \
  template engine::SceneObject* ItemData<ItemType::Category>::GetDeco() const;    \
  template Item* ItemData<ItemType::Category>::GetItem() const;
RUNWAY_ITEM_CATEGORIES(RUNWAY_ITEM_LOADING_INSTANCE_)
#undef RUNWAY_ITEM_LOADING_INSTANCE_
