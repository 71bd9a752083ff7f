#include <gtest/gtest.h>

#include <set>

#include "characters/OutfitTestSupport.h"
#include "characters/PlayerController.h"

using outfit_test::Outfit;

namespace {
// A figure whose own OnEnable does not reach the base one.
class QuietFigure : public Character {
 protected:
  void OnEnable() override {}
};

struct DressCase {
  FullDressType dress;
  bool hideBody, hideUpperArm, hideLowerArm;
};
}  // namespace

// A dress takes shirt and skirt off and hides exactly the body parts its three flags name.
TEST_F(Outfit, DressAfterShirtAndSkirtRemovesBothAndHidesWhatItsFlagsSay) {
  const DressCase cases[] = {
      {FullDressType::Dress15, true, false, false},
      {FullDressType::Dress16, true, true, false},
      {FullDressType::Dress10, true, true, true},
  };
  Item* shirt = Load(ShirtType::Coat10);
  Item* skirt = Load(SkirtType::Skirt10);
  ASSERT_TRUE(shirt && skirt);
  for (const DressCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.dress)));
    Item* dress = Load(c.dress);
    ASSERT_NE(dress, nullptr);
    ASSERT_EQ(dress->isHideUpperArm, c.hideUpperArm);  // the packaged flags the case is about
    Character* f = MakeFigure();
    f->ChooseClothesType(*shirt);
    f->ChooseClothesType(*skirt);
    ASSERT_EQ(f->shirtType, ShirtType::Coat10);
    ASSERT_EQ(f->skirtType, SkirtType::Skirt10);
    ASSERT_TRUE(f->itemAdvancedShirt);

    f->ChooseClothesType(*dress);
    EXPECT_EQ(f->shirtType, ShirtType::None);
    EXPECT_EQ(f->skirtType, SkirtType::None);
    EXPECT_EQ(f->dressType, c.dress);
    EXPECT_FALSE(f->itemAdvancedShirt);  // at once, not only when the frame ends
    ASSERT_TRUE(f->itemDress);
    EXPECT_EQ(f->itemDress->gameObject()->transform().parent(), &f->advancedDress->transform());
    EXPECT_EQ(Children(f->advancedShirt), 0);
    EXPECT_EQ(Children(f->skirtHolder), 0);
    EXPECT_EQ(Shown(f->bodyTopMesh), !c.hideBody);
    EXPECT_EQ(Shown(f->listSkinMesh[0]), !c.hideBody);
    for (auto* m : {&f->rightArmUpMesh, &f->leftArmUpMesh, &f->listSkinMesh[1], &f->listSkinMesh[7]})
      EXPECT_EQ(Shown(*m), !c.hideUpperArm) << (*m)->gameObject()->name;
    for (auto* m : {&f->rightArmDownMesh, &f->leftArmDownMesh, &f->listSkinMesh[2], &f->listSkinMesh[8]})
      EXPECT_EQ(Shown(*m), !c.hideLowerArm) << (*m)->gameObject()->name;
    Frames(1);
    EXPECT_EQ(f->advancedShirt->transform().childCount(), 0);
    EXPECT_EQ(f->advancedDress->transform().childCount(), 1);
  }
}

// A pump or a trainer hides both feet, and whatever shoe (or none) comes after it shows them again;
// boots and sandals leave them alone.
TEST_F(Outfit, ShoesThatHideTheFeetGiveThemBackWhenTakenOff) {
  struct Step {
    ShoeType shoe;
    bool feet;
  };
  // Shoe2 a boot, Shoe3 a pump, Shoe4 a sandal, Shoe1 a trainer.
  const Step steps[] = {{ShoeType::Shoe2, true},
                        {ShoeType::Shoe3, false},
                        {ShoeType::Shoe4, true},
                        {ShoeType::Shoe1, false},
                        {ShoeType::None, true}};
  Character* f = MakeFigure();
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(ToString(s.shoe)));
    if (s.shoe == ShoeType::None) {
      f->WearClothes(ShoeType::None);
    } else {
      Item* shoe = Load(s.shoe);
      ASSERT_NE(shoe, nullptr);
      ASSERT_EQ(shoe->isHideFeet, !s.feet);  // the packaged flag the step is about
      f->ChooseClothesType(*shoe);
      EXPECT_EQ(f->shoeType, s.shoe);
    }
    EXPECT_EQ(FootShown(f->leftFoot), s.feet);
    EXPECT_EQ(FootShown(f->rightFoot), s.feet);
  }
}

