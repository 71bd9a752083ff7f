/*
 * Builds three overlay canvases in code, leaves them hidden and registers each with the screen
 * manager. The two notices share BuildNotice, which lays out the popup and hands back its root and
 * button; the caller then adds the screen component, wires the button to OnClickClose and switches
 * the root off. The loading screen has its own layout around a filled bar, which its component
 * receives together with the save data. In the notices the component has to exist before the
 * wiring, because the listener is bound to it.
 */
#include "screens/lobby/NoticeScreens.h"

#include <string>

#include "engagement/InternetCheck.h"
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
#include "screens/lobby/CanvasInternet.h"
#include "screens/lobby/CanvasLoading.h"
#include "screens/lobby/CanvasNoVideo.h"

namespace screens {
namespace {

namespace ui = engine::ui;
using style::Localized;
using style::LocalizeLabel;

// Anchors on opposite corners stretch the rect over its parent, and size is what is added to that
// stretch, so {0, 0} means exactly the parent's size.
constexpr ui::Place kFullScreen{.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}};

// What a caller needs to finish a notice: the root, to carry the screen component and be hidden,
// and the button, which has no listener yet.
struct Notice {
  engine::SceneObject* root;
  ui::Button* button;
};

// A dimmed popup: a warning icon, a title, a body of up to four lines and one primary button.
Notice BuildNotice(engine::Runtime& rt, const std::string& name, int order, style::Icon icon,
                   const std::string& titleKey, const std::string& bodyKey, const std::string& buttonKey) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, name, ui::RenderMode::ScreenSpaceOverlay, order);
  ui::RectTransform* root = ui::CanvasRect(*canvas);
  style::Dim(*root);
  ui::RectTransform* safe = style::SafeArea(*root);
  // Positions inside the panel count from its centre, so y runs from 430 down to -430. The body at
  // -60, 240 tall, covers 60 to -180; the button at -300, 136 tall, starts at -232, which leaves
  // 52 between them.
  ui::Image* panel = style::Panel(*safe, "Panel", {.size = {900, 860}});
  ui::RectTransform& p = *panel->rectTransform();
  style::IconImage(p, "Icon", icon, {.position = {0, 270}, .size = {150, 150}}, style::Colors().warn)
      ->raycastTarget = false;
  Localized(style::Title(p, "Title", "", {.position = {0, 130}, .size = {788, 100}}), titleKey);
  ui::Text* body = style::Body(p, "Body", "", {.position = {0, -60}, .size = {788, 240}});
  body->color = style::Colors().inkSoft;
  Localized(body, bodyKey);
  ui::Button* button = style::PrimaryButton(p, "Button", "", {.position = {0, -300}, .size = {560, 136}});
  LocalizeLabel(*button, buttonKey);
  return {canvas->gameObject(), button};
}

}  // namespace

CanvasLoading* BuildCanvasLoading(engine::Runtime& rt, UIManager& manager, DataManager* data) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "CanvasLoading", ui::RenderMode::ScreenSpaceOverlay, kLoadingOrder);
  ui::RectTransform* root = ui::CanvasRect(*canvas);
  // As a raycast target the backdrop takes touches that would otherwise reach a canvas drawn below
  // it.
  ui::CreateImage("Background", *root, kFullScreen, style::Colors().backdrop)->raycastTarget = true;
  ui::Text* title = style::Title(*root, "Title", "RUNWAY", {.position = {0, 300}, .size = {900, 200}});
  title->fontSize = 120;
  // Where and as the first-loading scene left its bar, so the change of scene does not show. Square
  // ends: a filled image is cut, not nine-sliced, so a rounded bar would lose its left end.
  ui::CreateImage("BarBack", *root, {.position = {0, -500}, .size = {800, 48}}, engine::Color{1, 1, 1, 0.6f});
  ui::Image* bar =
      ui::CreateImage("Bar", *root, {.position = {0, -500}, .size = {800, 48}}, style::Colors().primary);
  // A filled image is cut at its fill amount, so progress needs no resizing: at 0.5, 400 of the
  // 800 units show.
  bar->type = ui::Image::Type::Filled;
  bar->fillMethod = ui::Image::FillMethod::Horizontal;
  bar->SetFillAmount(CanvasLoading::kStartFill);
  ui::Text* caption = style::Body(*root, "Caption", "", {.position = {0, -590}, .size = {800, 70}});
  caption->color = style::Colors().inkSoft;
  Localized(caption, "ui_loading");

  auto* screen = canvas->gameObject()->AddComponent<CanvasLoading>();
  screen->fillImg = bar;
  screen->data = data;
  canvas->gameObject()->SetActive(false);
  manager.Register(CanvasID::CanvasLoading, screen);
  return screen;
}

CanvasInternet* BuildCanvasInternet(engine::Runtime& rt, UIManager& manager, InternetCheck* check) {
  Notice n = BuildNotice(rt, "CanvasInternet", kInternetOrder, style::Icon::NoWifi, "ui_no_internet_title",
                         "ui_no_internet_body", "ui_wifi_settings");
  auto* screen = n.root->AddComponent<CanvasInternet>();
  screen->interCheck = check;
  // No back button: the back key must not close it while there is no connection.
  n.button->onClick.AddListener(*screen, [](CanvasInternet& s) { s.OnClickClose(); });
  n.root->SetActive(false);
  manager.Register(CanvasID::CanvasInternet, screen);
  return screen;
}

CanvasNoVideo* BuildCanvasNoVideo(engine::Runtime& rt, UIManager& manager) {
  Notice n = BuildNotice(rt, "CanvasNoVideo", kNoVideoOrder, style::Icon::Video, "ui_no_video_title",
                         "ui_no_video_body", "ui_ok");
  auto* screen = n.root->AddComponent<CanvasNoVideo>();
  n.button->onClick.AddListener(*screen, [](CanvasNoVideo& s) { s.OnClickClose(); });
  // Setting backButton lets the back key close this notice, unlike the connection notice above.
  screen->backButton = n.button;
  n.root->SetActive(false);
  manager.Register(CanvasID::CanvasNoVideo, screen);
  return screen;
}

}  // namespace screens
