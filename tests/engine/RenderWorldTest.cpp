/*
 * Checks what RenderWorld gives a renderer to draw for a camera: which objects, in what order,
 * with which mesh and material. The DrawList fixture places objects before a camera at the origin,
 * and CollectDrawList turns them into items that the tests compare by name or field. Detail builds
 * on it by sizing balls in screen pixels, to see when a low-detail copy from the world's cache
 * replaces the source mesh. That cache makes a limited number of copies per frame, so calls to
 * Frame matter there. The remaining tests read the light and shadow lists and the layout of a
 * TextMesh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshDetail.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TextMesh.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A camera at the origin looking along +z, and helpers to put things in front of it.
class DrawList : public testing::Test {
 protected:
  // Must come first: world and cam below are initialised from it.
  Runtime rt{1};
  RenderWorld& world = rt.Extension<RenderWorld>();
  Camera* cam = rt.CreateObject("cam")->AddComponent<Camera>();
  std::shared_ptr<Mesh> cube = MeshBuilder::Box();
  std::shared_ptr<Material> glass = [] {
    auto m = std::make_shared<Material>("Standard", "glass");
    m->SetRenderMode(RenderMode::Transparent);
    return m;
  }();

  // Without a material the cube still draws, and sorts among the opaque ones. The mesh is shared
  // by all cubes of a test, so changing it changes each of them.
  MeshRenderer* Cube(const std::string& name, Vector3 at, std::shared_ptr<Material> m = nullptr) {
    SceneObject* o = rt.CreateObject(name);
    o->transform().SetPosition(at);
    return o->AddComponent<MeshRenderer>(cube, std::move(m));
  }

  // Gives one name per draw item, in draw order, so a mesh with two drawn sub-meshes would appear
  // twice. Each call collects afresh, which is why changes to a renderer show without a frame in
  // between.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const DrawItem& i : world.CollectDrawList(*cam)) out.push_back(i.renderer->gameObject()->name);
    return out;
  }
};

}  // namespace

TEST_F(DrawList, HoldsOnlyActiveEnabledRenderersOnDrawnLayers) {
  // Each object after this one differs in a single respect, so a wrong entry in the list points at
  // one rule. The depths differ too, which fixes the order of the names.
  MeshRenderer* shown = Cube("shown", {0, 0, 5});
  MeshRenderer* disabled = Cube("disabled", {0, 0, 6});
  disabled->SetEnabled(false);
  SceneObject* parent = rt.CreateObject("parent");
  MeshRenderer* child = Cube("child", {0, 0, 7});
  child->transform().SetParent(&parent->transform());
  parent->SetActive(false);
  MeshRenderer* hidden = Cube("hidden", {0, 0, 8});
  hidden->gameObject()->layer = 6;
  // Clears bit 6, the layer of "hidden". Layer 40 has no bit in a 32-bit mask, so that cube stays
  // out even when the mask is set to all ones below.
  cam->cullingMask = ~(1u << 6);
  SceneObject* tmpl = rt.CreateTemplate("template");
  tmpl->AddComponent<MeshRenderer>(cube);
  MeshRenderer* doomed = Cube("doomed", {0, 0, 9});
  Cube("strange layer", {0, 0, 9})->gameObject()->layer = 40;  // bad data draws nothing, harms nothing
  EXPECT_THAT(Names(), ElementsAre("shown", "doomed"));

  rt.Destroy(doomed->gameObject());
  rt.Frame(1 / 60.0f);
  disabled->SetEnabled(true);
  parent->SetActive(true);
  cam->cullingMask = 0xFFFFFFFFu;
  EXPECT_THAT(Names(), ElementsAre("shown", "disabled", "child", "hidden"));
  (void)shown;
}

TEST_F(DrawList, SortsOpaqueFrontToBackThenTransparentBackToFront) {
  // Created in mixed order, so a list in order of creation would fail. Opaque cubes go nearest
  // first, while blended ones go farthest first because each must be laid over what is behind it.
  Cube("far glass", {0, 0, 20}, glass);
  Cube("far", {0, 0, 20});
  Cube("near glass", {0, 0, 5}, glass);
  Cube("near", {0, 0, 5});
  Cube("mid glass", {1, 0, 10}, glass);
  Cube("mid", {-1, 0, 10});
  EXPECT_THAT(Names(), ElementsAre("near", "mid", "far", "far glass", "mid glass", "near glass"));

  auto items = world.CollectDrawList(*cam);
  // Index 2 is the last opaque item and index 3 the first transparent one, the border between the
  // two groups.
  EXPECT_FALSE(items[2].transparent);
  EXPECT_TRUE(items[3].transparent);
  EXPECT_FLOAT_EQ(items[0].depth, 5);
}

TEST_F(DrawList, SortingOrderAndRenderQueueOutrankDepth) {
  // By depth alone this would be the first of the two glass cubes, since 30 is farther than 2. The
  // sorting order moves it to the end.
  auto* top = Cube("top glass", {0, 0, 30}, glass);
  top->sortingOrder = 1;
  Cube("glass", {0, 0, 2}, glass);
  auto late = std::make_shared<Material>("Standard", "late");
  // At depth 1 this cube would lead the opaque group. The queue puts it behind "early" at depth 9,
  // yet still ahead of the glass.
  late->renderQueue = 1;
  Cube("late", {0, 0, 1}, late);
  Cube("early", {0, 0, 9});
  EXPECT_THAT(Names(), ElementsAre("early", "late", "glass", "top glass"));
}

TEST_F(DrawList, EqualDepthsKeepTheOrderInWhichRenderersJoined) {
  MeshRenderer* a = Cube("a", {0, 0, 5}, glass);
  Cube("b", {0, 0, 5}, glass);
  EXPECT_THAT(Names(), ElementsAre("a", "b"));
  a->SetEnabled(false);
  a->SetEnabled(true);  // joining again puts it last
  EXPECT_THAT(Names(), ElementsAre("b", "a"));
}

TEST_F(DrawList, OneItemPerSubMeshWithItsSlotsMaterial) {
  Mesh& m = *cube;
  // Copied before the split, because the next calls replace the triangles of sub-mesh 0. The first
  // six indices are two triangles, which become one part, and the rest become another.
  std::vector<uint32_t> all = m.GetTriangles();
  std::vector<uint32_t> top(all.begin(), all.begin() + 6), rest(all.begin() + 6, all.end());
  m.SetTriangles(top, 0);
  m.SetTriangles(rest, 1);
  m.SetTriangles({}, 2);  // an empty sub-mesh draws nothing
  auto upper = std::make_shared<Material>("Standard", "shirt");
  MeshRenderer* body = Cube("body", {0, 0, 5}, upper);
  auto items = world.CollectDrawList(*cam);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].subMesh, 0);
  EXPECT_EQ(items[1].subMesh, 1);
  // With one material, every sub-mesh uses it.
  EXPECT_EQ(items[0].material, upper.get());
  EXPECT_EQ(items[1].material, upper.get());

  // A slot set to none (a shirt taken off) leaves its part undrawn; no materials at all draws the default.
  auto lower = std::make_shared<Material>("Standard", "skirt");
  // An empty slot is not the same as a short list: slot 0 is present but null, so its sub-mesh is
  // skipped, while a single material is spread over both parts.
  body->SetSharedMaterials({nullptr, lower});
  items = world.CollectDrawList(*cam);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].subMesh, 1);
  EXPECT_EQ(items[0].material, lower.get());
  EXPECT_EQ(items[0].mesh, cube.get());
  body->SetSharedMaterials({});
  items = world.CollectDrawList(*cam);
  ASSERT_EQ(items.size(), 2u);
  // Compares addresses, so the item must point at the world's own default and not at an equal
  // copy.
  EXPECT_EQ(items[0].material, &world.DefaultMaterial(RendererKind::Mesh));
}

TEST_F(DrawList, LeavesOutWhatTheCameraCannotSeeUnlessCullingIsOff) {
  Cube("ahead", {0, 0, 5});
  Cube("behind", {0, 0, -5});
  Cube("beyond far", {0, 0, 2000});
  Cube("far off to the side", {100, 0, 5});
  // The centre at 3.3 is just outside the view, but the cube's inner side reaches in. Culling must
  // therefore test bounds and not positions.
  Cube("straddling the edge", {2.9f + 0.4f, 0, 10});  // the view's half width at 10 m is about 3.25
  EXPECT_THAT(Names(), ElementsAre("ahead", "straddling the edge"));
  world.frustumCulling = false;
  EXPECT_EQ(Names().size(), 5u);
}

TEST_F(DrawList, RenderersWithNothingToDrawGiveNoItem) {
  // Five ways to be empty: no mesh, a mesh without triangles, a label without text, a system
  // without particles and a sprite renderer without a sprite. The last three are filled in
  // afterwards and must then appear.
  rt.CreateObject("no mesh")->AddComponent<MeshRenderer>();
  Cube("empty mesh", {0, 0, 5})->mesh = std::make_shared<Mesh>("empty");
  SceneObject* label = rt.CreateObject("label");
  label->transform().SetPosition({0, 0, 5});
  auto* text = label->AddComponent<TextMesh>();
  SceneObject* fx = rt.CreateObject("fx");
  fx->transform().SetPosition({0, 0, 5});
  auto* sparks = fx->AddComponent<ParticleSystem>();
  sparks->playOnAwake = false;
  sparks->Clear();
  SceneObject* icon = rt.CreateObject("icon");
  icon->transform().SetPosition({0, 0, 5});
  auto* sprite = icon->AddComponent<SpriteRenderer>();
  EXPECT_THAT(Names(), IsEmpty());

  text->SetText("120");
  sparks->Emit(3);
  sprite->sprite = Sprite::FromTexture(Texture::Solid("gold", Color::White(), 64));
  auto items = world.CollectDrawList(*cam);
  ASSERT_EQ(items.size(), 3u);
  // All three lie at the same depth, so the loop goes by kind instead of position in the list. The
  // kind tells which of the item's typed pointers to read.
  for (const DrawItem& i : items) {
    EXPECT_TRUE(i.transparent);  // sprites, particles and text default to blended shaders
    switch (i.kind) {
      case RendererKind::Text: EXPECT_EQ(i.text, text); break;
      case RendererKind::Particles: EXPECT_EQ(i.particles, sparks); break;
      case RendererKind::Sprite: EXPECT_EQ(i.sprite, sprite); break;
      case RendererKind::Mesh: ADD_FAILURE() << "no mesh was drawable"; break;
    }
  }
}

TEST_F(DrawList, ItemsCarryTheWorldPoseAndBounds) {
  MeshRenderer* r = Cube("tilted", {1, 2, 8});
  r->transform().SetLocalScale({2, 1, 1});
  auto items = world.CollectDrawList(*cam);
  ASSERT_EQ(items.size(), 1u);
  // The scale is set after the component was added, so the item must hold the current matrix and
  // not one from the time of joining.
  EXPECT_EQ(items[0].world, r->transform().localToWorldMatrix());
  EXPECT_EQ(items[0].layer, 0);
  Bounds b = r->bounds();
  EXPECT_FLOAT_EQ(b.size().x, 2);
  EXPECT_FLOAT_EQ(items[0].bounds.center.y, 2);

  // A copy draws too, with the same shared material and mesh.
  SceneObject* copy = rt.Instantiate(*r->gameObject());
  copy->transform().SetPosition({-1, 0, 8});
  items = world.CollectDrawList(*cam);
  ASSERT_EQ(items.size(), 2u);
  // The same mesh address in both items shows that a copied object shares its mesh.
  EXPECT_EQ(items[0].mesh, items[1].mesh);
}

// ---- detail by size on screen ----------------------------------------------------------------------

namespace {

// A dense ball in front of the camera, where a world unit covers `perUnit` pixels, scaled to be
// `pixels` across on screen.
class Detail : public DrawList {
 protected:
  std::shared_ptr<Mesh> ball = MeshBuilder::Sphere(0.5f, 48, 32);

  // The depth at which one world unit covers one pixel. Dividing it by a wanted number of pixels
  // per unit gives the depth for that number: at Focal() / 20 a unit covers 20 pixels.
  float Focal() const { return cam->pixelRect().w / (2 * std::tan(glm::radians(cam->fieldOfView) / 2)); }
  MeshRenderer* Ball(const std::string& name, float perUnit, float pixels, float x = 0) {
    SceneObject* o = rt.CreateObject(name);
    o->transform().SetPosition({x, 0, Focal() / perUnit});
    // Size on screen is measured by the sphere around the bounds, whose diameter is twice the
    // length of the extents. With extents of 0.5 on each axis that is about 1.73 units, so 10
    // pixels at 20 per unit needs a scale of about 0.29.
    o->transform().SetLocalScale(Vector3(pixels / (perUnit * 2 * glm::length(ball->bounds().extents))));
    return o->AddComponent<MeshRenderer>(ball);
  }
  // Returns null unless exactly one item is drawn, so callers must disable earlier balls and check
  // the result. ASSERT macros cannot be used here, as they need a function that returns void.
  const Mesh* Drawn() {
    auto items = world.CollectDrawList(*cam);
    if (items.size() != 1) return nullptr;
    EXPECT_EQ(items[0].sharedMesh->get(), items[0].mesh);
    return items[0].mesh;
  }
};

}  // namespace

TEST_F(Detail, SmallAndFarOnScreenDrawsTheLowDetailCopyUnlessTurnedOff) {
  // Read before the loop, which overwrites the world's threshold. The cases are multiples of these
  // values, so they keep their meaning if the defaults change.
  const float below = world.lowDetailBelowPixels, perUnit = world.lowDetailBelowPixelsPerUnit;
  struct Case {
    std::string name;
    float perUnit, pixels;
    bool lowDetail;   // the renderer's switch
    float threshold;  // the world's
    std::shared_ptr<Mesh> mesh;
    bool expectLow;
  };
  // A copy is drawn when the ball is below both bounds, pixels across and pixels per unit. "small
  // in a close view" is a tenth of the size bound but 1.1 times the other, so it stays whole. A
  // renderer switch, a world threshold of zero or an already coarse mesh also keeps the source.
  const std::vector<Case> cases{
      {"large", perUnit * 0.5f, below * 1.1f, true, below, ball, false},
      {"small", perUnit * 0.5f, below * 0.9f, true, below, ball, true},
      {"small in a close view", perUnit * 1.1f, below * 0.1f, true, below, ball, false},
      {"small just far enough", perUnit * 0.9f, below * 0.1f, true, below, ball, true},
      {"small, renderer keeps full detail", perUnit * 0.5f, below * 0.5f, false, below, ball, false},
      {"small, turned off for the world", perUnit * 0.5f, below * 0.5f, true, 0, ball, false},
      {"small, few triangles already", perUnit * 0.5f, below * 0.5f, true, below,
       MeshBuilder::Sphere(0.5f, 8, 6), false},
  };
  for (const Case& c : cases) {
    world.lowDetailBelowPixels = c.threshold;
    MeshRenderer* r = Ball(c.name, c.perUnit, c.pixels);
    r->mesh = c.mesh;
    r->lowDetail = c.lowDetail;
    const Mesh* drawn = Drawn();
    ASSERT_TRUE(drawn) << c.name;
    EXPECT_EQ(drawn != c.mesh.get(), c.expectLow) << c.name;
    if (c.expectLow) {
      EXPECT_LT(drawn->triangleCount(), c.mesh->triangleCount() / 2) << c.name;
    }
    // Bounds come from the renderer whichever mesh is drawn, so culling and sorting do not shift
    // when the copy takes over.
    EXPECT_EQ(world.CollectDrawList(*cam)[0].bounds.center, r->bounds().center)
        << c.name << ": the renderer's bounds";
    // Drawn accepts a single item, so this ball must leave the list before the next case.
    r->SetEnabled(false);
  }

  // An orthographic camera measures by its size, not by depth.
  world.lowDetailBelowPixels = below;
  // Back to scale 1, so that the ball's size in the world is the size of its mesh, as the
  // calculation of across assumes.
  Ball("orthographic", perUnit, below)->transform().SetLocalScale(Vector3(1));
  cam->orthographic = true;
  float across = 2 * glm::length(ball->bounds().extents);  // a unit is under perUnit pixels in both
  // orthographicSize is half the view's extent in units, so a unit covers w / (2 * size) pixels.
  // Putting this value in makes the ball 1.1 times the bound across, and the later one 0.9 times.
  cam->orthographicSize = across * cam->pixelRect().w / (2 * below * 1.1f);
  EXPECT_EQ(Drawn(), ball.get());
  cam->orthographicSize = across * cam->pixelRect().w / (2 * below * 0.9f);
  EXPECT_NE(Drawn(), ball.get());
}

// A renderer a little closer than the bound draws low only with others of its mesh that do, so a
// crowd seen from afar is one batch, not two; a lone one, or one much closer, keeps every triangle.
TEST_F(Detail, ALittleCloserDrawsLowWithTheRestOfItsMesh) {
  const float perUnit = world.lowDetailBelowPixelsPerUnit, small = world.lowDetailBelowPixels * 0.5f;
  struct Case {
    std::string name;
    float nearPerUnit;  // the second ball's
    bool withFarOne;
    bool expectLow;
  };
  // All balls are small enough, so pixels per unit decides. At 1.3 times the bound a ball follows
  // a far one of the same mesh, but at 1.7 times it is too close to be drawn low.
  const std::vector<Case> cases{
      {"a little closer, with a far one", perUnit * 1.3f, true, true},
      {"a little closer, alone", perUnit * 1.3f, false, false},
      {"much closer, with a far one", perUnit * 1.7f, true, false},
  };
  for (const Case& c : cases) {
    MeshRenderer* far = Ball("far", perUnit * 0.5f, small, -0.5f);
    far->SetEnabled(c.withFarOne);
    MeshRenderer* nearer = Ball("nearer", c.nearPerUnit, small, 0.05f);
    const Mesh* drawn = nullptr;
    // Looks for the renderer itself, because the far ball may be in the list too and the order
    // depends on depth.
    for (const DrawItem& i : world.CollectDrawList(*cam))
      if (i.renderer == nearer) drawn = i.mesh;
    ASSERT_TRUE(drawn) << c.name;
    EXPECT_EQ(drawn != ball.get(), c.expectLow) << c.name;
    // A far ball left enabled would pull the lone one of the next case down to low detail.
    far->SetEnabled(false);
    nearer->SetEnabled(false);
  }
}

TEST_F(Detail, OneCopyPerSourceMeshMadeAgainWhenTheSourceChanges) {
  Ball("a", 20, 10, -0.5f);
  Ball("b", 20, 10, 0.5f);
  auto items = world.CollectDrawList(*cam);
  ASSERT_EQ(items.size(), 2u);
  const Mesh* low = items[0].mesh;
  EXPECT_NE(low, ball.get());
  EXPECT_EQ(items[1].mesh, low) << "both renderers share the copy";
  items = world.CollectDrawList(*cam);
  EXPECT_EQ(items[0].mesh, low);
  // Two renderers and two collections have cost one build, so the copy is kept between calls.
  EXPECT_EQ(world.lowDetailCache().builds(), 1u);

  // The source is made twice as large: the copy follows.
  std::vector<Vector3> larger = ball->vertices();
  for (Vector3& p : larger) p *= 2.0f;
  // The mesh object and its address stay the same, so the cache has to notice changed content and
  // not just a new pointer.
  ball->SetVertices(larger);
  items = world.CollectDrawList(*cam);
  EXPECT_EQ(world.lowDetailCache().builds(), 2u);
  // The copy has fewer vertices and may miss the outermost points of the ball, hence the margin of
  // 15 percent. A copy of the old size would be off by half.
  EXPECT_NEAR(items[0].mesh->bounds().size().y, ball->bounds().size().y, 0.15f * ball->bounds().size().y);
  EXPECT_EQ(items[0].mesh, items[1].mesh);
}

// A view that shows many new meshes at once makes their copies over several frames, not in one.
TEST_F(Detail, CopiesBeyondAFramesBudgetWaitForTheNextFrames) {
  // Three more meshes than one frame may copy. The test expects those three to be finished in the
  // next frame, so the budget must be at least three.
  const int budget = LowDetailCache::kBuildsPerFrame, count = budget + 3;
  std::vector<std::shared_ptr<Mesh>> meshes;
  for (int i = 0; i < count; ++i) {
    meshes.push_back(MeshBuilder::Sphere(0.5f, 40 + i, 24));
    Ball("b" + std::to_string(i), 20, 10, 0.05f * static_cast<float>(i))->mesh = meshes.back();
  }
  // Counts items whose mesh is none of the sources, which makes them low-detail copies. Calling it
  // also triggers the builds, so each call is a step of the test and not just a reading.
  auto lowCount = [&] {
    int low = 0;
    for (const DrawItem& i : world.CollectDrawList(*cam))
      if (std::none_of(meshes.begin(), meshes.end(), [&](const auto& m) { return m.get() == i.mesh; })) ++low;
    return low;
  };
  EXPECT_EQ(lowCount(), budget) << "the rest draw whole this frame";
  EXPECT_EQ(lowCount(), budget) << "a second camera in the same frame makes none";
  rt.Frame(1.0f / 60);
  EXPECT_EQ(lowCount(), count);
  // The total equals the number of meshes, so waiting for a later frame did not make any copy
  // twice.
  EXPECT_EQ(world.lowDetailCache().builds(), static_cast<uint64_t>(count));
}

TEST_F(Detail, TheCacheDoesNotKeepADeadSourceAlive) {
  MeshRenderer* r = Ball("a", 20, 10);
  ASSERT_NE(Drawn(), ball.get());
  std::weak_ptr<Mesh> source = ball;
  // Drops the fixture's reference, and the next line drops the renderer's, leaving the cache as
  // the one possible holder. Ball() reads this pointer and must not be called after this.
  ball.reset();
  r->mesh = MeshBuilder::Sphere(0.5f, 40, 24);
  // Collects before the expiry check, so the cache may release an old entry as late as this call.
  // No frame has passed since the first copy, so both builds must fit in one frame's budget.
  const Mesh* low = Drawn();
  EXPECT_TRUE(source.expired());
  ASSERT_TRUE(low);
  EXPECT_NE(low, r->mesh.get());
  EXPECT_EQ(world.lowDetailCache().builds(), 2u);
}

TEST(RenderWorldLights, ListsOnlyActiveEnabledLights) {
  Runtime rt(1);
  SceneObject* sun = rt.CreateObject("sun");
  sun->transform().SetEulerAngles({90, 0, 0});
  auto* light = sun->AddComponent<Light>();
  auto* spot = rt.CreateObject("spot")->AddComponent<Light>(LightType::Spot);
  // Fetched after the lights were made, and still lists both.
  auto& world = rt.Extension<RenderWorld>();
  EXPECT_EQ(world.lights().size(), 2u);
  EXPECT_NEAR(light->direction().y, -1, 1e-5f);  // pitched down 90 degrees: shining down
  // Disabling takes effect in the list at once. The destroyed light below is checked after a
  // frame.
  spot->SetEnabled(false);
  EXPECT_THAT(world.lights(), ElementsAre(light));
  rt.Destroy(sun);
  rt.Frame(0);
  EXPECT_THAT(world.lights(), IsEmpty());
}

TEST(RenderWorldShadows, ListsActiveEnabledShadowsOnTheGroundOfTheirObject) {
  Runtime rt(1);
  SceneObject* figure = rt.CreateObject("figure");
  figure->transform().SetPosition({2, 0.5f, 3});
  figure->transform().SetLocalScale({2, 1, 1.5f});
  auto* shadow = figure->AddComponent<BlobShadow>(0.3f);
  auto& world = rt.Extension<RenderWorld>();
  EXPECT_THAT(world.shadows(), ElementsAre(shadow));
  // 0.3 times the x scale of 2. The z scale of 1.5 is smaller and does not count.
  EXPECT_FLOAT_EQ(shadow->worldRadius(), 0.6f) << "the wider of the horizontal scales";
  EXPECT_NEAR(shadow->centre().y, 0.5f + shadow->lift, 1e-6f);
  // Each switch is turned back on before the next is tried, so every empty list has one cause.
  figure->SetActive(false);
  EXPECT_THAT(world.shadows(), IsEmpty());
  figure->SetActive(true);
  shadow->SetEnabled(false);
  EXPECT_THAT(world.shadows(), IsEmpty());
  shadow->SetEnabled(true);
  rt.Destroy(figure);
  rt.Frame(0);
  EXPECT_THAT(world.shadows(), IsEmpty());
}

TEST(TextMesh, WritesThroughTheTextTargetAndPlacesItsBlockByAnchor) {
  Runtime rt(1);
  auto* t = rt.CreateObject("price")->AddComponent<TextMesh>();
  // Writes go through the base interface, to show that a caller knowing just TextTarget reaches
  // the mesh's text and version.
  TextTarget& target = *t;
  uint64_t v = t->textVersion();
  target.SetText("99\n1€");  // two lines; the euro sign is one character of three bytes
  target.SetText("99\n1€");  // unchanged: no rebuild
  EXPECT_EQ(t->GetText(), "99\n1€");
  EXPECT_EQ(t->textVersion(), v + 1);
  t->fontSize = 10;
  Vector2 size = t->EstimatedSize();
  // Both lines have two characters. Counting bytes would make the second line four long and the
  // width 2. At font size 10 a line is one unit high, so two lines give a height of 2.
  EXPECT_FLOAT_EQ(size.x, 1.0f);  // two characters of half a line each
  EXPECT_FLOAT_EQ(size.y, 2.0f);

  struct Case {
    TextAnchor anchor;
    Vector2 min;
  };
  // The block is 1 wide and 2 high, and the anchor names the point of it that sits on the object's
  // origin. UpperLeft therefore hangs down to -2, MiddleCenter starts at half of each size below
  // zero, and LowerRight reaches left to -1.
  for (const Case& c : {Case{TextAnchor::UpperLeft, {0, -2}}, Case{TextAnchor::MiddleCenter, {-0.5f, -1}},
                        Case{TextAnchor::LowerRight, {-1, 0}}}) {
    t->anchor = c.anchor;
    Bounds b = t->localBounds();
    EXPECT_FLOAT_EQ(b.min().x, c.min.x);
    EXPECT_FLOAT_EQ(b.min().y, c.min.y);
  }
}
