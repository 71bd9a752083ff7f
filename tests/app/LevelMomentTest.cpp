// --shot-at: the bot plays the first level and the run ends at the moment asked for, with the game
// standing at that moment (the bot held, nothing tapped past it); a run that ends first says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GameSceneRun.h"
#include "ProgramRunner.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "game/Autoplay.h"
#include "game/LevelMoment.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasEnd.h"
#include "screens/level/CanvasGameplay.h"
#include "screens/level/CanvasLeaderBoard.h"
#include "screens/level/CanvasRatePerformance.h"
#include "world/MapManager.h"

namespace {

bool Active(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

struct MomentCase {
  std::string moment;
  double seconds;
  // What the screens show when the run ends there.
  std::function<void(UIManager&)> check;
};

void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.moment << "@" << c.seconds; }

class MomentTable : public testing::TestWithParam<MomentCase> {};

TEST_P(MomentTable, TheRunEndsWithTheLevelAtTheMoment) {
  const MomentCase& c = GetParam();
  GameSceneRun game{7};
  ASSERT_TRUE(game.Start());
  std::unique_ptr<game::Autoplay> bot;
  bool held = false;
  game::LevelMomentWatch watch(game.rt, c.moment, c.seconds, [&] {
    held = true;
    bot->Hold();
  });
  bot = std::make_unique<game::Autoplay>(game.rt, game::Autoplay::Options{.seed = 7}, nullptr);
  // A level takes a few minutes of game time; ten is past the bot's own bound.
  for (int i = 0; i < 60 * 600 && !game.rt.application.quitRequested(); ++i)
    game.rt.Frame(GameSceneRun::kStep);
  ASSERT_EQ(bot->failure(), "");
  ASSERT_TRUE(watch.done()) << "the bot is at " << bot->phase();
  EXPECT_TRUE(held);
  EXPECT_TRUE(game.rt.application.quitRequested());
  EXPECT_EQ(bot->finishedLevels(), 0);
  EXPECT_TRUE(game.log.Contains("Shot: " + c.moment + " reached"));
  c.check(*UIManager::ins());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, MomentTable,
    testing::Values(MomentCase{"shopping", 0.5,
                               [](UIManager& ui) {
                                 auto* gameplay = ui.Screen<CanvasGameplay>(CanvasID::CanvasGameplay);
                                 ASSERT_TRUE(ui.IsOpen(CanvasID::CanvasGameplay) && gameplay);
                                 EXPECT_TRUE(Active(gameplay->gameObject()));
                                 EXPECT_GE(gameplay->startTime - gameplay->currentTime, 10.f);
                                 EXPECT_GT(gameplay->currentTime, 5.f);
                               }},
                    MomentCase{
                        "rate", 0.5,
                        [](UIManager& ui) {
                          auto* rate = ui.Screen<CanvasRatePerformance>(CanvasID::CanvasRatePerformance);
                          ASSERT_TRUE(ui.IsOpen(CanvasID::CanvasRatePerformance) && rate);
                          EXPECT_TRUE(Active(rate->rateTable.get()));
                          EXPECT_TRUE(rate->isRated);
                          EXPECT_TRUE(Active(rate->starOns[0].get()));  // the vote lights at least one star
                          EXPECT_FALSE(
                              Active(rate->whitePanel.get()));  // the frame kept is not a photo flash
                          // The one voted on is still walking.
                          EnemyManager* enemies = EnemyManager::ins();
                          ASSERT_TRUE(enemies && enemies->curCandidate > 0);
                          Enemy* walker = enemies->enemyList[enemies->curCandidate - 1].get();
                          ASSERT_TRUE(walker);
                          EXPECT_FALSE(walker->catwalkRou.IsDone()) << walker->candidateName;
                        }},
                    MomentCase{"curtain", 0,
                               [](UIManager& ui) {
                                 EXPECT_TRUE(ui.IsOpen(CanvasID::CanvasCurtain));
                                 EXPECT_FALSE(ui.IsOpen(CanvasID::CanvasLeaderBoard));
                               }},
                    // Past the time the bot would take to press Next.
                    MomentCase{"leaderboard", 1.5,
                               [](UIManager& ui) {
                                 EXPECT_TRUE(ui.IsOpen(CanvasID::CanvasLeaderBoard));
                                 EXPECT_FALSE(ui.IsOpen(CanvasID::CanvasEnd));
                                 ASSERT_NE(MapManager::ins(), nullptr);
                                 EXPECT_EQ(MapManager::ins()->candidateList.size(), 6u);
                               }},
                    // Past the plain-reward button's delay: a playing bot would have tapped one of the two.
                    MomentCase{"end", CanvasEnd::kNoThanksDelay + 1, [](UIManager& ui) {
                                 auto* end = ui.Screen<CanvasEnd>(CanvasID::CanvasEnd);
                                 ASSERT_TRUE(ui.IsOpen(CanvasID::CanvasEnd) && end);
                                 EXPECT_TRUE(Active(end->main.get()));
                                 EXPECT_FALSE(end->rewardPaid());
                                 ASSERT_TRUE(end->bonusBtn && end->noTksBtn);
                                 EXPECT_TRUE(end->bonusBtn->IsInteractable());
                                 EXPECT_TRUE(Active(end->noTksBtn->gameObject()));
                               }}));

// The first level's end screen closes and the moment never came (the runway was skipped, say): the
// run ends then rather than playing on, and the watch says the moment was missed.
TEST(LevelMoment, ALevelThatEndsWithoutTheMomentEndsTheRunAsMissed) {
  GameSceneRun game{7};
  ASSERT_TRUE(game.Start());
  bool reached = false;
  game::LevelMomentWatch watch(game.rt, "rate", 0, [&] { reached = true; });
  UIManager& ui = *UIManager::ins();
  ui.OpenCanvas(CanvasID::CanvasEnd);
  for (int i = 0; i < 30; ++i) game.rt.Frame(GameSceneRun::kStep);
  EXPECT_FALSE(game.rt.application.quitRequested());
  ui.CloseCanvas(CanvasID::CanvasEnd);
  game.rt.Frame(GameSceneRun::kStep);
  EXPECT_TRUE(game.rt.application.quitRequested());
  EXPECT_FALSE(watch.done());
  EXPECT_FALSE(reached);
  EXPECT_TRUE(game.log.Contains("Shot: the level ended without reaching rate"));
}

struct ProgramCase {
  std::string args;
  int code;
  std::string outputPart;
};

class ShotAtProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(ShotAtProgram, EndsAtTheMomentOrSaysItWasNotReached) {
  const ProgramCase& c = GetParam();
  programtest::TempFolder f("shot-at");
  auto run =
      programtest::RunProgram("--headless --autoplay --seed 7 --clock 2026-12-24T10:00:00 --data-dir " +
                              f.Sub("data") + " " + c.args);
  EXPECT_EQ(run.code, c.code) << run.output;
  EXPECT_THAT(run.output, testing::HasSubstr(c.outputPart));
  EXPECT_THAT(run.output, testing::Not(testing::HasSubstr("level=1 ")));  // no level finished
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ShotAtProgram,
    testing::Values(ProgramCase{"--shot-at shopping", 0, "Shot: shopping reached"},
                    ProgramCase{"--seconds 5 --shot-at end", 1,
                                "runway: --shot-at: the run ended before the level reached end"}));

}  // namespace
