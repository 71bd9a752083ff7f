// A dressed figure for the outfit tests: a Character (or a derived figure) with an empty object per
// holder, a mesh renderer per body part and a body animator on a child, over the packaged catalogues.
#pragma once

#include <gtest/gtest.h>

#include <type_traits>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "catalogue/ScriptableData.h"
#include "characters/Character.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "services/ServiceRuntime.h"

namespace outfit_test {

// One frame of sixty a second. Frames steps by it and Seconds divides by it, so the waits are
// whole frames: Seconds(0.5f) is 30 of them.
constexpr float kFrame = 1.0f / 60.0f;

// SetUp fills the catalogues and the config, MakeFigure then builds a figure to dress, and Record
// and Load reach a single item. The scope is declared after the runtime it refers to, so it is
// destroyed first.
struct Outfit : testing::Test {
  engine::Runtime rt{11};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  engine::TestLogSink log;
  GameLiveData* live = nullptr;
  GameConfig* config = nullptr;
  std::shared_ptr<engine::Material> plainFace = std::make_shared<engine::Material>("Standard", "PlainFace");

  void SetUp() override {
    // The loading loops give up after a number of frames, not after a time, so the frames must not
    // run ahead of the loading threads.
    rt.content().SetWaitForWorkers(true);
    auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
    data->StartLoading();
    // Ten frames are the limit. A catalogue that does not load fails the assertion instead of
    // hanging the run.
    for (int i = 0; i < 10 && !data->AllLoaded(); ++i) rt.Frame(kFrame);
    ASSERT_TRUE(data->AllLoaded());
    live = rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>();
    live->Init();
    config = rt.CreateObject("GameConfig")->AddComponent<GameConfig>();
    config->LoadConfigData();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  // Adding a half rounds to the nearest frame. A bare cast would drop a frame whenever the
  // quotient comes out just under a whole number.
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

  engine::SceneObject* Child(engine::SceneObject* parent, const std::string& name) {
    return rt.CreateObject(name, &parent->transform());
  }
  engine::Handle<engine::MeshRenderer> Mesh(engine::SceneObject* parent, const std::string& name) {
    return Child(parent, name)->AddComponent<engine::MeshRenderer>();
  }

  // Built inactive and then activated, as a scene builder does, so that Awake sees the whole figure.
  template <class T = Character>
  T* MakeFigure(const std::string& name = "Figure") {
    engine::SceneObject* root = rt.CreateObject(name);
    root->SetActive(false);
    T* c = root->template AddComponent<T>();
    engine::SceneObject* model = Child(root, "Model");
    auto* animator = model->AddComponent<engine::Animator>();
    animator->controller = engine::StandardAnimations::CharacterController();
    c->anim = animator;
    // Each pair holds the address of a handle in the figure and the name of its object, so the
    // loop after it writes straight into the figure's fields.
    const std::pair<engine::Handle<engine::SceneObject>*, const char*> holders[] = {
        {&c->hatHolder, "Hat"},
        {&c->shirtHolder, "Shirt"},
        {&c->skirtHolder, "Skirt"},
        {&c->hairHolder, "Hair"},
        {&c->neckHolder, "Neck"},
        {&c->wingHolder, "Wing"},
        {&c->glassHolder, "Glass"},
        {&c->bagHolder, "Bag"},
        {&c->advancedShirt, "AdvancedShirt"},
        {&c->advancedDress, "AdvancedDress"},
        {&c->advancedSkirt, "AdvancedSkirt"},
        {&c->advancedShoe, "AdvancedShoe"},
        {&c->advancedScarf, "AdvancedScarf"}};
    for (auto [field, holder] : holders) *field = Child(model, holder);
    c->headMesh = Mesh(model, "Head");
    c->headMesh->SetSharedMaterial(plainFace);
    c->bodyTopMesh = Mesh(model, "BodyTop");
    // Gives the upper body two material slots, both empty to start with.
    c->bodyTopMesh->SetSharedMaterials({nullptr, nullptr});
    c->rightArmUpMesh = Mesh(model, "RightArmUp");
    c->rightArmDownMesh = Mesh(model, "RightArmDown");
    c->leftArmUpMesh = Mesh(model, "LeftArmUp");
    c->leftArmDownMesh = Mesh(model, "LeftArmDown");
    c->leftLegUpMesh = Mesh(model, "LeftLegUp");
    c->leftLegDownMesh = Mesh(model, "LeftLegDown");
    c->rightLegUpMesh = Mesh(model, "RightLegUp");
    c->rightLegDownMesh = Mesh(model, "RightLegDown");
    for (int i = 0; i < 9; ++i) c->listSkinMesh.push_back(Mesh(model, "Skin" + std::to_string(i)));
    // Foot bones with their skin on them, as the built body has.
    c->leftFoot = Child(model, "Foot.L");
    c->rightFoot = Child(model, "Foot.R");
    // FootShown expects exactly one child on a foot bone, so nothing else may be hung there.
    Mesh(c->leftFoot.get(), "FootSkin.L");
    Mesh(c->rightFoot.get(), "FootSkin.R");
    root->SetActive(true);
    return c;
  }

  // The packaged record of `type` (writable, as loading is).
  template <class E>
  ItemData<CategoryOf<E>>* Record(E type) {
    // Stays null when no catalogue of this category is set or when its Find returns null, so
    // callers have to check.
    ItemData<CategoryOf<E>>* found = nullptr;
    config->ForEachSlot([&](auto& slot, const char*) {
      using Catalogue = std::decay_t<decltype(*slot)>;
      // Tested at compile time, so the Find call is built only for the catalogue whose category
      // matches the enum, and the others are passed over.
      if constexpr (Catalogue::kCategory == CategoryOf<E>)
        if (slot) found = slot->Find(type);
    });
    return found;
  }
  // Loads the item's templates into the live tables and returns the wearable template's Item.
  template <class E>
  Item* Load(E type) {
    auto* record = Record(type);
    EXPECT_NE(record, nullptr) << ToString(type);
    // EXPECT_NE records the failure but lets the function run on, so the null record needs its own
    // way out.
    if (!record) return nullptr;
    record->LoadAsset();
    // Waits for both the item and the deco, at most 20 frames. Only the item is required: without
    // a deco the loop runs to its end and the item is still returned.
    for (int i = 0; i < 20 && !(record->GetItem() && record->GetDeco()); ++i) Frames(1);
    EXPECT_NE(record->GetItem(), nullptr) << ToString(type);
    return record->GetItem();
  }

  static int Children(const engine::Handle<engine::SceneObject>& holder) {
    int n = 0;
    // A destroyed object stays among the children until its destruction is carried out, so those
    // on their way out are not counted.
    for (engine::Transform* t : holder->transform().children())
      if (!t->gameObject()->IsDestroyPending()) ++n;
    return n;
  }
  static bool Shown(const engine::Handle<engine::MeshRenderer>& mesh) {
    return mesh->gameObject()->activeSelf();
  }
  // Whether the skin on a foot bone shows.
  static bool FootShown(const engine::Handle<engine::SceneObject>& foot) {
    // A foot with no child, or with more than one, counts as not shown.
    return foot->transform().childCount() == 1 && foot->transform().GetChild(0)->gameObject()->activeSelf();
  }
};

}  // namespace outfit_test
