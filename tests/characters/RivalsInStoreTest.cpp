// Opponents on the packaged store: level after level, on seeded runs, every opponent shops through
// the shopping time without being stuck at a shelf, is fully dressed when shopping stops and stands
// on the runway's start.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "catalogue/ThemeData.h"
#include "characters/RivalsFixture.h"
#include "core/EnumReflection.h"
#include "world/StoreLayout.h"

using namespace rivals_test;

namespace {

// Fifty seeded levels in five blocks, which run side by side under ctest.
constexpr int kBlocks = 5;
constexpr int kLevelsPerBlock = 10;
constexpr int kOpponents = 5;
constexpr float kShoppingSeconds = 150;  // the packaged shopping time
// A coarser step than the game's keeps fifty levels of the whole store affordable under the sanitizers.
constexpr float kLevelFrame = 1.0f / 30.0f;

struct PackagedStore : RivalsFixture {
  void BuildStore() override {
    std::vector<std::string> errors;
    auto layout =
        LoadStoreLayout(std::filesystem::path(RUNWAY_CONTENT_DIR) / "scenes" / "store.json", errors);
    ASSERT_TRUE(layout) << (errors.empty() ? "" : errors.front());
    InstantiateStoreLayout(rt, *layout, nullptr, map, nullptr);
    ASSERT_TRUE(BuildStoreNavMesh(rt));
    ASSERT_TRUE(map->initPos);
  }

  // Runs `seconds` of game time, counting each opponent's wears at a shelf.
  void Shop(float seconds, std::map<Enemy*, int>& wears) {
    std::map<Enemy*, EnemyState> last;
    for (const auto& h : manager->enemyList) last[h.get()] = h->curState;
    for (int i = 0; i < static_cast<int>(seconds / kLevelFrame); ++i) {
      rt.Frame(kLevelFrame);
      for (const auto& h : manager->enemyList) {
        Enemy* e = h.get();
        if (last[e] == EnemyState::WearingClothes && e->curState == EnemyState::Shopping) ++wears[e];
        last[e] = e->curState;
      }
    }
  }
};

bool FullyDressed(const Enemy& e) {
  const bool body = e.dressType != FullDressType::None ||
                    (e.skirtType != SkirtType::None && e.shirtType != ShirtType::None);
  return body && e.hatType != HatType::None && e.shoeType != ShoeType::None && e.hairType != HairType::None &&
         e.glassType != GlassType::None;
}

class SeededLevels : public PackagedStore, public testing::WithParamInterface<int> {};

TEST_P(SeededLevels, ShoppingEndsWithEveryOpponentDressedOnTheRunway) {
  const engine::Vector3 entrance = map->initPos->transform().position();
  for (int i = 0; i < kOpponents; ++i)
    AddEnemy(entrance + engine::Vector3(static_cast<float>(i) * 0.8f, 0, 0));
  const auto& themes = EnumEntries<ThemePool>();

  const int firstLevel = GetParam() * kLevelsPerBlock;
  for (int level = firstLevel; level < firstLevel + kLevelsPerBlock; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    rt.random.Seed(1000 + static_cast<uint64_t>(level));
    map->currentTheme.theme = themes[static_cast<size_t>(level) % themes.size()].value;
    if (level == firstLevel) {
      manager->SetupEnemy();
    } else {
      map->ReleaseAsset();
      manager->ResetAllEnemy();
    }
    map->Setup();
    ASSERT_TRUE(RunUntil([&] { return !map->IsSettingUp(); }, 120));
    for (const auto& h : manager->enemyList) ASSERT_EQ(h->curState, EnemyState::Wandering);

    log.Clear();
    manager->ActivateEnemy();
    std::map<Enemy*, int> wears;
    Shop(kShoppingSeconds, wears);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "did not reach shelf"), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no shelf in play"), 0);
    for (const auto& h : manager->enemyList) {
      // A shelf round is a walk of a few seconds and 2 s at the ring.
      EXPECT_GE(wears[h.get()], 10) << h->candidateName;
    }

    manager->WearAllClothes();
    manager->MoveEnemyToStage();
    rt.Frame(kLevelFrame);
    for (const auto& h : manager->enemyList) {
      EXPECT_TRUE(FullyDressed(*h)) << h->candidateName;
      EXPECT_EQ(h->curState, EnemyState::Idle);
      EXPECT_TRUE(h->agent->isOnNavMesh()) << h->candidateName;
      EXPECT_LT(glm::distance(Flat(h->transform().position()), Flat(map->startCatwalkPos)), 1.5f)
          << h->candidateName;
    }
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, SeededLevels, testing::Range(0, kBlocks));

}  // namespace
