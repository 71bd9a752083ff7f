// Every packaged item template: it loads through the content loader and is what its record needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "catalogue/ItemCategories.h"
#include "catalogue/ItemTemplateTestSupport.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/TemplateGeometry.h"
#include "catalogue/TemplateDesigns.h"
#include "core/ItemTypes.h"
#include "engine/Animation.h"
#include "engine/Content.h"
#include "engine/Json.h"
#include "engine/Log.h"

using namespace engine;
using namespace item_template_test;

namespace {

// Loads the display and wearable template of each catalogue type once and checks the results
// against what records, figures and shelves need. SetUpTestSuite queues the loads, each callback
// fills its slot in a Loaded entry, and the runtime is pumped until none is pending. The tests
// then walk the same shared entries, so they must only read them. Each begins by asserting
// loadedAll_, because slots may still be empty if the loads ran out of time.
struct Loaded {
  ItemType category;
  int value;
  std::string name;
  std::shared_ptr<ItemTemplateAsset> deco, item;
};

// Loads the display and wearable template of every member of every type enumeration once for the
// whole suite: it is the expensive part, and every test below reads the same templates.
class ItemTemplateContent : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite.
  static void SetUpTestSuite() {
    runtime_ = new Runtime(7);
    RegisterTemplateAssets(*runtime_);
    // The sink is in place before the first load, so the first test can ask for errors logged by
    // any of them.
    log_ = new TestLogSink();
    // Static storage lets the nested lambdas and the wait condition use the counter without
    // capturing it.
    static int pending = 0;
    for (const auto& category : EnumEntries<ItemType>()) {
      // Turns the category's runtime value into its type enumeration, so that the entries of that
      // enumeration can be listed. The int returned by the lambda is not used.
      VisitTypeEnum<int>(category.value, 0, [&](auto tag) {
        using E = typename decltype(tag)::type;
        for (const auto& entry : EnumEntries<E>()) {
          // The callbacks keep references into this entry. A deque leaves its elements in place
          // when it grows at the end, whereas a vector could move them and leave those references
          // dangling.
          auto* l = &loaded_->emplace_back();
          l->category = category.value;
          l->value = static_cast<int>(entry.value);
          l->name = std::string(entry.name);
          // Counted before the loads are started, so the number holds even if a callback runs
          // during the call.
          pending += 2;
          // Makes the callback for one slot. It counts down for a null result too, so a failed
          // load does not stall the wait but leaves an empty slot for the tests to find.
          auto done = [](auto& slot) {
            return [&slot](std::shared_ptr<ItemTemplateAsset> a) {
              slot = std::move(a);
              --pending;
            };
          };
          runtime_->content().LoadAsync<ItemTemplateAsset>(
              TemplateKey(category.value, entry.name, TemplatePart::Deco), done(l->deco));
          runtime_->content().LoadAsync<ItemTemplateAsset>(
              TemplateKey(category.value, entry.name, TemplatePart::Item), done(l->item));
        }
        return 0;
      });
    }
    // The outcome is stored here and asserted in each test, so a timeout is reported where the
    // templates are needed.
    loadedAll_ = PumpUntil(
        *runtime_, [] { return pending == 0; }, 600);
  }
  // The order matters: the entries are cleared, which drops their hold on the templates, while the
  // runtime those templates were built in still exists.
  static void TearDownTestSuite() {
    delete log_;
    loaded_->clear();
    delete runtime_;
  }

  static std::deque<Loaded>& All() { return *loaded_; }

  static Runtime* runtime_;
  static TestLogSink* log_;
  static bool loadedAll_;
  static std::deque<Loaded>* loaded_;
};

Runtime* ItemTemplateContent::runtime_ = nullptr;
TestLogSink* ItemTemplateContent::log_ = nullptr;
bool ItemTemplateContent::loadedAll_ = false;
// Created at program start, so it is there when the suite is set up. The teardown empties it but
// keeps the deque itself.
std::deque<Loaded>* ItemTemplateContent::loaded_ = new std::deque<Loaded>();

// Label for failure traces, such as Hat Bow5.
std::string Where(const Loaded& l) { return std::string(ToString(l.category)) + " " + l.name; }

}  // namespace

