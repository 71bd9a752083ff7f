// The built figure dressed from the packaged catalogues, as the game dresses it.
#include <gtest/gtest.h>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "catalogue/ScriptableData.h"
#include "catalogue/StyleData.h"
#include "characters/AchieModel.h"
#include "characters/CharacterFigure.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "services/ServiceRuntime.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Loads the catalogues before each test and hands out build options taken from them. The order in
// SetUp matters: the catalogue data is loaded first, then the live data is set up, then the
// configuration is read.
struct Dressing : testing::Test {
  Runtime rt{4};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  TestLogSink log;
  GameConfig* config = nullptr;

  void SetUp() override {
    rt.content().SetWaitForWorkers(true);
    auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
    data->StartLoading();
    // Loading advances with frames, so up to 20 are run, stopping early once all is in. The
    // assertion after the loop turns a load that did not finish into a failed setup, and the test
    // body is then not run.
    for (int i = 0; i < 20 && !data->AllLoaded(); ++i) rt.Frame(kFrame);
    ASSERT_TRUE(data->AllLoaded());
    rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>()->Init();
    config = rt.CreateObject("GameConfig")->AddComponent<GameConfig>();
    config->LoadConfigData();
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / kFrame) + 1; ++i) rt.Frame(kFrame);
  }
  // Call it only after SetUp has filled the configuration: the first skin and face materials are
  // read by index without a check.
  FigureOptions Options(FigureKind kind) const {
    return {.kind = kind,
            .skin = config->listSkinMat[0],
            .skinFace = config->listFaceMat[0],
            .baseHead = config->baseHead};
  }
};

// An emotion's face goes on the face layer and blinks there; the skull keeps the skin under it.
TEST_F(Dressing, AnEmotionPutsItsFaceOverTheSkullAndBlinks) {
  auto* figure = AttachCharacter<AchieModel>(BuildFigureBody(rt, Options(FigureKind::Display)));
  MeshRenderer* skull = nullptr;
  // The skull's renderer is picked out by its object name, separately from headMesh, which is the
  // face layer checked next to it.
  for (MeshRenderer* r : figure->gameObject()->GetComponentsInChildren<MeshRenderer>(true))
    if (r->gameObject()->name == "skinHeadMesh") skull = r;
  ASSERT_NE(skull, nullptr);
  // Kept from before the emotion is worn, as the reference for the skin that must stay.
  const auto skin = skull->sharedMaterial();
  EXPECT_EQ(figure->headMesh->sharedMaterial(), config->baseHead) << "a plain face before any emotion";

  StyleData look;
  look.type = StyleType::OutfitPack;
  look.emoType = EmotionType::Emotion4;
  figure->WearPlayerPreset(&look);
  Seconds(1);
  ASSERT_EQ(figure->emotionType, EmotionType::Emotion4);
  const Item* emotion = config->GetEmotionData(EmotionType::Emotion4)->GetItem();
  ASSERT_NE(emotion, nullptr);
  EXPECT_EQ(figure->headMesh->sharedMaterial(), emotion->mate);
  EXPECT_EQ(skull->sharedMaterial(), skin) << "the skin under the face stays";

  // The closed-eye material must appear at once, without a frame in between, and give way to the
  // open one within 0.3 s.
  figure->EyeCloseOneShot();
  EXPECT_EQ(figure->headMesh->sharedMaterial(), emotion->mateClose);
  Seconds(0.3f);
  EXPECT_EQ(figure->headMesh->sharedMaterial(), emotion->mate);
}

// The player's skin tone reaches the skull and every bare part, and the face stays on top of it.
TEST_F(Dressing, ThePlayersSkinToneColoursTheSkullUnderItsFace) {
  auto* player = AttachCharacter<PlayerController>(BuildFigureBody(rt, Options(FigureKind::Player)));
  StyleData look;
  look.type = StyleType::OutfitPack;
  look.emoType = EmotionType::Emotion4;
  look.skinColorCode = 3;
  player->WearPlayerPreset(&look);
  Seconds(1);
  // The same skin code indexes two lists: the skull takes entry 3 of the face materials, the bare
  // parts entry 3 of the skin materials.
  EXPECT_EQ(player->skinHeadMesh->sharedMaterial(), config->listFaceMat[3]);
  for (const auto& skin : player->listSkinMesh) EXPECT_EQ(skin->sharedMaterial(), config->listSkinMat[3]);
  EXPECT_EQ(player->headMesh->sharedMaterial(),
            config->GetEmotionData(EmotionType::Emotion4)->GetItem()->mate);
}

}  // namespace
