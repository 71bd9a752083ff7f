/*
 * Lays out the settings panel and the language picker and fills the handles through which their
 * screen components reach the parts. The settings rows come from one table: SettingRow builds the
 * band and its switch, then the loop stores the parts in the screen and routes each change to that
 * row's click method. The language picker hands its buttons and check images to its screen and
 * attaches no listeners here. Both builders leave the root inactive and return the screen without
 * registering it; BuildSettingsScreens does that, so a caller that uses a builder alone has to
 * register the result itself.
 */
#include "screens/lobby/SettingsScreens.h"

#include <array>
#include <string>

#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/StringTableEntryReference.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "screens/lobby/CanvasLocaleSelector.h"
#include "screens/lobby/CanvasSetting.h"

namespace screens {
namespace {

namespace ui = engine::ui;
using style::Colors;

// Over the gameplay overlay and the lobby screens, under the curtain and the fade cover.
constexpr int kSettingOrder = 30;
// Higher than kSettingOrder, so the language screen draws over an open settings panel.
constexpr int kLocaleOrder = 35;

constexpr float kPanelWidth = 900;
// What the panel has left after its padding on both sides; rows and titles in both screens take
// their width from it.
constexpr float kRowWidth = kPanelWidth - 2 * style::kPanelPadding;
// A switch whose knob travels the screen's 45 units to either side.
constexpr engine::Vector2 kKnobSwitch{80 + 2 * 45, 80};

// A text that follows the language, with the screen manager's font.
ui::Text* Localized(ui::Text* text, const std::string& key) {
  // The key supplies the words, which is why the texts passed in are created empty. The same text
  // is returned so that the call can wrap the one that creates it.
  text->gameObject()->AddComponent<engine::LocalizedText>(key);
  text->gameObject()->AddComponent<StringTableEntryReference>();
  return text;
}

// Relies on the styled button naming its text child "Label". A button without that child is left
// as it is, with no error.
void LocalizeLabel(ui::Button* button, const std::string& key) {
  if (engine::Transform* label = button->gameObject()->transform().Find("Label"))
    Localized(label->gameObject()->GetComponent<ui::Text>(), key);
}

// The pieces SettingRow finds inside the styled switch, so that its caller can store them without
// knowing the child names.
struct SwitchParts {
  ui::Toggle* toggle;
  engine::SceneObject* offBg;
  ui::RectTransform* circle;
};

// One setting: band, icon, label and a switch. The switch's "On" face becomes the off background
// (shown while off, over the green track), so the screen, not the toggle, decides what shows.
SwitchParts SettingRow(ui::RectTransform& parent, const std::string& name, style::Icon icon,
                       const std::string& key, float y, bool isOn) {
  ui::Image* row = style::Row(parent, name, {.position = {0, y}, .size = {kRowWidth, style::kRowHeight}});
  ui::RectTransform& r = *row->rectTransform();
  style::IconImage(r, "Icon", icon,
                   {.position = {style::kGap + style::kIconSize / 2, 0},
                    .size = {style::kIconSize, style::kIconSize},
                    .anchorMin = {0, 0.5f},
                    .anchorMax = {0, 0.5f}},
                   Colors().secondary)
      ->raycastTarget = false;
  // Room kept free beside the label: gap, icon, gap on the left and gap, switch, gap on the right.
  // The label stretches over the row, so its size is minus the sum and its centre moves by half
  // the difference. With 100 on the left and 200 on the right, it would be 300 narrower than the
  // row and sit 50 to the left.
  const float textLeft = 2 * style::kGap + style::kIconSize, textRight = kKnobSwitch.x + 2 * style::kGap;
  ui::Text* label = ui::CreateText("Label", r, "",
                                   {.position = {(textLeft - textRight) / 2, 0},
                                    .size = {-(textLeft + textRight), 0},
                                    .anchorMin = {0, 0},
                                    .anchorMax = {1, 1}},
                                   style::kBodySize);
  label->alignment = ui::TextAnchor::MiddleLeft;
  label->color = Colors().ink;
  label->raycastTarget = false;
  Localized(label, key);
  // Anchored to the row's right edge. The centre lies one gap plus half the switch's width of 170,
  // so 85, inward, which leaves exactly one gap outside the switch.
  ui::Toggle* toggle = style::Switch(r, "Switch",
                                     {.position = {-style::kGap - kKnobSwitch.x / 2, 0},
                                      .size = kKnobSwitch,
                                      .anchorMin = {1, 0.5f},
                                      .anchorMax = {1, 0.5f}},
                                     isOn);
  engine::Transform& track = toggle->gameObject()->transform();
  auto* trackImage = toggle->gameObject()->GetComponent<ui::Image>();
  trackImage->color = Colors().good;
  // The child is looked up as "On" before it is renamed; a later lookup has to use "OffBg".
  engine::SceneObject* offBg = track.Find("On")->gameObject();
  offBg->name = "OffBg";
  offBg->GetComponent<ui::Image>()->color = Colors().switchOff;
  // Without a graphic the toggle has nothing to show or hide on a change. Left attached, it would
  // show this face while on, the reverse of what the row needs.
  toggle->graphic = {};
  // With the graphic detached, the first state has to be set by hand, and inverted: isOn true
  // hides the face.
  offBg->SetActive(!isOn);
  return {toggle, offBg, track.Find("Knob")->gameObject()->GetComponent<ui::RectTransform>()};
}

}  // namespace

CanvasSetting* BuildCanvasSetting(engine::Runtime& rt, const SettingStart& start) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "CanvasSetting", ui::RenderMode::ScreenSpaceOverlay, kSettingOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* rect = ui::CanvasRect(*canvas);
  style::Dim(*rect);
  ui::RectTransform* safe = style::SafeArea(*rect);
  // Title, four rows and the button row at y -228 (the layout's fixed line), padded all round.
  constexpr float kContentTop = 508, kContentBottom = -352;
  // The panel spans 508 down to -352, so it is 860 tall with its centre at 78.
  ui::Image* panel = style::Panel(*safe, "Panel",
                                  {.position = {0, (kContentTop + kContentBottom) / 2},
                                   .size = {kPanelWidth, kContentTop - kContentBottom}});
  // Shifted by -78 to cancel the panel's own offset, so y values inside content count from the
  // safe area's centre, on the same scale as kContentTop and kContentBottom.
  ui::RectTransform* content =
      ui::CreateRect("Content", *panel->rectTransform(),
                     {.position = {0, -(kContentTop + kContentBottom) / 2}, .size = {kPanelWidth, 0}});
  // The 240 taken off the width leaves 120 free on either side, which keeps a long title away from
  // the close button in the corner.
  Localized(style::Title(*content, "Title", "", {.position = {0, 412}, .size = {kRowWidth - 240, 96}}),
            "ui_settings");

