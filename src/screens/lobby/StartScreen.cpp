/*
 * Builds the lobby canvas from top to bottom and fills the handles of its CanvasStart component.
 * The component is added before the widgets, since the listeners are bound to it and the button
 * table holds addresses of its handles. From then on a tap goes straight to a method of the
 * screen. Parts that are not shown from the outset, such as the dots, the theme captions and the
 * re-roll button, are built inactive for the screen to switch on. The root is made inactive and
 * registered last.
 */
#include "screens/lobby/StartScreen.h"

#include <string>

#include "core/Enums.h"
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
#include "screens/lobby/CanvasStart.h"

namespace screens {
namespace {

namespace ui = engine::ui;
using style::Localized;
using style::LocalizeLabel;

// Puts both anchors on one point of the parent, so size is absolute and position counts from that
// point. At({0.5f, 1}, {400, -70}, ...) lies 400 to the right of the top edge's middle and 70
// below it.
ui::Place At(engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
  return {.position = position, .size = size, .anchorMin = anchor, .anchorMax = anchor};
}

// A red dot on a button's top-right corner.
engine::SceneObject* Dot(ui::RectTransform& button, engine::Vector2 size) {
  // For a lobby button of 330 by 112 the centre is at (151, 42). With a radius of 20 the dot
  // reaches 6 units past the top and right edges.
  ui::Image* dot = ui::CreateImage("Dot", button, {.position = {size.x / 2 - 14, size.y / 2 - 14}, .size = {40, 40}},
                                   engine::Color{0.93f, 0.22f, 0.30f, 1});
  dot->sprite = style::SkinSprite(style::Skin::Knob);
  // A tap on the dot has to reach the button under it.
  dot->raycastTarget = false;
  dot->gameObject()->SetActive(false);
  return dot->gameObject();
}

}  // namespace

CanvasStart* BuildCanvasStart(engine::Runtime& rt, UIManager& manager, DataManager* data) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasStart", ui::RenderMode::ScreenSpaceOverlay, kStartOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
  auto* screen = root->AddComponent<CanvasStart>();
  screen->data = data;

  // Gold and settings along the top.
  ui::Image* goldPill = ui::CreateImage("Gold", *safe, At({0.5f, 1}, {-340, -70}, {300, 100}), engine::Color{1, 1, 1, 0.92f});
  goldPill->sprite = style::SkinSprite(style::Skin::Pill);
  goldPill->type = ui::Image::Type::Sliced;
  goldPill->raycastTarget = false;
  style::IconImage(*goldPill->rectTransform(), "Icon", style::Icon::Coin, {.position = {-100, 0}, .size = {84, 84}},
                   engine::Color::White())
      ->raycastTarget = false;
  // The "0" only holds the place until the screen writes the amount through goldTxt.
  screen->goldTxt = style::Title(*goldPill->rectTransform(), "Value", "0", {.position = {50, 0}, .size = {190, 100}});
  ui::Button* settings =
      style::IconButton(*safe, "btnSetting", style::Icon::Settings, At({0.5f, 1}, {400, -70}, {112, 112}));
  settings->onClick.AddListener(*screen, [](CanvasStart& s) { s.OnClickSetting(); });

  // The theme card: the picture, the caption, and one caption per theme for the roulette.
  ui::Image* card = style::Panel(*safe, "ThemeCard", At({0.5f, 1}, {0, -400}, {560, 420}));
  ui::RectTransform& c = *card->rectTransform();
  ui::Image* icon = ui::CreateImage("ThemeIcon", c, {.position = {0, 50}, .size = {260, 260}}, engine::Color::White());
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  screen->themeIcon = icon;
  ui::Text* theme = Localized(style::Title(c, "ThemeText", "", {.position = {0, -140}, .size = {520, 100}}), "key_theme");
  screen->themeTxt = theme;
  // Captions are added in enum order, so listThemeTxt[i] belongs to theme i. This needs the
  // ThemePool values to run from 0 without gaps.
  for (int i = 0; i < static_cast<int>(EnumCount<ThemePool>()); ++i) {
    // The enum's name becomes part of the text key, so renaming a theme also changes the key its
    // caption looks up.
    const std::string name(ToString(static_cast<ThemePool>(i)));
    ui::Text* caption = Localized(style::Title(c, "Theme" + name, "", {.position = {0, -140}, .size = {520, 100}}),
                                  "key_theme_" + name);
    caption->color = style::Colors().primary;
    // Every caption lies on the same spot as themeTxt, so two shown together would print over each
    // other.
    caption->gameObject()->SetActive(false);
    screen->listThemeTxt.push_back(caption->gameObject());
  }