// Either half of the outfit replaces a dress and shows every body part again; the other half stays.
TEST_F(Outfit, ShirtOrSkirtOverADressRemovesItAndShowsTheBody) {
  Item* dress = Load(FullDressType::Dress10);
  Item* shirt = Load(ShirtType::Coat10);
  Item* skirt = Load(SkirtType::Skirt10);
  ASSERT_TRUE(dress && shirt && skirt);
  for (Item* over : {shirt, skirt}) {
    SCOPED_TRACE(std::string(ToString(over->itemType)));
    Character* f = MakeFigure();
    f->ChooseClothesType(*dress);
    ASSERT_FALSE(Shown(f->rightArmDownMesh));
    std::shared_ptr<engine::Material> bareLegs = f->bodyTopMesh->sharedMaterials()[1];
    ASSERT_NE(bareLegs, nullptr);

    f->ChooseClothesType(*over);
    EXPECT_EQ(f->dressType, FullDressType::None);
    EXPECT_FALSE(f->itemDress);
    EXPECT_EQ(Children(f->advancedDress), 0);
    for (auto* m : {&f->bodyTopMesh, &f->rightArmUpMesh, &f->leftArmUpMesh, &f->rightArmDownMesh,
                    &f->leftArmDownMesh, &f->listSkinMesh[0], &f->listSkinMesh[1], &f->listSkinMesh[2],
                    &f->listSkinMesh[7], &f->listSkinMesh[8]})
      EXPECT_TRUE(Shown(*m)) << (*m)->gameObject()->name;
    if (over == shirt) {
      EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[1], bareLegs);  // the legs stay bare
    }
  }
  // And a shirt leaves a worn skirt alone.
  Character* f = MakeFigure();
  f->ChooseClothesType(*skirt);
  f->ChooseClothesType(*shirt);
  EXPECT_EQ(f->skirtType, SkirtType::Skirt10);
  EXPECT_EQ(Children(f->skirtHolder), 1);
}

// Material garments paint the body; taking a shirt off leaves its five materials empty, taking a
// skirt off puts the skin back.
TEST_F(Outfit, MaterialShirtsAndSkirtsPaintTheBodyAndComeOffDifferently) {
  Item* shirt = Load(ShirtType::Shirt10);
  Item* skirt = Load(SkirtType::Swim1);
  ASSERT_TRUE(shirt && skirt);
  ASSERT_EQ(shirt->wearType, WearType::MaterialType);
  ASSERT_EQ(skirt->wearType, WearType::MaterialType);
  Character* f = MakeFigure();
  auto arms = {&f->rightArmUpMesh, &f->rightArmDownMesh, &f->leftArmUpMesh, &f->leftArmDownMesh};
  auto legs = {&f->leftLegUpMesh, &f->leftLegDownMesh, &f->rightLegUpMesh, &f->rightLegDownMesh};

  f->ChooseClothesType(*shirt);
  f->ChooseClothesType(*skirt);
  EXPECT_EQ(f->shirtType, ShirtType::Shirt10);
  EXPECT_EQ(f->skirtType, SkirtType::Swim1);
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[0], shirt->mate);
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[1], skirt->mate);
  for (auto* m : arms) EXPECT_EQ((*m)->sharedMaterial(), shirt->mate);
  for (auto* m : legs) EXPECT_EQ((*m)->sharedMaterial(), skirt->mate);
  EXPECT_EQ(Children(f->shirtHolder), 0);  // nothing hung for a material garment

  f->WearClothes(ShirtType::None, nullptr);
  EXPECT_EQ(f->shirtType, ShirtType::None);
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[0], nullptr);
  for (auto* m : arms) EXPECT_EQ((*m)->sharedMaterial(), nullptr);
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[1], skirt->mate);  // the skirt is not touched

  f->WearClothes(SkirtType::None, nullptr);
  EXPECT_EQ(f->skirtType, SkirtType::None);
  ASSERT_FALSE(config->listSkinMat.empty());
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[1], config->listSkinMat[0]);
  for (auto* m : legs) EXPECT_EQ((*m)->sharedMaterial(), config->listSkinMat[0]);
}

TEST_F(Outfit, ASkinColourCodeOutsideTheListReadsAsTheFirstAndIsLogged) {
  ASSERT_GE(config->listSkinMat.size(), 3u);
  const struct {
    int code;
    size_t expected;
    bool logged;
  } cases[] = {{2, 2, false},
               {0, 0, false},
               {-1, 0, true},
               {static_cast<int>(config->listSkinMat.size()), 0, true},
               {1 << 30, 0, true}};
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_EQ(Character::SkinMaterial(*config, c.code), config->listSkinMat[c.expected]) << c.code;
    EXPECT_EQ(log.Contains("is not in the skin list"), c.logged) << c.code;
  }
}