  auto* screen = root->AddComponent<CanvasSetting>();
  // These flags and the rows below take the same start values, so the screen's state and its
  // switches agree from the beginning.
  screen->isHaptic = start.haptic;
  screen->isMusic = start.music;
  screen->isSound = start.sound;
  screen->isLight = start.light;
  // One line of the settings table. The last three members point at handles inside the screen, to
  // be filled once the row exists, so the component has to be created before the table.
  struct Row {
    const char* name;
    style::Icon icon;
    const char* key;
    bool on;
    void (CanvasSetting::*click)();
    engine::Handle<ui::Toggle>* toggle;
    engine::Handle<engine::SceneObject>* offBg;
    engine::Handle<ui::RectTransform>* circle;
  };
  const std::array<Row, 4> rows{{
      {"Haptic", style::Icon::Vibration, "ui_haptic", start.haptic, &CanvasSetting::OnClickHaptic,
       &screen->hapticToggle, &screen->hapticOffBg, &screen->hapticCircle},
      {"Music", style::Icon::Music, "ui_music", start.music, &CanvasSetting::OnClickMusic,
       &screen->musicToggle, &screen->musicOffBg, &screen->musicCircle},
      {"Sound", style::Icon::SoundOn, "ui_sound", start.sound, &CanvasSetting::OnClickSound,
       &screen->soundToggle, &screen->soundOffBg, &screen->soundCircle},
      {"Light", style::Icon::Flash, "ui_flash_light", start.light, &CanvasSetting::OnClickFlashLigh,
       &screen->lightToggle, &screen->lightOffBg, &screen->lightCircle},
  }};
  // Centre of the first row. Each further row lies kRowHeight + 12 lower, so the table's order is
  // the order on screen, with 12 units between two bands.
  float y = 292;
  for (const Row& row : rows) {
    SwitchParts parts = SettingRow(*content, row.name, row.icon, row.key, y, row.on);
    *row.toggle = parts.toggle;
    *row.offBg = parts.offBg;
    *row.circle = parts.circle;
    // The new value is ignored: the row's click method takes no argument. The method pointer is
    // copied into the lambda because the table is local and gone by the time a switch is tapped.
    // The listener is added after SettingRow has set the starting state, so building the row calls
    // no click method.
    parts.toggle->onValueChanged.AddListener(*screen,
                                             [click = row.click](CanvasSetting& s, bool) { (s.*click)(); });
    // After the fourth pass y is 292 - 4 * (kRowHeight + 12), and the bottom edge of the shorter
    // panel is worked out from that below. A change to the gap of 12 has to be made there too.
    y -= style::kRowHeight + 12;
  }

