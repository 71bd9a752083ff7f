/*
 * Runs the store map frame by frame and keeps its rings and loaded templates in step with the
 * level. Update shows the two gates by the player's heading, then has one of three groups of shelf
 * lines cull itself against the eye point. CheckShelfCircle sets the rings by comparing what the
 * player wears with what a shelf offers, and finds the shelves of a category through LinesOf.
 * Remember gathers template references while a set-up picks records; ReleaseAsset stops that
 * set-up, releases the references and empties the lists, so the next level starts from none.
 */
#include "world/MapManager.h"

#include <algorithm>

#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "world/LevelCalls.h"
#include "world/PerformStage.h"
#include "world/Salons.h"
#include "world/Shelf.h"
#include "world/StoreLinks.h"

namespace {
// Every third frame tests one group; the groups hold similar numbers of shelves.
constexpr int kCullGroups = 3;
// Culling runs while the countdown is above this value. At 1 or below, and also while no screen
// supplies a countdown (it then reads 0), shelves are no longer tested and keep the result of
// their last test.
constexpr float kCullBelowCountdown = 1.f;

// The type the figure wears in `category`, as a number (0: nothing).
int WornValue(const Character& c, ItemType category) {
  // The switch has no default: a value outside these cases falls through to 0, the same number as
  // wearing nothing.
  switch (category) {
    case ItemType::Hat: return static_cast<int>(c.hatType);
    case ItemType::Skirt: return static_cast<int>(c.skirtType);
    case ItemType::Shirt: return static_cast<int>(c.shirtType);
    case ItemType::Shoe: return static_cast<int>(c.shoeType);
    case ItemType::Emotion: return static_cast<int>(c.emotionType);
    case ItemType::Hair: return static_cast<int>(c.hairType);
    case ItemType::FullDress: return static_cast<int>(c.dressType);
    case ItemType::Glass: return static_cast<int>(c.glassType);
    case ItemType::Bag: return static_cast<int>(c.bagType);
    case ItemType::Wing: return static_cast<int>(c.wingType);
    case ItemType::Neck: return static_cast<int>(c.neckType);
  }
  return 0;
}

// The shelf's item type in `category`, read from the field of that category whatever the item's own
// category says.
int OfferedValue(const Item& item, ItemType category) {
  switch (category) {
    case ItemType::Hat: return static_cast<int>(item.hatType);
    case ItemType::Skirt: return static_cast<int>(item.skirtType);
    case ItemType::Shirt: return static_cast<int>(item.shirtType);
    case ItemType::Shoe: return static_cast<int>(item.shoeType);
    case ItemType::Emotion: return static_cast<int>(item.emotionType);
    case ItemType::Hair: return static_cast<int>(item.hairType);
    case ItemType::FullDress: return static_cast<int>(item.dressType);
    case ItemType::Glass: return static_cast<int>(item.glassType);
    case ItemType::Bag: return static_cast<int>(item.bagType);
    case ItemType::Wing: return static_cast<int>(item.wingType);
    case ItemType::Neck: return static_cast<int>(item.neckType);
  }
  return 0;
}
}  // namespace

void MapManager::Update() {
  UpdateGates();
  if (runtime().Extension<LevelCalls>().Countdown() > kCullBelowCountdown)
    CullShelves(time().frameCount % kCullGroups);
}

// The gates show while the player's forward direction points into the half-space of the door check
// position, that is, less than 90 degrees off it. Only the sign of the dot product counts. At a
// distance under 0.00001 the direction is set to zero instead of dividing by it, the dot product
// is 0 and the gates are hidden.
void MapManager::UpdateGates() {
  PlayerController* player = PlayerController::ins();
  engine::SceneObject* check = doorCheckPos.get();
  if (!player || !check) return;
  engine::Vector3 toDoor = check->transform().position() - player->transform().position();
  float length = glm::length(toDoor);
  engine::Vector3 d = length < 0.00001f ? engine::Vector3(0, 0, 0) : toDoor / length;
  bool facing = glm::dot(d, player->transform().forward()) > 0;
  SetShown(gate1Render, facing);
  SetShown(gate2Render, facing);
}

// Tests the shelves of one group against a single eye position read once per call. With the frame
// count modulo 3 as the group, frames 6, 7 and 8 run groups 0, 1 and 2, so a given shelf is tested
// every third frame. A new shelf line must be added to one of the groups or it is not culled.
void MapManager::CullShelves(int group) {
  const engine::Transform* eyeTransform = CullingEye(runtime());
  if (!eyeTransform) return;
  const engine::Vector3 eye = eyeTransform->position();
  const engine::PhysicsWorld& physics = runtime().Extension<engine::PhysicsWorld>();
  auto cull = [&](const ShelfList& line) {
    for (const auto& shelf : line)
      if (Shelf* s = shelf.get()) s->CullToward(physics, eye);
  };
  switch (group) {
    case 0:
      for (const ShelfList* line : {&skirtShelfList, &shirtShelfList, &dressShelfList, &hairShelfList}) cull(*line);
      break;
    case 1:
      for (const ShelfList* line :
           {&headphoneShelfList, &muShelfList, &noShelfList, &glassShelfList, &necklaceShelfList})
        cull(*line);
      break;
    default:
      for (const ShelfList* line : {&shoeShelkList, &wingShelfList, &scarfShelfList, &emotionShelfList, &bagShelfList})
        cull(*line);
      break;
  }
}

