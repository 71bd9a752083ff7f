/*
 * Puts single shelves through setup, visits, clearing, culling and copying, and checks what the
 * shelf shows and how its ring turns. A test makes the shelf's parts, calls Setup with an item and
 * a display template, then moves a walker on or off the trigger and calls Step so that physics
 * notices. A step is 0.02 s, so a full ring of 360 degrees loses 4.8 degrees a step and lasts 1.5
 * s. The shelf, the player's record and the catalogue records all come from the fixture, so what
 * one case adds is still there for the next.
 */
#include <gtest/gtest.h>

#include "characters/PlayerController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "world/StoreFixture.h"

using store_test::ShelfParts;
using store_test::StoreFixture;

namespace {
// An empty handle counts as hidden. Only the object's own flag is read, so a hidden parent makes
// no difference.
bool Shown(const engine::Handle<engine::SceneObject>& o) { return o && o->activeSelf(); }
float Arc(const Shelf& s) { return s.radialMat->GetFloat("_Arc2"); }
}  // namespace

TEST_F(StoreFixture, RingColourFollowsTheItemsPointAboveTwo) {
  struct Case {
    const char* what;
    ItemType category;
    int typeValue;
    int score;
    bool pink;
  };
  const Case cases[] = {
      {"dress scoring 7 counts 2", ItemType::FullDress, 1, 7, false},
      {"dress scoring 8 counts 3", ItemType::FullDress, 2, 8, true},
      {"hat scoring 3", ItemType::Hat, 1, 3, true},
      {"hat scoring 2", ItemType::Hat, 2, 2, false},
      {"skirt without a Modern score", ItemType::Skirt, 1, 0, false},
      {"a category outside ItemType", static_cast<ItemType>(42), 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
    Item* item = nullptr;
    // No catalogue covers this category, so a hat is built and relabelled; Setup must cope with it
    // and fall back to green.
    if (static_cast<int>(c.category) >= 11) {
      item = MakeItem(static_cast<HatType>(c.typeValue), 400);
      item->itemType = c.category;
    } else if (c.category == ItemType::FullDress) {
      auto t = static_cast<FullDressType>(c.typeValue);
      // A dress is judged by a reduced point, not its raw score: 7 counts 2 and stays green, 8
      // counts 3 and passes the limit of two.
      AddRecord<ItemType::FullDress>(t, 100 + c.typeValue, Currency::FREE, 0, c.score);
      item = MakeItem(t, 100 + c.typeValue);
    } else if (c.category == ItemType::Hat) {
      auto t = static_cast<HatType>(c.typeValue);
      AddRecord<ItemType::Hat>(t, 200 + c.typeValue, Currency::FREE, 0, c.score, 1);
      item = MakeItem(t, 200 + c.typeValue);
    } else {
      item = MakeItem(static_cast<SkirtType>(c.typeValue), 300);  // no record at all
    }
    p.shelf->Setup(item, MakeDeco("d"), Currency::FREE, 0);
    EXPECT_EQ(p.shelf->isPinkCir, c.pink);
    const engine::Color want = c.pink ? Shelf::kPink : Shelf::kGreen;
    EXPECT_EQ(p.shelf->activeCircle->color, want);
    // The backup circle shows the colour by changing its sprite, where the active circle is
    // tinted.
    EXPECT_EQ(p.shelf->backupCircle->sprite, c.pink ? pink : white);
  }
}

TEST_F(StoreFixture, SteppingStoneShowsPriceOrAdOnlyForWhatTheRecordDoesNotOwn) {
  struct Case {
    const char* what;
    Currency currency;
    bool owned;
    bool ad, gold;
    const char* price;
  };
  const Case cases[] = {
      {"free", Currency::FREE, false, false, false, ""},
      {"gold, not owned", Currency::COIN, false, false, true, "120"},
      {"gold, owned", Currency::COIN, true, false, false, ""},
      {"ad, not owned", Currency::ADS, false, true, false, ""},
      {"ad, owned", Currency::ADS, true, false, false, ""},
      {"event, not owned", Currency::Event, false, false, false, ""},
      {"achievement, not owned", Currency::ACHIEVEMENT, false, false, false, ""},
      {"special event, not owned", Currency::SPECIALEVENT, false, false, false, ""},
  };
  int id = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
    // A new id for each case, from 501 up, because ids passed to Own stay owned for the rest of
    // the test.
    Item* item = MakeItem(ShoeType::Shoe1, ++id);
    if (c.owned) Own(id);
    p.shelf->goldIcon->SetActive(true);  // left from the level before
    p.shelf->priceTxt->SetText("999");
    p.shelf->Setup(item, MakeDeco("d"), c.currency, 120);
    EXPECT_EQ(Shown(p.shelf->adIcon), c.ad);
    EXPECT_EQ(Shown(p.shelf->goldIcon), c.gold);
    EXPECT_EQ(p.shelf->priceTxt->text(), c.price);
  }
}

