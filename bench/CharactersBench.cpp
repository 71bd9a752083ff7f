// Dressing a figure: one whole preset worn from a warm cache (every template already in the live
// tables), as the lobby does on each try-on. The frame that follows (the old garments' destruction)
// is left out of the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/ScriptableData.h"
#include "catalogue/StyleData.h"
#include "characters/AchieModel.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "services/ServiceRuntime.h"

namespace {

// Simulated time per frame, so the 20-frame waits below cover at most 20/60, about a third of a
// second of game time.
constexpr float kFrame = 1.0f / 60.0f;

engine::Handle<engine::MeshRenderer> Mesh(engine::Runtime& rt, engine::SceneObject* parent,
                                          const std::string& name) {
  return rt.CreateObject(name, &parent->transform())->AddComponent<engine::MeshRenderer>();
}

// Builds the figure in two levels: the root carries AchieModel, and its child "Body" carries the
// animator, the holders and the meshes. The root stays inactive until every field is filled, so
// the model never becomes active half wired.
AchieModel* MakeFigure(engine::Runtime& rt) {
  engine::SceneObject* root = rt.CreateObject("Model");
  root->SetActive(false);
  auto* c = root->AddComponent<AchieModel>();
  engine::SceneObject* body = rt.CreateObject("Body", &root->transform());
  auto* animator = body->AddComponent<engine::Animator>();
  animator->controller = engine::StandardAnimations::CharacterController();
  c->anim = animator;
  // The list holds addresses of the fields, so each of the 13 receives its own separate object
  // under the body, though all share one name.
  for (auto* h : {&c->hatHolder, &c->shirtHolder, &c->skirtHolder, &c->hairHolder, &c->neckHolder,
                  &c->wingHolder, &c->glassHolder, &c->bagHolder, &c->advancedShirt, &c->advancedDress,
                  &c->advancedSkirt, &c->advancedShoe, &c->advancedScarf})
    *h = rt.CreateObject("Holder", &body->transform());
  c->headMesh = Mesh(rt, body, "Head");
  c->bodyTopMesh = Mesh(rt, body, "BodyTop");
  for (auto* m : {&c->rightArmUpMesh, &c->rightArmDownMesh, &c->leftArmUpMesh, &c->leftArmDownMesh,
                  &c->leftLegUpMesh, &c->leftLegDownMesh, &c->rightLegUpMesh, &c->rightLegDownMesh})
    *m = Mesh(rt, body, "Limb");
  for (int i = 0; i < 9; ++i) c->listSkinMesh.push_back(Mesh(rt, body, "Skin"));
  c->hairMaterial = std::make_shared<engine::Material>("Standard", "Hair");
  root->SetActive(true);
  return c;
}

// Only the four parameters differ between looks; shoes, hair, glasses and hat are the same in
// each, which the final hat check relies on.
StyleData Look(ShirtType shirt, SkirtType skirt, FullDressType dress, NeckType neck) {
  StyleData s;
  s.type = StyleType::OutfitPack;
  s.emoType = EmotionType::Emotion4;
  s.shirtType = shirt;
  s.skirtType = skirt;
  s.dressType = dress;
  s.shoeType = ShoeType::Shoe10;
  s.hairType = HairType::Hair5;
  s.isUseDefaultHair = false;
  s.hairColor = {0.5f, 0.3f, 0.2f, 1};
  s.glassType = GlassType::Glass11;
  s.neckType = neck;
  s.hatType = HatType::Bow5;
  return s;
}

void BM_WearPlayerPresetWarm(benchmark::State& state) {
  engine::TestLogSink quiet;
  engine::Runtime rt{3};
  // Locals are destroyed in reverse order, so this scope ends before the runtime it was given, and
  // the log sink goes last.
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  rt.content().SetWaitForWorkers(true);
  auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
  data->StartLoading();
  // Stops after 20 frames even if loading has not finished, so a failed load cannot hang the
  // benchmark.
  for (int i = 0; i < 20 && !data->AllLoaded(); ++i) rt.Frame(kFrame);
  rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>()->Init();
  rt.CreateObject("GameConfig")->AddComponent<GameConfig>()->LoadConfigData();
  AchieModel* figure = MakeFigure(rt);
  // Two looks in turn, so every round takes a whole outfit off and puts another on.
  const StyleData looks[] = {
      Look(ShirtType::Coat10, SkirtType::Skirt12, FullDressType::None, NeckType::Scarf12),
      Look(ShirtType::Shirt10, SkirtType::Swim1, FullDressType::Dress10, NeckType::Necklace10)};
  // Warm-up: each look is worn once and given frames to settle before timing starts. The figure
  // ends in the second look.
  for (const StyleData& look : looks) {
    figure->WearPlayerPreset(&look);
    for (int i = 0; i < 20; ++i) rt.Frame(kFrame);
  }
  // These two values belong to the second look; a figure still in the first would have Scarf12 and
  // no dress.
  if (figure->neckType != NeckType::Necklace10 || figure->dressType != FullDressType::Dress10) {
    state.SkipWithError("the looks did not load");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    // Rounds 0, 1, 2 pick looks 0, 1, 0. The warm-up ended on look 1, so even the first timed
    // round is a real change.
    figure->WearPlayerPreset(&looks[round++ & 1]);
    state.PauseTiming();
    rt.Frame(kFrame);
    state.ResumeTiming();
  }
  // Both looks wear this hat, so the check holds whether the last round was odd or even.
  if (figure->hatType != HatType::Bow5) state.SkipWithError("the preset was not worn at once");
}
BENCHMARK(BM_WearPlayerPresetWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