// The pointers lead to the manager's own member lists, so they see later changes to a line and
// must not outlive the manager. Hats span three lines and neck items two. A category without a
// case gives an empty result, which makes CheckShelfCircle do nothing for it.
std::vector<const MapManager::ShelfList*> MapManager::LinesOf(ItemType itemType) const {
  switch (itemType) {
    case ItemType::Hat: return {&headphoneShelfList, &muShelfList, &noShelfList};
    case ItemType::Skirt: return {&skirtShelfList};
    case ItemType::Shirt: return {&shirtShelfList};
    case ItemType::Shoe: return {&shoeShelkList};
    case ItemType::Emotion: return {&emotionShelfList};
    case ItemType::Hair: return {&hairShelfList};
    case ItemType::FullDress: return {&dressShelfList};
    case ItemType::Glass: return {&glassShelfList};
    case ItemType::Bag: return {&bagShelfList};
    case ItemType::Wing: return {&wingShelfList};
    case ItemType::Neck: return {&necklaceShelfList, &scarfShelfList};
  }
  return {};
}

// Hides the ring of a shelf whose item type the player already wears and shows it on the others in
// play. With hat type 3 worn, shelves offering 3 lose their ring in all three hat lines. Without a
// player the worn value counts as 0.
void MapManager::CheckShelfCircle(ItemType itemType) {
  PlayerController* player = PlayerController::ins();
  const int worn = player ? WornValue(*player, itemType) : 0;
  for (const ShelfList* line : LinesOf(itemType)) {
    for (const auto& handle : *line) {
      Shelf* shelf = handle.get();
      // A shelf out of play keeps its ring hidden for the level.
      if (!shelf || !shelf->InPlay()) continue;
      // The prefab is read only after the InPlay check above, so that check has to stay first.
      if (OfferedValue(*shelf->itemPrefab, itemType) == worn) {
        SetShown(shelf->steppingStone, false);
      } else {
        shelf->SetupSteppingStone();
        SetShown(shelf->steppingStone, true);
      }
    }
  }
}

void MapManager::CheckAllCircle() {
  for (const auto& entry : EnumEntries<ItemType>()) CheckShelfCircle(entry.value);
}

bool MapManager::IsSettingUp() const { return setupTask_.IsRunning(); }

// References are compared by address and kept as plain pointers: the lists do not own the
// catalogue records they point into.
void MapManager::Remember(ItemTemplateReference& deco, ItemTemplateReference& item) {
  // A re-pick chooses many of the same records again; each reference is released once.
  if (std::find(decoRefList.begin(), decoRefList.end(), &deco) == decoRefList.end()) decoRefList.push_back(&deco);
  if (std::find(realRefList.begin(), realRefList.end(), &item) == realRefList.end()) realRefList.push_back(&item);
}

// Shelves are not touched here; the next Setup fills or clears them. The running set-up is stopped
// before the release, since it would go on adding references and handing templates to shelves.
void MapManager::ReleaseAsset() {
  // A set-up still waiting would only wait out its bound for templates that no longer come.
  if (setupTask_.IsRunning()) StopTask(setupTask_);
  setupTask_ = {};
  engine::ContentLoader& loader = runtime().content();
  for (ItemTemplateReference* ref : decoRefList)
    if (ref) ref->ReleaseAsset(loader);
  for (ItemTemplateReference* ref : realRefList)
    if (ref) ref->ReleaseAsset(loader);
  // Emptied after the release, so a second call does not release the same references again.
  decoRefList.clear();
  realRefList.clear();
  if (GameLiveData* live = GameLiveData::ins()) live->Release();
}

// Passes the scene handles of the map to the remap, the shelf lines and salons element by element.
// A handle added to the class needs its own line here. The reference lists are left out, as they
// point to catalogue records and not to scene objects.
void MapManager::OnRemap(const engine::Remap& remap) {
  for (ShelfList* line : {&skirtShelfList, &shoeShelkList, &shirtShelfList, &headphoneShelfList, &muShelfList,
                          &noShelfList, &hairShelfList, &emotionShelfList, &dressShelfList, &bagShelfList,
                          &wingShelfList, &necklaceShelfList, &scarfShelfList, &glassShelfList})
    for (auto& shelf : *line) remap(shelf);
  for (auto& salon : skinSsalonList) remap(salon);
  remap(shopZone);
  remap(ceremonyZone);
  remap(stageZone);
  remap(classRoom);
  remap(beach);
  remap(dreamWorld);
  remap(city);
  remap(noel);
  remap(currentStage);
  remap(door);
  remap(initPos);
  remap(doorCheckPos);
  remap(gate1Render);
  remap(gate2Render);
  remap(waitRoomCull);
}
