#include <gtest/gtest.h>

#include "catalogue/StyleData.h"
#include "characters/AchieModel.h"
#include "characters/OutfitTestSupport.h"

using outfit_test::Outfit;

namespace {
StyleData Look(ShirtType shirt, SkirtType skirt = SkirtType::None) {
  StyleData s;
  s.type = StyleType::OutfitPack;
  s.shirtType = shirt;
  s.skirtType = skirt;
  s.hairType = HairType::Hair5;
  return s;
}

// A component the wear tasks can run on instead of the figure, as the opponents' manager does.
class Host : public engine::Component {};
}  // namespace

TEST_F(Outfit, APresetLoadsWhatIsMissingAndWearsEachCategoryWhenItArrives) {
  auto* f = MakeFigure<AchieModel>();
  StyleData s = Look(ShirtType::Coat10, SkirtType::Swim1);
  s.emoType = EmotionType::Emotion4;
  s.glassType = GlassType::Glass11;
  s.hatType = HatType::None;
  f->WearPlayerPreset(&s);
  EXPECT_EQ(f->shirtType, ShirtType::None);  // cold: nothing there yet
  Frames(10);
  EXPECT_EQ(f->shirtType, ShirtType::Coat10);
  EXPECT_EQ(f->skirtType, SkirtType::Swim1);
  EXPECT_EQ(f->emotionType, EmotionType::Emotion4);
  EXPECT_EQ(f->glassType, GlassType::Glass11);
  EXPECT_EQ(f->hairType, HairType::Hair5);

  // Missing and Title presets wear nothing.
  StyleData title = Look(ShirtType::Shirt10);
  title.type = StyleType::Title;
  for (const StyleData* nothing :
       {static_cast<const StyleData*>(nullptr), static_cast<const StyleData*>(&title)}) {
    f->WearPlayerPreset(nothing);
    Frames(10);
    EXPECT_EQ(f->shirtType, ShirtType::Coat10);
  }
}

TEST_F(Outfit, TintedHairPutsTheHairTextureAndTheColourOnTheSharedHairMaterial) {
  Item* hair = Load(HairType::Hair5);
  ASSERT_NE(hair, nullptr);
  auto* f = MakeFigure<AchieModel>();
  f->hairMaterial = std::make_shared<engine::Material>("Standard", "Hair");
  StyleData s = Look(ShirtType::None);
  s.isUseDefaultHair = false;
  s.hairColor = {0.2f, 0.4f, 0.6f, 1};
  f->WearPlayerPreset(&s);  // warm: worn at once
  EXPECT_EQ(f->hairType, HairType::Hair5);
  ASSERT_TRUE(f->currentHair);
  ASSERT_TRUE(f->hairItem);
  EXPECT_EQ(f->currentHair->sharedMaterial(), f->hairMaterial);
  EXPECT_EQ(f->hairMaterial->GetTexture("_MainTex"), hair->hairTex);
  EXPECT_EQ(f->hairMaterial->GetColor("_Color"), s.hairColor);
  EXPECT_TRUE(f->currentHair->transform().IsChildOf(&f->hairHolder->transform()));
}

