// The feedback effects drawn by the renderer: coins and emoji over a full-screen panel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SdlTestSupport.h"
#include "characters/FeelingManager.h"
#include "engine/backend/sdl/ImageFile.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using sdltest::At;
using sdltest::Rgb;

namespace {

// The upper limit on blue keeps white and pale pixels from counting as coins.
bool Golden(const Rgb& c) { return c.r > 200 && c.g > 150 && c.b < 110; }
// The limits on red and green keep out white as well as deep blue and violet.
bool SadBlue(const Rgb& c) { return c.b > 200 && c.r < 170 && c.g > 150 && c.g < 210; }

// Walks every pixel and adds 1 for each one that passes the test.
int Count(const RgbaImage& img, bool (*test)(const Rgb&)) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += test(At(img, x, y));
  return n;
}

class SdlFeedback : public sdltest::WindowTest {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60);
  }
};

}  // namespace

TEST_F(SdlFeedback, CoinsAndEmojiShowOverAScreen) {
  OPEN_WINDOW_OR_SKIP();
  ui::Canvas* screen = ui::CreateCanvas(rt, "CanvasStart", ui::RenderMode::ScreenSpaceOverlay, 10);
  // Anchored to all four corners with no extra size, so it fills the screen. Its colour, about
  // (51, 38, 76) in bytes, passes neither colour test.
  ui::CreateImage("Background", *ui::CanvasRect(*screen),
                  {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}}, Color{0.2f, 0.15f, 0.3f, 1});
  auto* fm = rt.CreateObject("FeelingManager")->AddComponent<FeelingManager>();
  Frames(1);
  RgbaImage before = backend->Capture();
  // With no golden pixel beforehand, the ones counted later can only come from the effects.
  ASSERT_EQ(Count(before, Golden), 0);

  fm->GetGoldFx({270, 300, 0}, {100, 900, 0});
  fm->ShowEmotionFx({400, 400, 0}, false);
  // Two thirds of a second: the effects are caught while they are still running.
  Frames(40);
  RgbaImage img = backend->Capture();
  // Set this variable to a file path to keep the picture for a look; without it nothing is
  // written.
  if (const char* out = std::getenv("RUNWAY_FEEDBACK_SHOT")) WritePng(out, img);
  // 15 or more coins of ~23 pixels across, most of them still bunched near the start.
  EXPECT_GT(Count(img, Golden), 800);
  EXPECT_GT(Count(img, SadBlue), 1500);
}