TEST_F(ItemTemplateContent, EveryRecordHasBothTemplates) {
  ASSERT_TRUE(loadedAll_) << "the loads did not finish in time";
  EXPECT_EQ(log_->Count(LogLevel::Error, ""), 0);
  int count = 0;
  for (const Loaded& l : All()) {
    SCOPED_TRACE(Where(l));
    ASSERT_NE(l.deco, nullptr);
    ASSERT_NE(l.item, nullptr);
    EXPECT_EQ(l.deco->kind(), TemplateKind::Deco);
    EXPECT_EQ(l.item->kind(), TemplateKind::Item);
    ASSERT_NE(l.item->root(), nullptr);
    EXPECT_TRUE(l.item->root()->IsTemplate());
    // A display is only for show and carries no wearable Item.
    EXPECT_EQ(l.deco->item(), nullptr);
    ++count;
  }
  size_t members = 0;
  for (const auto& c : EnumEntries<ItemType>()) members += TypeCountInCategory(c.value);
  // The entries come from listing the enumerations, and the expected number from the category
  // functions. The two must agree, or a type was left out.
  EXPECT_EQ(static_cast<size_t>(count), members);
}

TEST_F(ItemTemplateContent, WearableTemplatesCarryWhatTheirWearKindNeeds) {
  ASSERT_TRUE(loadedAll_);
  for (const Loaded& l : All()) {
    // A missing template is already reported by the test above, so the other checks pass over it.
    if (!l.item) continue;
    SCOPED_TRACE(Where(l));
    Item* item = l.item->item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemType, l.category);
    EXPECT_EQ(item->TypeValue(), l.value);
    EXPECT_EQ(item->wearType, DesignTemplate(l.category, l.value, TemplateKind::Item).wear);
    if (l.value == 0) continue;  // None wears nothing

    auto* attachment = l.item->root()->GetComponent<ItemAttachment>();
    ASSERT_NE(attachment, nullptr);
    switch (item->wearType) {
      // Worn as a material on the figure itself: a texture is needed, and there must be no mesh of
      // its own.
      case WearType::MaterialType:
        ASSERT_NE(item->mate, nullptr);
        EXPECT_NE(item->mate->mainTexture(), nullptr);
        EXPECT_TRUE(Renderers(*l.item->root()).empty());
        break;
      // A rigid model hangs from a holder and is laid out relative to a bone, so both names must
      // be filled in.
      case WearType::ModelType:
        EXPECT_FALSE(Renderers(*l.item->root()).empty());
        EXPECT_FALSE(attachment->holder.empty());
        EXPECT_FALSE(attachment->bone.empty());
        break;
      // An animated garment brings its own bones. It needs an animator on its root, a controller
      // with a Move state and a Hips bone directly under the root.
      case WearType::AdvancedType: {
        ASSERT_NE(item->anim.get(), nullptr);
        EXPECT_EQ(item->anim->gameObject(), l.item->root());
        ASSERT_NE(item->anim->controller, nullptr);
        EXPECT_TRUE(item->anim->controller->FindState("Move"));
        EXPECT_NE(l.item->root()->transform().Find("Hips"), nullptr);
        EXPECT_FALSE(Renderers(*l.item->root()).empty());
        EXPECT_FALSE(attachment->holder.empty());
        break;
      }
    }
    if (l.category == ItemType::Emotion) {
      ASSERT_NE(item->mateClose, nullptr);
      ASSERT_NE(item->mate, nullptr);
      EXPECT_NE(item->mateClose, item->mate);
      ASSERT_NE(item->mateClose->mainTexture(), nullptr);
      // The pixels are compared, not the texture pointers, so two separate textures with the same
      // picture would still fail.
      EXPECT_NE(item->mateClose->mainTexture()->rgba, item->mate->mainTexture()->rgba)
          << "the eyes do not close";
    } else {
      EXPECT_EQ(item->mateClose, nullptr);
    }
    if (l.category == ItemType::Hair) {
      ASSERT_NE(item->hairTex, nullptr);
      // Four bytes per pixel: a texture of 64 by 64 must hold 16384 bytes.
      EXPECT_EQ(item->hairTex->rgba.size(),
                static_cast<size_t>(item->hairTex->width * item->hairTex->height * 4));
      // A wearer takes the first mesh of the hair and gives it its own hair material.
      auto* first = l.item->root()->GetComponentInChildren<MeshRenderer>(true);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->sharedMaterial()->mainTexture(), item->hairTex);
    } else {
      EXPECT_EQ(item->hairTex, nullptr);
    }
  }
}

