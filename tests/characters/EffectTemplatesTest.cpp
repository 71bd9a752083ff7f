/*
 * Checks the templates behind effect styles. The first test follows the whole path: the style
 * table is loaded, effect keys are resolved by EffectTemplate against the fixture's runtime, and
 * the resulting template is copied under a holder and run until it shows particles. The others
 * look at EffectTemplate alone, or load the table with a lookup that finds nothing. The style
 * manager starts empty, so a test has to load the table before it reads styleList.
 */
#include <gtest/gtest.h>

#include "catalogue/StyleData.h"
#include "catalogue/StyleLoading.h"
#include "characters/EffectTemplates.h"
#include "characters/PlayerEffect.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

struct Effects : testing::Test {
  Runtime rt{5};
  CustomStyleManager styles;

  // ASSERT_TRUE returns from the enclosing function, so this must return void; a failure leaves
  // LoadStyles, not the calling test.
  void LoadStyles() {
    ASSERT_TRUE(LoadStyleTable(styles, RUNWAY_CONTENT_DIR,
                               [this](const std::string& key) { return EffectTemplate(rt, key); }));
  }
};

TEST_F(Effects, EveryEffectStyleOfTheTableGetsATemplateThatEmits) {
  TestLogSink log;
  LoadStyles();
  int effects = 0;
  for (const StyleData& style : styles.styleList) {
    if (style.type != StyleType::Effect) {
      EXPECT_FALSE(style.effectPrefab) << style.name;
      continue;
    }
    ++effects;
    SceneObject* t = style.effectPrefab.get();
    ASSERT_NE(t, nullptr) << style.name;
    EXPECT_TRUE(t->IsTemplate()) << style.name;
    ASSERT_NE(t->GetComponent<PlayerEffect>(), nullptr) << style.name;

    // Worn: a copy under an active holder shows particles within a second, also while a screen
    // holds the game still.
    rt.time.timeScale = 0;
    SceneObject* holder = rt.CreateObject("holder");
    SceneObject* worn = rt.Instantiate(*t, &holder->transform());
    auto systems = worn->GetComponentsInChildren<ParticleSystem>();
    ASSERT_FALSE(systems.empty()) << style.name;
    // Sixty frames of 1/60 s make up the one second. With timeScale at 0, only an effect that runs
    // on unscaled time gets past the particle count below.
    for (int i = 0; i < 60; ++i) rt.Frame(1.0f / 60);
    int alive = 0;
    for (ParticleSystem* ps : systems) {
      alive += ps->particleCount();
      ASSERT_TRUE(ps->sharedMaterial()) << style.name;
      EXPECT_TRUE(ps->sharedMaterial()->mainTexture()) << style.name << ": particles carry a picture";
    }
    EXPECT_GT(alive, 0) << style.name;
    rt.Destroy(holder);
  }
  // Without this, a table holding no effect style would pass, as the loop would have checked no
  // template.
  EXPECT_GT(effects, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "effect template"), 0);
}

TEST_F(Effects, AKeyIsBuiltOnceAndAnUnknownKeyGivesNothing) {
  TestLogSink log;
  const std::string key = EffectTemplateKeys().front();
  SceneObject* first = EffectTemplate(rt, key);
  // Equal pointers show that the second call hands out the template already built, not another one
  // like it.
  EXPECT_EQ(EffectTemplate(rt, key), first);
  EXPECT_EQ(EffectTemplate(rt, "templates/effects/Nope"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "templates/effects/Nope"), 1);
}

TEST_F(Effects, AnEffectStyleWhoseKeyHasNoTemplateIsWarnedAboutAndKeepsNone) {
  TestLogSink log;
  LoadStyleTable(styles, RUNWAY_CONTENT_DIR, [](const std::string&) -> SceneObject* { return nullptr; });
  for (const StyleData& style : styles.styleList) EXPECT_FALSE(style.effectPrefab) << style.name;
  EXPECT_GT(log.Count(LogLevel::Warning, "has no effect template"), 0);
}

// Wings of light sit on the back, the other effects around the whole figure.
TEST_F(Effects, EachEffectSaysWhichHolderItHangsOn) {
  for (const std::string& key : EffectTemplateKeys()) {
    SceneObject* t = EffectTemplate(rt, key);
    ASSERT_NE(t, nullptr) << key;
    EXPECT_EQ(t->GetComponent<PlayerEffect>()->isTop, key != "templates/effects/GoldenAura") << key;
  }
}

}  // namespace
