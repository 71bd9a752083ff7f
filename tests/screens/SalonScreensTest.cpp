/*
 * Runs the hair salon, the skin salon and the cabin in a real runtime and checks their countdown
 * text, their effect on the time scale, how they close and how the cabin board fills. A test
 * builds its own fixture, sets the player's state where it matters, opens a screen through the UI
 * manager and, where the result takes time, steps fixed frames before reading the widgets.
 */
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "characters/PlayerController.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/level/CanvasCabin.h"
#include "screens/level/CanvasHairSalon.h"
#include "screens/level/CanvasSkinSalon.h"
#include "screens/level/LevelScreens.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

using namespace screens_test;

namespace {

// The three screens that cover the overlay, with a bare player and a countdown frozen at 42.7 s.
struct Salons : Game {
  DataManager* data = nullptr;
  PlayerController* player = nullptr;
  float countdown = 42.7f;

  Salons() {
    data = rt.CreateObject("Data")->AddComponent<DataManager>();
    rt.CreateObject("MapManager")->AddComponent<MapManager>();
    player = rt.CreateObject("Player")->AddComponent<PlayerController>();
    // The lambda reads the field at each call, so the screens see its current value; it must not
    // be called once this fixture is gone.
    rt.Extension<LevelCalls>().countdown = [this] { return countdown; };
    screens::BuildLevelScreens(rt, *ui, data, nullptr);
    rt.Frame(kFrame);
  }
  ~Salons() { rt.time.timeScale = 1; }
  template <class T>
  T* Screen(CanvasID id) {
    return ui->Screen<T>(id);
  }
};

TEST(SalonScreens, EachShowsTheFrozenCountdownAndTheSalonsPauseTheGame) {
  struct Case {
    CanvasID id;
    bool pauses;
  };
  for (const Case& c : {Case{CanvasID::CanvasHairSalon, true}, Case{CanvasID::CanvasSkinSalon, true},
                        Case{CanvasID::CanvasCabin, false}}) {
    SCOPED_TRACE(ToString(c.id));
    Salons g;
    g.ui->OpenCanvas(c.id);
    Seconds(g.rt, 3.f);
    engine::ui::Text* timer = c.id == CanvasID::CanvasCabin ? g.Screen<CanvasCabin>(c.id)->timerText.get()
                              : c.id == CanvasID::CanvasHairSalon ? g.Screen<CanvasHairSalon>(c.id)->timerText.get()
                                                                  : g.Screen<CanvasSkinSalon>(c.id)->timerText.get();
    // 42.7 has to show as 42, so the fraction is cut; rounding would give 43.
    EXPECT_EQ(timer->GetText(), "42");
    EXPECT_EQ(g.rt.time.timeScale == 0, c.pauses);
  }
}

TEST(SalonScreens, AHairColourWithNoHairWornOnlyClicks) {
  Salons g;
  g.ui->OpenCanvas(CanvasID::CanvasHairSalon);
  // Drops whatever opening the screen recorded, so the exact comparison below covers the colour
  // click alone.
  g.calls.clear();
  g.Screen<CanvasHairSalon>(CanvasID::CanvasHairSalon)->OnClickHairColor("#D94F70");
  EXPECT_EQ(g.calls, std::vector<std::string>{"click"});
  EXPECT_FALSE(g.player->currentHair);
}

TEST(SalonScreens, ClosingASalonResumesTheGameAndReopensTheOverlay) {
  Salons g;
  // Starts hidden, so it can be open at the end only because closing the salon opened it.
  CountingScreen* gameplay = AddScreen(g.rt, *g.ui, CanvasID::CanvasGameplay, 10, false);
  g.ui->OpenCanvas(CanvasID::CanvasSkinSalon);
  g.Screen<CanvasSkinSalon>(CanvasID::CanvasSkinSalon)->OnClickClose();
  EXPECT_EQ(g.rt.time.timeScale, 1);
  EXPECT_TRUE(gameplay->isOpen());
  EXPECT_FALSE(g.ui->IsOpen(CanvasID::CanvasSkinSalon));
}

// With a dress and nothing else the board shows the dress in place of the top and the bottom, and
// every other category empty.
TEST(CabinBoard, ADressAloneStandsForTopAndBottomAndTheRestIsEmpty) {
  Salons g;
  g.player->dressType = static_cast<FullDressType>(1);
  g.ui->OpenCanvas(CanvasID::CanvasCabin);
  auto* cabin = g.Screen<CanvasCabin>(CanvasID::CanvasCabin);
  EXPECT_FALSE(cabin->Of(ItemType::Hat).group->activeSelf()) << "the board fills half a second after opening";
  // 0.6 s is 36 frames, just past the half second the board waits.
  Seconds(g.rt, 0.6f);
  for (ItemType category : CanvasCabin::kCategories) {
    SCOPED_TRACE(ToString(category));
    CanvasCabin::Verdicts& v = cabin->Of(category);
    const bool topOrBottom = category == ItemType::Shirt || category == ItemType::Skirt;
    EXPECT_EQ(v.group->activeSelf(), !topOrBottom);
    if (category == ItemType::FullDress) {
      // Either verdict passes: the test asks that the dress is judged, not how well.
      EXPECT_TRUE(v.perfect->activeSelf() || v.notBad->activeSelf());
      EXPECT_FALSE(v.empty->activeSelf());
    } else if (!topOrBottom) {
      EXPECT_TRUE(v.empty->activeSelf());
    }
  }
  g.ui->CloseCanvas(CanvasID::CanvasCabin);
  // No frame runs after the close, so closing itself has to hide the groups.
  for (CanvasCabin::Verdicts& v : cabin->board) EXPECT_FALSE(v.group->activeSelf());
}

}  // namespace
