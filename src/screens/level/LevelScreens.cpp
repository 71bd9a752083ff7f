/*
 * Builds four level screens in code: gameplay, the hair and skin salons, and the cabin.
 * BuildLevelScreens calls one builder per screen and registers each result with the UIManager. A
 * builder creates a canvas, adds the screen component, lays out the widgets, stores them in the
 * component's fields, connects the buttons to its handlers and leaves the canvas inactive. Counter
 * and ThemeBand supply pieces used on several screens, and BuildSalonPanel the frame both salons
 * share. The skin tones are the exception to this order: their buttons are made later, by a
 * function stored on the screen.
 */
#include "screens/level/LevelScreens.h"

#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "save/DataManager.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "engine/render/Material.h"
#include "screens/level/CanvasCabin.h"
#include "screens/level/CanvasGameplay.h"
#include "screens/level/CanvasHairSalon.h"
#include "screens/level/CanvasSkinSalon.h"

namespace screens {
namespace {

namespace ui = engine::ui;
using style::Localized;
using style::LocalizeLabel;

}  // namespace

// Sizes everything from `place`. For 300 by 100 the icon is 84 square and centred at x -92, so it
// ends at -50; the value is 176 wide and centred at 50, so it starts at -38 and clears the icon.
// Only the text is returned, since that is the part a screen updates.
ui::Text* Counter(ui::RectTransform& parent, const std::string& name, style::Icon icon, const ui::Place& place,
                  engine::Color iconColor) {
  ui::Image* pill = ui::CreateImage(name, parent, place, engine::Color{1, 1, 1, 0.92f});
  pill->sprite = style::SkinSprite(style::Skin::Pill);
  pill->type = ui::Image::Type::Sliced;
  // The pill and its icon are for display only, so they are kept from catching taps.
  pill->raycastTarget = false;
  ui::RectTransform& p = *pill->rectTransform();
  const float h = place.size.y;
  style::IconImage(p, "Icon", icon, {.position = {-place.size.x / 2 + h / 2 + 8, 0}, .size = {h - 16, h - 16}},
                   iconColor)
      ->raycastTarget = false;
  ui::Text* text = style::Title(p, "Value", "0", {.position = {h / 2, 0}, .size = {place.size.x - h - 24, h}});
  text->alignment = ui::TextAnchor::MiddleCenter;
  return text;
}

// The icon sits at the left and the name takes the rest. For 620 by 96 the icon is 80 square and
// spans -292 to -212, and the name is 484 wide and begins at -194. `titleSize` picks the Title
// style for the name instead of Body.
ThemeBandParts ThemeBand(ui::RectTransform& parent, const ui::Place& place, bool titleSize) {
  ui::Image* band = style::Row(parent, "Theme", place);
  band->raycastTarget = false;
  ui::RectTransform& b = *band->rectTransform();
  const float h = place.size.y;
  ui::Image* icon = ui::CreateImage("IconTheme", b, {.position = {-place.size.x / 2 + h / 2 + 10, 0}, .size = {h - 16, h - 16}},
                                    engine::Color::White());
  // Theme pictures need not be square, so they are fitted into the square without stretching.
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  const ui::Place namePlace{.position = {h / 2, 0}, .size = {place.size.x - h - 40, h - 6}};
  ui::Text* name = titleSize ? style::Title(b, "ThemeText", "", namePlace) : style::Body(b, "ThemeText", "", namePlace);
  // ShowLevelTheme looks for this component and hands it the theme's key; the name is empty until
  // then.
  name->gameObject()->AddComponent<engine::LocalizedText>();
  return {icon, name};
}

// Lays out the gameplay overlay, then the showcase question over it. Data and configuration are
// stored on the screen as given.
CanvasGameplay* BuildCanvasGameplay(engine::Runtime& rt, DataManager* data, GameConfig* config) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasGameplay", ui::RenderMode::ScreenSpaceOverlay, kGameplayOrder);
  engine::SceneObject* root = canvas->gameObject();
  // The controls hang under the safe area, while the popup's dim layer further down is attached to
  // the full canvas, so that it covers the edges too.
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
  auto* screen = root->AddComponent<CanvasGameplay>();
  screen->data = data;
  screen->config = config;

