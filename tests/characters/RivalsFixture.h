// A small store for the opponents' tests: the packaged catalogues, a walkable floor, a map manager
// with its entrance point and shelf lines filled from real records, an opponents' manager and
// opponents whose figures are empty holder objects with an animator.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "catalogue/ScriptableData.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "services/ServiceRuntime.h"
#include "world/MapManager.h"
#include "world/Shelf.h"

namespace rivals_test {

// A power of two, so that frame times add up exactly.
constexpr float kFrame = 1.0f / 64.0f;

template <ItemType C>
ItemData<C>* RecordAt(GameConfig& config, size_t index) {
  ItemData<C>* out = nullptr;
  config.ForEachSlot([&](auto& slot, const char*) {
    using Catalogue = std::decay_t<decltype(*slot)>;
    if constexpr (Catalogue::kCategory == C)
      if (slot && index < slot->Records().size()) out = &slot->Records()[index];
  });
  return out;
}

struct RivalsFixture : testing::Test {
  explicit RivalsFixture(uint64_t seed = 3) : rt(seed) {}

  engine::Runtime rt;
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  engine::TestLogSink log;
  GameLiveData* live = nullptr;
  GameConfig* config = nullptr;
  MapManager* map = nullptr;
  EnemyManager* manager = nullptr;
  std::shared_ptr<engine::AnimatorController> controller;

  void SetUp() override {
    rt.content().SetWaitForWorkers(true);
    auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
    data->StartLoading();
    for (int i = 0; i < 10 && !data->AllLoaded(); ++i) rt.Frame(kFrame);
    ASSERT_TRUE(data->AllLoaded());
    live = rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>();
    live->Init();
    config = rt.CreateObject("GameConfig")->AddComponent<GameConfig>();
    config->LoadConfigData();

    engine::SceneObject* mapObject = rt.CreateObject("MapManager");
    map = mapObject->AddComponent<MapManager>();
    manager = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();
    BuildStore();
    if (HasFatalFailure()) return;

    controller = std::make_shared<engine::AnimatorController>();
    controller->AddFloat("Speed");
    controller->AddState("Move", std::make_shared<engine::AnimationClip>("Move", 1.0f));
  }

  // A bare 60 m floor with the entrance point at the origin and empty shelf lines.
  virtual void BuildStore() {
    engine::SceneObject* floor = rt.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.1f, 0});
    auto* source = floor->AddComponent<engine::NavMeshSource>();
    source->size = {60, 0.2f, 60};
    ASSERT_TRUE(rt.Extension<engine::NavigationWorld>().Build());
    map->initPos = rt.CreateObject("InitPos");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  // Frames until `done` holds, at most `seconds` of game time; false when it still does not.
  template <class F>
  bool RunUntil(F&& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      rt.Frame(kFrame);
    }
    return done();
  }

  // The record's templates, loaded; null when the catalogue has no such record.
  template <ItemType C>
  ItemData<C>* Loaded(size_t index) {
    ItemData<C>* record = RecordAt<C>(*config, index);
    if (!record) return nullptr;
    record->LoadAsset();
    RunUntil([&] { return record->GetItem() && record->GetDeco(); }, 5);
    return record->GetItem() ? record : nullptr;
  }

  // A shelf at `position` (its ring a metre in front) offering the record's item.
  template <ItemType C>
  Shelf* AddShelf(MapManager::ShelfList& line, size_t recordIndex, engine::Vector3 position) {
    ItemData<C>* record = Loaded<C>(recordIndex);
    EXPECT_NE(record, nullptr) << "record " << recordIndex << " of " << ToString(C);
    if (!record) return nullptr;
    engine::SceneObject* o = rt.CreateObject("Shelf" + std::to_string(line.size()));
    o->transform().SetPosition(position);
    auto* shelf = o->AddComponent<Shelf>();
    shelf->itemHold = rt.CreateObject("ItemHold", &o->transform());
    shelf->steppingStone = rt.CreateObject("SteppingStone", &o->transform());
    shelf->steppingStone->transform().SetLocalPosition({0, 0, -1});
    shelf->Setup(record->GetItem(), record->GetDeco(), Currency::FREE, 0);
    line.push_back(shelf);
    return shelf;
  }

  // An opponent figure of empty holders, walking at `speed`; in the manager's list unless it is made
  // under `parent`.
  Enemy* AddEnemy(engine::Vector3 position, float speed = 3.5f, engine::Transform* parent = nullptr) {
    engine::SceneObject* o = rt.CreateObject("Enemy", parent);
    o->SetActive(false);
    o->transform().SetPosition(position);
    auto* agent = o->AddComponent<engine::NavMeshAgent>();
    agent->speed = speed;
    auto* enemy = o->AddComponent<Enemy>();
    enemy->agent = agent;
    auto child = [&](const char* name, engine::Transform* parent = nullptr) {
      return rt.CreateObject(name, parent ? parent : &o->transform());
    };
    engine::SceneObject* model = child("Model");
    enemy->model = model;
    auto* animator = model->AddComponent<engine::Animator>();
    animator->controller = controller;
    enemy->anim = animator;
    for (auto* holder :
         {&enemy->hatHolder, &enemy->shirtHolder, &enemy->skirtHolder, &enemy->hairHolder, &enemy->neckHolder,
          &enemy->wingHolder, &enemy->glassHolder, &enemy->bagHolder, &enemy->advancedShirt,
          &enemy->advancedDress, &enemy->advancedSkirt, &enemy->advancedShoe, &enemy->advancedScarf})
      *holder = child("Holder", &model->transform());
    auto mesh = [&](const char* name, int slots) {
      auto* r = child(name, &model->transform())->AddComponent<engine::MeshRenderer>();
      r->SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(static_cast<size_t>(slots)));
      return engine::Handle<engine::MeshRenderer>(r);
    };
    enemy->headMesh = mesh("Head", 1);
    enemy->bodyTopMesh = mesh("BodyTop", 2);
    enemy->rightArmUpMesh = mesh("RightArmUp", 1);
    enemy->rightArmDownMesh = mesh("RightArmDown", 1);
    enemy->leftArmUpMesh = mesh("LeftArmUp", 1);
    enemy->leftArmDownMesh = mesh("LeftArmDown", 1);
    enemy->leftLegUpMesh = mesh("LeftLegUp", 1);
    enemy->leftLegDownMesh = mesh("LeftLegDown", 1);
    enemy->rightLegUpMesh = mesh("RightLegUp", 1);
    enemy->rightLegDownMesh = mesh("RightLegDown", 1);
    engine::SceneObject* texts = child("Texts");
    enemy->textHolder = texts;
    enemy->nameTxt = child("Name", &texts->transform())->AddComponent<engine::TextMesh>();
    enemy->titTxt = child("Title", &texts->transform())->AddComponent<engine::TextMesh>();
    o->SetActive(true);
    if (!parent) manager->enemyList.push_back(enemy);
    return enemy;
  }

  // The point the agent walks to, on the floor.
  static engine::Vector3 Flat(engine::Vector3 p) { return {p.x, 0, p.z}; }
};

}  // namespace rivals_test
