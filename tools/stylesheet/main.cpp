// runway-style-sheet: draws the screens' style sheet (palette, type, buttons in their states, switches,
// every icon, a settings-like panel) in a 540 x 960 window and saves it as a PNG, the picture in
// docs/screens-style.md. Needs a display (xvfb-run where there is none).
//
//   runway-style-sheet [--out FILE] [--gles]     (default docs/screens/style-sheet.png)
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/Style.h"

using namespace engine;

namespace {

// Left-aligned in the softer ink. The text is returned so that a caller can adjust it, as the
// swatches do to centre theirs.
ui::Text* Caption(ui::RectTransform& parent, const std::string& text, Vector2 at, float width = 960) {
  ui::Text* t =
      ui::CreateText("Caption", parent, text, {.position = at, .size = {width, 44}}, style::kSmallSize);
  t->alignment = TextAnchor::MiddleLeft;
  t->color = style::Colors().inkSoft;
  return t;
}

void BuildSheet(Runtime& rt) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasStyleSheet");
  ui::RectTransform& root = *ui::CanvasRect(*canvas);
  const style::Palette& c = style::Colors();
  // Anchored to the corners of the root rather than placed in the safe area, so the backdrop also
  // covers the margins outside that area.
  ui::CreateImage("Backdrop", root, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}}, c.backdrop);
  ui::RectTransform& safe = *style::SafeArea(root);

  // The sizes 68 and 44 in these two lines are plain text; they have to be edited by hand when the
  // style's sizes change.
  style::Title(safe, "Title", "Runway style — Title 68", {.position = {0, 840}, .size = {984, 90}});
  style::Body(safe, "Body", "Body 44: Tiếng Việt, Filipino, Português — reads at 540 × 960.",
              {.position = {0, 750}, .size = {984, 110}});

  // Palette swatches, two rows.
  const std::pair<const char*, Color> swatches[] = {{"primary", c.primary}, {"secondary", c.secondary},
                                                    {"gold", c.gold},       {"good", c.good},
                                                    {"warn", c.warn},       {"ink", c.ink},
                                                    {"panel", c.panel},     {"row", c.row}};
  // The 8 matches the length of the list above, so a new swatch needs both changed. Four go in a
  // row, at x = -369, -123, 123 and 369; swatch 5 lands at (-123, 535).
  for (int i = 0; i < 8; ++i) {
    float x = -369 + static_cast<float>(i % 4) * 246, y = 650 - static_cast<float>(i / 4) * 115;
    ui::Image* s =
        ui::CreateImage(swatches[i].first, safe, {.position = {x, y}, .size = {64, 64}}, swatches[i].second);
    // The row skin gives the swatch its shape, and the colour passed at creation tints it. Slicing
    // keeps the corners from stretching.
    s->sprite = style::SkinSprite(style::Skin::Row);
    s->type = ui::Image::Type::Sliced;
    // A width of 230 stays below the 246 between columns, so neighbouring names don't run into one
    // another.
    Caption(safe, swatches[i].first, {x, y - 50}, 230)->alignment = TextAnchor::MiddleCenter;
  }

  Caption(safe, "Buttons: normal, pressed, disabled", {0, 430});
  style::PrimaryButton(safe, "btnPrimary", "Play", {.position = {-250, 330}});
  style::SecondaryButton(safe, "btnSecondary", "Shop", {.position = {250, 330}});
  ui::Button* pressed = style::PrimaryButton(safe, "btnPressed", "Pressed", {.position = {-250, 170}});
  // The pressed face as a tap shows it, held for the picture.
  pressed->transition = ui::Selectable::Transition::None;
  // The unchecked cast relies on PrimaryButton making an Image its target graphic. The transition
  // is switched off first so that the button's own state handling doesn't replace this sprite.
  static_cast<ui::Image*>(pressed->targetGraphic.get())->sprite =
      style::SkinSprite(style::Skin::PrimaryPressed);
  ui::Button* disabled = style::PrimaryButton(safe, "btnDisabled", "Disabled", {.position = {250, 170}});
  // Unlike the pressed face, which is set by hand, the disabled look comes from really disabling
  // the button through the style helper.
  style::SetInteractable(*disabled, false);

  Caption(safe, "Icons (drawn in code), icon buttons and switches", {0, 40});
  // Running up to Count lets a new icon appear here without a change, as long as Count stays last
  // and the values have no gaps. Icon 10 lands at (-180, -160). A third row would fall at y =
  // -270, on the buttons at -290, so the layout has room for 16.
  for (int i = 0; i < static_cast<int>(style::Icon::Count); ++i) {
    auto icon = static_cast<style::Icon>(i);
    float x = -420 + static_cast<float>(i % 8) * 120, y = -50 - static_cast<float>(i / 8) * 110;
    ui::Image* tile = style::Row(safe, "Tile", {.position = {x, y}, .size = {96, 96}});
    tile->color = c.secondary;
    style::IconImage(*tile->rectTransform(), style::IconName(icon), icon, {.size = {64, 64}}, Color::White());
  }
  style::IconButton(safe, "btnClose", style::Icon::Close, {.position = {-420, -290}});
  style::IconButton(safe, "btnSettings", style::Icon::Settings, {.position = {-290, -290}});
  style::Switch(safe, "switchOn", {.position = {-120, -290}}, true);
  style::Switch(safe, "switchOff", {.position = {60, -290}}, false);

  // A settings-like panel.
  ui::Image* panel = style::Panel(safe, "Panel", {.position = {0, -630}, .size = {900, 560}});
  // What follows is placed in the panel's own space, so moving the panel takes its contents along.
  ui::RectTransform& p = *panel->rectTransform();
  style::Title(p, "PanelTitle", "Settings", {.position = {0, 200}, .size = {700, 90}});
  // The two switch rows are 130 apart, so a row height of 130 or more would make them touch.
  style::SwitchRow(p, "rowSound", style::Icon::SoundOn, "Sound",
                   {.position = {0, 85}, .size = {780, style::kRowHeight}}, true);
  style::SwitchRow(p, "rowMusic", style::Icon::Music, "Music",
                   {.position = {0, -45}, .size = {780, style::kRowHeight}}, false);
  style::SecondaryButton(p, "btnLanguage", "Language",
                         {.position = {0, -185}, .size = {500, style::kButtonHeight}});
  style::IconButton(p, "btnClose", style::Icon::Close, style::TopRightCorner());
}

}  // namespace