  // Top band: gold at the left, the countdown in the middle, the settings at the right.
  const ui::Place top{.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}};
  // Each place starts as a copy of `top`, so x counts from the middle and y from the top edge.
  // Gold spans -490 to -190 and the timer -120 to 120, which leaves them apart.
  ui::Place goldPlace = top;
  goldPlace.position = {-340, -70};
  goldPlace.size = {300, 100};
  screen->goldTxt = Counter(*safe, "Gold", style::Icon::Coin, goldPlace, engine::Color::White());
  ui::Place timerPlace = top;
  timerPlace.position = {0, -70};
  timerPlace.size = {240, 100};
  screen->timerText = Counter(*safe, "Timer", style::Icon::Clock, timerPlace, style::Colors().primary);
  ui::Place settingsPlace = top;
  settingsPlace.position = {400, -70};
  settingsPlace.size = {style::kIconButtonSize, style::kIconButtonSize};
  ui::Button* settings = style::IconButton(*safe, "btnSetting", style::Icon::Settings, settingsPlace);
  // The screen is passed to the listener as its argument, so the lambda captures no pointer to it.
  settings->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickSetting(); });

  // The theme under it.
  ui::Place themePlace = top;
  themePlace.position = {0, -190};
  themePlace.size = {620, 96};
  const ThemeBandParts theme = ThemeBand(*safe, themePlace, true);
  screen->iconTheme = theme.icon;
  screen->themeTxt = theme.name;

  // The two optional buttons on the right edge, wide enough for the longest translation on one line,
  // under the theme and above the player's figure in the middle of the screen.
  const ui::Place right{.anchorMin = {1, 0.5f}, .anchorMax = {1, 0.5f}};
  // Measured from the right edge: 420 wide and centred at -230, a button ends 20 short of the
  // edge. The heights 440 and 300 with 120 tall buttons leave 20 between the two.
  ui::Place showcasePlace = right;
  showcasePlace.position = {-230, 440};
  showcasePlace.size = {420, 120};
  ui::Button* showcase = style::PrimaryButton(*safe, "btnShowcase", "", showcasePlace);
  LocalizeLabel(*showcase, "ui_showcase");
  showcase->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickShowcase(); });
  screen->showcaseBtn = showcase->gameObject();
  ui::Place cabinPlace = right;
  cabinPlace.position = {-230, 300};
  cabinPlace.size = {420, 120};
  ui::Button* cabin = style::SecondaryButton(*safe, "btnCabin", "", cabinPlace);
  LocalizeLabel(*cabin, "ui_cabin");
  cabin->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnCabinClick(); });
  screen->cabinBtn = cabin->gameObject();
  // The cabin button starts hidden, so it must be activated through cabinBtn before it can be
  // used.
  cabin->gameObject()->SetActive(false);

  // The showcase question.
  ui::Image* dim = style::Dim(*ui::CanvasRect(*canvas), "ShowcasePopup");
  ui::RectTransform& popup = *dim->rectTransform();
  ui::Image* panel = style::Panel(popup, "Panel", {.size = {860, 560}});
  ui::RectTransform& p = *panel->rectTransform();
  Localized(style::Body(p, "Ask", "", {.position = {0, 90}, .size = {760, 220}}), "ui_showcase_ask");
  ui::Button* yes = style::PrimaryButton(p, "btnYes", "", {.position = {190, -160}, .size = {320, 130}});
  LocalizeLabel(*yes, "ui_yes");
  // Both answers go to the same handler and differ only in the flag.
  yes->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickYesNo(true); });
  ui::Button* no = style::SecondaryButton(p, "btnNo", "", {.position = {-190, -160}, .size = {320, 130}});
  LocalizeLabel(*no, "ui_no");
  no->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickYesNo(false); });
  screen->showcasePopup = dim->gameObject();
  dim->gameObject()->SetActive(false);

  // Done last, when the widgets and listeners are in place; the screen is returned hidden.
  root->SetActive(false);
  return screen;
}

