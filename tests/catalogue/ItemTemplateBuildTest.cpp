// Building item templates: descriptions, shared meshes, failures and the Hair2 sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ItemTemplateTestSupport.h"
#include "catalogue/ItemTemplates.h"
#include "catalogue/TemplateDesigns.h"
#include "engine/Animation.h"
#include "engine/Content.h"
#include "engine/Log.h"

using namespace engine;
using namespace item_template_test;
namespace fs = std::filesystem;

namespace {

// Checks the path from a designed template to a scene object. A TemplateDescription comes from
// DesignTemplate, is written to JSON text and parsed back, and BuildItemTemplate turns it into
// objects inside a Runtime. The building tests compare meshes and look signatures to see what is
// shared and what differs. The loading tests put description files in a scratch folder, register
// the template assets and pump the runtime until the callbacks have run. Design is the usual
// entry: it adds a failure, without stopping the test, when a design has no family.
TemplateDescription Design(ItemType category, int value, TemplateKind kind = TemplateKind::Item) {
  TemplateDescription d = DesignTemplate(category, value, kind);
  EXPECT_FALSE(d.family.empty()) << ToString(category) << " " << value;
  return d;
}

// A content folder of its own per test, removed afterwards.
class ScratchContent {
 public:
  // The process id keeps test programs running side by side apart, and the counter separates
  // several folders made within one process.
  ScratchContent()
      : root_(fs::temp_directory_path() /
              ("runway-templates-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    fs::create_directories(root_ / "templates");
  }
  ~ScratchContent() {
    // With an error code remove_all reports failure through it, so a file system error does not
    // throw out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& key, const std::string& text) {
    fs::path p = root_ / (key + ".json");
    // Keys such as templates/wings/Wing3_item name a subfolder. An ofstream does not create
    // folders, so without this step nothing would be written.
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // loader can read the whole file afterwards.
    std::ofstream(p) << text;
  }
  std::string root() const { return root_.string(); }

 private:
  static inline int counter_ = 0;
  fs::path root_;
};

}  // namespace

// ---- descriptions -----------------------------------------------------------------------------------

TEST(ItemTemplateBuild, DescriptionsSurviveTheirStoredForm) {
  // The samples cover different wearables, and the Neck entry uses value 0, the type that wears
  // nothing.
  const std::vector<std::pair<ItemType, int>> samples{
      {ItemType::Hat, static_cast<int>(HatType::HeadPhone3)},
      {ItemType::Shirt, static_cast<int>(ShirtType::Swim4)},
      {ItemType::FullDress, static_cast<int>(FullDressType::Dress18)},
      {ItemType::Shoe, static_cast<int>(ShoeType::Shoe3)},  // a pump: it hides the feet
      {ItemType::Neck, 0}};
  for (auto [category, value] : samples)
    for (TemplateKind kind : {TemplateKind::Item, TemplateKind::Deco}) {
      // DesignTemplate is called directly, so the Neck sample with value 0 is not held to the
      // family check in Design.
      TemplateDescription d = DesignTemplate(category, value, kind);
      SCOPED_TRACE(d.type + (kind == TemplateKind::Item ? " item" : " deco"));
      std::vector<std::string> problems;
      auto back = ParseTemplateDescription(WriteTemplateDescription(d), problems);
      ASSERT_TRUE(back) << (problems.empty() ? "" : problems.front());
      EXPECT_EQ(back->category, d.category);
      EXPECT_EQ(back->typeValue, value);
      EXPECT_EQ(back->wear, d.wear);
      EXPECT_EQ(back->family, d.family);
      // Colors are stored as #RRGGBB, which keeps eight bits per channel. Comparing the hex forms
      // ignores the rounding that a comparison of the floats would trip over.
      EXPECT_EQ(ColorToHex(back->colors.secondary), ColorToHex(d.colors.secondary));
      // The loop runs over the designed parameters, so each of them must come back, within a
      // tolerance that allows for rounding in the text.
      for (const auto& [name, v] : d.params) EXPECT_NEAR(back->Param(name), v, 1e-4f) << name;
      // Item id, holder and hidden body parts are compared for wearables, and the stand for
      // displays.
      if (kind == TemplateKind::Item) {
        EXPECT_EQ(back->itemId, d.itemId);
        EXPECT_EQ(back->holder, d.holder);
        EXPECT_EQ(back->hideUpperArm, d.hideUpperArm);
        EXPECT_EQ(back->hideFeet, d.hideFeet);
      } else {
        EXPECT_EQ(back->display.stand, d.display.stand);
      }
    }
}

TEST(ItemTemplateBuild, BadDescriptionsNameEveryProblem) {
  const std::string good = WriteTemplateDescription(Design(ItemType::Hat, static_cast<int>(HatType::Bow5)));
  // Makes a faulty text by replacing the first occurrence of a piece of the good one. If the piece
  // is missing, the expectation reports it and the text is returned unchanged, because replace
  // would throw on npos.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  // A faulty text and the fragments its problems must contain. Further problems are allowed, and
  // their order does not matter.
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  // Cases with two fragments show that parsing goes on after the first problem: renaming itemId
  // gives both an unknown member and a missing one. In the color case the first #RRGGBB value
  // loses its # and begins with red instead.
  const std::vector<Case> cases{
      {"{\"category\": ", {"not valid JSON"}},
      {"[1, 2]", {"must be a JSON object"}},
      {with("\"Bow5\"", "\"Bow99\""), {"unknown Hat type \"Bow99\""}},
      {with("\"Hat\"", "\"Hats\""), {"unknown category \"Hats\""}},
      {with("\"bow\"", "\"tiara\""), {"Hat has no family \"tiara\""}},
      {with("\"ModelType\"", "\"AdvancedType\""), {"is worn as ModelType, not AdvancedType"}},
      {with("\"size\"", "\"sise\""), {"has no parameter \"sise\""}},
      {with("\"hatHolder\"", "\"headHolder\""), {"unknown holder \"headHolder\"", "hangs on \"hatHolder\""}},
      {with("\"#", "\"red"), {"must be \"#RRGGBB\""}},
      {with("\"itemId\"", "\"itemID\""), {"unknown member \"itemID\"", "\"itemId\" is missing"}},
      {with("\"template\": \"item\"", "\"template\": \"prefab\""),
       {"\"template\" must be \"item\" or \"deco\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::vector<std::string> problems;
    EXPECT_FALSE(ParseTemplateDescription(c.text, problems));
    // The problems are joined into one text, so a fragment may be found in any of them and a
    // failure prints the full list.
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    for (const std::string& e : c.expected) EXPECT_NE(all.find(e), std::string::npos) << all;
  }
}

TEST(ItemTemplateBuild, ParametersOutsideTheirRangeAreClamped) {
  TemplateDescription d = Design(ItemType::Hat, static_cast<int>(HatType::Bow5));
  std::string text = WriteTemplateDescription(d);
  std::string size = "\"size\": ";
  // Finds the start of the number after the size member and replaces everything up to the next
  // comma with 9. This relies on the writer putting one space after the colon.
  size_t at = text.find(size) + size.size();
  text.replace(at, text.find(',', at) - at, "9");
  std::vector<std::string> problems;
  auto back = ParseTemplateDescription(text, problems);
  ASSERT_TRUE(back);
  // 9 is far above the range, so the parser returns the upper limit 0.1 and still accepts the
  // description.
  EXPECT_FLOAT_EQ(back->Param("size"), 0.1f);
}

// ---- building ---------------------------------------------------------------------------------------

TEST(ItemTemplateBuild, TheSameShapeTwiceSharesItsMeshes) {
  Runtime rt(1);
  TemplateDescription a = Design(ItemType::Hat, static_cast<int>(HatType::Hat2));
  TemplateDescription b = a;
  // Only the color changes, and the shape parameters stay equal. Color must therefore not be part
  // of what decides whether a mesh is reused.
  b.colors.primary = {0.1f, 0.2f, 0.9f, 1};
  SceneObject* first = BuildItemTemplate(rt, a);
  ASSERT_NE(first, nullptr);
  // Taken after the first build, so an unchanged count after the second one means that no mesh was
  // added.
  const int cached = rt.Extension<ItemTemplateLibrary>().geometry().cachedMeshCount();
  SceneObject* second = BuildItemTemplate(rt, b);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(rt.Extension<ItemTemplateLibrary>().geometry().cachedMeshCount(), cached);
  EXPECT_EQ(Meshes(*first), Meshes(*second));
  // The look signature takes in color as well as shape, which is why it differs although the
  // meshes are the same.
  EXPECT_NE(LookSignature(*first), LookSignature(*second));

  // Another parameter is another shape.
  TemplateDescription taller = a;
  taller.params["height"] = a.Param("height") + 0.03f;
  SceneObject* third = BuildItemTemplate(rt, taller);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(Meshes(*first), Meshes(*third));
}

// A career shows hundreds of shapes; the cache must not keep every one after its templates are gone.
TEST(ItemTemplateBuild, MeshesAreMadeAgainOnceNoTemplateHoldsThem) {
  Runtime rt(1);
  TemplateGeometry& geometry = rt.Extension<ItemTemplateLibrary>().geometry();
  TemplateDescription d = Design(ItemType::Hat, static_cast<int>(HatType::Hat2));
  SceneObject* first = BuildItemTemplate(rt, d);
  ASSERT_NE(first, nullptr);
  ASSERT_GT(geometry.cachedMeshCount(), 0);
  const std::string before = LookSignature(*first);
  // A weak pointer watches the mesh without keeping it alive. A shared one would itself hold the
  // mesh and make the checks below fail.
  std::weak_ptr<engine::Mesh> held = Renderers(*first).front()->mesh;
  rt.Destroy(first);
  // A frame runs before the checks so that the destruction can complete.
  rt.Frame(1.0f / 60);
  EXPECT_TRUE(held.expired());
  // The cache must not own its meshes: once the last template is gone, none may be counted.
  EXPECT_EQ(geometry.cachedMeshCount(), 0);

  SceneObject* again = BuildItemTemplate(rt, d);
  ASSERT_NE(again, nullptr);
  // The mesh had to be made anew, so equal signatures show that building from the same description
  // gives the same result.
  EXPECT_EQ(LookSignature(*again), before);
}

TEST(ItemTemplateBuild, NeighbouringTypesOfACategoryLookDifferent) {
  Runtime rt(1);
  TestLogSink log;
  for (const auto& category : EnumEntries<ItemType>()) {
    SCOPED_TRACE(std::string(category.name));
    // Values 1 and 2 are used because 0 is None. Each category therefore needs at least two real
    // types.
    SceneObject* one = BuildItemTemplate(rt, Design(category.value, 1));
    SceneObject* two = BuildItemTemplate(rt, Design(category.value, 2));
    ASSERT_TRUE(one && two);
    EXPECT_NE(LookSignature(*one), LookSignature(*two));
  }
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}

TEST(ItemTemplateBuild, AnimatedGarmentsMoveWithTheStandardController) {
  Runtime rt(1);
  SceneObject* tmpl =
      BuildItemTemplate(rt, Design(ItemType::FullDress, static_cast<int>(FullDressType::Dress1)));
  ASSERT_NE(tmpl, nullptr);
  SceneObject* dress = rt.Instantiate(*tmpl);
  Item* item = dress->GetComponent<Item>();
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->anim.get(), nullptr);
  // The copy's animator must sit on the copy. A reference still pointing at the template would
  // animate the wrong object.
  EXPECT_EQ(item->anim->gameObject(), dress);
  item->speed = 1;  // walking
  Transform* hips = dress->transform().Find("Hips");
  ASSERT_NE(hips, nullptr);
  std::vector<Quaternion> poses;
  // 40 frames at 60 per second cover two thirds of a second of the walk.
  for (int i = 0; i < 40; ++i) {
    rt.Frame(1.0f / 60);
    poses.push_back(hips->localRotation());
  }
  EXPECT_GT(item->anim->boundBoneCount(), 3);
  // The turn is measured in two legs, first to middle and middle to last. A cycle that ends near
  // its starting pose would show almost no change between first and last alone.
  EXPECT_GT(math::Angle(poses.front(), poses[20]) + math::Angle(poses[20], poses.back()), 0.5f)
      << "the dress's hips never moved";
}

TEST(ItemTemplateBuild, Hair2SampleIsAlwaysThere) {
  Runtime rt(1);
  // The id passed in must be kept. The call at the end of the test passes none and gets the
  // default id of hair type 2.
  Item* sample = BuildHair2Sample(rt, 6002);
  ASSERT_NE(sample, nullptr);
  EXPECT_TRUE(sample->gameObject()->IsTemplate());
  EXPECT_EQ(sample->itemType, ItemType::Hair);
  EXPECT_EQ(sample->hairType, HairType::Hair2);
  EXPECT_EQ(sample->itemId, 6002);
  EXPECT_EQ(sample->wearType, WearType::ModelType);
  ASSERT_NE(sample->hairTex, nullptr);
  ASSERT_FALSE(Renderers(*sample->gameObject()).empty());
  // Worn as any other hair: a copy in the scene.
  SceneObject* worn = rt.Instantiate(*sample->gameObject());
  ASSERT_NE(worn->GetComponent<Item>(), nullptr);
  // The copy shares the texture with its template and does not get one of its own.
  EXPECT_EQ(worn->GetComponent<Item>()->hairTex, sample->hairTex);
  EXPECT_EQ(BuildHair2Sample(rt)->itemId, DefaultItemId(ItemType::Hair, 2));
}

// ---- loading ----------------------------------------------------------------------------------------

TEST(ItemTemplateBuild, ABadDescriptionFileGivesNoTemplateAndOneError) {
  ScratchContent content;
  // The unknown-family case below cuts the word butterfly out of this text, so wing 3 has to
  // belong to that family.
  const std::string good = WriteTemplateDescription(Design(ItemType::Wing, 3));
  const std::vector<std::pair<std::string, std::string>> files{
      {"templates/wings/Broken_item", "{\"category\": \"Wing\""},
      {"templates/wings/Unknown_item", good.substr(0, good.find("\"butterfly\"")) + "\"kite\"" +
                                           good.substr(good.find("\"butterfly\"") + 11)},
      {"templates/wings/Empty_item", ""},
  };
  for (const auto& [key, text] : files) content.Write(key, text);
  content.Write("templates/wings/Wing3_item", good);

  Runtime rt(1);
  // Set before the first load, so the keys are looked up in the scratch folder.
  rt.application.contentPath = content.root();
  RegisterTemplateAssets(rt);
  for (const auto& [key, text] : files) {
    SCOPED_TRACE(key);
    // A new sink for each file, so the counts below cover that file alone.
    TestLogSink log;
    // The expected result is null, so the pointer cannot tell a failed load from one still
    // running. The flag marks that the callback has run.
    bool done = false;
    std::shared_ptr<ItemTemplateAsset> got;
    rt.content().LoadAsync<ItemTemplateAsset>(key, [&](std::shared_ptr<ItemTemplateAsset> a) {
      got = std::move(a);
      done = true;
    });
    ASSERT_TRUE(PumpUntil(
        rt, [&] { return done; }, 30));
    EXPECT_EQ(got, nullptr);
    // Together the two counts say that exactly one error was logged and that it names the key of
    // the file.
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, key), 1);
  }
  // A good file next to them still loads.
  std::shared_ptr<ItemTemplateAsset> wing;
  rt.content().LoadAsync<ItemTemplateAsset>(
      "templates/wings/Wing3_item", [&](std::shared_ptr<ItemTemplateAsset> a) { wing = std::move(a); });
  ASSERT_TRUE(PumpUntil(
      rt, [&] { return wing != nullptr; }, 30));
  EXPECT_EQ(wing->item()->wingType, WingType::Wing3);
}

