/*
 * Exercises the path from the loaded tables to usable wearables and stage maps. The fixture loads
 * the tables first, then sets up the live data and the config; a test then finds a record through
 * the config, asks it to load, runs a few frames for the result to arrive, and reads the templates
 * or asks the config for a copy. The live data holds what has arrived and drops it on release, so
 * the order of load, frame and release decides what a lookup returns.
 */
#include <gtest/gtest.h>

#include <thread>

#include "catalogue/CatalogueAsset.h"
#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/ScriptableData.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "services/ServiceRuntime.h"

namespace {
struct LiveFixture : testing::Test {
  engine::Runtime rt{1};
  // Declared after rt because it is built from it; members are destroyed in reverse order, so the
  // scope ends while the runtime still exists.
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  GameLiveData* live = nullptr;
  GameConfig* config = nullptr;
  void SetUp() override {
    // Waiting for the workers makes loads finish within a predictable number of frames, which lets
    // the tests run two or three frames instead of polling.
    rt.content().SetWaitForWorkers(true);
    auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
    data->StartLoading();
    for (int i = 0; i < 5 && !data->AllLoaded(); ++i) rt.Frame(1 / 60.f);
    // A fatal failure in SetUp skips the test body, so no test runs against half-loaded tables.
    ASSERT_TRUE(data->AllLoaded());
    live = rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>();
    live->Init();
    config = rt.CreateObject("GameConfig")->AddComponent<GameConfig>();
    config->LoadConfigData();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(1 / 60.f);
  }
};
}  // namespace

TEST_F(LiveFixture, LookUpsFindRecordsByTypeAndScoreTablesAreBuilt) {
  const HatData* none = config->GetHatData(HatType::None);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->mappingDict.size(), 8u);
  const DressData* d18 = config->GetDressData(FullDressType::Dress18);
  ASSERT_NE(d18, nullptr);
  // The enumerator's value is 46 although its name says 18, so code must not work out one from the
  // other.
  EXPECT_EQ(static_cast<int>(d18->type), 46);
  EXPECT_NE(config->GetBagData(BagType::Bag29), nullptr);
  EXPECT_NE(config->rmtConfig, nullptr);
}

TEST_F(LiveFixture, EitherHalfMayArriveFirstAndAReloadReusesTheTemplates) {
  // The lookup hands out a const record, and the cast is what allows LoadAsset to be called on it.
  HatData* bow = const_cast<HatData*>(config->GetHatData(HatType::Bow5));
  ASSERT_NE(bow, nullptr);
  EXPECT_EQ(bow->GetDeco(), nullptr);
  bow->LoadAsset();
  Frames(2);
  engine::SceneObject* deco = bow->GetDeco();
  Item* item = bow->GetItem();
  ASSERT_NE(deco, nullptr);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->hatType, HatType::Bow5);

  bow->LoadAsset();  // a second shelf set-up in the same level
  Frames(1);
  EXPECT_EQ(bow->GetDeco(), deco);
  EXPECT_EQ(bow->GetItem(), item);

  // The two halves are stored separately: a null item must not stop the display from being kept,
  // nor be replaced by it.
  live->OnLoadItem<ItemType::Hat>(HatType::Bow6, nullptr);  // only the display arrived
  live->OnLoadDeco<ItemType::Hat>(HatType::Bow6, deco);
  EXPECT_EQ(live->GetItem<ItemType::Hat>(HatType::Bow6), nullptr);
  EXPECT_EQ(live->GetDeco<ItemType::Hat>(HatType::Bow6), deco);
}

TEST_F(LiveFixture, AfterReleaseNothingIsLoadedAndALateLoadDoesNotComeBack) {
  HatData* hat = const_cast<HatData*>(config->GetHatData(HatType::Hat3));
  ASSERT_NE(hat, nullptr);
  hat->LoadAsset();
  // No frame has run since LoadAsset, so the request is still pending here. The three frames that
  // follow give it time to arrive, and the nulls show that its result was dropped.
  live->Release();  // the level ends before the templates arrive
  Frames(3);
  EXPECT_EQ(hat->GetDeco(), nullptr);
  EXPECT_EQ(hat->GetItem(), nullptr);
  // Release does not close the live data for good: a fresh request works without another Init.
  hat->LoadAsset();
  Frames(2);
  EXPECT_NE(hat->GetItem(), nullptr);
}

#include "world/MapManager.h"

TEST_F(LiveFixture, WearableCopiesAreNewObjectsAndHair2NeedsNoLoad) {
  EXPECT_EQ(config->EnumToItem(HatType::None), nullptr);
  EXPECT_EQ(config->EnumToMaterial(ShirtType::None), nullptr);
  EXPECT_EQ(config->EnumToItem(HairType::Hair5), nullptr);  // not loaded yet
  engine::SceneObject* hair2 = config->EnumToItem(HairType::Hair2);
  ASSERT_NE(hair2, nullptr);
  EXPECT_FALSE(hair2->IsTemplate());
  EXPECT_EQ(hair2->GetComponent<Item>()->hairType, HairType::Hair2);

  const_cast<ShirtData*>(config->GetShirtData(ShirtType::Shirt3))->LoadAsset();
  const_cast<EmotionData*>(config->GetEmotionData(EmotionType::Emotion4))->LoadAsset();
  Frames(2);
  engine::SceneObject* a = config->EnumToItem(ShirtType::Shirt3);
  engine::SceneObject* b = config->EnumToItem(ShirtType::Shirt3);
  ASSERT_NE(a, nullptr);
  // Two requests for the same shirt must give separate objects, so that changing or destroying one
  // leaves the other alone.
  EXPECT_NE(a, b);
  EXPECT_NE(config->EnumToMaterial(EmotionType::Emotion4), nullptr);
  EXPECT_NE(config->GetMaterialEyeClose(EmotionType::Emotion4), config->EnumToMaterial(EmotionType::Emotion4));
}

TEST_F(LiveFixture, StageMapsArrivePlacedUnderTheStageZoneAndInactiveAndAreNotAskedForTwice) {
  engine::SceneObject* mapObject = rt.CreateObject("MapManager");
  auto* map = mapObject->AddComponent<MapManager>();
  map->stageZone = rt.CreateObject("StageZone", &mapObject->transform());
  // The config reaches the map slots only through this callback, so it has to be set before a map
  // is requested.
  config->stageMapSlots = []() -> StageMapSlots* { return MapManager::ins(); };
  config->LoadDreamMap();
  config->LoadBeachMap();
  Frames(2);
  ASSERT_TRUE(map->dreamWorld);
  ASSERT_TRUE(map->beach);
  engine::Transform& dream = map->dreamWorld->transform();
  EXPECT_EQ(dream.parent(), &map->stageZone->transform());
  EXPECT_FALSE(map->dreamWorld->activeSelf());
  EXPECT_FLOAT_EQ(dream.localScale().x, 15);
  EXPECT_NEAR(dream.localPosition().z, -0.47f, 1e-5f);
  EXPECT_NEAR(dream.localEulerAngles().y, 180, 1e-3f);
  engine::SceneObject* first = map->beach.get();
  config->LoadBeachMap();
  Frames(2);
  EXPECT_EQ(map->beach.get(), first);
  // One child for the dream map and one for the beach. A third would mean that the repeated
  // request had placed a second beach.
  EXPECT_EQ(map->stageZone->transform().childCount(), 2);
}