namespace {

// The salons' colours: natural shades first, then the bold ones.
constexpr const char* kHairColours[] = {"#2B1B17", "#5A3825", "#8E5B34", "#C68B59", "#E8CF9B",
                                        "#D94F70", "#8E6FD8", "#3B7DD8", "#3FB68B", "#EDEDED"};

// A salon's panel at the bottom of the screen (the close-up of the figure stays in view above it):
// title, theme and frozen countdown, a prompt, and a close button on the corner.
struct SalonPanel {
  // Parent of the swatches; SwatchPlace gives positions relative to it.
  ui::RectTransform* panel;
  ui::Text* title;
  ui::Text* timer;
  ui::Image* icon;
  ui::Button* close;
};

// Builds what the two salons have in common and returns the parts each must store itself. The
// close button comes back without a listener, because its handler belongs to the particular
// screen. The panel is centred 380 above the bottom and 700 high, so it covers 30 to 730.
SalonPanel BuildSalonPanel(ui::RectTransform& safe, const char* titleKey, const char* promptKey) {
  ui::Image* panel = style::Panel(safe, "Panel", {.position = {0, 380}, .size = {980, 700}, .anchorMin = {0.5f, 0},
                                                  .anchorMax = {0.5f, 0}});
  ui::RectTransform& p = *panel->rectTransform();
  Localized(style::Title(p, "Heading", "", {.position = {0, 270}, .size = {700, 96}}), titleKey);
  const ThemeBandParts theme = ThemeBand(p, {.position = {-110, 170}, .size = {560, 84}}, false);
  ui::Image* icon = theme.icon;
  ui::Text* title = theme.name;
  ui::Text* timer = Counter(p, "Timer", style::Icon::Clock, {.position = {330, 170}, .size = {220, 84}},
                            style::Colors().primary);
  ui::Text* prompt = Localized(style::Body(p, "Prompt", "", {.position = {0, 80}, .size = {880, 70}}), promptKey);
  prompt->color = style::Colors().inkSoft;
  ui::Button* close = style::IconButton(p, "btnClose", style::Icon::Close, style::TopRightCorner());
  return {&p, title, timer, icon, close};
}

// A round colour swatch button.
ui::Button* Swatch(ui::RectTransform& parent, const std::string& name, engine::Vector2 position, engine::Color colour) {
  ui::Button* b = style::SecondaryButton(parent, name, "", {.position = position, .size = {150, 150}});
  if (auto* image = b->gameObject()->GetComponent<ui::Image>()) {
    image->sprite = style::SkinSprite(style::Skin::Knob);
    // The knob is drawn whole; the button's own image mode is replaced along with its sprite.
    image->type = ui::Image::Type::Simple;
    image->color = colour;
  }
  return b;
}

// Centres each full row on x 0, with 176 between centres, so 150 wide swatches stand 26 apart.
// With five per row, index 7 is row 1, column 2 and lands at (0, -236). `perRow` must not be 0, as
// it is a divisor.
engine::Vector2 SwatchPlace(int i, int perRow) {
  const int row = i / perRow, col = i % perRow;
  return {(static_cast<float>(col) - (static_cast<float>(perRow) - 1) / 2) * 176, -60 - static_cast<float>(row) * 176};
}

}  // namespace

// Makes one swatch per entry of kHairColours. The ten colours form two rows of five, the lower
// ending at y -311, inside the panel's half height of 350.
CanvasHairSalon* BuildCanvasHairSalon(engine::Runtime& rt) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasHairSalon", ui::RenderMode::ScreenSpaceOverlay, kSalonOrder);
  auto* screen = canvas->gameObject()->AddComponent<CanvasHairSalon>();
  SalonPanel panel = BuildSalonPanel(*style::SafeArea(*ui::CanvasRect(*canvas)), "ui_hair_salon", "ui_hair_pick");
  screen->titleTxt = panel.title;
  screen->timerText = panel.timer;
  screen->iconTheme = panel.icon;
  int i = 0;
  for (const char* hex : kHairColours) {
    ui::Button* b = Swatch(*panel.panel, std::string("Hair") + hex, SwatchPlace(i++, 5),
                           ui::ParseColor(hex).value_or(engine::Color::White()));
    // The same string tints the button and goes to OnClickHairColor, so the swatch shows the
    // colour that will be applied. The listener keeps its own copy.
    const std::string colour = hex;
    b->onClick.AddListener(*screen, [colour](CanvasHairSalon& s) { s.OnClickHairColor(colour); });
  }
  panel.close->onClick.AddListener(*screen, [](CanvasHairSalon& s) { s.OnClickClose(); });
  // Points at the close button, whose handler also restarts time.
  screen->backButton = panel.close;
  canvas->gameObject()->SetActive(false);
  return screen;
}

