#include <gtest/gtest.h>

#include <algorithm>

#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "screens/framework/UIManager.h"
#include "services/ServiceRuntime.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"
#include "GameSceneRun.h"

namespace {
constexpr float kStep = 1.0f / 60.0f;
}

// In the game scene the curtain that closes after the show ranks every contestant at once.
TEST(ShowInTheGame, TheCurtainRanksEveryContestant) {
  GameSceneRun game{1};
  auto& log = game.log;
  ASSERT_TRUE(game.Start());
  MapManager* map = MapManager::ins();
  ASSERT_NE(map, nullptr);
  map->candidateList.clear();
  UIManager::ins()->OpenCanvas(CanvasID::CanvasCurtain);
  size_t contestants =
      (EnemyManager::ins() ? EnemyManager::ins()->enemyList.size() : 0) + (PlayerController::ins() ? 1 : 0);
  EXPECT_EQ(map->candidateList.size(), contestants);
  EXPECT_FALSE(log.Contains("judging is not in the game yet"));
}

// The whole show in the game scene with its cast: shopping stops, everybody goes to the stage, the
// camera's move starts the walks, each contestant walks the store's runway in turn without being
// put anywhere, and the player's walk ends in the curtain, which ranks all six.
TEST(ShowInTheGame, TheCastWalksTheRunwayInTurnAndTheCurtainRanksThem) {
  GameSceneRun game{3};
  auto& rt = game.rt;
  auto& log = game.log;
  ASSERT_TRUE(game.Start());
  MapManager* map = MapManager::ins();
  EnemyManager* enemies = EnemyManager::ins();
  PlayerController* player = PlayerController::ins();
  ASSERT_TRUE(map && enemies && player);
  ASSERT_FALSE(enemies->enemyList.empty());
  // Past the language choice a first start shows (it holds the game's time).
  UIManager* ui = UIManager::ins();
  for (int i = 0; i < 60 * 5 && !ui->IsOpen(CanvasID::CanvasLocalSelector); ++i) rt.Frame(kStep);
  ui->CloseCanvas(CanvasID::CanvasLocalSelector);
  rt.Frame(kStep);
  ASSERT_EQ(rt.time.timeScale, 1.f);
  // The rating screen is not in the game yet: its skip button reads as ready.
  rt.Extension<LevelCalls>().rateSkipClickable = [] { return true; };
  map->candidateList.clear();
  map->StopShopping();
  bool curtain = false;
  for (int i = 0; i < 60 * 150 && !curtain; ++i) {
    rt.Frame(kStep);
    curtain = ui->IsOpen(CanvasID::CanvasCurtain);
  }
  ASSERT_TRUE(curtain) << "opponents walked: " << enemies->curCandidate;
  for (auto& e : enemies->enemyList) {
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->catwalkRou.IsDone()) << e->candidateName;
    EXPECT_EQ(e->transform().localScale().x, 1.f) << e->candidateName;
  }
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find("did not reach"), std::string::npos) << line.text;
  EXPECT_EQ(map->candidateList.size(), enemies->enemyList.size() + 1);
  EXPECT_EQ(std::count_if(map->candidateList.begin(), map->candidateList.end(),
                          [](const Candidate& c) { return c.name == "You"; }),
            1);
}
