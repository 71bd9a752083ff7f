/*
 * Requests the eleven catalogues from the content loader and files each into its typed slot, with
 * a state per slot index beside it. StartLoading and Retry both end in LoadAll, which passes over
 * slots that are filled or still loading, so only idle or failed ones are requested. The
 * completion callback alone fills a slot and marks it Loaded or Failed. The indices in LoadAll
 * must follow the order of ForEachSlot, because NamesOf matches names to states by counting.
 */
#include "catalogue/ScriptableData.h"

#include <chrono>

#include "catalogue/CatalogueAsset.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/WallClock.h"

namespace {
// Gives only the part below a second, 0 to 999 without padding: a time ending in 5.042 s logs
// "42". Two such values can be subtracted only within the same second.
std::string Millis() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(engine::WallClock::Now().time_since_epoch()).count() % 1000;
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
void ScriptableData::Load(int index, const std::string& key, std::shared_ptr<ScriptableCatalogue<C>>& slot,
                          const char* doneText, bool first) {
  SlotState& state = states_[index];
  if (slot || state == SlotState::Loading) return;
  engine::ContentLoader& loader = runtime().content();
  if (loader.ReferenceCount(key) > 0) loader.Release(key);  // the failed request; a retry starts afresh
  // Set before the request, so a callback that ran during LoadAsync would not have its result
  // overwritten.
  state = SlotState::Loading;
  // The load may finish after this component is gone. The handle then reads as null, and slotPtr,
  // which points into the component, is not touched.
  engine::Handle<ScriptableData> self(this);
  auto* slotPtr = &slot;
  std::string text = doneText;
  loader.LoadAsync<CatalogueAsset>(key, [self, slotPtr, index, text](std::shared_ptr<CatalogueAsset> asset) {
    ScriptableData* me = self.get();
    if (!me) return;
    auto catalogue = asset ? asset->template Get<C>() : nullptr;
    if (!catalogue) {
      me->states_[index] = SlotState::Failed;
      if (asset)
        engine::Log::Error("ScriptableData: " + asset->key() + " holds another category's catalogue");
      return;  // a missing or broken file the loader has logged already
    }
    *slotPtr = catalogue;
    me->states_[index] = SlotState::Loaded;
    engine::Log::Info(text + Millis());
  });
  if (first) engine::Log::Info("Start Lod" + std::to_string(index + 1) + ": " + Millis());
}

void ScriptableData::LoadAll(bool first) {
  Load<ItemType::Hat>(0, hatRef, scriptableHat, "load hat done: ", first);
  Load<ItemType::Shirt>(1, shirtRef, scriptableShirt, "load shirt done: ", first);
  Load<ItemType::Shoe>(2, shoeRef, scriptableShoe, "load shoe done: ", first);
  Load<ItemType::Skirt>(3, skirtRef, scriptableSkirt, "load skirt done: ", first);
  Load<ItemType::Hair>(4, hairRef, scriptableHair, "load hair done: ", first);
  Load<ItemType::Emotion>(5, emoRef, scriptableEmotion, "load emotion done: ", first);
  Load<ItemType::FullDress>(6, dressRef, scriptableFullDress, "load dress done: ", first);
  Load<ItemType::Wing>(7, wingRef, scriptableWing, "load wing done: ", first);
  Load<ItemType::Neck>(8, neckRef, scriptableNeck, "load neck done: ", first);
  Load<ItemType::Glass>(9, glassRef, scriptableGlass, "load glass done: ", first);
  Load<ItemType::Bag>(10, bagRef, scriptableBag, "load bag done: ", first);
}

void ScriptableData::StartLoading() {
  engine::ContentLoader& loader = runtime().content();
  if (!loader.Registration<CatalogueAsset>()) RegisterCatalogueContent(loader);
  engine::Log::Info("Start Lod: " + Millis());
  LoadAll(true);
}

// Failed slots go back to Idle and the rest keep their state. A file that held another category's
// catalogue counts as Failed too, so it is also asked for again.
void ScriptableData::Retry() {
  for (SlotState& state : states_)
    if (state == SlotState::Failed) state = SlotState::Idle;
  LoadAll(false);
}

bool ScriptableData::AllLoaded() const {
  bool all = true;
  ForEachSlot([&](const auto& slot, const char*) { all = all && slot != nullptr; });
  return all;
}

std::string ScriptableData::NamesOf(SlotState state) const {
  std::string out;
  int index = 0;
  ForEachSlot([&](const auto& slot, const char* name) {
    // A filled slot counts as Loaded whatever its state entry says. The index moves on before the
    // early return, otherwise every slot after a skipped one would be paired with the wrong state.
    SlotState s = slot ? SlotState::Loaded : states_[index];
    ++index;
    if (s != state) return;
    if (!out.empty()) out += ", ";
    out += name;
  });
  return out;
}

int ScriptableData::FailedCount() const {
  int n = 0;
  for (SlotState state : states_) n += state == SlotState::Failed;
  return n;
}