// Same frame as the hair salon, but the swatches are left to a stored function, because the tones
// may not be loaded when this runs.
CanvasSkinSalon* BuildCanvasSkinSalon(engine::Runtime& rt, GameConfig* config) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasSkinSalon", ui::RenderMode::ScreenSpaceOverlay, kSalonOrder);
  auto* screen = canvas->gameObject()->AddComponent<CanvasSkinSalon>();
  SalonPanel panel = BuildSalonPanel(*style::SafeArea(*ui::CanvasRect(*canvas)), "ui_skin_salon", "ui_skin_pick");
  screen->titleTxt = panel.title;
  screen->timerText = panel.timer;
  screen->iconTheme = panel.icon;
  // The stored function runs long after this builder has returned, so it holds handles and tests
  // them at that point; if either is empty, no swatches are made.
  engine::Handle<ui::RectTransform> swatches(panel.panel);
  engine::Handle<GameConfig> tonesFrom(config);
  screen->buildSwatches = [swatches, tonesFrom](CanvasSkinSalon& salon) {
    if (!swatches || !tonesFrom) return;
    const auto& tones = tonesFrom->listSkinMat;
    // The tone count is also the row length, so the tones form a single row. Five of them reach
    // 427 to each side, within the panel's half width of 490. With no tones the loop does not run
    // and SwatchPlace never divides by 0.
    for (size_t i = 0; i < tones.size(); ++i) {
      ui::Button* b = Swatch(*swatches, "Skin" + std::to_string(i),
                             SwatchPlace(static_cast<int>(i), static_cast<int>(tones.size())),
                             tones[i] ? tones[i]->GetColor("_Color") : engine::Color::White());
      // The position in listSkinMat is what OnClickSkinColor expects. It is captured by value,
      // because the loop variable is gone by the time of the tap.
      const int index = static_cast<int>(i);
      b->onClick.AddListener(salon, [index](CanvasSkinSalon& s) { s.OnClickSkinColor(index); });
    }
  };
  panel.close->onClick.AddListener(*screen, [](CanvasSkinSalon& s) { s.OnClickClose(); });
  screen->backButton = panel.close;
  canvas->gameObject()->SetActive(false);
  return screen;
}

