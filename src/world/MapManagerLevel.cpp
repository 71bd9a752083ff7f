// The level side of the map manager: set-up of the shelf lines, and the switch to the stage when the
// shopping time is over. Kept apart from the per-frame side because it drives the other managers.
#include <string>

#include "ads/LongAdController.h"
#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "core/Timer.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "save/PlayerData.h"
#include "screens/framework/UIManager.h"
#include "services/GAManager.h"
#include "services/ServiceRuntime.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/PerformStage.h"
#include "world/Salons.h"
#include "world/Shelf.h"
#include "world/ShelfSelection.h"
#include "world/StoreLinks.h"

namespace {
// Local position the door is put back to whenever a set-up begins.
constexpr engine::Vector3 kDoorClosed{-1.8f, 0, 0};
constexpr float kStageSwitchDelay = 1.f;
constexpr float kBackgroundDelay = 0.1f;

// The fourteen lines: category, count, typeGroup, featured threshold.
constexpr LineRule kSkirtLine{ItemType::Skirt, 12, 0, 2};
constexpr LineRule kShoeLine{ItemType::Shoe, 8, 0, 2};
constexpr LineRule kShirtLine{ItemType::Shirt, 12, 0, 2};
// The type group splits one category over several lines: hats use groups 1 to 3, neck items 1 and
// 2. Two lines with the same category and group would draw from the same records.
constexpr LineRule kHeadphoneLine{ItemType::Hat, 5, 1};
constexpr LineRule kMuLine{ItemType::Hat, 9, 2};
constexpr LineRule kNoLine{ItemType::Hat, 5, 3};
constexpr LineRule kHairLine{ItemType::Hair, 11};
constexpr LineRule kEmotionLine{ItemType::Emotion, 10};
constexpr LineRule kDressLine{ItemType::FullDress, 13, 0, 4};
constexpr LineRule kBagLine{ItemType::Bag, 8};
constexpr LineRule kWingLine{ItemType::Wing, 6, 0, 2};
constexpr LineRule kGlassLine{ItemType::Glass, 7, 0, 2};
constexpr LineRule kNecklaceLine{ItemType::Neck, 5, 1};
// Read as: 10 neck records of group 2 with a featured threshold of 2. Rules that stop earlier,
// such as the hair line, take the defaults of LineRule for the rest.
constexpr LineRule kScarfLine{ItemType::Neck, 10, 2, 2};

// Picks the records of one line from the catalogue of category C, using the current theme, the
// player's record and the runtime's random source. The rule is taken by value, so the count can be
// replaced without touching the constant.
template <ItemType C>
std::vector<ItemData<C>*> Choose(MapManager& map, LineRule rule, int count) {
  rule.count = count;
  StoreLinks& links = map.runtime().Extension<StoreLinks>();
  GameConfig* config = links.Config();
  if (!config || !CatalogueOf<C>(*config)) {
    engine::Log::Warning(std::string("MapManager:Setup: no ") + std::string(NamesOf(C).folder) +
                         " catalogue; the line stays empty");
    // An empty choice is a valid result: ie_FillLine then has no record to place and clears the
    // whole line.
    return {};
  }
  SelectionContext context{map.currentTheme.theme, links.Record()};
  return ChooseLine(*CatalogueOf<C>(*config), rule, context, map.runtime().random);
}
}  // namespace

std::vector<SkirtData*> MapManager::FilterSkirt(int count) { return Choose<ItemType::Skirt>(*this, kSkirtLine, count); }
std::vector<ShoeData*> MapManager::FilterShoe(int count) { return Choose<ItemType::Shoe>(*this, kShoeLine, count); }
std::vector<ShirtData*> MapManager::FilterShirt(int count) { return Choose<ItemType::Shirt>(*this, kShirtLine, count); }
std::vector<HatData*> MapManager::FilterHeadphone(int count) {
  return Choose<ItemType::Hat>(*this, kHeadphoneLine, count);
}
std::vector<HatData*> MapManager::FilterMu(int count) { return Choose<ItemType::Hat>(*this, kMuLine, count); }
std::vector<HatData*> MapManager::FilterNo(int count) { return Choose<ItemType::Hat>(*this, kNoLine, count); }
std::vector<HairData*> MapManager::FilterHair(int count) { return Choose<ItemType::Hair>(*this, kHairLine, count); }
std::vector<EmotionData*> MapManager::FilterEmotion(int count) {
  return Choose<ItemType::Emotion>(*this, kEmotionLine, count);
}
std::vector<DressData*> MapManager::FilterDress(int count) {
  return Choose<ItemType::FullDress>(*this, kDressLine, count);
}
std::vector<BagData*> MapManager::FilterBag(int count) { return Choose<ItemType::Bag>(*this, kBagLine, count); }
std::vector<WingData*> MapManager::FilterWing(int count) { return Choose<ItemType::Wing>(*this, kWingLine, count); }
std::vector<GlassData*> MapManager::FilterGlass(int count) { return Choose<ItemType::Glass>(*this, kGlassLine, count); }
std::vector<NeckData*> MapManager::FilterNecklace(int count) {
  return Choose<ItemType::Neck>(*this, kNecklaceLine, count);
}
std::vector<NeckData*> MapManager::FilterScarf(int count) { return Choose<ItemType::Neck>(*this, kScarfLine, count); }