TEST_F(ItemTemplateContent, TheWearKindsThePartsExpectAreAllThere) {
  ASSERT_TRUE(loadedAll_);
  std::map<ItemType, std::set<WearType>> kinds;
  for (const Loaded& l : All())
    if (l.item && l.item->item() && l.value != 0) kinds[l.category].insert(l.item->item()->wearType);
  const std::set<WearType> all{WearType::ModelType, WearType::MaterialType, WearType::AdvancedType};
  // The sets are compared whole, so an unexpected wear kind fails just as a missing one does.
  EXPECT_EQ(kinds[ItemType::Shirt], all);
  EXPECT_EQ(kinds[ItemType::Skirt], all);
  EXPECT_EQ(kinds[ItemType::FullDress], std::set<WearType>{WearType::AdvancedType});
  EXPECT_EQ(kinds[ItemType::Shoe], std::set<WearType>{WearType::AdvancedType});
  EXPECT_EQ(kinds[ItemType::Neck], (std::set<WearType>{WearType::ModelType, WearType::AdvancedType}));
}

TEST_F(ItemTemplateContent, DressesHideWhatTheirSleevesCover) {
  ASSERT_TRUE(loadedAll_);
  int sleeved = 0, bare = 0;
  for (const Loaded& l : All()) {
    if (l.category != ItemType::FullDress || l.value == 0 || !l.item) continue;
    SCOPED_TRACE(Where(l));
    Item* item = l.item->item();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isHideBody);
    Transform* root = &l.item->root()->transform();
    // A sleeve is recognized by the left upper arm bone having something below it. The lower part
    // counts only if the upper one is there and a lower arm bone follows. The right arm is not
    // looked at.
    bool upper = root->Find("Hips/Spine/Chest/UpperArm.L") &&
                 root->Find("Hips/Spine/Chest/UpperArm.L")->childCount() > 0;
    bool lower = upper && root->Find("Hips/Spine/Chest/UpperArm.L/LowerArm.L");
    // A sleeve over a hidden arm part; no hidden part without a sleeve over it.
    if (item->isHideUpperArm) {
      EXPECT_TRUE(upper);
    }
    if (item->isHideLowerArm) {
      EXPECT_TRUE(lower);
    }
    (item->isHideUpperArm ? sleeved : bare)++;
  }
  EXPECT_GT(sleeved, 0);
  EXPECT_GT(bare, 0);
}

TEST_F(ItemTemplateContent, DisplaysStandOnTheirOriginAndFitAShelfSlot) {
  ASSERT_TRUE(loadedAll_);
  for (const Loaded& l : All()) {
    if (!l.deco || !l.deco->root()) continue;
    SCOPED_TRACE(Where(l));
    ASSERT_FALSE(Renderers(*l.deco->root()).empty());
    // A display may be at most 0.6 along each axis, its lowest point must be at height 0, and its
    // center may stray less than 0.15 sideways. One floating at 0.01 would already fail.
    Bounds b = RendererBounds(*l.deco->root());
    ASSERT_FALSE(b.empty);
    EXPECT_LE(b.size().x, 0.6f);
    EXPECT_LE(b.size().y, 0.6f);
    EXPECT_LE(b.size().z, 0.6f);
    EXPECT_NEAR(b.min().y, 0.0f, 1e-4f);
    EXPECT_LT(std::abs(b.center.x), 0.15f);
    EXPECT_LT(std::abs(b.center.z), 0.15f);
  }
}

