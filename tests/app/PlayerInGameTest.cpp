/*
 * Starts the game inside the test process and checks what the player does in it: the clothes worn
 * at the start, walking by the joystick and taking an item from a shelf. The fixture loads the
 * first scene on a driven clock and runs frames until the game manager reports a start. The tests
 * then reach the live objects through ins() and move time on with rt.Frame. Waits are counted in
 * frames, so a game that never gets there fails a check instead of hanging.
 */
#include <gtest/gtest.h>

#include "characters/PlayerController.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/ui/Joystick.h"
#include "game/GameManager.h"
#include "game/Scenes.h"
#include "platform/ServiceClock.h"
#include "save/DataManager.h"
#include "screens/framework/UIManager.h"
#include "services/ServiceRuntime.h"
#include "world/CameraController.h"
#include "world/MapManager.h"
#include "world/Shelf.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// The game from its first scene up to the first lobby, with the packaged content.
struct PlayerInTheGame : testing::Test {
  engine::TestLogSink log;
  engine::Runtime rt{1};
  // Built on rt, so it has to stay declared below it: members are destroyed in reverse, the scope
  // first, then the runtime, then the log sink.
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};

  void SetUp() override {
    platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
    rt.application.contentPath = RUNWAY_CONTENT_DIR;
    rt.content().SetWaitForWorkers(true);
    game::RegisterScenes(rt);
    rt.LoadScene(game::kFirstLoadingScene);
    // At most 480 frames, eight seconds of game time; ins() may still be null here, so it is
    // tested before started().
    for (int i = 0; i < 60 * 8 && !(GameManager::ins() && GameManager::ins()->started()); ++i)
      rt.Frame(kStep);
    ASSERT_TRUE(GameManager::ins() && GameManager::ins()->started());
  }
};

// A new player wears the first style, whose garments load from the packaged templates.
TEST_F(PlayerInTheGame, ANewPlayerWearsTheDefaultStyle) {
  PlayerController* player = PlayerController::ins();
  ASSERT_TRUE(player);
  // The shoe type leaving None is taken as the sign that the style is on; after 60 frames the
  // checks run regardless.
  for (int i = 0; i < 60 && player->shoeType == ShoeType::None; ++i) rt.Frame(kStep);
  EXPECT_EQ(player->shirtType, ShirtType::Shirt3);
  EXPECT_EQ(player->skirtType, SkirtType::Skirt2);
  EXPECT_EQ(player->hairType, HairType::Hair15);
  EXPECT_EQ(player->shoeType, ShoeType::Shoe1);
  EXPECT_EQ(player->emotionType, EmotionType::EmotionBase);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "gave up waiting"), 0);
}

// In the game scene the player walks by the store's move joystick, which the screens hide and show.
TEST_F(PlayerInTheGame, ThePlayerWalksByTheStoresMoveJoystick) {
  PlayerController* player = PlayerController::ins();
  CameraController* rig = CameraController::ins();
  ASSERT_TRUE(player && rig && rig->moveJoystick && rig->camHolder);
  EXPECT_EQ(player->joystick.get(), rig->moveJoystick.get());
  ASSERT_TRUE(UIManager::ins());
  EXPECT_EQ(UIManager::ins()->moveJoystick.get(), rig->moveJoystick->gameObject());

  engine::Vector3 away = rig->camHolder->transform().forward();
  away.y = 0;
  // Flattening shortens the vector, to 0.5 for a camera pitched 60 degrees, and the dot product
  // below would then read half the distance walked.
  away = glm::normalize(away);
  const engine::Vector3 start = player->transform().position();
  rig->moveJoystick->input = {0, 1};
  for (int i = 0; i < 15; ++i) rt.Frame(kStep);
  rig->moveJoystick->input = {0, 0};
  const engine::Vector3 moved = player->transform().position() - start;
  EXPECT_NEAR(glm::dot(moved, away), 1.f, 0.1f)
      << "a quarter second at 4 units a second, away from the camera";
}

// A filled store: standing on a free shelf's ring takes its item, once, with the ring sound.
TEST_F(PlayerInTheGame, StandingOnAFreeShelfOfTheFilledStoreTakesItsItem) {
  MapManager* map = MapManager::ins();
  PlayerController* player = PlayerController::ins();
  ASSERT_TRUE(map && player);
  map->Setup();
  for (int i = 0; i < 60 * 10 && map->IsSettingUp(); ++i) rt.Frame(kStep);
  ASSERT_FALSE(map->IsSettingUp());

  Shelf* free = nullptr;
  // The first match is kept, as !free turns down later ones; with no match the pointer stays null
  // for the assertion to report.
  for (const auto& entry : EnumEntries<ItemType>())
    for (const MapManager::ShelfList* line : map->LinesOf(entry.value))
      for (const auto& shelf : *line)
        if (!free && shelf && shelf->InPlay() && shelf->currency == Currency::FREE) free = shelf.get();
  ASSERT_TRUE(free) << "the store offers a free item";
  auto* ring = free->gameObject()->GetComponent<engine::BoxCollider>();
  ASSERT_TRUE(ring && ring->isTrigger);
  const int coin = GameManager::ins()->data->playerData.coin;

  // The first start's language screen holds the game's time until the player leaves it.
  UIManager* ui = UIManager::ins();
  for (int i = 0; i < 60 * 5 && !ui->IsOpen(CanvasID::CanvasLocalSelector); ++i) rt.Frame(kStep);
  ASSERT_TRUE(ui->IsOpen(CanvasID::CanvasLocalSelector));
  ui->CloseCanvas(CanvasID::CanvasLocalSelector);
  ASSERT_EQ(rt.time.timeScale, 1.f);
  int worn = 0;
  player->OnChooseClothesSuccess.AddListener(*player, [&worn] { ++worn; });
  // The ring's centre is in the shelf's own space, so the shelf's transform turns it into the
  // world point to stand on.
  player->transform().SetPosition(free->transform().TransformPoint(ring->center));
  // The player stays on the ring for 180 frames, so that a repeated taking shows as a count above
  // 1.
  for (int i = 0; i < 60 * 3; ++i) rt.Frame(kStep);
  EXPECT_EQ(worn, 1);
  EXPECT_EQ(GameManager::ins()->data->playerData.coin, coin);
}

}  // namespace
