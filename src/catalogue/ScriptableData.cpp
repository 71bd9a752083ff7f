#include "catalogue/ScriptableData.h"

#include <chrono>

#include "catalogue/CatalogueAsset.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/WallClock.h"

namespace {
std::string Millis() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                engine::WallClock::Now().time_since_epoch()).count() % 1000;
  return std::to_string(ms);
}
}  // namespace

ScriptableData::ScriptableData()
    : hatRef(CatalogueKey(ItemType::Hat)), shirtRef(CatalogueKey(ItemType::Shirt)),
      shoeRef(CatalogueKey(ItemType::Shoe)), skirtRef(CatalogueKey(ItemType::Skirt)),
      hairRef(CatalogueKey(ItemType::Hair)), emoRef(CatalogueKey(ItemType::Emotion)),
      dressRef(CatalogueKey(ItemType::FullDress)), wingRef(CatalogueKey(ItemType::Wing)),
      neckRef(CatalogueKey(ItemType::Neck)), glassRef(CatalogueKey(ItemType::Glass)),
      bagRef(CatalogueKey(ItemType::Bag)) {}

template <ItemType C>
void ScriptableData::Load(const std::string& key, std::shared_ptr<ScriptableCatalogue<C>>& slot,
                          const char* doneText, int order) {
  if (slot) return;
  engine::ContentLoader& loader = runtime().content();
  if (loader.ReferenceCount(key) > 0) loader.Release(key);  // a retry starts a fresh request
  engine::Handle<ScriptableData> self(this);
  auto* slotPtr = &slot;
  std::string text = doneText;
  loader.LoadAsync<CatalogueAsset>(key, [self, slotPtr, text](std::shared_ptr<CatalogueAsset> asset) {
    ScriptableData* me = self.get();
    if (!me) return;
    auto catalogue = asset ? asset->template Get<C>() : nullptr;
    if (!catalogue) {
      ++me->failed_;
      if (asset) engine::Log::Error("ScriptableData: " + asset->key() + " holds another category's catalogue");
      return;  // a missing or broken file the loader has logged already
    }
    *slotPtr = catalogue;
    engine::Log::Info(text + Millis());
  });
  if (order > 0) engine::Log::Info("Start Lod" + std::to_string(order) + ": " + Millis());
}

void ScriptableData::StartLoading() {
  RegisterCatalogueContent(runtime().content());
  engine::Log::Info("Start Lod: " + Millis());
  Load<ItemType::Hat>(hatRef, scriptableHat, "load hat done: ", 1);
  Load<ItemType::Shirt>(shirtRef, scriptableShirt, "load shirt done: ", 2);
  Load<ItemType::Shoe>(shoeRef, scriptableShoe, "load shoe done: ", 3);
  Load<ItemType::Skirt>(skirtRef, scriptableSkirt, "load skirt done: ", 4);
  Load<ItemType::Hair>(hairRef, scriptableHair, "load hair done: ", 5);
  Load<ItemType::Emotion>(emoRef, scriptableEmotion, "load emotion done: ", 6);
  Load<ItemType::FullDress>(dressRef, scriptableFullDress, "load dress done: ", 7);
  Load<ItemType::Wing>(wingRef, scriptableWing, "load wing done: ", 8);
  Load<ItemType::Neck>(neckRef, scriptableNeck, "load neck done: ", 9);
  Load<ItemType::Glass>(glassRef, scriptableGlass, "load glass done: ", 10);
  Load<ItemType::Bag>(bagRef, scriptableBag, "load bag done: ", 11);
}

void ScriptableData::Retry() {
  failed_ = 0;
  Load<ItemType::Hat>(hatRef, scriptableHat, "load hat done: ", 0);
  Load<ItemType::Shirt>(shirtRef, scriptableShirt, "load shirt done: ", 0);
  Load<ItemType::Shoe>(shoeRef, scriptableShoe, "load shoe done: ", 0);
  Load<ItemType::Skirt>(skirtRef, scriptableSkirt, "load skirt done: ", 0);
  Load<ItemType::Hair>(hairRef, scriptableHair, "load hair done: ", 0);
  Load<ItemType::Emotion>(emoRef, scriptableEmotion, "load emotion done: ", 0);
  Load<ItemType::FullDress>(dressRef, scriptableFullDress, "load dress done: ", 0);
  Load<ItemType::Wing>(wingRef, scriptableWing, "load wing done: ", 0);
  Load<ItemType::Neck>(neckRef, scriptableNeck, "load neck done: ", 0);
  Load<ItemType::Glass>(glassRef, scriptableGlass, "load glass done: ", 0);
  Load<ItemType::Bag>(bagRef, scriptableBag, "load bag done: ", 0);
}

bool ScriptableData::AllLoaded() const {
  bool all = true;
  ForEachSlot([&](const auto& slot, const char*) { all = all && slot != nullptr; });
  return all;
}

std::string ScriptableData::MissingNames() const {
  std::string out;
  ForEachSlot([&](const auto& slot, const char* name) {
    if (slot) return;
    if (!out.empty()) out += ", ";
    out += name;
  });
  return out;
}