// On its stand a display shows the wearable's own parts where a figure wears them, on the mannequin and
// scaled with it: its "Item" is the worn item carried by the "Display" node (bags turned to face the
// shopper), and it touches the mannequin rather than lying on the plate under it.
TEST_F(ItemTemplateContent, DisplaysSetTheItemOnItsMannequinWhereItIsWorn) {
  ASSERT_TRUE(loadedAll_);
  int onMannequins = 0;
  for (const Loaded& l : All()) {
    if (l.value == 0 || !l.deco || !l.item || !l.deco->root() || !l.item->root()) continue;
    const Bounds worn = RendererBounds(*l.item->root());
    if (worn.empty) continue;  // prints and faces: the mannequin itself wears them
    SCOPED_TRACE(Where(l));
    Transform* display = l.deco->root()->transform().Find("Display");
    ASSERT_NE(display, nullptr);
    Transform* item = display->Find("Item");
    ASSERT_NE(item, nullptr);
    // Rigid models are laid out in their bone's space; animated garments carry their bones.
    Vector3 rest{0, 0, 0};
    // Adding the bone's rest position brings a rigid model from its bone's space to where it sits
    // on the figure. The other kinds are already there and keep a zero offset.
    if (l.item->item()->wearType == WearType::ModelType)
      rest = BoneRestPosition(l.item->root()->GetComponent<ItemAttachment>()->bone);
    Matrix4 place = display->localToWorldMatrix();
    // Multiplied on the right, so the bag is turned first, in the display's own space, and then
    // placed with the node.
    if (l.category == ItemType::Bag) place = place * glm::mat4_cast(math::Euler(0, -90, 0));
    // The worn box is shifted to its place on the body and then carried through the display's
    // transform. The item as shown must match it in center and size.
    const Bounds expected = Bounds(worn.center + rest, worn.size()).Transformed(place);
    const Bounds shown = RendererBounds(*item->gameObject());
    EXPECT_NEAR(glm::length(shown.center - expected.center), 0.0f, 0.005f);
    EXPECT_NEAR(glm::length(shown.size() - expected.size()), 0.0f, 0.005f);
    // Not every display has a mannequin. The checks inside apply to those that do.
    if (Transform* mannequin = display->Find("Mannequin")) {
      // On it (an ornament may stand a little off the head, as worn), and never shrunk to a speck: the
      // pair fits the slot whole, and even a cape down to the knees keeps 40% of its worn size.
      Bounds near = RendererBounds(*mannequin->gameObject());
      near.Expand(0.1f);
      EXPECT_TRUE(near.Intersects(shown)) << "the item is off its mannequin";
      // Compares the longest sides: an item 0.5 long when worn must still measure at least 0.2 on
      // display.
      EXPECT_GE(std::max({shown.size().x, shown.size().y, shown.size().z}),
                0.4f * std::max({worn.size().x, worn.size().y, worn.size().z}));
      ++onMannequins;
    }
  }
  // Keeps the test from passing because the mannequin node was not found and the checks were
  // skipped.
  EXPECT_GT(onMannequins, 100);
}

TEST_F(ItemTemplateContent, NoTwoItemsOfACategoryLookAlike) {
  ASSERT_TRUE(loadedAll_);
  // For each category, maps a look signature to the first type that had it. Types in different
  // categories may look alike.
  std::map<ItemType, std::map<std::string, std::string>> items, decos;
  for (const Loaded& l : All()) {
    if (l.value == 0 || !l.item || !l.deco) continue;
    SCOPED_TRACE(Where(l));
    // emplace leaves an existing entry alone and returns it, so on a clash the message can name
    // the earlier type with the same look.
    auto [i, newItem] = items[l.category].emplace(LookSignature(*l.item->root()), l.name);
    EXPECT_TRUE(newItem) << "looks like " << i->second;
    auto [d, newDeco] = decos[l.category].emplace(LookSignature(*l.deco->root()), l.name);
    EXPECT_TRUE(newDeco) << "the display looks like " << d->second << "'s";
  }
}

TEST_F(ItemTemplateContent, ItemIdsAreTheirRecords) {
  ASSERT_TRUE(loadedAll_);
  for (const auto& category : EnumEntries<ItemType>()) {
    SCOPED_TRACE(std::string(category.name));
    std::string error;
    auto doc =
        ReadJsonFile(std::string(RUNWAY_CONTENT_DIR) + "/" + CatalogueKey(category.value) + ".json", &error);
    // GTEST_SKIP returns from the whole test, so the first category without a packaged catalogue
    // also ends the check for those after it.
    if (!doc) GTEST_SKIP() << "no packaged catalogue: " << error;
    // The pointers refer into doc, which stays unchanged and outlives the map within each round of
    // the loop.
    std::map<std::string, const nlohmann::json*> records;
    for (const auto& r : (*doc)[std::string(NamesOf(category.value).list)])
      records[r["type"].get<std::string>()] = &r;
    for (const Loaded& l : All()) {
      if (l.category != category.value || !l.item || !l.item->item()) continue;
      auto it = records.find(l.name);
      ASSERT_NE(it, records.end()) << l.name;
      EXPECT_EQ(l.item->item()->itemId, (*it->second)["itemId"].get<int>()) << l.name;
      // A record without the typeGroup member counts as group 0, in line with the stored form,
      // which leaves it out where a category has no groups.
      EXPECT_EQ(l.item->item()->typeGroup, it->second->value("typeGroup", 0)) << l.name;
    }
  }
}
