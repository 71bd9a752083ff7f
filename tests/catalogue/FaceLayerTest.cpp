#include <gtest/gtest.h>

#include "catalogue/Item.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/TemplateDesigns.h"
#include "core/ItemTypes.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// Alpha of the texel at (u, v); rows of made-in-code textures start at v = 0.
float AlphaAt(const Texture& t, float u, float v) {
  int x = std::min(t.width - 1, static_cast<int>(u * t.width));
  int y = std::min(t.height - 1, static_cast<int>(v * t.height));
  return t.rgba[(y * t.width + x) * 4 + 3] / 255.0f;
}

// A face is its features only, so it can lie over the skin of any tone: clear at the back of the
// head and between the features, drawn where the eyes are.
void ExpectFeaturesOnly(const std::shared_ptr<Material>& face, const char* what) {
  ASSERT_TRUE(face) << what;
  EXPECT_EQ(face->renderMode(), RenderMode::Transparent) << what;
  std::shared_ptr<Texture> t = face->mainTexture();
  ASSERT_TRUE(t && !t->rgba.empty()) << what;
  EXPECT_EQ(AlphaAt(*t, 0.75f, 0.5f), 0) << what << ": the back of the head";
  EXPECT_EQ(AlphaAt(*t, 0.25f, 0.9f), 0) << what << ": the forehead";
  float eyes = 0;
  for (int dx = -12; dx <= 12; ++dx)
    for (int dy = -4; dy <= 4; ++dy)
      eyes = std::max(eyes, AlphaAt(*t, (32 + dx) / 128.0f, (36 + dy) / 64.0f));
  EXPECT_GT(eyes, 0.9f) << what << ": the eyes are drawn";
}

TEST(FaceLayer, EmotionFacesAndThePlainFaceCarryTheirFeaturesOnly) {
  Runtime rt(1);
  for (int emotion : {1, 5, 17}) {
    SceneObject* t = BuildItemTemplate(rt, DesignTemplate(ItemType::Emotion, emotion, TemplateKind::Item));
    ASSERT_NE(t, nullptr);
    Item* item = t->GetComponent<Item>();
    ExpectFeaturesOnly(item->mate, "open eyes");
    ExpectFeaturesOnly(item->mateClose, "closed eyes");
  }
  ExpectFeaturesOnly(BuildPlainFace(), "plain face");
}

// On its shelf the face still shows on a skin-coloured head.
TEST(FaceLayer, AnEmotionsDisplayHeadHasSkinUnderItsFace) {
  Runtime rt(1);
  SceneObject* deco = BuildItemTemplate(rt, DesignTemplate(ItemType::Emotion, 1, TemplateKind::Deco));
  ASSERT_NE(deco, nullptr);
  int opaqueHeads = 0, faces = 0;
  for (MeshRenderer* r : deco->GetComponentsInChildren<MeshRenderer>(true)) {
    if (r->gameObject()->name == "Head" && r->sharedMaterial()->renderMode() == RenderMode::Opaque)
      ++opaqueHeads;
    if (r->gameObject()->name == "Face" && r->sharedMaterial()->renderMode() == RenderMode::Transparent)
      ++faces;
  }
  EXPECT_EQ(opaqueHeads, 1);
  EXPECT_EQ(faces, 1);
}

}  // namespace

namespace {

// Prints are small tiles that clothing repeats over the body: the texture must wrap, not clamp.
TEST(PrintLayer, PrintedGarmentsCarryARepeatingTexture) {
  Runtime rt(1);
  SceneObject* t = BuildItemTemplate(
      rt, DesignTemplate(ItemType::Shirt, static_cast<int>(ShirtType::Shirt1), TemplateKind::Item));
  ASSERT_NE(t, nullptr);
  Item* item = t->GetComponent<Item>();
  ASSERT_EQ(item->wearType, WearType::MaterialType);
  ASSERT_TRUE(item->mate && item->mate->mainTexture());
  EXPECT_TRUE(item->mate->mainTexture()->wrapRepeat);
}

}  // namespace
