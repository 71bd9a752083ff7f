// The level screens' buttons (and the start screen's, where a level begins) in every language: each
// label stays on one line inside its button, as the longest translation decides (a two-line label at
// the button size spills over the button's edges).
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/Localization.h"
#include "engine/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/Style.h"
#include "screens/level/BoardScreens.h"
#include "screens/level/LevelScreens.h"
#include "screens/level/RatingScreens.h"
#include "screens/lobby/StartScreen.h"

using namespace screens_test;
namespace ui = engine::ui;

namespace {

TEST(LevelScreenLabels, EveryButtonLabelKeepsToOneLineInEveryLanguage) {
  Game g;
  ASSERT_TRUE(g.WaitForLocales());
  DataManager* data = g.rt.CreateObject("Data")->AddComponent<DataManager>();
  screens::BuildLevelScreens(g.rt, *g.ui, data, nullptr);
  screens::BuildRatingScreens(g.rt, *g.ui, data);
  screens::BuildBoardScreens(g.rt, *g.ui, data);
  screens::BuildCanvasStart(g.rt, *g.ui, data);
  const CanvasID screens[] = {CanvasID::CanvasStart,           CanvasID::CanvasGameplay,
                              CanvasID::CanvasRatePerformance, CanvasID::CanvasEnd,
                              CanvasID::CanvasLeaderBoard,     CanvasID::CanvasCabin,
                              CanvasID::CanvasHairSalon,       CanvasID::CanvasSkinSalon};
  // Every button shown, the ones a level shows later (cabin, skip) too, so their texts follow the
  // language; screens that build buttons as they open are gathered again each time.
  auto labels = [&] {
    std::vector<ui::Text*> texts;
    for (CanvasID id : screens) {
      UICanvas* screen = g.ui->Screen<UICanvas>(id);
      if (!screen) {
        ADD_FAILURE() << ToString(id);
        continue;
      }
      screen->gameObject()->SetActive(true);
      for (ui::Button* b : screen->gameObject()->GetComponentsInChildren<ui::Button>(true)) {
        b->gameObject()->SetActive(true);
        for (ui::Text* t : b->gameObject()->GetComponentsInChildren<ui::Text>(true)) texts.push_back(t);
      }
    }
    return texts;
  };
  labels();
  auto& loc = g.rt.Extension<engine::Localization>();
  for (const char* locale : {"en", "vi", "fil", "id", "pt-BR"}) {
    SCOPED_TRACE(locale);
    loc.SetSelectedLocale(locale);
    g.rt.Frame(kFrame);
    const std::vector<ui::Text*> texts = labels();
    ASSERT_FALSE(texts.empty());
    for (ui::Text* t : texts) {
      if (t->GetText().empty()) continue;
      const std::string& button = t->gameObject()->transform().parent()->gameObject()->name;
      const ui::Rect box = t->rectTransform()->rect();
      // The lobby's side buttons, set small, may take a second line; every label keeps all its lines.
      if (t->fontSize >= style::kButtonLabelSize)
        EXPECT_LE(t->preferredWidth(), box.width + 0.01f)
            << button << ": \"" << t->GetText() << "\" needs " << t->preferredWidth()
            << " units, its box has " << box.width;
      EXPECT_LE(t->preferredHeight(), box.height + 0.01f)
          << button << ": \"" << t->GetText() << "\" needs " << t->preferredHeight()
          << " units of height, its box has " << box.height;
    }
  }
}

}  // namespace
