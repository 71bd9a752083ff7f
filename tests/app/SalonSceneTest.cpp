/*
 * Opens the skin salon in the running game, counts its tone buttons against the loaded
 * configuration and presses two of them to see the player's colour code follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameSceneRun.h"
#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "characters/Character.h"
#include "characters/PlayerController.h"
#include "engine/ui/Selectable.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasSkinSalon.h"

namespace {

// Picks buttons by a name that starts with "Skin", so "Skin3" counts and "BtnSkin" does not; their
// order matters, as the test takes a button's index for its tone code.
std::vector<engine::ui::Button*> Tones(CanvasSkinSalon& salon) {
  std::vector<engine::ui::Button*> out;
  for (auto* b : salon.gameObject()->GetComponentsInChildren<engine::ui::Button>(true))
    if (b->gameObject()->name.rfind("Skin", 0) == 0) out.push_back(b);
  return out;
}

// The tone buttons come from the configuration the game loaded: one per tone, made once however
// often the salon opens, each dressing the player in its tone.
TEST(SkinSalonInTheGame, OneButtonPerConfiguredToneAndEachDressesThePlayer) {
  GameSceneRun game;
  ASSERT_TRUE(game.Start());
  UIManager* ui = UIManager::ins();
  auto* salon = ui->Screen<CanvasSkinSalon>(CanvasID::CanvasSkinSalon);
  PlayerController* player = PlayerController::ins();
  GameConfig* config = Character::Config(game.rt);
  ASSERT_TRUE(salon && player && config);
  // With a single tone the last button would also be the first, and the two presses below could
  // not be told apart.
  ASSERT_GE(config->listSkinMat.size(), 2u);

  ui->OpenCanvas(CanvasID::CanvasSkinSalon);
  game.rt.Frame(GameSceneRun::kStep);
  salon->OnClickClose();
  // The second opening is the point: buttons made again would double the count, 10 for 5 tones.
  ui->OpenCanvas(CanvasID::CanvasSkinSalon);
  game.rt.Frame(GameSceneRun::kStep);
  std::vector<engine::ui::Button*> tones = Tones(*salon);
  ASSERT_EQ(tones.size(), config->listSkinMat.size());

  const int last = static_cast<int>(tones.size()) - 1;
  tones[static_cast<size_t>(last)]->Press();
  EXPECT_EQ(player->currentColorCode, last);
  tones[0]->Press();
  EXPECT_EQ(player->currentColorCode, 0);
  salon->OnClickClose();
}

}  // namespace
