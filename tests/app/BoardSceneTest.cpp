/*
 * Runs the real lobby and level screens over the packaged content and checks what they leave on
 * the characters and the save data. Each test builds a scene, which steps frames until the game
 * manager reports it has started, then presses screen buttons by calling their handlers directly.
 * Results are read from the shared managers, so a test must first confirm the start succeeded.
 */
#include <gtest/gtest.h>

#include "catalogue/StyleData.h"
#include "characters/AchieModel.h"
#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Selectable.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "save/DataManager.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasLeaderBoard.h"
#include "screens/lobby/CanvasAchievement.h"
#include "screens/lobby/CanvasStart.h"
#include "services/GameSettings.h"
#include "services/ServiceRuntime.h"
#include "world/MapManager.h"

namespace {

// One frame of a 60 Hz game; 60 * 8 of them make the 8 s start limit below.
constexpr float kStep = 1.0f / 60.0f;

// The sink is declared before the runtime and the scope after it, because the scope takes the
// runtime by reference. Members are destroyed in reverse order, so the runtime outlives its scope.
struct GameScene {
  engine::TestLogSink log;
  engine::Runtime rt{1};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};

  GameScene() {
    platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
    rt.application.contentPath = RUNWAY_CONTENT_DIR;
    rt.content().SetWaitForWorkers(true);
    game::RegisterScenes(rt);
    rt.LoadScene(game::kFirstLoadingScene);
    // There may be no manager until the scenes have loaded, so the pointer is tested before
    // started(). Running out of frames raises no failure here, which is why each test asserts the
    // start again.
    for (int i = 0; i < 60 * 8 && !(GameManager::ins() && GameManager::ins()->started()); ++i) rt.Frame(kStep);
  }
  // Steps whole frames and drops any fraction, so 3 s is about 180 frames.
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / kStep); ++i) rt.Frame(kStep);
  }
};

// The start screen's button opens the achievements, whose figure puts on the first theme's outfit from
// the packaged catalogue.
TEST(BoardInTheGame, TheAchievementsFigureWearsTheFirstThemesOutfit) {
  GameScene g;
  ASSERT_TRUE(GameManager::ins() && GameManager::ins()->started());
  UIManager* ui = UIManager::ins();
  auto* start = ui->Screen<CanvasStart>(CanvasID::CanvasStart);
  auto* screen = ui->Screen<CanvasAchievement>(CanvasID::CanvasAchievement);
  ASSERT_TRUE(start && screen);
  const StyleData* outfit = CustomStyleManager::ins()->GetStyleData(100);
  // The rest compares garment types field by field, which only means something if style 100 exists
  // and is a whole outfit.
  ASSERT_TRUE(outfit && outfit->type == StyleType::OutfitPack);
  start->OnClickAchievement();
  ASSERT_TRUE(screen->isOpen());
  // The figure is compared only after three seconds of frames, not in the click itself.
  g.Seconds(3);
  AchieModel& figure = *screen->achiMo;
  EXPECT_EQ(figure.hatType, outfit->hatType);
  EXPECT_EQ(figure.glassType, outfit->glassType);
  EXPECT_EQ(figure.neckType, outfit->neckType);
  EXPECT_EQ(figure.shoeType, outfit->shoeType);
  EXPECT_EQ(figure.hairType, outfit->hairType);
  EXPECT_EQ(figure.emotionType, outfit->emoType);
  // An outfit has either a full dress or a shirt with a skirt, so only the half that applies is
  // compared.
  if (outfit->dressType != FullDressType::None) {
    EXPECT_EQ(figure.dressType, outfit->dressType);
  } else {
    EXPECT_EQ(figure.shirtType, outfit->shirtType);
    EXPECT_EQ(figure.skirtType, outfit->skirtType);
  }
  screen->OnClickClose();
  // No frame runs after the close, so the figure has to be switched off within the click itself.
  EXPECT_FALSE(figure.gameObject()->activeSelf());
}

// In the game the board finds the map's ranking, the player and the packaged gold by rank.
TEST(BoardInTheGame, TheLeaderBoardPaysThePlayerFromThePackagedSettings) {
  GameScene g;
  ASSERT_TRUE(GameManager::ins() && GameManager::ins()->started());
  UIManager* ui = UIManager::ins();
  DataManager& data = *GameManager::ins()->data;
  // Taken before the board opens, since opening it adds this level's stars to the total.
  const int stars = data.playerData.starEarn;
  // The player is "You", second of three with 9 stars, so the expected pay is top2_reward and the
  // star total grows by 9. The list must be in place before the canvas opens.
  MapManager::ins()->candidateList = {{"Mia", 12}, {"You", 9}, {"Zoe", 4}};
  ui->OpenCanvas(CanvasID::CanvasLeaderBoard);
  EXPECT_EQ(PlayerController::ins()->reward, Vemko::GameSettings::Instance()->top2_reward);
  EXPECT_EQ(data.playerData.starEarn, stars + 9);
  ui->Screen<CanvasLeaderBoard>(CanvasID::CanvasLeaderBoard)->OnClickNext();
  EXPECT_FALSE(ui->IsOpen(CanvasID::CanvasLeaderBoard));
}

}  // namespace
