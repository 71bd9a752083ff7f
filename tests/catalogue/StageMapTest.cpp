/*
 * Feeds small stage map texts to DecodeStageMap and compares the parts it returns, or the message
 * of the runtime_error it throws, with what the text calls for. The two mesh tests go further:
 * they write a map to a scratch folder, register the stage map assets with a Runtime, ask for the
 * map by key and run one frame before they look at the renderers under its root. The last two
 * tests read the packaged maps instead. No state passes from one test to the next.
 */
#include "catalogue/StageMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "catalogue/CatalogueTestSupport.h"
#include "engine/ContentTestSupport.h"
#include "engine/Json.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Renderer.h"

namespace {

// Gives an empty string when times is zero or less. The part limit case uses it to write thousands
// of empty parts.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(StageMap, PartsTakeWhatIsGivenAndTheDefaultsForWhatIsLeftOut) {
  auto map = DecodeStageMap(R"({"name": "Beach", "parts": [
      {"shape": "cone", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "color": [0.5, 0.25, 1, 1]},
      {}]})");
  EXPECT_EQ(map->name, "Beach");
  ASSERT_EQ(map->parts.size(), 2u);
  const StageMapPart& given = map->parts[0];
  EXPECT_EQ(given.shape, "cone");
  EXPECT_EQ(given.position, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(given.rotation, (engine::Vector3{0, 90, 0}));
  EXPECT_EQ(given.scale, (engine::Vector3{2, 2, 2}));
  EXPECT_EQ(given.color, (engine::Color{0.5f, 0.25f, 1, 1}));
  // The second part is an empty object, so each value checked from here on is a default. The scale
  // falls back to 1, not 0, which would make the part vanish.
  const StageMapPart& left = map->parts[1];
  EXPECT_EQ(left.shape, "box");
  EXPECT_EQ(left.position, (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(left.scale, (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(left.color, engine::Color::White());
}

TEST(StageMap, BadDescriptionsAreRefusedNamingThePart) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages are matched as substrings, so a case may stop after the words that matter to it. The
  // largest float is about 3.4e38: 3.5e38 and -1e39 lie just past it on either side, though a
  // double holds both.
  const Case cases[] = {
      {"[1, 2", "parse error"},
      {R"({"name": "Beach"})", R"(a stage map needs an object with a "parts" list)"},
      {R"({"name": 5, "parts": []})", "stage map.name: must be a text, not 5"},
      {R"({"parts": [{}, 3]})", "parts[1]: a part must be an object, not 3"},
      {R"({"parts": [{"shape": "torus"}]})", R"(parts[0]: unknown shape "torus")"},
      {R"({"parts": [{"shape": ["box"]}]})", R"(parts[0].shape: must be a text, not ["box"])"},
      {R"({"parts": [{"position": [1, 2]}]})",
       "parts[0].position: must be a list of 3 numbers within the float range, not [1,2]"},
      {R"({"parts": [{"rotation": [0, "90", 0]}]})", R"(parts[0].rotation: must be a list of 3 numbers)"},
      {R"({"parts": [{"color": [1, 1, 1]}]})", "parts[0].color: must be a list of 4 numbers"},
      // Past the float range a number would be infinite in the part's transform or material.
      {R"({"parts": [{"position": [0, 0, 99999999999999999999999999999999999999999999999999]}]})",
       "parts[0].position: must be a list of 3 numbers within the float range, not [0,0,1e+50]"},
      {R"({"parts": [{}, {"scale": [1, -1e39, 1]}]})", "parts[1].scale: must be a list of 3 numbers within"},
      {R"({"parts": [{"color": [1, 1, 1, 3.5e38]}]})", "parts[0].color: must be a list of 4 numbers within"},
      {R"({"parts": [{"role": "curtain"}]})", R"(parts[0]: unknown role "curtain")"},
      {R"({"parts": [{"role": 3}]})", "parts[0].role: must be a text, not 3"},
      {R"({"parts": [{"surface": "mirror"}]})", R"(parts[0]: unknown surface "mirror")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      DecodeStageMap(c.text);
      // Reached only when the decoder returned without throwing. It records the failure and lets
      // the loop go on, so one run shows every bad text that was accepted.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(StageMap, GroupsCarryTheirPartsAndMover) {
  auto map = DecodeStageMap(R"({"parts": [
      {"shape": "group", "mover": "ferrisWheel", "position": [0, 1, 0], "parts": [
          {"shape": "cylinder"},
          {"shape": "group", "parts": [{"shape": "sphere"}, {"shape": "cone"}]}]}]})");
  ASSERT_EQ(map->parts.size(), 1u);
  const StageMapPart& wheel = map->parts[0];
  EXPECT_EQ(wheel.mover, "ferrisWheel");
  EXPECT_EQ(wheel.position, (engine::Vector3{0, 1, 0}));
  ASSERT_EQ(wheel.parts.size(), 2u);
  EXPECT_EQ(wheel.parts[1].shape, "group");
  // A mover is not handed down as a role is: the inner group names none and stays empty under the
  // ferrisWheel group.
  EXPECT_EQ(wheel.parts[1].mover, "");
  EXPECT_EQ(wheel.parts[1].parts.size(), 2u);
}

TEST(StageMap, PartsTakeTheirGroupsRoleUnlessTheyNameOne) {
  auto map = DecodeStageMap(R"({"parts": [
      {},
      {"role": "light", "surface": "glow"},
      {"shape": "group", "role": "backdrop", "parts": [{}, {"role": "light", "surface": "beam"},
          {"shape": "group", "parts": [{}]}]}]})");
  ASSERT_EQ(map->parts.size(), 3u);
  EXPECT_EQ(map->parts[0].role, "prop");
  EXPECT_EQ(map->parts[0].surface, StageMapSurface::Lit);
  EXPECT_EQ(map->parts[1].role, "light");
  EXPECT_EQ(map->parts[1].surface, StageMapSurface::Glow);
  const StageMapPart& group = map->parts[2];
  // This part names no role and takes the group's, while its neighbour keeps the "light" it names.
  // The last check goes one level deeper, where the backdrop role has to pass through a group that
  // names none itself.
  EXPECT_EQ(group.parts[0].role, "backdrop");
  EXPECT_EQ(group.parts[1].role, "light");
  EXPECT_EQ(group.parts[1].surface, StageMapSurface::Beam);
  EXPECT_EQ(group.parts[2].parts[0].role, "backdrop");
}

TEST(StageMap, BadGroupsAreRefusedNamingThePart) {
  std::string deep = R"({"parts": [)";
  // One group more than the limit allows: for the limit of 6 in the expected message, seven groups
  // are opened here and the next loop closes the same seven.
  for (int i = 0; i < kMaxStageMapDepth + 1; ++i) deep += R"({"shape": "group", "parts": [)";
  for (int i = 0; i < kMaxStageMapDepth + 1; ++i) deep += "]}";
  deep += "]}";
  struct Case {
    std::string text;
    const char* message;
  };
  // The depth and part limits are spelled out in the messages, so a change to either constant
  // needs a change here. The group itself counts as a part: with a limit of 4096 its child 0 is
  // the second part and child 4095 the 4097th, which is why the error names parts[4095] although
  // one more child follows.
  const Case cases[] = {
      {R"({"parts": [{"shape": "group"}]})", R"(parts[0]: a group needs a "parts" list)"},
      {R"({"parts": [{"shape": "group", "mover": "balloon", "parts": []}]})", R"(parts[0]: unknown mover "balloon")"},
      {R"({"parts": [{"shape": "box", "mover": "cloud"}]})", "parts[0]: only a group has parts or a mover"},
      {R"({"parts": [{"shape": "box", "parts": []}]})", "parts[0]: only a group has parts or a mover"},
      {R"({"parts": [{"shape": "group", "parts": [{}, {"scale": [1, 2]}]}]})", "parts[0].parts[1].scale: must be"},
      {deep, "groups nested deeper than 6 levels"},
      // Parts are counted through every level.
      {R"({"parts": [{"shape": "group", "parts": [)" + Repeat("{},", kMaxStageMapParts) + "{}]}]}",
       "parts[0].parts[4095]: more than 4096 parts in the map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      DecodeStageMap(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The built map draws one mesh per surface and level however many parts it has; each part keeps its
// colour in the merged mesh, and a mover group turns its own parts.
TEST(StageMap, EachLevelIsBuiltIntoOneMeshPerSurface) {
  engine::test::ScratchFolder folder;
  // Six shapes that should end as four meshes: box and sphere share the lit surface, the cylinder
  // glows, the cone is a beam, and the two spheres of the cloud group make a mesh of their own.
  folder.Write("maps/set.json", R"({"name": "Set", "parts": [
      {"shape": "box", "color": [1, 0, 0, 1]},
      {"shape": "sphere", "position": [3, 0, 0], "color": [0, 1, 0, 1]},
      {"shape": "cylinder", "role": "light", "surface": "glow", "color": [1, 1, 0, 1]},
      {"shape": "cone", "role": "light", "surface": "beam", "color": [1, 1, 1, 0.25]},
      {"shape": "group", "mover": "cloud", "position": [0, 5, 0], "parts": [
          {"shape": "sphere", "color": [1, 1, 1, 1]}, {"shape": "sphere", "position": [1, 0, 0]}]}]})");
  engine::Runtime rt(1);
  rt.application.contentPath = folder.Path();
  rt.content().SetWaitForWorkers(true);
  RegisterStageMapAssets(rt);
  std::shared_ptr<StageMapAsset> map;
  // The key is the file's path under contentPath without ".json". The callback writes to map by
  // reference, and the single frame below is all the time the load gets, hence the wait for
  // workers set above.
  rt.content().LoadAsync<StageMapAsset>("maps/set", [&](std::shared_ptr<StageMapAsset> a) { map = std::move(a); });
  rt.Frame(1 / 60.f);
  ASSERT_TRUE(map && map->root());

  std::vector<engine::MeshRenderer*> top;
  // Looks at direct children only, so the cloud's mesh, which hangs under its mover, is not
  // counted among the top level's three.
  for (engine::Transform* child : map->root()->transform().children())
    if (auto* r = child->gameObject()->GetComponent<engine::MeshRenderer>()) top.push_back(r);
  ASSERT_EQ(top.size(), 3u);  // lit, glow, beam
  EXPECT_EQ(top[0]->sharedMaterial()->shader(), "Standard");
  EXPECT_EQ(top[1]->sharedMaterial()->shader(), "Unlit");
  EXPECT_EQ(top[2]->sharedMaterial()->renderMode(), engine::RenderMode::Transparent);
  // The box and the sphere in one mesh, each in its own colour, where it was placed.
  const engine::Mesh& lit = *top[0]->mesh;
  ASSERT_EQ(lit.colors().size(), lit.vertices().size());
  // Front and back identify the two parts because they are merged in the order of the file: the
  // box's vertices come first, the sphere's last.
  EXPECT_EQ(lit.colors().front(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(lit.colors().back(), (engine::Color{0, 1, 0, 1}));
  // The sphere is 1 wide and centred at x = 3, so it ends at 3.5. The box alone would end at 0.5,
  // so this shows that the position went into the vertices.
  EXPECT_NEAR(lit.bounds().max().x, 3.5f, 1e-4f);
  EXPECT_EQ(top[2]->mesh->colors().front().a, 0.25f);

  auto movers = map->root()->GetComponentsInChildren<StageMapMover>(true);
  ASSERT_EQ(movers.size(), 1u);
  // The group's position stays on the mover's transform, and its mesh hangs below it, so moving
  // that one transform carries the whole cloud.
  EXPECT_EQ(movers[0]->transform().localPosition(), (engine::Vector3{0, 5, 0}));
  auto cloud = movers[0]->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true);
  ASSERT_EQ(cloud.size(), 1u);
  EXPECT_EQ(cloud[0]->transform().parent(), &movers[0]->transform());
  EXPECT_EQ(map->root()->GetComponentsInChildren<engine::MeshRenderer>(true).size(), 4u);
}

// Balls a few pixels wide next to the map's widest part take a coarser sphere.
TEST(StageMap, SmallBallsTakeFewerVertices) {
  engine::test::ScratchFolder folder;
  // Each shape has a different surface and so a mesh of its own, which lets their vertex counts be
  // compared. The balls are 1/30 and 1/300 of the 300 wide box.
  folder.Write("maps/balls.json", R"({"parts": [
      {"shape": "box", "scale": [300, 1, 1], "surface": "glow"},
      {"shape": "sphere", "scale": [10, 10, 10]},
      {"shape": "sphere", "scale": [1, 1, 1], "surface": "beam"}]})");
  engine::Runtime rt(1);
  rt.application.contentPath = folder.Path();
  rt.content().SetWaitForWorkers(true);
  RegisterStageMapAssets(rt);
  std::shared_ptr<StageMapAsset> map;
  rt.content().LoadAsync<StageMapAsset>("maps/balls", [&](std::shared_ptr<StageMapAsset> a) { map = std::move(a); });
  rt.Frame(1 / 60.f);
  ASSERT_TRUE(map && map->root());
  auto meshes = map->root()->GetComponentsInChildren<engine::MeshRenderer>(true);
  ASSERT_EQ(meshes.size(), 3u);  // lit: the big ball; glow: the box; beam: the small ball
  const int big = meshes[0]->mesh->vertexCount(), small = meshes[2]->mesh->vertexCount();
  // An empty mesh would pass the comparison below, so it is ruled out first.
  EXPECT_GT(small, 0);
  EXPECT_LT(small * 2, big);
}

TEST(StageMap, EveryPackagedMapDecodes) {
  int maps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(catalogue_test::PackagedContent() / "maps")) {
    SCOPED_TRACE(entry.path().string());
    auto text = engine::ReadFile(entry.path());
    ASSERT_TRUE(text);
    EXPECT_FALSE(DecodeStageMap(*text)->parts.empty());
    ++maps;
  }
  // Without this an empty folder would pass, since the loop would check nothing.
  EXPECT_GT(maps, 0);
}

// Every stage map moves during the show: each packaged map carries at least one mover.
TEST(StageMap, EveryPackagedMapHasMovingScenery) {
  // The names are fixed here, unlike the folder scan above, so a new map has to be added to this
  // list to be covered.
  for (const char* name : {"beach", "city", "classroom", "dreamworld", "noel"}) {
    SCOPED_TRACE(name);
    auto text = engine::ReadFile(catalogue_test::PackagedContent() / "maps" / (std::string(name) + ".json"));
    ASSERT_TRUE(text);
    auto map = DecodeStageMap(*text);
    int movers = 0;
    // A lambda cannot call itself by name, so it is handed itself as self. The void return type
    // must be written out, because it cannot be deduced while the body is calling itself. Movers
    // inside nested groups are counted too.
    auto count = [&](auto&& self, const std::vector<StageMapPart>& parts) -> void {
      for (const StageMapPart& p : parts) {
        movers += !p.mover.empty();
        self(self, p.parts);
      }
    };
    count(count, map->parts);
    EXPECT_GT(movers, 0);
  }
}

}  // namespace
