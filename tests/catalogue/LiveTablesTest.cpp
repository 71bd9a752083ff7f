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
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  GameLiveData* live = nullptr;
  GameConfig* config = nullptr;
  void SetUp() override {
    rt.content().SetWaitForWorkers(true);
    auto* data = rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>();
    data->StartLoading();
    for (int i = 0; i < 5 && !data->AllLoaded(); ++i) rt.Frame(1 / 60.f);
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
  EXPECT_EQ(static_cast<int>(d18->type), 46);
  EXPECT_NE(config->GetBagData(BagType::Bag29), nullptr);
  EXPECT_NE(config->rmtConfig, nullptr);
}

TEST_F(LiveFixture, EitherHalfMayArriveFirstAndAReloadReusesTheTemplates) {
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

  live->OnLoadItem<ItemType::Hat>(HatType::Bow6, nullptr);  // only the display arrived
  live->OnLoadDeco<ItemType::Hat>(HatType::Bow6, deco);
  EXPECT_EQ(live->GetItem<ItemType::Hat>(HatType::Bow6), nullptr);
  EXPECT_EQ(live->GetDeco<ItemType::Hat>(HatType::Bow6), deco);
}

TEST_F(LiveFixture, AfterReleaseNothingIsLoadedAndALateLoadDoesNotComeBack) {
  HatData* hat = const_cast<HatData*>(config->GetHatData(HatType::Hat3));
  ASSERT_NE(hat, nullptr);
  hat->LoadAsset();
  live->Release();  // the level ends before the templates arrive
  Frames(3);
  EXPECT_EQ(hat->GetDeco(), nullptr);
  EXPECT_EQ(hat->GetItem(), nullptr);
  hat->LoadAsset();
  Frames(2);
  EXPECT_NE(hat->GetItem(), nullptr);
}