// Rigid models hang on their holder placed at its origin; None or a template that is not loaded
// leaves the category empty.
TEST_F(Outfit, RigidCategoriesHangOnTheirHolderAndNoneTakesThemOff) {
  Character* f = MakeFigure();
  struct Case {
    const char* name;
    Item* item;
    engine::Handle<engine::SceneObject>* holder;
    std::function<int()> worn;
    std::function<void()> takeOff;
  };
  const Case cases[] = {
      {"hat", Load(HatType::Bow5), &f->hatHolder, [f] { return int(f->hatType); },
       [f] { f->WearClothes(HatType::None); }},
      {"glasses", Load(GlassType::Glass11), &f->glassHolder, [f] { return int(f->glassType); },
       [f] { f->WearClothes(GlassType::None); }},
      {"bag", Load(BagType::Bag29), &f->bagHolder, [f] { return int(f->bagType); },
       [f] { f->WearClothes(BagType::None); }},
      {"wings", Load(WingType::Wing11), &f->wingHolder, [f] { return int(f->wingType); },
       [f] { f->WearClothes(WingType::None); }},
      {"hair", Load(HairType::Hair5), &f->hairHolder, [f] { return int(f->hairType); },
       [f] { f->WearClothes(HairType::None); }},
      {"necklace", Load(NeckType::Necklace10), &f->neckHolder, [f] { return int(f->neckType); },
       [f] { f->WearClothes(NeckType::None); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.item, nullptr);
    int raised = 0;
    f->OnChooseClothesSuccess.AddListener(*f, [&raised] { ++raised; });
    f->ChooseClothesType(*c.item);
    f->ChooseClothesType(*c.item);  // wearing again replaces, never piles up
    EXPECT_EQ(c.worn(), c.item->TypeValue());
    EXPECT_EQ(raised, 2);
    f->OnChooseClothesSuccess.RemoveAllListeners();
    ASSERT_EQ(Children(*c.holder), 1);
    engine::Transform* hung = nullptr;
    for (engine::Transform* t : (*c.holder)->transform().children())
      if (!t->gameObject()->IsDestroyPending()) hung = t;
    EXPECT_EQ(hung->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(hung->localRotation().w, 1);
    EXPECT_NE(hung->gameObject()->GetComponent<Item>(), c.item);  // a copy, not the template

    c.takeOff();
    EXPECT_EQ(c.worn(), 0);
    EXPECT_EQ(Children(*c.holder), 0);
  }
  f->WearClothes(HatType::Bow6);  // never loaded
  EXPECT_EQ(f->hatType, HatType::None);
}

// An animated scarf followed by a necklace: the scarf goes and counts as none at once.
TEST_F(Outfit, AnimatedNeckThenRigidNeckDropsTheScarf) {
  Item* scarf = Load(NeckType::Scarf12);
  Item* necklace = Load(NeckType::Necklace10);
  ASSERT_TRUE(scarf && necklace);
  ASSERT_EQ(scarf->wearType, WearType::AdvancedType);
  Character* f = MakeFigure();
  f->ChooseClothesType(*scarf);
  ASSERT_TRUE(f->itemAdvancedScarf);
  EXPECT_EQ(Children(f->advancedScarf), 1);
  EXPECT_EQ(Children(f->neckHolder), 0);

  f->ChooseClothesType(*necklace);
  EXPECT_EQ(f->neckType, NeckType::Necklace10);
  EXPECT_FALSE(f->itemAdvancedScarf);
  EXPECT_EQ(Children(f->advancedScarf), 0);
  EXPECT_EQ(Children(f->neckHolder), 1);
  f->PlayAnimationWear();  // must not reach the scarf that is going
  Frames(1);
  EXPECT_EQ(f->advancedScarf->transform().childCount(), 0);
  EXPECT_FALSE(f->itemAdvancedScarf);
}

// Hung animated garments restart with the body, so both play the same moment of their state.
TEST_F(Outfit, AnimatedGarmentsRestartInStepWithTheBody) {
  Item* shirt = Load(ShirtType::Coat10);
  Item* shoe = Load(ShoeType::Shoe10);
  ASSERT_TRUE(shirt && shoe);
  Character* f = MakeFigure();
  Seconds(0.7f);  // the body is well into its state
  ASSERT_GT(f->anim->normalizedTime(), 0.f);
  f->ChooseClothesType(*shirt);
  f->ChooseClothesType(*shoe);
  Frames(3);
  ASSERT_TRUE(f->itemAdvancedShirt && f->itemAdvancedShoe);
  EXPECT_FLOAT_EQ(f->itemAdvancedShirt->anim->normalizedTime(), f->anim->normalizedTime());
  EXPECT_FLOAT_EQ(f->itemAdvancedShoe->anim->normalizedTime(), f->anim->normalizedTime());

  f->RefreshAnim("Cheer");
  Frames(2);
  EXPECT_TRUE(f->anim->IsInState("Cheer"));
  EXPECT_TRUE(f->itemAdvancedShirt->anim->IsInState("Cheer"));
  EXPECT_TRUE(f->itemAdvancedShoe->anim->IsInState("Cheer"));
  EXPECT_FLOAT_EQ(f->itemAdvancedShirt->anim->normalizedTime(), f->anim->normalizedTime());

  f->PlayAnimationWear();
  EXPECT_TRUE(f->anim->IsInState("Show"));
  EXPECT_TRUE(f->itemAdvancedShoe->anim->IsInState("Show"));
}

// An emotion shows its face and blinks with its closed-eye face; without one, a blink changes nothing.
TEST_F(Outfit, BlinkShowsTheClosedEyesOfTheWornEmotionOnly) {
  Character* f = MakeFigure();
  EXPECT_EQ(f->eyeMatCurrent, plainFace);  // taken from the head when the figure is made
  f->EyeCloseOneShot();
  Seconds(5.1f);  // the scheduled blink came too
  EXPECT_EQ(f->headMesh->sharedMaterial(), plainFace);

  Item* emotion = Load(EmotionType::Emotion4);
  ASSERT_NE(emotion, nullptr);
  f->ChooseClothesType(*emotion);
  EXPECT_EQ(f->emotionType, EmotionType::Emotion4);
  EXPECT_EQ(f->headMesh->sharedMaterial(), emotion->mate);
  f->EyeCloseOneShot();
  EXPECT_EQ(f->headMesh->sharedMaterial(), emotion->mateClose);
  Seconds(0.25f);
  EXPECT_EQ(f->headMesh->sharedMaterial(), emotion->mate);

  f->WearClothes(EmotionType::None);
  EXPECT_EQ(f->emotionType, EmotionType::None);
  EXPECT_EQ(f->headMesh->sharedMaterial(), config->baseHead);
  EXPECT_EQ(f->eyeMatCurrent, config->baseHead);
  EXPECT_EQ(f->eyeCloseMatCurrent, config->baseHead);
}

TEST_F(Outfit, TheBlinkRepeatsEveryFiveSecondsFromCreationAndComesBackWithTheFigure) {
  Item* emotion = Load(EmotionType::Emotion4);
  ASSERT_NE(emotion, nullptr);
  Character* f = MakeFigure();
  f->ChooseClothesType(*emotion);
  const struct {
    float wait;
    bool closed;
  } beats[] = {{4.9f, false}, {0.15f, true}, {0.2f, false}, {4.7f, false}, {0.15f, true}, {0.2f, false}};
  float t = 0;
  for (const auto& b : beats) {
    Seconds(b.wait);
    t += b.wait;
    EXPECT_EQ(f->headMesh->sharedMaterial(), b.closed ? emotion->mateClose : emotion->mate)
        << "at " << t << " s";
  }
  f->gameObject()->SetActive(false);
  f->gameObject()->SetActive(true);
  Seconds(5.1f);
  EXPECT_EQ(f->headMesh->sharedMaterial(), emotion->mateClose);

  auto* quiet = MakeFigure<QuietFigure>("Quiet");
  quiet->ChooseClothesType(*emotion);
  Seconds(5.1f);
  EXPECT_EQ(quiet->headMesh->sharedMaterial(), emotion->mateClose);
}

TEST_F(Outfit, WearNothingTakesEveryCategoryOff) {
  Character* f = MakeFigure();
  for (Item* item :
       {Load(HatType::Bow5), Load(ShirtType::Coat10), Load(SkirtType::Skirt10), Load(ShoeType::Shoe10),
        Load(EmotionType::Emotion4), Load(HairType::Hair5), Load(WingType::Wing11), Load(GlassType::Glass11),
        Load(NeckType::Scarf12), Load(BagType::Bag29)}) {
    ASSERT_NE(item, nullptr);
    f->ChooseClothesType(*item);
  }
  f->WearNothing();
  EXPECT_EQ(f->hatType, HatType::None);
  EXPECT_EQ(f->shirtType, ShirtType::None);
  EXPECT_EQ(f->skirtType, SkirtType::None);
  EXPECT_EQ(f->shoeType, ShoeType::None);
  EXPECT_EQ(f->emotionType, EmotionType::None);
  EXPECT_EQ(f->hairType, HairType::None);
  EXPECT_EQ(f->wingType, WingType::None);
  EXPECT_EQ(f->glassType, GlassType::None);
  EXPECT_EQ(f->neckType, NeckType::None);
  EXPECT_EQ(f->bagType, BagType::None);
  Frames(1);
  for (auto* h : {&f->hatHolder, &f->shirtHolder, &f->skirtHolder, &f->hairHolder, &f->neckHolder,
                  &f->wingHolder, &f->glassHolder, &f->bagHolder, &f->advancedShirt, &f->advancedDress,
                  &f->advancedSkirt, &f->advancedShoe, &f->advancedScarf})
    EXPECT_EQ((*h)->transform().childCount(), 0) << (*h)->name;
}

// A copy of a figure points at its own holders and meshes.
TEST_F(Outfit, ACopiedFigureWearsOnItsOwnHolders) {
  Item* hat = Load(HatType::Bow5);
  ASSERT_NE(hat, nullptr);
  Character* original = MakeFigure();
  engine::SceneObject* copyObject = rt.Instantiate(*original->gameObject());
  auto* copy = copyObject->GetComponent<Character>();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->hatHolder.get(), original->hatHolder.get());
  EXPECT_TRUE(copy->hatHolder->transform().IsChildOf(&copyObject->transform()));
  EXPECT_TRUE(copy->listSkinMesh[8]->transform().IsChildOf(&copyObject->transform()));
  copy->ChooseClothesType(*hat);
  EXPECT_EQ(Children(copy->hatHolder), 1);
  EXPECT_EQ(Children(original->hatHolder), 0);
}

TEST_F(Outfit, FunAnimationsAreTheFiveFunStates) {
  Character* f = MakeFigure();
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(f->ChooseFunAnim());
  EXPECT_EQ(seen, (std::set<std::string>{"Dance", "Excited", "Jump", "Cheer", "Cute"}));
}

// Bare legs show the player's skin colour on every figure; a code outside the list shows the first.
TEST_F(Outfit, BareLegsTakeThePlayersSkinColourCode) {
  ASSERT_GE(config->listSkinMat.size(), 3u);
  Item* skirt = Load(SkirtType::Swim1);
  ASSERT_NE(skirt, nullptr);
  Character* f = MakeFigure();
  f->WearClothes(SkirtType::None, nullptr);  // no player yet
  EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[1], config->listSkinMat[0]);

  auto* player = rt.CreateObject("Player")->AddComponent<PlayerController>();
  ASSERT_EQ(PlayerController::ins(), player);
  const struct {
    int code;
    size_t shown;
  } cases[] = {{2, 2}, {1, 1}, {99, 0}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    player->currentColorCode = c.code;
    f->ChooseClothesType(*skirt);
    f->WearClothes(SkirtType::None, nullptr);
    EXPECT_EQ(f->bodyTopMesh->sharedMaterials()[1], config->listSkinMat[c.shown]);
    EXPECT_EQ(f->rightLegDownMesh->sharedMaterial(), config->listSkinMat[c.shown]);
  }
}