TEST_F(StoreFixture, SetupReplacesTheDisplayCopyUnderTheHolder) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  engine::SceneObject* first = MakeDeco("first");
  engine::SceneObject* second = MakeDeco("second");
  // The offset and the turn are there to be undone: the copy must sit at the holder's origin,
  // whatever the template's own pose.
  second->transform().SetLocalPosition({3, 4, 5});
  second->transform().SetLocalEulerAngles({0, 90, 0});
  p.shelf->Setup(MakeItem(BagType::Bag1, 1), first, Currency::FREE, 0);
  Step();
  p.shelf->Setup(MakeItem(BagType::Bag2, 2), second, Currency::FREE, 0);
  // The step lets the first copy's removal take effect before the children are counted.
  Step();
  ASSERT_EQ(p.hold->transform().childCount(), 1);
  engine::Transform& copy = *p.hold->transform().GetChild(0);
  EXPECT_EQ(copy.gameObject()->name, "second_deco(Clone)");
  EXPECT_FALSE(copy.gameObject()->IsTemplate());
  EXPECT_EQ(copy.localPosition(), engine::Vector3(0, 0, 0));
  EXPECT_NEAR(copy.localEulerAngles().y, 0, 1e-4f);
  EXPECT_EQ(p.shelf->itemPrefab->bagType, BagType::Bag2);
}

TEST_F(StoreFixture, RingRunsWhileThePlayerStaysStopsWhereTheyLeftAndRestartsOnReentry) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  p.shelf->Setup(MakeItem(WingType::Wing1, 1), MakeDeco("d"), Currency::FREE, 0);
  engine::SceneObject* walker = MakeWalker({10, 0, 0});
  Step();

  walker->transform().SetPosition({0, 0, 0});
  Step();  // enters
  EXPECT_TRUE(Shown(p.shelf->steppingStone));
  EXPECT_FLOAT_EQ(p.shelf->curtime, 360);
  EXPECT_EQ(p.shelf->backupCircle->transform().localPosition(), engine::Vector3(0, 0.001f, 0));

  // 25 steps of 0.02 s take 120 degrees off 360. The step that entered took nothing, as the check
  // before shows.
  Step(25);  // half a second on the ring: a third of the turn
  const float left = p.shelf->curtime;
  EXPECT_NEAR(left, 240, 0.01f);
  EXPECT_FLOAT_EQ(Arc(*p.shelf), left);

  walker->transform().SetPosition({10, 0, 0});
  // Ten more steps would take 48 degrees if the ring still ran; the arc must stay where the player
  // left it.
  Step(10);
  EXPECT_FLOAT_EQ(Arc(*p.shelf), left);
  EXPECT_FLOAT_EQ(p.shelf->curtime, left);
  EXPECT_EQ(p.shelf->backupCircle->transform().localPosition(), engine::Vector3(0, 0.005f, 0));
  EXPECT_TRUE(p.shelf->backupCircle->gameObject()->activeSelf());

  walker->transform().SetPosition({0, 0, 0});
  Step();
  // Coming back starts a new countdown rather than going on from 240.
  EXPECT_FLOAT_EQ(p.shelf->curtime, 360);
}

TEST_F(StoreFixture, AFinishedVisitWaitsForTheExitAndRefreshesWhatTheShelfShows) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  p.shelf->Setup(MakeItem(GlassType::Glass1, 77), MakeDeco("d"), Currency::COIN, 300);
  ASSERT_TRUE(Shown(p.shelf->goldIcon));
  MakeWalker({0, 0, 0});
  Step();   // enters
  // 336 of the 360 degrees are gone, so the ring is 24 degrees short of finishing when the item
  // becomes owned.
  Step(70);  // 1.4 s: the player controller's purchase would land here
  EXPECT_GT(p.shelf->curtime, 0);
  Own(77);
  // Six steps bring the visit to 1.52 s. On finishing, the shelf looks at ownership again, so the
  // gold icon and the price set before the purchase disappear without another Setup.
  Step(6);
  EXPECT_FLOAT_EQ(p.shelf->curtime, 9999);
  EXPECT_FLOAT_EQ(Arc(*p.shelf), 360);
  EXPECT_FALSE(Shown(p.shelf->goldIcon));
  EXPECT_EQ(p.shelf->priceTxt->text(), "");
  // Another second on the ring: without the parked value of 9999 a new countdown would have begun.
  Step(50);
  EXPECT_FLOAT_EQ(p.shelf->curtime, 9999);
  EXPECT_FLOAT_EQ(Arc(*p.shelf), 360);
}