// The stored handle is what IsSettingUp and ReleaseAsset look at, so a set-up has to be started
// through here and not by calling ie_Setup directly. References remembered by a stopped run stay
// listed and are released with those of the new one.
engine::TaskHandle MapManager::Setup() {
  // One set-up at a time: a re-pick must not have two runs filling the same shelves.
  if (setupTask_.IsRunning()) StopTask(setupTask_);
  setupTask_ = StartTask(ie_Setup());
  return setupTask_;
}

// Puts the store back to its opening state, then fills the lines strictly one after another. Each
// Filter call runs only when its line's turn comes, so currentTheme must be set before the start
// and stay unchanged until the end. A line can wait up to 5 s, so fourteen lines whose templates
// all fail take about 70 s.
engine::Task MapManager::ie_Setup() {
  SetShown(shopZone, true);
  SetShown(stageZone, false);
  SetShown(ceremonyZone, false);
  if (engine::SceneObject* d = door.get()) d->transform().SetLocalPosition(kDoorClosed);
  ResetSalonDoors();

  co_await ie_FillLine<ItemType::Skirt>(skirtShelfList, FilterSkirt(kSkirtLine.count));
  co_await ie_FillLine<ItemType::Shoe>(shoeShelkList, FilterShoe(kShoeLine.count));
  co_await ie_FillLine<ItemType::Shirt>(shirtShelfList, FilterShirt(kShirtLine.count));
  co_await ie_FillLine<ItemType::Hat>(headphoneShelfList, FilterHeadphone(kHeadphoneLine.count));
  co_await ie_FillLine<ItemType::Hat>(muShelfList, FilterMu(kMuLine.count));
  co_await ie_FillLine<ItemType::Hat>(noShelfList, FilterNo(kNoLine.count));
  co_await ie_FillLine<ItemType::Hair>(hairShelfList, FilterHair(kHairLine.count));
  co_await ie_FillLine<ItemType::Emotion>(emotionShelfList, FilterEmotion(kEmotionLine.count));
  co_await ie_FillLine<ItemType::FullDress>(dressShelfList, FilterDress(kDressLine.count));
  co_await ie_FillLine<ItemType::Bag>(bagShelfList, FilterBag(kBagLine.count));
  co_await ie_FillLine<ItemType::Wing>(wingShelfList, FilterWing(kWingLine.count));
  co_await ie_FillLine<ItemType::Glass>(glassShelfList, FilterGlass(kGlassLine.count));
  co_await ie_FillLine<ItemType::Neck>(necklaceShelfList, FilterNecklace(kNecklaceLine.count));
  co_await ie_FillLine<ItemType::Neck>(scarfShelfList, FilterScarf(kScarfLine.count));
}

// Loads the templates of one line and hands them to its shelves, record i to shelf i. The records
// come by value because the task outlives the call expression across its waits; the line is a
// reference to a member list. A missing shelf still uses up its record.
template <ItemType C>
engine::Task MapManager::ie_FillLine(ShelfList& line, std::vector<ItemData<C>*> records) {
  // Every load of the line starts before the first wait, so the line's templates load together.
  for (ItemData<C>* record : records) {
    record->LoadAsset();
    // Remembered before it is known whether the templates arrive, so ReleaseAsset also covers
    // records that time out or find no shelf.
    Remember(record->afDeco, record->afItem);
  }
  // The loads run together, so one deadline from their start bounds every wait of the line: a line
  // whose templates all fail gives up after 5 s, not 5 s per shelf.
  const double deadline = time().unscaledTime + kTemplateWaitSeconds;
  // Stops at the shorter of the two lists. With 12 records and 10 shelves, records 10 and 11 are
  // loaded but not placed; with 8 records, shelves 8 and 9 are cleared at the end.
  for (size_t i = 0; i < records.size() && i < line.size(); ++i) {
    ItemData<C>* record = records[i];
    bool arrived = record->GetItem() && record->GetDeco();
    // Arrival is tested once before the deadline is looked at. If shelf 0 uses up the whole 5 s,
    // shelf 1 is still set up when its two templates are there by then, and is cleared at once
    // when they are not.
    while (!arrived && time().unscaledTime < deadline) {
      co_await engine::NextFrame{};
      arrived = record->GetItem() && record->GetDeco();
    }
    // Looked up after the wait, so no raw shelf pointer is held across frames in which the shelf
    // could go away.
    Shelf* shelf = line[i].get();
    if (!shelf) continue;
    if (!arrived) {
      engine::Log::Warning("MapManager:Setup: the templates of " + std::string(NamesOf(C).record) + " " +
                           std::string(record->TypeName()) + " (item " + std::to_string(record->itemId) +
                           ") did not arrive within 5 s; its shelf is left out of play");
      shelf->Clear();
      continue;
    }
    shelf->Setup(record->GetItem(), record->GetDeco(), record->currency, record->price);
  }
  if (records.size() > line.size())
    engine::Log::Warning("MapManager:Setup: a line of " + std::string(NamesOf(C).folder) + " has " +
                         std::to_string(line.size()) + " shelves for " + std::to_string(records.size()) +
                         " records");
  // Shelves past the chosen records would offer what a released template left, or nothing at all.
  for (size_t i = records.size(); i < line.size(); ++i)
    if (Shelf* shelf = line[i].get()) shelf->Clear();
}