  // Home and privacy are built at the same point, so they overlap until one is moved or hidden;
  // the screen gets both rects below.
  ui::Button* home = style::IconButton(
      *content, "btnHome", style::Icon::Back,
      {.position = {0, CanvasSetting::kButtonRowY}, .size = {style::kButtonHeight, style::kButtonHeight}});
  home->onClick.AddListener(*screen, [](CanvasSetting& s) { s.OnClickBackHome(); });
  ui::Button* privacy = style::SecondaryButton(
      *content, "btnPrivacy", "",
      {.position = {0, CanvasSetting::kButtonRowY}, .size = {440, style::kButtonHeight}});
  LocalizeLabel(privacy, "ui_privacy");
  privacy->onClick.AddListener(*screen, [](CanvasSetting& s) { s.ShowPrivacyOptionsForm(); });
  // A child of the panel, not of content, so it is placed from the panel's corner and stays there
  // when the panel's height changes.
  ui::Button* close =
      style::IconButton(*panel->rectTransform(), "btnClose", style::Icon::Close, style::TopRightCorner());
  close->onClick.AddListener(*screen, [](CanvasSetting& s) { s.OnClickClose(); });

  screen->panel = panel->rectTransform();
  screen->panelContent = content;
  // Both edges are in content's coordinates, not the panel's.
  screen->panelTop = kContentTop;
  screen->panelBottom = kContentBottom;
  // `y` is where a fifth switch would sit; the fourth ends half a row above its centre.
  screen->panelBottomWithoutButtons = y + 12 + style::kRowHeight / 2 - style::kPanelPadding;
  screen->bacHomeBtn = home->gameObject()->GetComponent<ui::RectTransform>();
  screen->privacyBtn = privacy->gameObject()->GetComponent<ui::RectTransform>();
  screen->_privacyButton = privacy;
  screen->backButton = close;
  root->SetActive(false);
  return screen;
}