// Builds the cabin with its own gold counter and settings button, and a tall panel holding the
// verdict board. The panel is centred 540 above the bottom and 1040 high, so it covers 20 to 1060.
CanvasCabin* BuildCanvasCabin(engine::Runtime& rt, DataManager* data) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasCabin", ui::RenderMode::ScreenSpaceOverlay, kSalonOrder);
  auto* screen = canvas->gameObject()->AddComponent<CanvasCabin>();
  screen->data = data;
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
  screen->goldTxt = Counter(*safe, "Gold", style::Icon::Coin, {.position = {-340, -70}, .size = {300, 100},
                                                                .anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}},
                            engine::Color::White());
  ui::Button* settings = style::IconButton(*safe, "btnSetting", style::Icon::Settings,
                                           {.position = {400, -70}, .size = {112, 112}, .anchorMin = {0.5f, 1},
                                            .anchorMax = {0.5f, 1}});
  settings->onClick.AddListener(*screen, [](CanvasCabin& s) { s.OnClickSetting(); });

  ui::Image* panel = style::Panel(*safe, "Panel", {.position = {0, 540}, .size = {1000, 1040}, .anchorMin = {0.5f, 0},
                                                   .anchorMax = {0.5f, 0}});
  ui::RectTransform& p = *panel->rectTransform();
  Localized(style::Title(p, "Heading", "", {.position = {0, 440}, .size = {700, 96}}), "ui_cabin");
  const ThemeBandParts theme = ThemeBand(p, {.position = {-120, 350}, .size = {580, 84}}, false);
  screen->iconTheme = theme.icon;
  screen->titleTxt = theme.name;
  screen->timerText = Counter(p, "Timer", style::Icon::Clock, {.position = {340, 350}, .size = {220, 84}},
                              style::Colors().primary);

  // The verdict board: two columns of categories, each row its name and one of three verdicts.
  static constexpr const char* kNames[] = {"hat", "shirt", "dress", "skirt", "shoe", "hair",
                                           "wing", "glass", "neck",  "bag",   "emotion"};
  const style::Palette& colors = style::Colors();
  // kNames, kCategories and board share the index i, so a category that is added or moved needs
  // its name at the same place in kNames. The name also forms the key: "hat" gives "ui_cat_hat".
  for (size_t i = 0; i < CanvasCabin::kCategories.size(); ++i) {
    // Even indexes go left and odd ones right, two to a line. Index 5 lands at (240, 58); index 10
    // is alone on the last line at (-240, -230), above the exit button.
    const float x = i % 2 == 0 ? -240.f : 240.f;
    const float y = 250.f - static_cast<float>(i / 2) * 96.f;
    ui::Image* group = style::Row(p, std::string("group") + kNames[i], {.position = {x, y}, .size = {470, 84}});
    group->raycastTarget = false;
    ui::RectTransform& g = *group->rectTransform();
    ui::Text* name =
        Localized(style::Body(g, "Name", "", {.position = {-95, 0}, .size = {250, 80}}), std::string("ui_cat_") + kNames[i]);
    name->alignment = ui::TextAnchor::MiddleLeft;
    name->fontSize = 36;
    // The three verdicts of a row lie on the same spot, so no more than one should be active at a
    // time; each starts hidden. The lambda captures by reference and is used only within this pass
    // of the loop.
    auto verdict = [&](const char* suffix, const char* key, engine::Color color) {
      ui::Text* t = Localized(style::Body(g, std::string(kNames[i]) + suffix, "", {.position = {118, 0}, .size = {200, 80}}), key);
      t->fontSize = 36;
      t->alignment = ui::TextAnchor::MiddleRight;
      t->color = color;
      t->gameObject()->SetActive(false);
      return t->gameObject();
    };
    CanvasCabin::Verdicts& v = screen->board[i];
    v.group = group->gameObject();
    v.perfect = verdict("Perfect", "ui_verdict_perfect", colors.primary);
    v.notBad = verdict("NotBad", "ui_verdict_good", colors.good);
    v.empty = verdict("Empty", "ui_verdict_empty", colors.inkSoft);
    // The row is hidden separately from its verdicts, so showing a result takes two activations:
    // the group and one verdict.
    group->gameObject()->SetActive(false);
  }
  ui::Button* exit = style::PrimaryButton(p, "btnExit", "", {.position = {0, -420}, .size = {480, 130}});
  LocalizeLabel(*exit, "ui_continue");
  exit->onClick.AddListener(*screen, [](CanvasCabin& s) { s.OnExitClick(); });
  // The continue button also serves as the screen's backButton, so both lead to OnExitClick.
  screen->backButton = exit;
  canvas->gameObject()->SetActive(false);
  return screen;
}

// Each screen is registered under its own CanvasID, the key by which OpenCanvas is asked for it,
// so a new screen here needs both a builder and an ID.
void BuildLevelScreens(engine::Runtime& rt, UIManager& manager, DataManager* data, GameConfig* config) {
  manager.Register(CanvasID::CanvasGameplay, BuildCanvasGameplay(rt, data, config));
  manager.Register(CanvasID::CanvasHairSalon, BuildCanvasHairSalon(rt));
  manager.Register(CanvasID::CanvasSkinSalon, BuildCanvasSkinSalon(rt, config));
  manager.Register(CanvasID::CanvasCabin, BuildCanvasCabin(rt, data));
}

}  // namespace screens