void MapManager::ResetSalonDoors() {
  for (const auto& salon : skinSsalonList)
    if (SkinSalon* s = salon.get()) s->RotateDoor(false);
}

// Only the switch to the stage is delayed; the analytics calls below go out at once, before the
// world changes. The checkpoint is sent only when the player's record has a play time of exactly
// 1.
void MapManager::StopShopping() {
  Timer::Schedule(this, kStageSwitchDelay, [this] { SwitchToStage(); });
  StoreLinks& links = runtime().Extension<StoreLinks>();
  if (PlayerData* record = links.Record(); record && record->playTime == 1)
    Vemko::Firebase::Analytics::GAManager::Checkpoint(1, 9);
  Vemko::Firebase::Analytics::GAManager::LogEvent("level_podium");
}

// Moves camera, contestants, screens and zones from the store to the stage in one call. The camera
// goes first because its holder hangs on the player while shopping, and the player is moved next.
// Managers that do not exist are skipped, and the zones switch regardless.
void MapManager::SwitchToStage() {
  if (CameraController* rig = CameraController::ins()) rig->SetCamStage();
  if (PlayerController* player = PlayerController::ins()) {
    player->MoveToStage();
    player->ShowRings(false);
  }
  if (EnemyManager* enemies = EnemyManager::ins()) {
    enemies->WearAllClothes();
    enemies->MoveEnemyToStage();
  }
  UIManager* ui = UIManager::ins();
  if (ui) {
    // The shopping screens are closed before the rating screen opens, whichever of them the player
    // was in.
    for (CanvasID id : {CanvasID::CanvasGameplay, CanvasID::CanvasCabin, CanvasID::CanvasHairSalon,
                        CanvasID::CanvasSkinSalon, CanvasID::CanvasTutorial})
      ui->CloseCanvas(id);
    ui->OpenCanvas(CanvasID::CanvasRatePerformance);
    SetShown(ui->moveJoystick, false);
  }
  // The placement controller lives as long as the service layer; a runtime without it has no ads.
  if (Vemko::Utilities::ServiceRuntime::Get()) LongAdController::Instance()->ShowMRECAd(false);
  SetShown(shopZone, false);
  SetShown(ceremonyZone, false);
  SetShown(stageZone, true);
  ShowStageMap();
}

// Uses up one turn of the rotation per call, so calling it twice for one show would skip a map.
// The order array fixes the sequence, and its length must match the 5 used in the arithmetic
// below.
void MapManager::ShowStageMap() {
  // The maps rotate for the whole run whatever the theme: beach, city, classroom, dream world, noel.
  const engine::Handle<engine::SceneObject>* order[] = {&beach, &city, &classRoom, &dreamWorld, &noel};
  // In C++ the remainder keeps the sign of the left side, so 5 is added to bring it into 0 to 4: 7
  // gives 2, and -1 gives 4. After map 4 the count returns to 0.
  const int shown = ((zoneCount % 5) + 5) % 5;
  for (int i = 0; i < 5; ++i) SetShown(*order[i], i == shown);
  zoneCount = (shown + 1) % 5;
  engine::SceneObject* map = order[shown]->get();
  // A missing map object still takes its turn; the current stage is then null and no background is
  // scheduled.
  currentStage = map ? map->GetComponentInChildren<PerformStage>(true) : nullptr;
  if (currentStage)
    Timer::Schedule(this, kBackgroundDelay, [this] {
      // Reads the member again when the delay is over, so it acts on the stage that is current
      // then and does nothing if that stage is gone.
      if (PerformStage* stage = currentStage.get()) stage->ActivateBackground();
    });
}
