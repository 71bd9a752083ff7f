// The packaged stage maps as sets for a show: each loads, has enough parts of every role and its moving
// scenery, stays within its draw calls, and has no two surfaces fighting over the same depth.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/StageMap.h"
#include "catalogue/StageMapCheck.h"
#include "engine/Json.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Renderer.h"

namespace {

// A stage is drawn with the figures; its share of the frame.
constexpr int kMaxDrawCalls = 60;

struct MapCase {
  const char* name;
  StageMapId id;
  std::set<std::string> movers;  // the kinds of moving scenery it shows
};

class PackagedStageMap : public testing::TestWithParam<MapCase> {};

TEST_P(PackagedStageMap, IsASetForAShow) {
  const MapCase& c = GetParam();
  const std::string key = std::string("maps/") + c.name;
  auto text = engine::ReadFile(catalogue_test::PackagedContent() / (key + ".json"));
  ASSERT_TRUE(text);
  auto map = DecodeStageMap(*text);

  // Enough of every role, no depth fights as the stage zone holds the map, and the moving scenery it
  // is meant to show.
  for (const std::string& problem : CheckStageMap(*map, c.id)) ADD_FAILURE() << problem;
  const StageMapCensus census = CountStageMap(map->parts);
  EXPECT_EQ(census.movers, c.movers);

  // Built through the loader, it stays within its share of draw calls: one per mesh.
  engine::Runtime rt(1);
  rt.application.contentPath = catalogue_test::PackagedContent().string();
  rt.content().SetWaitForWorkers(true);
  RegisterStageMapAssets(rt);
  std::shared_ptr<StageMapAsset> built;
  rt.content().LoadAsync<StageMapAsset>(key, [&](std::shared_ptr<StageMapAsset> a) { built = std::move(a); });
  rt.Frame(1 / 60.f);
  ASSERT_TRUE(built && built->root());
  int draws = 0;
  for (engine::MeshRenderer* r : built->root()->GetComponentsInChildren<engine::MeshRenderer>(true))
    draws += r->mesh->subMeshCount();
  EXPECT_LE(draws, kMaxDrawCalls);
  EXPECT_EQ(static_cast<int>(built->root()->GetComponentsInChildren<StageMapMover>(true).size()),
            census.roles.at("mover"));
}

const MapCase kMaps[] = {
    {"beach", StageMapId::Beach, {"cloud", "ferrisWheel"}},
    {"city", StageMapId::City, {"cloud", "ferrisWheel", "skyTrain"}},
    {"classroom", StageMapId::Classroom, {"cloud", "skyTrain"}},
    {"dreamworld", StageMapId::DreamWorld, {"cloud", "ferrisWheel", "skyTrain"}},
    {"noel", StageMapId::Noel, {"cloud", "skyTrain"}},
};

INSTANTIATE_TEST_SUITE_P(FiveMaps, PackagedStageMap, testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule itself: a sheet laid flat on the ground fights it; the same sheet lifted clear, or in the
// ground's own colour, does not.
TEST(StageMapDepthRule, FindsSurfacesTooCloseOverTheSameGround) {
  struct Case {
    const char* sheet;
    size_t fights;
  };
  const Case cases[] = {
      {R"({"shape": "box", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 1},
      {R"({"shape": "box", "position": [0, -0.04, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 1},
      {R"({"shape": "box", "position": [0, 0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 0},
      {R"({"shape": "box", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "color": [1, 1, 1, 1]})", 0},
      {R"({"shape": "box", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "surface": "glow"})", 1},
      {R"({"shape": "box", "position": [30, -0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 0},
      {R"({"shape": "cylinder", "position": [0, -0.05, 0], "scale": [4, 0.1, 4], "color": [0, 0, 1, 1]})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    auto map = DecodeStageMap(std::string(R"({"parts": [
        {"shape": "box", "position": [0, -0.05, 0], "scale": [20, 0.1, 20]}, )") + c.sheet + "]}");
    EXPECT_EQ(StageMapDepthFights(map->parts, engine::Matrix4(1.0f)).size(), c.fights);
  }
}

}  // namespace
