// Each packaged stage map in the window, from the stage camera: what it costs the frame in draw calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/StageMap.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "sdl/SdlTestSupport.h"

using namespace engine;

namespace {

struct MapCase {
  const char* name;
  StageMapId id;
};

class SdlStageMap : public sdltest::WindowTest, public testing::WithParamInterface<MapCase> {};

// The stage is drawn with six dressed figures; the map keeps to a small share of the frame.
TEST_P(SdlStageMap, DrawsInAFewDrawCallsFromTheStageCamera) {
  OPEN_WINDOW_OR_SKIP();
  rt.application.contentPath = RUNWAY_CONTENT_DIR;
  rt.content().SetWaitForWorkers(true);
  RegisterStageMapAssets(rt);
  std::shared_ptr<StageMapAsset> map;
  const std::string key = std::string("maps/") + GetParam().name;
  rt.content().LoadAsync<StageMapAsset>(key, [&](std::shared_ptr<StageMapAsset> a) { map = std::move(a); });
  rt.Frame(1.0f / 60);
  ASSERT_TRUE(map && map->root());

  // The stage zone's own space, as the game places the copy in it.
  SceneObject* zone = rt.CreateObject("StageZone");
  SceneObject* copy = rt.Instantiate(*map->root(), &zone->transform());
  const StageMapPlacement at = StageMapPlacementOf(GetParam().id);
  copy->transform().SetLocalScale(Vector3(at.scale));
  copy->transform().SetLocalEulerAngles(at.euler);
  copy->transform().SetLocalPosition(at.position);
  SceneObject* cam = rt.CreateObject("Camera", &zone->transform());
  cam->transform().SetLocalPosition({0, 2.7f, 10.5f});
  cam->transform().LookAt({0, 1.5f, -1});
  cam->AddComponent<Camera>();
  SceneObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, 150, 0});
  sun->AddComponent<Light>(LightType::Directional);

  rt.Frame(1.0f / 60);
  RgbaImage img = backend->Capture();
  const RenderStats& st = backend->stats();
  EXPECT_GT(st.instances, 0);
  EXPECT_LE(st.drawCalls, 60);
  RecordProperty("draw_calls", st.drawCalls);
  // The set fills the picture: the top is sky or wall, the bottom ground, and they differ.
  sdltest::Rgb top = sdltest::At(img, img.width / 2, 5), bottom = sdltest::At(img, img.width / 2, img.height - 5);
  EXPECT_FALSE(sdltest::Near(top, bottom, 30)) << top << " " << bottom;
}

const MapCase kMaps[] = {{"beach", StageMapId::Beach},
                         {"city", StageMapId::City},
                         {"classroom", StageMapId::Classroom},
                         {"dreamworld", StageMapId::DreamWorld},
                         {"noel", StageMapId::Noel}};

INSTANTIATE_TEST_SUITE_P(FiveMaps, SdlStageMap, testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
