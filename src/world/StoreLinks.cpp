/*
 * Finds the configuration and the save record by type on first use, keeps them by handle, and
 * answers ownership and theme score questions from them. While a handle is empty, each call
 * searches again, so a component created later is still picked up.
 */
#include "world/StoreLinks.h"

#include <algorithm>

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "save/DataManager.h"
#include "world/CameraController.h"

GameConfig* StoreLinks::Config() {
  if (!config) config = runtime_.FindObjectOfType<GameConfig>(true);
  return config.get();
}

DataManager* StoreLinks::Data() {
  if (!data) data = runtime_.FindObjectOfType<DataManager>(true);
  return data.get();
}

PlayerData* StoreLinks::Record() {
  DataManager* d = Data();
  return d ? &d->playerData : nullptr;
}

bool StoreLinks::Owns(int itemId) {
  PlayerData* record = Record();
  if (!record) return false;
  const auto& owned = record->listItemOwned;
  return std::find(owned.begin(), owned.end(), itemId) != owned.end();
}

int StoreLinks::ScoreOf(const Item& item, ThemePool theme) {
  GameConfig* cfg = Config();
  if (!cfg) return 0;
  // The visitor turns the item's category into its own enum type, so this one body serves the
  // separately typed catalogues. An empty slot or an unlisted type scores 0.
  return VisitTypeEnum(item.itemType, 0, [&]<class E>(std::type_identity<E>) {
    const auto& catalogue = CatalogueOf<CategoryOf<E>>(*cfg);
    if (!catalogue) return 0;
    const auto* record = catalogue->Find(static_cast<E>(item.TypeValue()));
    return record ? record->Score(theme) : 0;
  });
}

const engine::Transform* CullingEye(engine::Runtime& runtime) {
  if (CameraController* rig = CameraController::ins(); rig && rig->cam) return &rig->cam->transform();
  engine::Camera* main = engine::Camera::main(runtime);
  return main ? &main->transform() : nullptr;
}
