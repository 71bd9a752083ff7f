#include <gtest/gtest.h>

#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "screens/framework/UIManager.h"
#include "services/ServiceRuntime.h"
#include "world/MapManager.h"

namespace {
constexpr float kStep = 1.0f / 60.0f;
}

// In the game scene the curtain that closes after the show ranks every contestant at once.
TEST(ShowInTheGame, TheCurtainRanksEveryContestant) {
  platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
  engine::TestLogSink log;
  engine::Runtime rt{1};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  rt.application.contentPath = RUNWAY_CONTENT_DIR;
  rt.content().SetWaitForWorkers(true);
  game::RegisterScenes(rt);
  rt.LoadScene(game::kFirstLoadingScene);
  for (int i = 0; i < 60 * 8 && !(GameManager::ins() && GameManager::ins()->started()); ++i) rt.Frame(kStep);
  ASSERT_TRUE(GameManager::ins() && GameManager::ins()->started());
  MapManager* map = MapManager::ins();
  ASSERT_NE(map, nullptr);
  map->candidateList.clear();
  UIManager::ins()->OpenCanvas(CanvasID::CanvasCurtain);
  size_t contestants =
      (EnemyManager::ins() ? EnemyManager::ins()->enemyList.size() : 0) + (PlayerController::ins() ? 1 : 0);
  EXPECT_EQ(map->candidateList.size(), contestants);
  EXPECT_FALSE(log.Contains("judging is not in the game yet"));
}