TEST_F(StoreFixture, OnlyThePlayerMovesTheRing) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  p.shelf->Setup(MakeItem(BagType::Bag3, 3), MakeDeco("d"), Currency::FREE, 0);
  // Neither the starting 360 nor the finished 9999, so a reset would show as clearly as a
  // countdown.
  p.shelf->curtime = 100;
  MakeWalker({0, 0, 0}, "Enemy");
  Step(10);
  EXPECT_FALSE(Shown(p.shelf->steppingStone));
  EXPECT_FLOAT_EQ(p.shelf->curtime, 100);
}

TEST_F(StoreFixture, AClearedShelfHasNoItemNoRingAndNoTriggerUntilSetUpAgain) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  p.shelf->Setup(MakeItem(BagType::Bag4, 4), MakeDeco("d"), Currency::COIN, 50);
  // Shown by hand, as if a visit were under way, so that Clear has something to hide.
  p.stone->SetActive(true);
  Step();
  p.shelf->Clear();
  // The display copy is gone from the holder only after a step, so the child count is read after
  // it.
  Step();
  EXPECT_FALSE(p.shelf->InPlay());
  EXPECT_FALSE(p.shelf->itemPrefab);
  EXPECT_EQ(p.hold->transform().childCount(), 0);
  EXPECT_FALSE(Shown(p.shelf->steppingStone));
  EXPECT_FALSE(Shown(p.shelf->goldIcon));
  EXPECT_FALSE(p.trigger->enabled());

  // The walker stands on the spot while the trigger is off and does not move again; the entry
  // after the second Setup comes from the trigger being switched back on.
  MakeWalker({0, 0, 0});
  Step(5);
  EXPECT_FALSE(Shown(p.shelf->steppingStone));

  p.shelf->Setup(MakeItem(BagType::Bag5, 5), MakeDeco("d"), Currency::FREE, 0);
  EXPECT_TRUE(p.shelf->InPlay());
  EXPECT_TRUE(p.trigger->enabled());
  Step();
  EXPECT_TRUE(Shown(p.shelf->steppingStone));
}

TEST_F(StoreFixture, CullingHidesTheItemBehindAnOccluderAndShowsItAgainOnceTheViewIsClear) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  p.shelf->Setup(MakeItem(BagType::Bag6, 6), MakeDeco("d"), Currency::FREE, 0);
  engine::SceneObject* eye = rt.CreateObject("Camera");
  eye->tag = "MainCamera";
  eye->AddComponent<engine::Camera>();
  eye->transform().SetPosition({0, 1.1f, 10});
  engine::SceneObject* occluder = rt.CreateObject("Occluder");
  // Layer 10 is what hides an item. The camera is at z 10 and the shelf at 0, so this box at z 5
  // cuts the view.
  occluder->layer = 10;
  occluder->AddComponent<engine::BoxCollider>(engine::Vector3(4, 4, 0.2f));
  occluder->transform().SetPosition({0, 1, 5});
  engine::SceneObject* wall = rt.CreateObject("WallOnAnotherLayer");
  wall->layer = 6;
  wall->AddComponent<engine::BoxCollider>(engine::Vector3(4, 4, 0.2f));
  // This one crosses the same line of sight at z 7 and stays there for the second half, where it
  // must not hide the item.
  wall->transform().SetPosition({0, 1, 7});
  engine::SceneObject* beyond = rt.CreateObject("OccluderBehindTheCamera");
  beyond->layer = 10;
  beyond->AddComponent<engine::BoxCollider>(engine::Vector3(4, 4, 0.2f));
  // On the occluding layer but at z 12, past the camera, so a search that ran the wrong way or too
  // far would hit it.
  beyond->transform().SetPosition({0, 1, 12});
  auto& physics = rt.Extension<engine::PhysicsWorld>();
  // No frame runs in this test, so collider positions have to be handed to physics by hand before
  // each call to Culling.
  physics.SyncTransforms();

  p.shelf->Culling();
  EXPECT_FALSE(p.hold->activeSelf());

  occluder->transform().SetPosition({20, 1, 5});
  physics.SyncTransforms();
  p.shelf->Culling();
  EXPECT_TRUE(p.hold->activeSelf());
}