// A body animator on the figure's own object restarts as a component: deactivating the figure would
// stop its pending wear tasks and its blink.
TEST_F(Outfit, ABodyAnimatorOnTheFigureItselfRestartsWithoutStoppingTheFiguresTasks) {
  Item* shoe = Load(ShoeType::Shoe10);
  Item* emotion = Load(EmotionType::Emotion4);
  ASSERT_TRUE(shoe && emotion);
  Character* f = MakeFigure();
  auto* own = f->gameObject()->AddComponent<engine::Animator>();
  own->controller = engine::StandardAnimations::CharacterController();
  f->anim = own;
  f->ChooseClothesType(*emotion);
  engine::TaskHandle pending = f->StartTask(f->ie_WearPreset(ShirtType::Coat11));  // cold
  ASSERT_TRUE(pending.IsRunning());
  Seconds(0.5f);
  f->ChooseClothesType(*shoe);  // hangs an animated garment: body and shoe restart
  EXPECT_TRUE(f->gameObject()->activeSelf());
  Frames(10);
  EXPECT_EQ(f->shirtType, ShirtType::Coat11);
  EXPECT_FLOAT_EQ(f->itemAdvancedShoe->anim->normalizedTime(), own->normalizedTime());
  Seconds(4.43f);  // 5.1 s from creation: the blink kept its beat
  EXPECT_EQ(f->headMesh->sharedMaterial(), emotion->mateClose);
}