CanvasLocaleSelector* BuildCanvasLocaleSelector(engine::Runtime& rt) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "CanvasLocaleSelector", ui::RenderMode::ScreenSpaceOverlay, kLocaleOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* rect = ui::CanvasRect(*canvas);
  // Stretched over the whole canvas and not just the safe area, so the strips outside the safe
  // area are covered as well.
  ui::CreateImage("Backdrop", *rect, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}},
                  Colors().backdrop);
  ui::RectTransform* safe = style::SafeArea(*rect);
  constexpr float kPanelHeight = 1320;
  ui::Image* panel = style::Panel(*safe, "Panel", {.position = {0, 40}, .size = {kPanelWidth, kPanelHeight}});
  ui::RectTransform& p = *panel->rectTransform();
  style::IconImage(p, "Globe", style::Icon::Language, {.position = {0, 520}, .size = {96, 96}},
                   Colors().primary)
      ->raycastTarget = false;
  Localized(style::Title(p, "Title", "", {.position = {0, 400}, .size = {kRowWidth, 110}}),
            "ui_language_pick");

  auto* screen = root->AddComponent<CanvasLocaleSelector>();
  // Both sprites have to be set before the loop, which reads unCheck for every mark it creates.
  screen->onCheck = style::IconSprite(style::Icon::Check);
  screen->unCheck = style::SkinSprite(style::Skin::Knob);
  // Each language in its own name: a player must find theirs whatever shows now.
  constexpr std::array<const char*, CanvasLocaleSelector::kLocaleCount> kNames{
      "English", "Filipino", "Bahasa Indonesia", "Português (Brasil)", "Tiếng Việt"};
  // One index stands for one language here, in kNames and in checkImages, so the orders must
  // match: id 1 is Filipino, btnPhilippines and the second check image. A new language needs
  // kLocaleCount raised and an entry in both arrays.
  engine::Handle<ui::Button>* buttons[] = {&screen->btnEnglish, &screen->btnPhilippines,
                                           &screen->btnIndonesian, &screen->btnBrazil, &screen->btnVietNam};
  constexpr float kLangRow = 128;
  for (int id = 0; id < CanvasLocaleSelector::kLocaleCount; ++id) {
    // Rows are 128 high with 16 between them, so the centres run 250, 106, -38, -182, -326. The
    // last one ends at -390, above the continue button centred at -520.
    const float y = 250 - id * (kLangRow + 16);
    ui::Image* row = style::Row(p, std::string("Locale") + std::to_string(id),
                                {.position = {0, y}, .size = {kRowWidth, kLangRow}});
    row->raycastTarget = true;
    auto* button = row->gameObject()->AddComponent<ui::Button>();
    // The row's band is the button's face and takes the tap; the label and the mark are no raycast
    // targets, so touches on them fall through to it.
    button->targetGraphic = row;
    ui::RectTransform& r = *row->rectTransform();
    ui::Text* name = ui::CreateText("Label", r, kNames[id],
                                    {.position = {-50, 0},
                                     .size = {-(2 * style::kGap + 100), 0},
                                     .anchorMin = {0, 0},
                                     .anchorMax = {1, 1}},
                                    style::kHeadingSize);
    name->alignment = ui::TextAnchor::MiddleLeft;
    name->color = Colors().ink;
    name->raycastTarget = false;
    // A radio mark: a white disc in a pink ring, or a white tick on pink.
    ui::Image* ring = ui::CreateImage("Box", r,
                                      {.position = {-style::kGap - 40, 0},
                                       .size = {80, 80},
                                       .anchorMin = {1, 0.5f},
                                       .anchorMax = {1, 0.5f}},
                                      Colors().primary);
    ring->sprite = style::SkinSprite(style::Skin::Knob);
    ring->raycastTarget = false;
    ui::Image* check =
        ui::CreateImage("Check", *ring->rectTransform(), {.size = {64, 64}}, engine::Color::White());
    // Each mark starts unchecked, whatever the current language. The 64-unit disc inside the
    // 80-unit ring leaves 8 units of pink all round.
    check->sprite = screen->unCheck;
    check->preserveAspect = true;
    check->raycastTarget = false;
    screen->checkImages.push_back(check);
    *buttons[id] = button;
  }
  ui::Button* go = style::PrimaryButton(p, "btnContinue", "",
                                        {.position = {0, -520}, .size = {520, style::kButtonHeight}});
  LocalizeLabel(go, "ui_continue");
  screen->btnContinue = go;
  root->SetActive(false);
  return screen;
}

// Uses the default SettingStart, so all four switches start on. For other starting values, call
// BuildCanvasSetting directly and register what it returns.
void BuildSettingsScreens(engine::Runtime& rt, UIManager& ui) {
  ui.Register(CanvasID::CanvasSetting, BuildCanvasSetting(rt));
  ui.Register(CanvasID::CanvasLocalSelector, BuildCanvasLocaleSelector(rt));
}

}  // namespace screens
