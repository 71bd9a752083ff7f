/*
 * Sets up the store's surroundings and then the store itself. Layers, lights, camera rig and
 * joystick come first because they do not depend on the layout file and are there even when it
 * fails to load. The layout is then instantiated with the map and the rig, the navigation mesh is
 * built from the result, and the camera is placed last, from values the map and the rig hold by
 * then.
 */
#include "game/StoreScene.h"

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/MoveJoystick.h"

namespace game {
namespace {

constexpr int kWallLayer = 6;
constexpr int kOccluderLayer = 10;

// A layer that already has a name is left alone, so building the scene again does not register it
// twice.
void NameLayers() {
  if (engine::LayerMask::LayerToName(kWallLayer).empty()) engine::LayerMask::RegisterLayer(kWallLayer, "Wall");
  if (engine::LayerMask::LayerToName(kOccluderLayer).empty())
    engine::LayerMask::RegisterLayer(kOccluderLayer, "Occluder");
}

// Soft daylight from the front left and a bright pastel ambient, so the boutique reads light and shadowless.
void BuildLights(engine::Runtime& rt) {
  engine::SceneObject* sun = rt.CreateObject("Directional Light");
  sun->transform().SetLocalEulerAngles({52, 25, 0});
  auto* light = sun->AddComponent<engine::Light>(engine::LightType::Directional);
  light->color = {1.0f, 0.97f, 0.93f, 1};
  light->intensity = 0.55f;
  rt.Extension<engine::RenderWorld>().ambientLight = {0.62f, 0.58f, 0.63f, 1};
}

// The camera is a child of the holder, so moving the holder carries it along while its local pose
// sets the view.
CameraController* BuildCameraRig(engine::Runtime& rt) {
  engine::SceneObject* holder = rt.CreateObject("CamHolder");
  engine::SceneObject* camObject = rt.CreateObject("Main Camera", &holder->transform());
  camObject->tag = "MainCamera";
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->fieldOfView = 50;
  cam->nearClipPlane = 0.2f;
  cam->farClipPlane = 200;
  cam->backgroundColor = {0.99f, 0.91f, 0.95f, 1};
  auto* rig = rt.CreateObject("CameraController")->AddComponent<CameraController>();
  rig->cam = cam;
  rig->camHolder = holder;
  return rig;
}

}  // namespace

BuiltStore BuildStore(engine::Runtime& rt, MapManager& map, const std::filesystem::path& contentRoot) {
  NameLayers();
  BuildLights(rt);
  CameraController* rig = BuildCameraRig(rt);
  rig->moveJoystick = BuildMoveJoystick(rt);
  map.onMapPlaced = [](engine::SceneObject& copy) { AttachStageMovers(copy); };

  std::vector<std::string> errors;
  auto layout = LoadStoreLayout(contentRoot / "scenes" / "store.json", errors);
  if (!layout) {
    for (const std::string& e : errors) engine::Log::Error("StoreScene: " + e);
    // The map still gets an empty stage zone, and the returned store has no podium places, which
    // the caller has to accept.
    map.stageZone = rt.CreateObject("StageZone", &map.gameObject()->transform());
    return {};
  }
  BuiltStore store = InstantiateStoreLayout(rt, *layout, nullptr, &map, rig);
  if (!BuildStoreNavMesh(rt)) engine::Log::Error("StoreScene: the store's navigation mesh could not be built");

  // Until a player stands in the store, the holder waits at the start point with the shopping view.
  if (map.initPos) rig->camHolder->transform().SetPosition(map.initPos->transform().position());
  if (rig->cam) {
    // Local values, so the view is an offset from the holder placed above.
    rig->cam->transform().SetLocalPosition(rig->mainCamStat.pos);
    rig->cam->transform().SetLocalEulerAngles(rig->mainCamStat.rot);
  }
  return store;
}

}  // namespace game