  // 3-2-1-GO over the middle of the store.
  ui::Text* count = style::Title(*safe, "CountDown", "", At({0.5f, 0.5f}, {0, 60}, {600, 300}));
  count->fontSize = 220;
  count->color = style::Colors().primary;
  // The box of 600 by 300 covers the middle of the screen, and as a raycast target it would take
  // touches meant for what lies beneath.
  count->raycastTarget = false;
  screen->countDownTxt = count;

  // Lobby buttons down both sides.
  struct Lobby {
    const char* name;
    const char* key;
    float x, y;
    void (CanvasStart::*click)();
    // Where the screen keeps the button and its dot. Null means there is no handle to fill, and
    // with a null dot none is created, as for the shop button.
    engine::Handle<engine::SceneObject>* button;
    engine::Handle<engine::SceneObject>* dot;
  };
  // As wide as the safe margin and the player's figure between them allow; their labels are set
  // small and take a second line where a language's words are long ("Regalo araw-araw").
  const engine::Vector2 lobbySize{330, 112};
  // Centre of the right column, mirrored for the left: half a button further in than the margin,
  // so the outer edges lie at 540 - kSafeMargin on both sides.
  const float side = 540 - style::kSafeMargin - lobbySize.x / 2;
  const Lobby buttons[] = {
      {"btnInventory", "ui_shop", -side, 240, &CanvasStart::OnClickInventory, nullptr, nullptr},
      {"btnDaily", "ui_daily", -side, 90, &CanvasStart::OnClickDaily, &screen->dailyBtn, &screen->dailyDot},
      {"btnOnline", "ui_online", -side, -60, &CanvasStart::OnClickOnline, &screen->onlineBtn, &screen->onlineDot},
      {"btnStylish", "ui_stylish", side, 240, &CanvasStart::OnClickStylish, &screen->stylishBtn, &screen->stylishDot},
      {"btnCustom", "ui_customize", side, 90, &CanvasStart::OnClickCustom, &screen->customBtn, nullptr},
      {"btnAchievement", "ui_achievements", side, -60, &CanvasStart::OnClickAchievement, &screen->achieBtn, nullptr},
      {"btnEvent", "ui_event", side, -210, &CanvasStart::OnClickEvent, &screen->eventBtn, nullptr},
  };
  // Rows in a column are 150 apart and 112 high, which leaves 38 between two buttons.
  for (const Lobby& b : buttons) {
    ui::Button* button = style::SecondaryButton(*safe, b.name, "", At({0.5f, 0.5f}, {b.x, b.y}, lobbySize));
    LocalizeLabel(*button, b.key);
    // A button without a "Label" child, or whose label has no text, keeps the style's own size and
    // spacing.
    if (engine::Transform* label = button->gameObject()->transform().Find("Label"))
      if (auto* text = label->gameObject()->GetComponent<ui::Text>()) {
        text->fontSize = style::kSmallSize;
        text->lineSpacing = 0.9f;
      }
    // Copied out of the table, which is local to this function, because the lambda runs after it
    // has returned.
    auto click = b.click;
    button->onClick.AddListener(*screen, [click](CanvasStart& s) { (s.*click)(); });
    if (b.button) *b.button = button->gameObject();
    if (b.dot) *b.dot = Dot(*button->gameObject()->GetComponent<ui::RectTransform>(), lobbySize);
  }
  // The online gift's countdown under its button; the event's glow behind its button.
  ui::Text* online = style::Body(*safe, "OnlineCountdown", "", At({0.5f, 0.5f}, {-side, -140}, {lobbySize.x, 56}));
  online->raycastTarget = false;
  screen->onlineCdTxt = online;
  ui::Image* glow = style::IconImage(*safe, "EventGlow", style::Icon::Star, At({0.5f, 0.5f}, {side + 120, -180}, {90, 90}),
                                     engine::Color::White());
  glow->raycastTarget = false;
  glow->gameObject()->SetActive(false);
  screen->eventEff = glow->gameObject();

  // Start and re-roll at the bottom, clear of the joystick's pad once the level runs.
  ui::Button* start = style::PrimaryButton(*safe, "btnStart", "", At({0.5f, 0}, {0, 330}, {560, 170}));
  LocalizeLabel(*start, "ui_play");
  start->onClick.AddListener(*screen, [](CanvasStart& s) { s.OnClickStart(); });
  screen->startBtn = start;
  ui::Button* reroll = style::SecondaryButton(*safe, "btnSwitchTheme", "", At({0.5f, 0}, {0, 170}, {480, 120}));
  LocalizeLabel(*reroll, "ui_switch_theme");
  reroll->onClick.AddListener(*screen, [](CanvasStart& s) { s.OnClickSwitchTheme(); });
  screen->switchThemeBtn = reroll;
  // Inactive from the outset, so it cannot be tapped before the screen shows it.
  reroll->gameObject()->SetActive(false);

  root->SetActive(false);
  manager.Register(CanvasID::CanvasStart, screen);
  return screen;
}

}  // namespace screens
