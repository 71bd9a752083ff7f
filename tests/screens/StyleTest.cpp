/*
 * Paints the styled pieces of the screens and checks them in three ways: as raw pixels, as widgets
 * driven by pointer input, and as batches counted by a headless backend. The fixture owns a
 * runtime with a 1080 x 1920 screen and one canvas, and a test builds its widgets under that
 * canvas. Input goes through the event system and becomes visible only after a frame has run, so
 * the widget tests act, run frames and then read sprites, colours and positions. Sprites are
 * compared by pointer, which works because asking for the same icon or skin again gives the same
 * object.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/render/Texture.h"
#include "engine/render/UiAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/framework/Style.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class StyleTest : public testing::Test {
 protected:
  // The screen size is set before the canvas is made, so the canvas and the rects under it start
  // from 1080 x 1920 and the sums in the tests hold.
  StyleTest() {
    auto& screen = rt.Extension<ui::ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    root = ui::CanvasRect(*ui::CreateCanvas(rt, "Canvas"));
  }
  // Turns an offset from the middle of the screen into a pointer position: At({0, 400}) is (540,
  // 1360). It fits only the 1080 x 1920 size set above.
  static Vector2 At(Vector2 anchored) { return Vector2(540, 960) + anchored; }
  // Must stay declared before events, whose initialiser uses it; members are built in the order
  // they are declared.
  Runtime rt{1};
  ui::EventSystem& events = rt.Extension<ui::EventSystem>();
  ui::RectTransform* root;
};

// Mean opacity of a picture from 0 to 1. Alpha is the fourth byte of a pixel, hence the start at 3
// and the step of 4; a 2 x 2 picture with one opaque pixel gives 0.25. The size must not be zero.
double Coverage(const Texture& t) {
  double a = 0;
  for (size_t i = 3; i < t.rgba.size(); i += 4) a += t.rgba[i] / 255.0;
  return a / (t.width * t.height);
}

// Every picture is made in code and small enough to share the UI atlas with the glyphs, which is
// what lets a screen draw in a few calls.
TEST_F(StyleTest, IconsAndSkinsArePaintedDistinctAndFitTheAtlas) {
  UiAtlas atlas;
  // Holds whole pixel buffers, so the insert below fails when two icons come out identical byte
  // for byte.
  std::set<std::vector<uint8_t>> seen;
  for (int i = 0; i < static_cast<int>(style::Icon::Count); ++i) {
    auto icon = static_cast<style::Icon>(i);
    SCOPED_TRACE(style::IconName(icon));
    auto sprite = style::IconSprite(icon);
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(style::IconSprite(icon), sprite);  // painted once
    double cover = Coverage(*sprite->texture);
    EXPECT_GT(cover, 0.08);  // something to see
    EXPECT_LT(cover, 0.8);   // a shape, not a block
    EXPECT_TRUE(seen.insert(sprite->texture->rgba).second);
    // The same atlas takes the icons here and the skins below, so the check is that the whole set
    // fits together, not one picture at a time.
    EXPECT_NE(atlas.TextureEntry(sprite->texture), nullptr);
  }
  for (int i = 0; i < static_cast<int>(style::Skin::Count); ++i) {
    auto sprite = style::SkinSprite(static_cast<style::Skin>(i));
    SCOPED_TRACE(sprite->name);
    const Texture& t = *sprite->texture;
    // Nine-slice borders leave the picture's middle to stretch (the knob is not sliced).
    EXPECT_LE(sprite->border.x + sprite->border.z, t.width);
    EXPECT_LE(sprite->border.y + sprite->border.w, t.height);
    EXPECT_NE(atlas.TextureEntry(sprite->texture), nullptr);
  }
}

TEST_F(StyleTest, ButtonsShowPressedAndDisabledFacesAndDimTheirLabel) {
  ui::Button* b = style::PrimaryButton(*root, "btnPlay", "Play", {});
  auto* face = static_cast<ui::Image*>(b->targetGraphic.get());
  auto* label = b->gameObject()->transform().Find("Label")->gameObject()->GetComponent<ui::Text>();
  EXPECT_EQ(face->rectTransform()->rect().width, style::kButtonWidth);
  EXPECT_EQ(face->type, ui::Image::Type::Sliced);
  struct Step {
    const char* what;
    std::function<void()> act;
    style::Skin shows;
  };
  // The steps run in order on one button and build on each other: the drag needs the press before
  // it, and the last step ends the press made while the button was disabled.
  const Step steps[] = {
      {"normal", [] {}, style::Skin::Primary},
      {"held",
       [&] {
         events.PointerDown(At({0, 0}));
       },
       style::Skin::PrimaryPressed},
      {"dragged off",
       [&] {
         events.PointerMove(At({0, 400}));
       },
       style::Skin::Primary},
      {"released",
       [&] {
         events.PointerUp(At({0, 400}));
       },
       style::Skin::Primary},
      {"disabled", [&] { style::SetInteractable(*b, false); }, style::Skin::Disabled},
      {"a press while disabled",
       [&] {
         events.PointerDown(At({0, 0}));
       },
       style::Skin::Disabled},
      {"enabled",
       [&] {
         // The release comes while the button is still disabled, so no press is left over when it
         // is enabled again.
         events.PointerUp(At({0, 0})), style::SetInteractable(*b, true);
       },
       style::Skin::Primary},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // The face and the label are read after a frame, not straight after the input.
    rt.Frame(kFrame);
    EXPECT_EQ(face->sprite, style::SkinSprite(s.shows));
    EXPECT_EQ(label->color.a < 1, s.shows == style::Skin::Disabled);
    // The label sinks with the pressed face.
    float sink = label->rectTransform()->anchoredPosition().y;
    // The two bounds lie 4 units apart, so a label that stays put fails on one side or the other.
    if (s.shows == style::Skin::PrimaryPressed)
      EXPECT_LT(sink, 0.5f);
    else
      EXPECT_GT(sink, 4.5f);
  }
}

TEST_F(StyleTest, ASwitchSlidesItsKnobToTheSideItIsOn) {
  ui::Toggle* t = style::Switch(*root, "switch", {}, false);
  auto* knob = t->gameObject()->transform().Find("Knob")->gameObject()->GetComponent<ui::RectTransform>();
  // How far the knob's centre moves from the middle to either side. A switch of 100 x 40 would
  // give 30, leaving room for a knob 40 wide to touch the end.
  const float travel = (style::kSwitchSize.x - style::kSwitchSize.y) / 2;
  rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(knob->anchoredPosition().x, -travel);
  events.PointerDown(At({0, 0}));
  events.PointerUp(At({0, 0}));
  // One frame is enough to flip the state but not to finish the slide, so the knob must be
  // strictly between its two ends.
  rt.Frame(kFrame);
  EXPECT_TRUE(t->isOn());
  float x = knob->anchoredPosition().x;
  EXPECT_GT(x, -travel);  // on its way
  EXPECT_LT(x, travel);
  // Ten more frames, a sixth of a second, are what the slide may take; after them the knob must be
  // at the end itself, not just near it.
  for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(knob->anchoredPosition().x, travel);
  // Set from code without a notice (a screen showing a stored value): the knob follows.
  t->SetIsOnWithoutNotify(false);
  for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(knob->anchoredPosition().x, -travel);
}

TEST_F(StyleTest, TheSafeAreaKeepsItsMarginsFromEveryEdge) {
  ui::RectTransform* safe = style::SafeArea(*root);
  rt.Frame(kFrame);
  ui::Rect r = safe->rect();
  EXPECT_FLOAT_EQ(r.width, 1080 - 2 * style::kSafeMargin);
  EXPECT_FLOAT_EQ(r.height, 1920 - style::kSafeTop - style::kSafeMargin);
  // The top inset differs from the bottom one, so the centre moves by half the difference. With
  // 100 at the top and 40 at the bottom it would sit 30 below the middle.
  EXPECT_FLOAT_EQ(safe->anchoredPosition().y, -(style::kSafeTop - style::kSafeMargin) / 2);
}

// The settings screen's make-up, counted as the window batches it: everything shares the atlas.
TEST_F(StyleTest, AScreenOfStyledPiecesDrawsInAFewCalls) {
  HeadlessBackend headless;
  AttachBackend(rt, headless);
  headless.CountUi(true);
  style::Dim(*root);
  ui::Image* panel = style::Panel(*style::SafeArea(*root), "Panel", {.size = {940, 1340}});
  ui::RectTransform& p = *panel->rectTransform();
  style::Title(p, "Title", "Cài đặt", {.position = {0, 570}, .size = {700, 100}});
  // Rows go down from y = 430 in steps of 128 to -210, and alternate between on and off so that
  // both looks of the switch are in the count.
  for (int i = 0; i < 6; ++i)
    style::SwitchRow(p, "row" + std::to_string(i), style::Icon::Music, "Âm nhạc",
                     {.position = {0, 430 - 128.0f * i}, .size = {820, style::kRowHeight}}, i % 2 == 0);
  style::SecondaryButton(p, "a", "Ngôn ngữ", {.position = {-215, -410}});
  style::SecondaryButton(p, "b", "Quyền riêng tư", {.position = {215, -410}});
  style::PrimaryButton(p, "c", "Trang chủ", {.position = {0, -570}});
  style::IconButton(p, "btnClose", style::Icon::Close, style::TopRightCorner());
  rt.Frame(kFrame);
  rt.Frame(kFrame);
  // Keeps the draw call checks from passing on a screen that drew little or no text.
  EXPECT_GT(headless.uiStats().glyphs, 50);
  EXPECT_LE(headless.uiStats().drawCalls, 12);
  // The strict check: a second draw call fails here while the bound above still passes.
  EXPECT_EQ(headless.uiStats().drawCalls, 1);
}

}  // namespace
