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
#include "screens/level/CanvasGameplay.h"

namespace screens {
namespace {

namespace ui = engine::ui;

ui::Text* Localized(ui::Text* text, const std::string& key) {
  text->gameObject()->AddComponent<engine::LocalizedText>(key);
  return text;
}

void LocalizeLabel(ui::Button& button, const std::string& key) {
  if (engine::Transform* label = button.gameObject()->transform().Find("Label"))
    if (auto* text = label->gameObject()->GetComponent<ui::Text>()) Localized(text, key);
}

// A white rounded band with an icon at its left and a number beside it.
ui::Text* Counter(ui::RectTransform& parent, const std::string& name, style::Icon icon, const ui::Place& place,
                  engine::Color iconColor) {
  ui::Image* pill = ui::CreateImage(name, parent, place, engine::Color{1, 1, 1, 0.92f});
  pill->sprite = style::SkinSprite(style::Skin::Pill);
  pill->type = ui::Image::Type::Sliced;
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

}  // namespace

CanvasGameplay* BuildCanvasGameplay(engine::Runtime& rt, DataManager* data, GameConfig* config) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasGameplay", ui::RenderMode::ScreenSpaceOverlay, kGameplayOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
  auto* screen = root->AddComponent<CanvasGameplay>();
  screen->data = data;
  screen->config = config;

  // Top band: gold at the left, the countdown in the middle, the settings at the right.
  const ui::Place top{.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}};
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
  settings->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickSetting(); });

  // The theme under it.
  ui::Place themePlace = top;
  themePlace.position = {0, -190};
  themePlace.size = {620, 96};
  ui::Image* themeBand = style::Row(*safe, "Theme", themePlace);
  themeBand->raycastTarget = false;
  ui::RectTransform& band = *themeBand->rectTransform();
  ui::Image* icon = ui::CreateImage("IconTheme", band, {.position = {-250, 0}, .size = {80, 80}}, engine::Color::White());
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  screen->iconTheme = icon;
  ui::Text* theme = style::Title(band, "ThemeText", "", {.position = {40, 0}, .size = {480, 90}});
  theme->gameObject()->AddComponent<engine::LocalizedText>();
  screen->themeTxt = theme;

  // The two optional buttons on the right edge, above the joystick's reach.
  const ui::Place right{.anchorMin = {1, 0.5f}, .anchorMax = {1, 0.5f}};
  ui::Place showcasePlace = right;
  showcasePlace.position = {-200, 160};
  showcasePlace.size = {360, 120};
  ui::Button* showcase = style::PrimaryButton(*safe, "btnShowcase", "", showcasePlace);
  LocalizeLabel(*showcase, "ui_showcase");
  showcase->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickShowcase(); });
  screen->showcaseBtn = showcase->gameObject();
  ui::Place cabinPlace = right;
  cabinPlace.position = {-200, 20};
  cabinPlace.size = {360, 120};
  ui::Button* cabin = style::SecondaryButton(*safe, "btnCabin", "", cabinPlace);
  LocalizeLabel(*cabin, "ui_cabin");
  cabin->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnCabinClick(); });
  screen->cabinBtn = cabin->gameObject();
  cabin->gameObject()->SetActive(false);

  // The showcase question.
  ui::Image* dim = style::Dim(*ui::CanvasRect(*canvas), "ShowcasePopup");
  ui::RectTransform& popup = *dim->rectTransform();
  ui::Image* panel = style::Panel(popup, "Panel", {.size = {860, 560}});
  ui::RectTransform& p = *panel->rectTransform();
  Localized(style::Body(p, "Ask", "", {.position = {0, 90}, .size = {760, 220}}), "ui_showcase_ask");
  ui::Button* yes = style::PrimaryButton(p, "btnYes", "", {.position = {190, -160}, .size = {320, 130}});
  LocalizeLabel(*yes, "ui_yes");
  yes->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickYesNo(true); });
  ui::Button* no = style::SecondaryButton(p, "btnNo", "", {.position = {-190, -160}, .size = {320, 130}});
  LocalizeLabel(*no, "ui_no");
  no->onClick.AddListener(*screen, [](CanvasGameplay& s) { s.OnClickYesNo(false); });
  screen->showcasePopup = dim->gameObject();
  dim->gameObject()->SetActive(false);

  root->SetActive(false);
  return screen;
}

void BuildLevelScreens(engine::Runtime& rt, UIManager& manager, DataManager* data, GameConfig* config) {
  manager.Register(CanvasID::CanvasGameplay, BuildCanvasGameplay(rt, data, config));
}

}  // namespace screens