// Exits with 0 once the picture is saved, 1 when there is no window or the picture can't be saved,
// and 2 on bad arguments. An --out with no file after it counts as a bad argument.
int main(int argc, char** argv) {
  std::string out = "docs/screens/style-sheet.png";
  bool gles = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--gles"))
      gles = true;
    else {
      std::fprintf(stderr, "usage: runway-style-sheet [--out FILE] [--gles]\n");
      return 2;
    }
  }
  // Declared before the window, so it is destroyed after it: the window was created with a
  // reference to this runtime.
  Runtime rt(1);
  std::string why;
  auto window = SdlBackend::Create(rt, {.vsync = false, .forceGles = gles}, &why);
  if (!window) {
    std::fprintf(stderr, "runway-style-sheet: no window: %s\n", why.c_str());
    return 1;
  }
  AttachBackend(rt, *window);
  BuildSheet(rt);
  // Ten fixed steps, a sixth of a second of the runtime's time however fast the machine is. They
  // come before the counts and the screenshot, which both report on what has been drawn.
  for (int i = 0; i < 10; ++i) rt.Frame(1.0f / 60);
  const RenderStats& s = window->stats();
  std::printf("runway-style-sheet: %d draw calls, %d UI graphics, %d glyphs, %d atlas pages\n", s.drawCalls,
              s.uiGraphics, s.uiGlyphs, s.atlasPages);
  return window->SaveScreenshot(out) ? 0 : 1;
}