TEST_F(StoreFixture, EnteringTintsThePlayersFillingRingWithTheShelfsColour) {
  // The controller sits on an object of its own; the walker only supplies the body that enters the
  // triggers.
  auto* player = rt.CreateObject("PlayerController")->AddComponent<PlayerController>();
  player->mainCircle = rt.CreateObject("MainCircle")->AddComponent<engine::ui::Image>();
  ShelfParts high = MakeShelf("High", {0, 0, 0});
  ShelfParts plain = MakeShelf("Plain", {5, 0, 0});
  AddRecord<ItemType::Hat>(static_cast<HatType>(1), 11, Currency::FREE, 0, 3, 1);  // scores 3: pink
  high.shelf->Setup(MakeItem(static_cast<HatType>(1), 11), MakeDeco("h"), Currency::FREE, 0);
  // No record is added for this hat, so it has no score and its shelf is green.
  plain.shelf->Setup(MakeItem(static_cast<HatType>(2), 12), MakeDeco("p"), Currency::FREE, 0);
  engine::SceneObject* walker = MakeWalker({0, 0, 0});
  Step();
  EXPECT_EQ(player->mainCircle->color, Shelf::kPink);
  // The walker goes straight from one ring to the other, and the colour must follow the shelf
  // entered last.
  walker->transform().SetPosition({5, 0, 0});
  Step();
  EXPECT_EQ(player->mainCircle->color, Shelf::kGreen);
}

TEST_F(StoreFixture, ACopiedShelfPointsAtItsOwnParts) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  p.shelf->Setup(MakeItem(BagType::Bag7, 7), MakeDeco("d"), Currency::ADS, 0);
  engine::SceneObject* copy = rt.Instantiate(*p.shelf->gameObject());
  Shelf* c = copy->GetComponent<Shelf>();
  ASSERT_NE(c, nullptr);
  // Handles to parts inside the copied tree must lead to the copy's children. If they still led to
  // the original, a visit to the copy would change the other shelf.
  for (const engine::SceneObject* part : {c->itemHold.get(), c->steppingStone.get(), c->adIcon.get(), c->goldIcon.get()}) {
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->transform().IsChildOf(&copy->transform()));
  }
  EXPECT_TRUE(c->backupCircle->transform().IsChildOf(&copy->transform()));
  EXPECT_TRUE(c->activeCircle->transform().IsChildOf(&copy->transform()));
  EXPECT_TRUE(c->priceTxt->transform().IsChildOf(&copy->transform()));
  EXPECT_EQ(c->itemPrefab.get(), p.shelf->itemPrefab.get());  // the template lives outside the copy
}

TEST_F(StoreFixture, ShelvesCopiedFromOneTemplateTurnTheirOwnRings) {
  ShelfParts p = MakeShelf("Shelf", {0, 0, 0});
  // The template's circle and its radialMat share one material before copying, as the copies must
  // do among their own parts.
  p.shelf->activeCircle->SetSharedMaterial(p.shelf->radialMat);
  engine::SceneObject* a = rt.Instantiate(*p.shelf->gameObject());
  engine::SceneObject* b = rt.Instantiate(*p.shelf->gameObject());
  Shelf* sa = a->GetComponent<Shelf>();
  Shelf* sb = b->GetComponent<Shelf>();
  // With a common material, the _Arc2 written for one shelf would turn the rings of all the
  // others.
  ASSERT_NE(sa->radialMat, sb->radialMat);
  EXPECT_NE(sa->radialMat, p.shelf->radialMat);
  // The circle must draw with the very material the shelf writes to, or the countdown would run
  // without being seen.
  EXPECT_EQ(sa->activeCircle->sharedMaterial(), sa->radialMat);
  EXPECT_EQ(sb->activeCircle->sharedMaterial(), sb->radialMat);
  // 100 on one shelf leaves the other at its full 360.
  sa->radialMat->SetFloat("_Arc2", 100);
  EXPECT_FLOAT_EQ(sb->radialMat->GetFloat("_Arc2"), 360);
}
