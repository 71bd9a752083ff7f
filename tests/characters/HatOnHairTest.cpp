// A hat sits on the hair worn with it: a big hair seats hats larger, and what stands up from a hair's
// crown (a bun, spikes) hides under a hat that covers it, whichever of the two is worn first.
#include <gtest/gtest.h>

#include "characters/AchieModel.h"
#include "characters/OutfitTestSupport.h"

using outfit_test::Outfit;

namespace {

engine::Transform* Hung(const engine::Handle<engine::SceneObject>& holder) {
  engine::Transform* hung = nullptr;
  for (engine::Transform* t : holder->transform().children())
    if (!t->gameObject()->IsDestroyPending()) hung = t;
  return hung;
}

// The parts of the worn hair that stand up from its crown, and whether they show.
std::pair<int, int> Crest(const Character& f) {
  int parts = 0, shown = 0;
  if (engine::Transform* hair = Hung(f.hairHolder))
    for (engine::Transform* part : hair->children())
      if (part->gameObject()->name.starts_with("Crest")) ++parts, shown += part->gameObject()->activeSelf();
  return {parts, shown};
}

}  // namespace

TEST_F(Outfit, AnAfroSeatsAnyHatLargerAndOtherHairsLeaveItOnTheHead) {
  // The afro (Hair7) is a ball of hair round the head; a bob (Hair1) keeps within a cap's size.
  ASSERT_NE(Load(HairType::Hair7), nullptr);
  ASSERT_NE(Load(HairType::Hair1), nullptr);
  ASSERT_NE(Load(HatType::Hat1), nullptr);
  const struct {
    const char* name;
    bool hatFirst;
  } orders[] = {{"hair, then hat", false}, {"hat, then hair", true}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    Character* f = MakeFigure();
    engine::Transform& seat = f->hatHolder->transform();
    if (order.hatFirst) f->WearClothes(HatType::Hat1);
    f->WearClothes(HairType::Hair7);
    if (!order.hatFirst) f->WearClothes(HatType::Hat1);
    EXPECT_GT(seat.localScale().x, 1.1f);
    EXPECT_FLOAT_EQ(seat.localScale().x, seat.localScale().y);
    EXPECT_NE(seat.localPosition(), engine::Vector3(0, 0, 0));

    f->WearClothes(HairType::Hair1);
    EXPECT_EQ(seat.localScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(seat.localPosition(), engine::Vector3(0, 0, 0));
    f->WearClothes(HairType::Hair7);
    f->WearClothes(HairType::None);
    EXPECT_EQ(seat.localScale(), engine::Vector3(1, 1, 1));
  }
}

TEST_F(Outfit, ATintedAfroSeatsTheHatToo) {
  ASSERT_NE(Load(HairType::Hair7), nullptr);
  auto* f = MakeFigure<AchieModel>();
  f->WearClothes(HairType::Hair7, engine::Color{0.3f, 0.2f, 0.1f, 1});
  EXPECT_GT(f->hatHolder->transform().localScale().x, 1.1f);
  f->WearClothes(HairType::Hair1, engine::Color{0.3f, 0.2f, 0.1f, 1});  // never loaded: no hair
  EXPECT_EQ(f->hatHolder->transform().localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(Outfit, ABunHidesUnderAHatThatCoversItAndComesBackWhenItGoes) {
  // A cap (Hat1) covers the crown; headphones (HeadPhone1) and a hair bow (Bow5) do not.
  for (HairType hair : {HairType::Hair3, HairType::Hair6}) ASSERT_NE(Load(hair), nullptr);
  for (HatType hat : {HatType::Hat1, HatType::HeadPhone1, HatType::Bow5}) ASSERT_NE(Load(hat), nullptr);
  const struct {
    const char* name;
    HairType hair;
    HatType hat;
    bool hidden;
  } cases[] = {{"bun under a cap", HairType::Hair3, HatType::Hat1, true},
               {"spikes under a cap", HairType::Hair6, HatType::Hat1, true},
               {"bun with headphones", HairType::Hair3, HatType::HeadPhone1, false},
               {"bun with a bow", HairType::Hair3, HatType::Bow5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Character* f = MakeFigure();
    f->WearClothes(c.hair);
    ASSERT_GT(Crest(*f).first, 0);
    f->WearClothes(c.hat);
    EXPECT_EQ(Crest(*f).second, c.hidden ? 0 : Crest(*f).first);
    f->WearClothes(HatType::None);
    EXPECT_EQ(Crest(*f).second, Crest(*f).first);
    // The other way round: a hair put on under a hat already worn.
    f->WearClothes(c.hat);
    f->WearClothes(HairType::None);
    f->WearClothes(c.hair);
    EXPECT_EQ(Crest(*f).second, c.hidden ? 0 : Crest(*f).first);
  }
}
