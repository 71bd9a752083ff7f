/*
 * Checks how an Item feeds its speed into an Animator's "Speed" float, and what an instantiated
 * copy of an Item keeps. Most tests build a garment with MakeGarment, step the runtime by hand in
 * fixed frames and then read back the float or the captured log lines. The wear type decides the
 * outcome: an AdvancedType item drives its animator or logs an error when it has none, while the
 * other wear types tested leave both alone. The last test uses a bare Item with no runtime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "catalogue/Item.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A garment in the scene: an Item on the root and, optionally, its animator.
struct Garment {
  SceneObject* object = nullptr;
  Item* item = nullptr;
  Animator* animator = nullptr;
};

// Without an animator, g.animator stays null and so does the item's anim, which is the state the
// error-logging test needs. The default name matters too: the log tests compare it with the logged
// text.
Garment MakeGarment(Runtime& rt, WearType wear, bool withAnimator,
                    const std::string& name = "Dress7_item(Clone)") {
  Garment g;
  g.object = rt.CreateObject(name);
  if (withAnimator) {
    g.animator = g.object->AddComponent<Animator>();
    g.animator->controller = StandardAnimations::CharacterController();
  }
  g.item = g.object->AddComponent<Item>();
  g.item->itemType = ItemType::FullDress;
  g.item->wearType = wear;
  g.item->anim = g.animator;
  return g;
}

}  // namespace

TEST(ItemTemplateItem, AnimatedItemDampsItsSpeedIntoTheAnimator) {
  Runtime rt(1);
  Garment g = MakeGarment(rt, WearType::AdvancedType, true);
  g.item->speed = 1;
  rt.Frame(kFrame);
  // Damping over 0.1 s closes 1 - e^(-dt/0.1) of the gap per frame.
  const float step = 1 - std::exp(-kFrame / 0.1f);
  EXPECT_NEAR(g.animator->GetFloat("Speed"), step, 1e-4f);
  rt.Frame(kFrame);
  // Each frame leaves (1 - step) of the gap. Here step is 1 - e^(-1/6), about 0.154, so two frames
  // leave about 0.717 of it and the float reads about 0.283.
  EXPECT_NEAR(g.animator->GetFloat("Speed"), 1 - (1 - step) * (1 - step), 1e-4f);

  // The wearer lowers the speed: it follows down the same way, never overshooting.
  g.item->speed = 0;
  // 120 frames are 2 s, or twenty damping times of 0.1 s, so what remains is around e^-20 of the
  // start, far below the 1e-3 limit.
  for (int i = 0; i < 120; ++i) rt.Frame(kFrame);
  EXPECT_GE(g.animator->GetFloat("Speed"), 0.0f);
  EXPECT_LT(g.animator->GetFloat("Speed"), 1e-3f);
}

TEST(ItemTemplateItem, DampingFollowsTheScaledFrameTime) {
  Runtime rt(1);
  Garment g = MakeGarment(rt, WearType::AdvancedType, true);
  g.item->speed = 1;
  // A time scale of 0 gives a scaled frame time of 0, and 1 - e^0 closes none of the gap. The
  // float must still be 0 afterwards, because the check at scale 2 assumes a single step from
  // zero.
  rt.time.timeScale = 0;
  rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(g.animator->GetFloat("Speed"), 0.0f);
  rt.time.timeScale = 2;
  rt.Frame(kFrame);
  EXPECT_NEAR(g.animator->GetFloat("Speed"), 1 - std::exp(-2 * kFrame / 0.1f), 1e-4f);
}

TEST(ItemTemplateItem, OnlyAnimatedItemsDriveTheirAnimator) {
  for (WearType wear : {WearType::ModelType, WearType::MaterialType}) {
    SCOPED_TRACE(std::string(ToString(wear)));
    Runtime rt(1);
    TestLogSink log;
    Garment g = MakeGarment(rt, wear, true);
    g.item->speed = 1;
    rt.Frame(kFrame);
    EXPECT_FLOAT_EQ(g.animator->GetFloat("Speed"), 0.0f);
    // Without an animator they have nothing to complain about either.
    g.item->anim = nullptr;
    rt.Frame(kFrame);
    // The search text repeats the spelling of the logged message; a corrected spelling here would
    // match nothing and the check would pass for no reason.
    EXPECT_EQ(log.Count(LogLevel::Error, "avilable"), 0);
  }
}

TEST(ItemTemplateItem, AnimatedItemWithoutAnimatorLogsItsNameEveryFrame) {
  Runtime rt(1);
  TestLogSink log;
  MakeGarment(rt, WearType::AdvancedType, false);
  for (int i = 0; i < 3; ++i) rt.Frame(kFrame);
  ASSERT_EQ(log.Count(LogLevel::Error, "is no avilable anim"), 3);
  for (const LogLine& line : log.Lines()) {
    if (line.level == LogLevel::Error) {
      EXPECT_EQ(line.text, "Dress7_item(Clone) is no avilable anim");
    }
  }
}

TEST(ItemTemplateItem, ADestroyedAnimatorCountsAsNone) {
  Runtime rt(1);
  TestLogSink log;
  Garment g = MakeGarment(rt, WearType::AdvancedType, true);
  rt.Frame(kFrame);
  EXPECT_EQ(log.Count(LogLevel::Error, "avilable"), 0);
  rt.Destroy(g.animator);
  // Destruction is deferred, so the item still finds its animator during this frame. Only the next
  // frame logs, which is why the expected count is 1 and not 2.
  rt.Frame(kFrame);  // destroyed at the end of this frame
  rt.Frame(kFrame);
  EXPECT_EQ(log.Count(LogLevel::Error, "Dress7_item(Clone) is no avilable anim"), 1);
}

TEST(ItemTemplateItem, CopiesKeepTheFieldsAndPointAtTheirOwnAnimator) {
  Runtime rt(1);
  SceneObject* tmpl = rt.CreateTemplate("Shoe4_item");
  auto* animator = tmpl->AddComponent<Animator>();
  animator->controller = StandardAnimations::CharacterController();
  auto* item = tmpl->AddComponent<Item>();
  item->itemType = ItemType::Shoe;
  item->wearType = WearType::AdvancedType;
  item->itemId = 4004;
  item->shoeType = ShoeType::Shoe4;
  item->isHideLowerArm = true;
  item->isHideFeet = true;
  item->typeGroup = 7;
  item->speed = 0.5f;
  item->anim = animator;
  item->mate = std::make_shared<Material>();
  item->mateClose = std::make_shared<Material>();
  item->hairTex = Texture::Solid("hair", Color::White());

  SceneObject* copy = rt.Instantiate(*tmpl);
  auto* copied = copy->GetComponent<Item>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->itemType, ItemType::Shoe);
  EXPECT_EQ(copied->wearType, WearType::AdvancedType);
  EXPECT_EQ(copied->itemId, 4004);
  EXPECT_EQ(copied->shoeType, ShoeType::Shoe4);
  // TypeValue picks the field by itemType, so for a Shoe it must return the copied shoeType.
  EXPECT_EQ(copied->TypeValue(), static_cast<int>(ShoeType::Shoe4));
  EXPECT_TRUE(copied->isHideLowerArm);
  EXPECT_TRUE(copied->isHideFeet);
  EXPECT_FALSE(copied->isHideBody);
  EXPECT_EQ(copied->typeGroup, 7);
  EXPECT_FLOAT_EQ(copied->speed, 0.5f);
  // The template's anim points at a component of the template itself. Instantiating has to
  // redirect it to the matching component of the copy, or the copy would drive the template's
  // animator.
  EXPECT_EQ(copied->anim.get(), copy->GetComponent<Animator>());
  EXPECT_NE(copied->anim.get(), animator);
  // Materials and textures are shared assets: the copy wears the template's.
  EXPECT_EQ(copied->mate, item->mate);
  EXPECT_EQ(copied->mateClose, item->mateClose);
  EXPECT_EQ(copied->hairTex, item->hairTex);
}

TEST(ItemTemplateItem, TypeValueReadsAndWritesTheCategorysOwnField) {
  Item item;
  for (const auto& category : EnumEntries<ItemType>()) {
    SCOPED_TRACE(std::string(category.name));
    item.itemType = category.value;
    // This loop alone would also pass if the categories shared one field, since each value is read
    // straight back. The Hat and Neck steps below rule that out.
    item.SetTypeValue(3);
    EXPECT_EQ(item.TypeValue(), 3);
  }
  item.itemType = ItemType::Hat;
  item.SetTypeValue(5);
  item.itemType = ItemType::Neck;
  item.SetTypeValue(2);
  EXPECT_EQ(item.neckType, NeckType::Necklace2);
  item.itemType = ItemType::Hat;
  EXPECT_EQ(item.TypeValue(), 5);  // the neck's value left the hat's alone
}
