/*
 * Clears the live tables through one generic visitor; Init does so too, which makes earlier loads
 * stale.
 */
#include "catalogue/GameLiveData.h"

#include "catalogue/ItemCategories.h"
#include "catalogue/ItemTemplates.h"

void GameLiveData::Init() {
  Release();
  RegisterTemplateAssets(runtime());
}

void GameLiveData::Release() {
  ForEachCategory([this]<ItemType C>(CategoryTag<C>) { Table<C>().clear(); });
  ++generation_;
}
