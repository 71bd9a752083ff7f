/*
 * Tests of materials, of the way renderers share or copy them, and of the tweens that animate
 * them. A renderer holds a shared material until material() or materials() is called; the copy
 * made then takes the shared one's place in that renderer. The tween tests run a Runtime in fixed
 * steps, so the value expected after some number of frames can be worked out by hand. Several of
 * them also check when a tween must stop: when killed by target, when its owner is destroyed, or
 * when its material is freed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {
// Four frames make one second, and a quarter is exact in binary, so the summed time reaches a
// tween's duration without rounding error.
constexpr float kStep = 0.25f;

void ExpectColor(const Color& a, const Color& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.r, b.r, eps);
  EXPECT_NEAR(a.g, b.g, eps);
  EXPECT_NEAR(a.b, b.b, eps);
  EXPECT_NEAR(a.a, b.a, eps);
}
}  // namespace

// ---- properties ------------------------------------------------------------------------------------

TEST(Material, UnsetPropertiesReadAsTheirShadersDefaults) {
  struct Case {
    const char* shader;
    const char* property;
    float value;  // floats, or the red channel of colours
    bool declared;
  };
  // A declared default of 0 and an undeclared property both read as 0, so only HasFloat can tell
  // them apart: compare "_Arc1" on Ring with "_Arc2" on Standard.
  for (const Case& c : {Case{"Ring", "_Arc2", 360, true}, Case{"Ring", "_Arc1", 0, true},
                        Case{"Standard", "_Glossiness", 0.5f, true}, Case{"Standard", "_Arc2", 0, false},
                        Case{"Unlit", "_Glossiness", 0, false}}) {
    Material m(c.shader);
    EXPECT_FLOAT_EQ(m.GetFloat(c.property), c.value) << c.shader << " " << c.property;
    EXPECT_EQ(m.HasFloat(c.property), c.declared) << c.shader << " " << c.property;
  }
  for (const char* shader : {"Standard", "Unlit", "Sprite", "Ring", "Particle", "Text"}) {
    Material m(shader);
    EXPECT_EQ(m.color(), Color::White()) << shader;
    EXPECT_TRUE(m.HasTexture("_MainTex")) << shader;
    EXPECT_EQ(m.mainTexture(), nullptr) << shader;
  }
  Material standard("Standard");
  EXPECT_EQ(standard.GetColor("_EmissionColor"), Color::Black());
  EXPECT_EQ(standard.GetColor("_Tint"), Color::Clear());  // declared nowhere: zero
  EXPECT_FALSE(standard.HasProperty("_Tint"));
}

TEST(Material, SetsAndReadsPropertiesByNameAndCountsChanges) {
  Material m("Ring", "radial");
  uint64_t v = m.version();
  m.SetFloat("_Arc2", 90);
  m.SetFloat("_Arc2", 45);  // replaces, does not add
  m.SetColor(Color{0.31f, 1, 0, 1});
  auto hair = Texture::Solid("hair", Color::Black());
  m.SetMainTexture(hair);
  m.SetFloat("_Wobble", 2);  // not declared by the shader, still kept for the back end
  EXPECT_FLOAT_EQ(m.GetFloat("_Arc2"), 45);
  EXPECT_EQ(m.color(), (Color{0.31f, 1, 0, 1}));
  EXPECT_EQ(m.mainTexture(), hair);
  EXPECT_TRUE(m.HasFloat("_Wobble"));
  // Five setter calls, five steps: replacing a value and setting an undeclared property count just
  // as a first set does.
  EXPECT_EQ(m.version(), v + 5);
  // "_Arc2" and "_Wobble"; the colour and the texture are not listed among the floats.
  ASSERT_EQ(m.floats().size(), 2u);  // only what was set, for the back end
  EXPECT_EQ(m.floats()[0].first, "_Arc2");
}

TEST(Material, ShaderDecidesTheRenderModeUnlessSetAndUnknownShadersFallBack) {
  EXPECT_EQ(Material("Standard").renderMode(), RenderMode::Opaque);
  EXPECT_EQ(Material("Sprite").renderMode(), RenderMode::Transparent);
  Material m("Unlit");
  m.SetRenderMode(RenderMode::Transparent);
  m.SetShader("Standard");
  EXPECT_EQ(m.renderMode(), RenderMode::Transparent);  // an explicit choice outlives a shader change

  // The sink has to exist before the material is built, because the constructor is what logs the
  // warning.
  TestLogSink log;
  Material odd("Toon/Outline", "hat");
  EXPECT_EQ(odd.shader(), "Standard");
  EXPECT_EQ(log.Count(LogLevel::Warning, "Material 'hat': unknown shader 'Toon/Outline'"), 1);
}

TEST(Material, CopiesAreIndependentOfTheOriginal) {
  auto shared = std::make_shared<Material>("Standard", "skin");
  shared->SetColor(Color{1, 0.8f, 0.7f, 1});
  Material copy(*shared);
  EXPECT_EQ(copy.color(), shared->color());
  EXPECT_NE(copy.id(), shared->id());
  // One change on each side after the copy, so that a leak in either direction would show.
  copy.SetColor(Color::Black());
  shared->SetFloat("_Metallic", 1);
  EXPECT_EQ(shared->color(), (Color{1, 0.8f, 0.7f, 1}));
  EXPECT_FLOAT_EQ(copy.GetFloat("_Metallic"), 0);
}

// ---- renderers' shared and own materials -----------------------------------------------------------

class RendererMaterials : public testing::Test {
 protected:
  // Members are initialised in this order: the runtime and the shared material must exist before
  // the two renderers that use them.
  Runtime rt{1};
  std::shared_ptr<Material> shared = std::make_shared<Material>("Standard", "cloth");
  MeshRenderer* a = rt.CreateObject("a")->AddComponent<MeshRenderer>(MeshBuilder::Box(), shared);
  MeshRenderer* b = rt.CreateObject("b")->AddComponent<MeshRenderer>(MeshBuilder::Box(), shared);
};

TEST_F(RendererMaterials, SharedMaterialChangesShowOnEveryHolder) {
  shared->SetColor(Color{1, 0, 0, 1});
  EXPECT_EQ(a->sharedMaterial()->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(b->sharedMaterial()->color(), (Color{1, 0, 0, 1}));
}

TEST_F(RendererMaterials, OwnMaterialIsACopyMadeOnceAndDroppedBySettingAShared) {
  Material& own = a->material();
  own.SetColor(Color{0, 0, 1, 1});
  EXPECT_EQ(&a->material(), &own);  // made once
  EXPECT_EQ(a->sharedMaterial().get(), &own);
  EXPECT_EQ(shared->color(), Color::White());
  EXPECT_EQ(b->sharedMaterial(), shared);
  const auto ownId = own.id();  // the copy is freed below, and a new one may take its address

  // The renderer takes the shared material back even though its own copy was made from that same
  // one.
  a->SetSharedMaterial(shared);
  EXPECT_EQ(a->sharedMaterial(), shared);
  EXPECT_NE(a->material().id(), ownId);  // a new copy, from the shared material again
  EXPECT_EQ(a->material().color(), Color::White());
}

TEST_F(RendererMaterials, EverySlotGetsItsOwnCopyAndEmptySlotsTheKindsDefaultShader) {
  auto lower = std::make_shared<Material>("Unlit", "skirt");
  a->SetSharedMaterials({shared, lower});
  // One call makes the copies for all slots, in slot order, and hands them out as plain pointers.
  auto own = a->materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], shared.get());
  EXPECT_NE(own[1], lower.get());
  EXPECT_EQ(own[1]->shader(), "Unlit");

  auto* sprite = rt.CreateObject("s")->AddComponent<SpriteRenderer>();
  // This has to be read before material(), which fills the empty slot.
  EXPECT_EQ(sprite->sharedMaterial(), nullptr);
  EXPECT_EQ(sprite->material().shader(), "Sprite");
}

TEST_F(RendererMaterials, InstantiatedRenderersShareTheMaterialNotTheOriginalsOwnCopy) {
  Material& own = a->material();
  own.SetFloat("_Metallic", 1);
  // By now the original holds its own copy, so that copy, not "cloth", is what the clone shares.
  SceneObject* clone = rt.Instantiate(*a->gameObject());
  auto* copy = clone->GetComponent<MeshRenderer>();
  EXPECT_EQ(copy->sharedMaterial().get(), &own);  // shown the same
  EXPECT_EQ(copy->mesh, a->mesh);
  // Asking the clone for its material splits the two: the new copy is changed to 0 while the
  // original's stays at 1.
  Material& cloneOwn = copy->material();
  EXPECT_NE(&cloneOwn, &own);
  cloneOwn.SetFloat("_Metallic", 0);
  EXPECT_FLOAT_EQ(own.GetFloat("_Metallic"), 1);
}

// ---- tweens ----------------------------------------------------------------------------------------

class MaterialTweens : public testing::Test {
 protected:
  Runtime rt{1};
  SceneObject* ring = rt.CreateObject("ring");
  MeshRenderer* renderer =
      ring->AddComponent<MeshRenderer>(MeshBuilder::Disc(), std::make_shared<Material>("Ring"));
  // This makes the renderer's own copy, and the reference is good only while the renderer holds
  // it. A test that replaces or frees the material must not use mat afterwards.
  Material& mat = renderer->material();

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }
};

TEST_F(MaterialTweens, FloatAndColourPropertiesMoveFromTheirCurrentValue) {
  // No start value is passed: the arc begins at the shader's default of 360 and the colour at
  // white. With linear easing two frames are half of the second, which gives 180 and 0.5 in each
  // channel.
  DOFloat(mat, "_Arc2", 0, 1, *renderer).SetEase(Ease::Linear);
  DOColor(mat, "_Color", Color{0, 0, 0, 0}, 1, *renderer).SetEase(Ease::Linear);
  Frames(2);
  EXPECT_NEAR(mat.GetFloat("_Arc2"), 180, 1e-3f);
  ExpectColor(mat.color(), {0.5f, 0.5f, 0.5f, 0.5f});
  Frames(2);
  EXPECT_FLOAT_EQ(mat.GetFloat("_Arc2"), 0);
  // Finished tweens leave the runtime's list by themselves.
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(MaterialTweens, FadeMovesOnlyTheAlpha) {
  mat.SetColor(Color{0.2f, 0.4f, 0.6f, 1});
  // The fade lasts two frames; the other two check that the alpha stays at its end value.
  DOFade(mat, 0, 0.5f, *renderer);
  Frames(4);
  ExpectColor(mat.color(), {0.2f, 0.4f, 0.6f, 0});
}

TEST_F(MaterialTweens, KillingByTheMaterialStopsItsTweensOnly) {
  // Both materials' tweens have the same owner, so the kill has to go by the target material
  // alone.
  Material other("Ring");
  DOFloat(mat, "_Arc2", 0, 1, *renderer);
  DOColor(mat, "_Color", Color::Black(), 1, *renderer);
  DOFloat(other, "_Arc2", 0, 1, *renderer);
  Frames(2);
  float arc = mat.GetFloat("_Arc2");
  EXPECT_EQ(DOKill(rt, mat), 2);
  Frames(2);
  EXPECT_FLOAT_EQ(mat.GetFloat("_Arc2"), arc);
  // The tween that was not killed has run its four frames to the end.
  EXPECT_FLOAT_EQ(other.GetFloat("_Arc2"), 0);
}

TEST_F(MaterialTweens, DestroyingTheOwnerEndsTheTween) {
  // Holding this pointer keeps the material alive after the ring is gone, so the tween can end
  // only because of its owner.
  auto shared = renderer->sharedMaterial();  // the material outlives its renderer
  DOFloat(*shared, "_Arc2", 0, 1, *renderer);
  Frames(2);
  rt.Destroy(ring);
  Frames(1);
  // Read one frame after the destruction, so the test does not demand that the tween stop inside
  // Destroy itself.
  float arc = shared->GetFloat("_Arc2");
  Frames(4);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Arc2"), arc);
  EXPECT_EQ(rt.tweens().Count(), 0);
}

TEST_F(MaterialTweens, AMaterialFreedWhileItsTweenRunsIsLeftAlone) {
  // The owner is a separate object that stays alive, so here it is the freed material that must
  // end the tween.
  auto* holder = rt.CreateObject("holder")->AddComponent<MeshRenderer>();
  Tween t = DOFloat(renderer->material(), "_Arc2", 0, 1, *holder);
  Frames(1);
  renderer->SetSharedMaterial(std::make_shared<Material>("Ring"));  // frees the own copy
  Frames(5);                                                        // the sanitizers watch this
  EXPECT_FALSE(t.IsActive());
  // The new material still shows the Ring default, so the old tween did not carry over to it.
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->GetFloat("_Arc2"), 360);
}

TEST(SpriteRendererTweens, ColourAndFadeTargetTheRenderer) {
  Runtime rt(1);
  auto* sprite = rt.CreateObject("circle")->AddComponent<SpriteRenderer>();
  DOColor(*sprite, Color{0.31f, 1, 0, 1}, 0.5f);
  for (int i = 0; i < 3; ++i) rt.Frame(kStep);
  ExpectColor(sprite->color, {0.31f, 1, 0, 1});
  DOFade(*sprite, 0, 1);
  rt.Frame(kStep);
  // The colour tween ended after two of the three frames, so only the fade, a quarter done, is
  // left to kill.
  EXPECT_EQ(rt.tweens().Kill(sprite), 1);
}