TEST(ItemTemplateBuild, ReleasingTheLastReferenceDestroysTheTemplate) {
  ScratchContent content;
  content.Write("templates/bags/Bag1_deco",
                WriteTemplateDescription(Design(ItemType::Bag, 1, TemplateKind::Deco)));
  Runtime rt(1);
  rt.application.contentPath = content.root();
  RegisterTemplateAssets(rt);
  // The handle outlives the block below and does not keep the object alive. It tests false once
  // the template has been destroyed.
  Handle<SceneObject> root;
  {
    std::shared_ptr<ItemTemplateAsset> deco;
    rt.content().LoadAsync<ItemTemplateAsset>(
        "templates/bags/Bag1_deco", [&](std::shared_ptr<ItemTemplateAsset> a) { deco = std::move(a); });
    ASSERT_TRUE(PumpUntil(
        rt, [&] { return deco != nullptr; }, 30));
    root = deco->root();
    ASSERT_TRUE(root);
    SceneObject* onShelf = rt.Instantiate(*deco->root());
    // Gives up the loader's hold on the asset. From here on deco is what keeps the template, until
    // the block ends.
    rt.content().Release("templates/bags/Bag1_deco");
    rt.Frame(1.0f / 60);
    EXPECT_TRUE(root) << "a holder of the asset keeps the template";
    // The copy made from the template still has its renderers after the release.
    EXPECT_NE(onShelf->GetComponentInChildren<MeshRenderer>(), nullptr);
  }
  rt.Frame(1.0f / 60);
  // deco went out of scope with the block, and with the last reference gone the frame above has
  // seen the template destroyed.
  EXPECT_FALSE(root);
}