// An older try-on whose templates arrive late must not land over a newer one, nor over a reset.
// A ponytail is a crown, a tail and a tie: the colour goes on both pieces of hair, not on the tie.
TEST_F(Outfit, TintedHairColoursEveryPieceOfHairButNotItsTie) {
  ASSERT_NE(Load(HairType::Hair2), nullptr);
  auto* f = MakeFigure<AchieModel>();
  f->WearClothes(HairType::Hair2, engine::Color{0.2f, 0.4f, 0.6f, 1});
  ASSERT_TRUE(f->currentHair);
  int tinted = 0, others = 0;
  for (engine::MeshRenderer* piece :
       f->currentHair->transform().parent()->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
    (piece->sharedMaterial() == f->hairMaterial ? tinted : others) += 1;
  EXPECT_EQ(tinted, 2);
  EXPECT_EQ(others, 1);
}

TEST_F(Outfit, ANewerPresetOrAResetCancelsTheOlderPendingWear) {
  ASSERT_NE(Load(ShirtType::Shirt10), nullptr);  // the newer preset's shirt is warm
  const struct {
    const char* name;
    ShirtType older;  // cold, so it arrives after whatever comes next
    std::function<void(AchieModel&)> after;
    ShirtType expected;
  } cases[] = {
      {"newer preset", ShirtType::Coat11,
       [](AchieModel& f) {
         StyleData newer = Look(ShirtType::Shirt10);
         f.WearPlayerPreset(&newer);
       },
       ShirtType::Shirt10},
      {"reset", ShirtType::Coat12, [](AchieModel& f) { f.WearNothing(); }, ShirtType::None},
      {"cancel", ShirtType::Coat14, [](AchieModel& f) { f.CancelPendingWear(); }, ShirtType::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Record(c.older)->GetItem(), nullptr);
    auto* f = MakeFigure<AchieModel>();
    StyleData older = Look(c.older);
    f->WearPlayerPreset(&older);
    const int generation = f->presetGeneration();
    c.after(*f);
    EXPECT_NE(f->presetGeneration(), generation);
    Frames(10);
    ASSERT_NE(Record(c.older)->GetItem(), nullptr);  // the old shirt did arrive
    EXPECT_EQ(f->shirtType, c.expected);
    EXPECT_EQ(Children(f->shirtHolder), 0);
  }
}

TEST_F(Outfit, AWearTaskRunningElsewhereStillHonoursTheFiguresCancel) {
  auto* host = rt.CreateObject("Manager")->AddComponent<Host>();
  Character* f = MakeFigure();
  engine::TaskHandle task = host->StartTask(f->ie_WearPreset(ShirtType::Coat11));
  ASSERT_TRUE(task.IsRunning());
  f->CancelPendingWear();
  Frames(10);
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(f->shirtType, ShirtType::None);

  // The figure going away ends it too.
  task = host->StartTask(f->ie_WearPreset(ShirtType::Coat12));
  ASSERT_TRUE(task.IsRunning());
  rt.Destroy(f->gameObject());
  Frames(10);
  EXPECT_TRUE(task.IsDone());
}

// Templates that never come: after 5 s of real time the task gives up, logs, and the category keeps
// what it wore. The game's time scale does not stretch the wait.
TEST_F(Outfit, AWearTaskGivesUpAfterFiveSecondsOfRealTimeAndKeepsTheCategory) {
  Item* worn = Load(ShirtType::Shirt10);
  ASSERT_NE(worn, nullptr);
  Record(ShirtType::Shirt11)->afItem.key = "templates/shirts/NoSuchShirt_item";
  Character* f = MakeFigure();
  f->ChooseClothesType(*worn);
  rt.time.timeScale = 0;
  engine::TaskHandle task = f->StartTask(f->ie_WearPreset(ShirtType::Shirt11));
  Seconds(4.8f);
  EXPECT_TRUE(task.IsRunning());
  EXPECT_FALSE(log.Contains("gave up"));
  Seconds(0.4f);
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Figure gave up waiting for Shirt Shirt11"), 1);
  EXPECT_EQ(f->shirtType, ShirtType::Shirt10);
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[0], worn->mate);
}

TEST_F(Outfit, ChangeSelfTwiceWithinHalfASecondPlaysOnlyTheSecond) {
  static const char* const kStates[] = {"Dance", "Cheer", "Jump", "Excited", "Cute"};
  auto* f = MakeFigure<AchieModel>();
  rt.time.timeScale = 0;  // the lobby's pause does not hold it
  engine::Random predict = rt.random;
  // Seeds where the two draws differ, so the first can be told from the second.
  std::string first = kStates[predict.Range(0, 5)], second = kStates[predict.Range(0, 5)];
  while (first == second) {
    rt.random.Range(0, 5);
    predict = rt.random;
    first = kStates[predict.Range(0, 5)];
    second = kStates[predict.Range(0, 5)];
  }
  f->ChangeSelf(nullptr);
  Seconds(0.3f);
  f->ChangeSelf(nullptr);
  Seconds(0.3f);  // the first one's moment has passed
  EXPECT_TRUE(f->anim->IsInState("Move")) << f->anim->currentStateName();
  Seconds(0.3f);
  EXPECT_TRUE(f->anim->IsInState(second)) << f->anim->currentStateName();
  Seconds(1);
  EXPECT_FALSE(f->anim->IsInState(first));

  static const char* const kAnyStates[] = {"Dance", "Cheer", "Jump", "Excited", "Move", "Cute"};
  predict = rt.random;
  const std::string any = kAnyStates[predict.Range(0, 6)];
  f->ChangeAnim();
  Seconds(0.6f);
  EXPECT_TRUE(f->anim->IsInState(any)) << f->anim->currentStateName();
}

// A preset from a damaged save record may name items no catalogue holds: those categories stay as
// they were and the rest is worn.
TEST_F(Outfit, APresetNamingUnknownItemsWearsTheRestAndKeepsThoseCategories) {
  Item* shirt = Load(ShirtType::Shirt10);
  ASSERT_NE(shirt, nullptr);
  auto* f = MakeFigure<AchieModel>();
  f->ChooseClothesType(*shirt);
  StyleData s = Look(static_cast<ShirtType>(9999));
  s.glassType = static_cast<GlassType>(-4);
  s.dressType = static_cast<FullDressType>(12345);
  s.hatType = HatType::Bow5;
  f->WearPlayerPreset(&s);
  Frames(10);
  EXPECT_EQ(f->shirtType, ShirtType::Shirt10);
  EXPECT_EQ(f->dressType, FullDressType::None);
  EXPECT_EQ(f->glassType, GlassType::None);
  EXPECT_EQ(f->hatType, HatType::Bow5);
  EXPECT_EQ(f->hairType, HairType::Hair5);
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[0], shirt->mate);
}
