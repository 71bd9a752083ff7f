// The store map: its three zones (shop, stage, ceremony; one active at a time), the door, the fourteen
// shelf lines, the skin salons, the five stage maps and the themes. Per level it picks the items of
// every shelf line for the theme, loads their templates and fills the shelves line by line; between
// levels it releases them; when shopping stops it switches the world to the stage and shows this
// show's stage map (beach, city, classroom, dream world, noel, in turn for the whole run).
//
// Set-up is one frame task at a time: a new Setup() stops the one still running. A template that has
// not arrived after 5 s of real time is logged and its shelf left out of play; shelves beyond the
// chosen records are left out of play too.
#pragma once

#include <vector>

#include "catalogue/ItemData.h"
#include "catalogue/StageMapSlots.h"
#include "catalogue/ThemeData.h"
#include "core/SingletonComponent.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "world/Candidate.h"

namespace engine {
class SceneObject;
class Transform;
}
class Shelf;
class SkinSalon;
class PerformStage;

class MapManager : public SingletonComponent<MapManager>, public StageMapSlots {
 public:
  static constexpr float kTemplateWaitSeconds = 5.f;

  using ShelfList = std::vector<engine::Handle<Shelf>>;
  ShelfList skirtShelfList, shoeShelkList, shirtShelfList, headphoneShelfList, muShelfList, noShelfList,
      hairShelfList, emotionShelfList, dressShelfList, bagShelfList, wingShelfList, necklaceShelfList,
      scarfShelfList, glassShelfList;
  std::vector<engine::Handle<SkinSalon>> skinSsalonList;
  engine::Handle<engine::SceneObject> shopZone, ceremonyZone;  // stageZone is in StageMapSlots
  engine::Handle<PerformStage> currentStage;
  int zoneCount = 0;
  engine::Vector3 performPos{0, 0, 0}, startCatwalkPos{0, 0, 0}, endCatwalkPos{0, 0, 0};
  engine::Handle<engine::SceneObject> door;
  engine::Handle<engine::SceneObject> initPos;
  engine::Handle<engine::SceneObject> doorCheckPos, gate1Render, gate2Render, waitRoomCull;
  std::vector<ThemeData> listTheme;
  ThemeData currentTheme;
  std::shared_ptr<engine::Sprite> randomThemeImg;
  std::vector<Candidate> candidateList;
  std::vector<ItemTemplateReference*> decoRefList, realRefList;
  bool isCulledZone1 = false, isCulledZone2 = false, isCulledWaitRoom = false;
  float cullZone1ZPos = 3.5f, cullZone2ZPos = -9.8f, cullWaitingZPos = -2.f;

  // Stops a set-up still running, then starts a new one; the handle of the running one.
  engine::TaskHandle Setup();
  bool IsSettingUp() const;
  void ReleaseAsset();
  void StopShopping();
  void CheckShelfCircle(ItemType itemType);
  void CheckAllCircle();
  // Scores every contestant and ranks them into candidateList, best first.
  void JudgeAll();
  // The shelf lines of a category, in the order CheckShelfCircle walks them.
  std::vector<const ShelfList*> LinesOf(ItemType itemType) const;

  // Shows the stage map whose turn zoneCount gives, alone, and starts its scenery; advances zoneCount.
  void ShowStageMap();

  std::string TypeName() const override { return "MapManager"; }

 protected:
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  engine::Task ie_Setup();
  template <ItemType C>
  engine::Task ie_FillLine(ShelfList& line, std::vector<ItemData<C>*> records);
  // Where a chosen record's references go, each kept once for the release.
  void Remember(ItemTemplateReference& deco, ItemTemplateReference& item);
  void ResetSalonDoors();
  void SwitchToStage();
  void CullShelves(int group);
  void UpdateGates();

  std::vector<SkirtData*> FilterSkirt(int count);
  std::vector<ShoeData*> FilterShoe(int count);
  std::vector<ShirtData*> FilterShirt(int count);
  std::vector<HatData*> FilterHeadphone(int count);
  std::vector<HatData*> FilterMu(int count);
  std::vector<HatData*> FilterNo(int count);
  std::vector<HairData*> FilterHair(int count);
  std::vector<EmotionData*> FilterEmotion(int count);
  std::vector<DressData*> FilterDress(int count);
  std::vector<BagData*> FilterBag(int count);
  std::vector<WingData*> FilterWing(int count);
  std::vector<GlassData*> FilterGlass(int count);
  std::vector<NeckData*> FilterNecklace(int count);
  std::vector<NeckData*> FilterScarf(int count);

  engine::TaskHandle setupTask_;
};
