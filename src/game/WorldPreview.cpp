#include "game/WorldPreview.h"

#include <array>
#include <string>
#include <vector>

#include "catalogue/GameConfig.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "catalogue/Item.h"
#include "engine/ui/Canvas.h"
#include "game/GameManager.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/Salons.h"

namespace game {
namespace {

constexpr std::array<std::string_view, 10> kWorldNames{
    "store",      "store-top",       "salon-hair",       "salon-skin", "ceremony",
    "stage-beach", "stage-city",     "stage-classroom",  "stage-dreamworld", "stage-noel"};

// Screens over the world are put away for the picture.
void HideScreens(engine::Runtime& rt) {
  for (engine::SceneObject* root : rt.RootObjects())
    if (root->GetComponent<engine::ui::Canvas>()) root->SetActive(false);
}

void PlaceCamera(CameraController& rig, const engine::Vector3& holderPos, const engine::Vector3& holderRot,
                 const CameraPos& cam) {
  rig.camHolder->transform().SetParent(nullptr);
  rig.camHolder->transform().SetPosition(holderPos);
  rig.camHolder->transform().SetEulerAngles(holderRot);
  rig.cam->transform().SetLocalPosition(cam.pos);
  rig.cam->transform().SetLocalEulerAngles(cam.rot);
}

}  // namespace

bool IsWorldPreviewName(std::string_view name) {
  for (std::string_view n : kWorldNames)
    if (n == name) return true;
  return false;
}

engine::Task ShowWorldPreview(engine::Runtime& rt, std::string name) {
  MapManager* map = MapManager::ins();
  CameraController* rig = CameraController::ins();
  GameManager* gm = GameManager::ins();
  if (!map || !rig || !rig->camHolder || !rig->cam || !gm || !gm->config) {
    engine::Log::Error("Preview: the game scene has no store to show");
    co_return;
  }
  HideScreens(rt);
  if (name == "store" || name == "store-top") {
    map->shopZone->SetActive(true);
    if (map->stageZone) map->stageZone->SetActive(false);
    if (map->ceremonyZone) map->ceremonyZone->SetActive(false);
    // The level's own set-up fills the shelves for the current theme.
    map->Setup();
    const float until = rt.time.unscaledTime + 20.f;
    co_await engine::WaitUntil([&] { return !map->IsSettingUp() || rt.time.unscaledTime > until; });
    if (name == "store") {
      // Where a player stands after a few steps into the hall, between the first island row and the door.
      PlaceCamera(*rig, {-2.2f, 0, 7.0f}, {0, 0, 0}, rig->mainCamStat);
    } else {
      PlaceCamera(*rig, {0, 50, 4.0f}, {90, 0, 0}, CameraPos{});
      rig->cam->fieldOfView = 58;
    }
    co_return;
  }
  if (name == "salon-hair" || name == "salon-skin") {
    // The close-up a seated player gets: the holder turned to the station, the camera at its station.
    map->shopZone->SetActive(true);
    engine::SceneObject* root = map->shopZone.get();
    engine::Component* station = name == "salon-hair" ? static_cast<engine::Component*>(root->GetComponentInChildren<HairSalon>())
                                                      : static_cast<engine::Component*>(root->GetComponentInChildren<SkinSalon>());
    if (!station) co_return;
    const engine::Transform& at = station->transform();
    PlaceCamera(*rig, at.position(), at.eulerAngles(), name == "salon-hair" ? rig->mainCamSalonStat : rig->mainCamSkinSalonStat);
    co_return;
  }
  if (name == "ceremony") {
    map->shopZone->SetActive(false);
    if (map->stageZone) map->stageZone->SetActive(false);
    map->ceremonyZone->SetActive(true);
    PlaceCamera(*rig, rig->ceremonyCamHolderStat.pos, rig->ceremonyCamHolderStat.rot, rig->ceremonyMainCamStat);
    co_return;
  }
  // A stage map: ask for it, wait for it, and show it as the stage switch does.
  struct Map {
    std::string_view name;
    void (GameConfig::*load)();
    engine::Handle<engine::SceneObject> StageMapSlots::*slot;
    int turn;  // the zoneCount that shows it
  };
  const Map maps[] = {{"stage-beach", &GameConfig::LoadBeachMap, &StageMapSlots::beach, 0},
                      {"stage-city", &GameConfig::LoadCityMap, &StageMapSlots::city, 1},
                      {"stage-classroom", &GameConfig::LoadClassroomMap, &StageMapSlots::classRoom, 2},
                      {"stage-dreamworld", &GameConfig::LoadDreamMap, &StageMapSlots::dreamWorld, 3},
                      {"stage-noel", &GameConfig::LoadNoelMap, &StageMapSlots::noel, 4}};
  const Map* m = nullptr;
  for (const Map& c : maps)
    if (c.name == name) m = &c;
  if (!m) co_return;
  (gm->config.get()->*(m->load))();
  const float until = rt.time.unscaledTime + 10.f;
  co_await engine::WaitUntil([&] { return bool(map->*(m->slot)) || rt.time.unscaledTime > until; });
  map->shopZone->SetActive(false);
  if (map->ceremonyZone) map->ceremonyZone->SetActive(false);
  map->stageZone->SetActive(true);
  // The show's own switch: that map alone, its scenery moving from its start.
  map->zoneCount = m->turn;
  map->ShowStageMap();
  PlaceCamera(*rig, rig->stageCamHolderStat.pos, rig->stageCamHolderStat.rot, rig->mainCamStat);
}

}  // namespace game
