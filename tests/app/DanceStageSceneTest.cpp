/*
 * Opens the dance stage scene with the packaged garments and drives it as a user would, by typing
 * an id and pressing Space. The test runs in one sequence: wait for the garments, check the first
 * outfit, change clothes twice, then start the dance. Each outfit check builds on the clothes left
 * by the step before.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/Options.h"
#include "catalogue/Item.h"
#include "characters/DanceStage.h"
#include "engine/Animation.h"
#include "engine/Content.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Timeline.h"
#include "engine/backend/Backend.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "game/DanceStageScene.h"
#include "game/Scenes.h"

namespace {
constexpr float kStep = 1.0f / 60.0f;

// Collects the ids of the garments switched on, skipping empty entries. Being a set, it ignores
// order and hides a garment shown twice.
std::set<int> ShownIds(const SetAnimInToPlayer& figure) {
  std::set<int> out;
  for (const auto& item : figure.itemObjects)
    if (item && item->gameObject()->activeSelf()) out.insert(item->itemId);
  return out;
}
}  // namespace

TEST(DanceStageOption, OpensTheStageInsteadOfTheGame) {
  EXPECT_TRUE(app::ParseOptions({"--dance-stage", "--headless"}).options.danceStage);
  EXPECT_FALSE(app::ParseOptions({"--headless"}).options.danceStage);
}

// The stage scene carries the packaged garments, dresses by typed id and dances on Space.
TEST(DanceStageScene, ThePreviewFigureWearsThePackagedGarmentsAndDances) {
  engine::TestLogSink log;
  engine::Runtime rt{1};
  rt.application.contentPath = RUNWAY_CONTENT_DIR;
  rt.content().SetWaitForWorkers(true);
  game::RegisterScenes(rt);
  rt.LoadScene(game::kDanceStageScene);
  auto* figure = rt.FindObjectOfType<SetAnimInToPlayer>();
  ASSERT_NE(figure, nullptr);
  // Garments arrive over several frames, so this waits for the full count for at most 5 s. The
  // assertion after it catches a timeout.
  for (int i = 0; i < 60 * 5 && figure->itemObjects.size() < game::DanceStageGarments().size(); ++i)
    rt.Frame(kStep);
  ASSERT_EQ(figure->itemObjects.size(), game::DanceStageGarments().size());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no garment"), 0);
  // The first shirt, skirt, shoes and scarf show; the dresses wait.
  EXPECT_EQ(ShownIds(*figure), (std::set<int>{7310, 2912, 810, 1612}));
  EXPECT_EQ(figure->AdvancedDresss.size(), 2u);

  ASSERT_TRUE(figure->inputId);
  figure->inputId->SetText("1110");
  figure->DressItem();
  // Dress 1110 takes the place of shirt 7310 and skirt 2912, while shoes 810 and scarf 1612 stay
  // on.
  EXPECT_EQ(ShownIds(*figure), (std::set<int>{1110, 810, 1612}));
  figure->inputId->SetText("7313");
  figure->DressItem();
  // Shirt 7313 removes the dress, and skirt 2912 comes back without being typed.
  EXPECT_EQ(ShownIds(*figure), (std::set<int>{7313, 2912, 810, 1612}));

  auto* stage = rt.FindObjectOfType<DancingManager>();
  ASSERT_NE(stage, nullptr);
  auto& keys = rt.Extension<engine::Keyboard>();
  // The key has to be down while a frame runs for the stage to see it, so it is released only
  // after that frame.
  keys.Press(engine::keycodes::Space);
  rt.Frame(kStep);
  keys.Release(engine::keycodes::Space);
  EXPECT_EQ(stage->director->state(), engine::PlayState::Playing);
  // 70 frames are about 1.2 s, time for the figures to reach the dancing state after the timeline
  // starts.
  for (int i = 0; i < 70; ++i) rt.Frame(kStep);
  EXPECT_EQ(figure->_anim->currentStateName(), "Dancing");
  for (auto& dancer : stage->enemieDancings) EXPECT_EQ(dancer->anim->currentStateName(), "Dancing");
  // A shirt without an animator passes, as there is no state to compare.
  EXPECT_EQ(figure->itemAdvancedShirt->anim ? figure->itemAdvancedShirt->anim->currentStateName() : "Dancing",
            "Dancing");
}
