/*
 * Builds the leaderboard and achievement screens as object trees and hands them to the screen
 * manager. Each builder creates a canvas, adds the screen component to its root, lays out the
 * widgets and stores them in the component's fields, then hides the root. The achievement screen
 * also gets a small 3D studio, whose camera draws a figure into a texture that the panel shows as
 * a picture. Texts are created empty where a LocalizedText component is to supply the words.
 */
#include "screens/level/BoardScreens.h"

#include <string>

#include "catalogue/StyleData.h"
#include "characters/AchieModel.h"
#include "characters/CharacterFigure.h"
#include "core/Enums.h"
#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "save/DataManager.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasLeaderBoard.h"
#include "screens/lobby/CanvasAchievement.h"

namespace screens {
namespace {

namespace ui = engine::ui;
using engine::Vector2;
using engine::Vector3;

// Returns the text it was given, so a creation call can be wrapped without a separate variable.
ui::Text* Localized(ui::Text* text, const std::string& key) {
  text->gameObject()->AddComponent<engine::LocalizedText>(key);
  return text;
}

// Relies on the style buttons naming their text child Label; a button without one is left as it
// is.
void LocalizeLabel(ui::Button& button, const std::string& key) {
  if (engine::Transform* label = button.gameObject()->transform().Find("Label"))
    if (auto* text = label->gameObject()->GetComponent<ui::Text>()) Localized(text, key);
}

// Ignores raycasts, so a label does not take taps meant for what lies under it.
ui::Text* Label(ui::RectTransform& parent, const std::string& name, const ui::Place& place, float size,
                engine::TextAnchor alignment) {
  ui::Text* t = style::Body(parent, name, "", place);
  t->fontSize = size;
  t->alignment = alignment;
  t->raycastTarget = false;
  return t;
}

// ---- leaderboard -----------------------------------------------------------------------------------

constexpr int kBoardRows = 6;
// Rows are 112 tall, which leaves a gap of 20. The sixth row is centred at 350 - 5 * 132 = -310,
// so its lower edge at -366 stays above the Next button's top at -455.
constexpr float kRowStep = 132;

}  // namespace

CanvasLeaderBoard* BuildCanvasLeaderBoard(engine::Runtime& rt, DataManager* data) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasLeaderBoard", ui::RenderMode::ScreenSpaceOverlay, kBoardOrder);
  engine::SceneObject* root = canvas->gameObject();
  auto* screen = root->AddComponent<CanvasLeaderBoard>();
  screen->data = data;
  style::Dim(*ui::CanvasRect(*canvas));
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));

  ui::Image* panel = style::Panel(*safe, "Panel", {.position = {0, 30}, .size = {980, 1340}});
  ui::RectTransform& p = *panel->rectTransform();
  Localized(style::Title(p, "Title", "", {.position = {0, 580}, .size = {800, 110}}), "ui_results");
  // Column heads: pictures, so no language needs room for words there.
  style::IconImage(p, "HeadStar", style::Icon::Star, {.position = {130, 470}, .size = {60, 60}},
                   engine::Color::White())
      ->raycastTarget = false;
  style::IconImage(p, "HeadCoin", style::Icon::Coin, {.position = {330, 470}, .size = {60, 60}},
                   engine::Color::White())
      ->raycastTarget = false;

  const style::Palette& colors = style::Colors();
  for (int i = 0; i < kBoardRows; ++i) {
    const float y = 350 - static_cast<float>(i) * kRowStep;
    ui::Image* row = style::Row(p, "Row" + std::to_string(i + 1), {.position = {0, y}, .size = {880, 112}});
    ui::RectTransform& r = *row->rectTransform();
    // The place on a disc: gold, silver and bronze for the podium, the row's colour below it.
    const engine::Color medal = i == 0   ? colors.gold
                                : i == 1 ? colors.silver
                                : i == 2 ? colors.bronze
                                         : colors.panel;
    ui::Image* disc = ui::CreateImage("Medal", r, {.position = {-385, 0}, .size = {88, 88}}, medal);
    disc->sprite = style::SkinSprite(style::Skin::Knob);
    disc->raycastTarget = false;
    ui::Text* place = style::Title(*disc->rectTransform(), "Place", "", {.size = {88, 88}});
    place->fontSize = style::kHeadingSize;
    place->raycastTarget = false;
    ui::Text* name =
        Label(r, "Name", {.position = {-120, 0}, .size = {400, 100}}, style::kBodySize, engine::TextAnchor::MiddleLeft);
    auto* localized = name->gameObject()->AddComponent<engine::LocalizedText>();
    localized->SetEnabled(false);  // only the player's row is translated
    // The score and gold columns use the x of HeadStar and HeadCoin, 130 and 330. Rows are centred
    // in the panel, so the numbers line up with the pictures only while both stay equal.
    ui::Text* score =
        Label(r, "Score", {.position = {130, 0}, .size = {150, 100}}, style::kHeadingSize, engine::TextAnchor::MiddleCenter);
    ui::Text* gold =
        Label(r, "Gold", {.position = {330, 0}, .size = {180, 100}}, style::kHeadingSize, engine::TextAnchor::MiddleCenter);
    gold->color = colors.goldInk;
    // One entry per list per pass keeps index i on the same row in all five lists.
    screen->rowList.push_back(row->gameObject());
    screen->placeList.push_back(place);
    screen->nameList.push_back(name);
    screen->startList.push_back(score);
    screen->coinList.push_back(gold);
    // Rows start hidden, so a row that nothing has activated does not show an empty medal.
    row->gameObject()->SetActive(false);
  }

  ui::Button* next = style::PrimaryButton(p, "btnNext", "", {.position = {0, -525}, .size = {480, 140}});
  LocalizeLabel(*next, "ui_next");
  next->onClick.AddListener(*screen, [](CanvasLeaderBoard& s) { s.OnClickNext(); });
  // The back key presses Next here, as this screen has no separate close button.
  screen->backButton = next;
  // A new screen counts as closed. Left active it would be visible while OnClose returned early
  // and could not hide it.
  root->SetActive(false);
  return screen;
}

// ---- achievements ----------------------------------------------------------------------------------

namespace {

// Far from the store and every other studio, beyond the far plane of the store's camera.
const Vector3 kStudio{-600, 0, -600};
// Same 4:5 shape as the Preview image, 512 by 640 units, so the figure is not stretched. Change
// both together.
constexpr int kPreviewWidth = 512, kPreviewHeight = 640;

std::shared_ptr<engine::Material> Paint(const engine::Color& c) {
  auto m = std::make_shared<engine::Material>("Standard", "achievement-studio");
  m->SetColor(c);
  m->SetFloat("_Glossiness", 0.1f);
  m->SetSurfaceLook();  // the studio's floor
  return m;
}

// The studio the display figure stands in: a floor disc and the camera that draws the figure into the
// screen's picture. Hidden with the screen.
engine::SceneObject* BuildStudio(engine::Runtime& rt, std::shared_ptr<engine::RenderTexture> target) {
  engine::SceneObject* studio = rt.CreateObject("AchievementStudio");
  studio->transform().SetPosition(kStudio);
  engine::SceneObject* floor = rt.CreateObject("Floor", &studio->transform());
  floor->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Disc(1.1f, 0, 48), Paint({0.97f, 0.88f, 0.93f, 1}));
  engine::SceneObject* cam = rt.CreateObject("AchievementCamera", &studio->transform());
  // Local to the studio, while LookAt takes a world point, hence kStudio in the next line. The
  // view tilts down by 0.15 over a distance of 3.35.
  cam->transform().SetLocalPosition({0, 0.95f, -3.35f});
  cam->transform().LookAt(kStudio + Vector3{0, 0.8f, 0});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->fieldOfView = 32;
  camera->nearClipPlane = 0.2f;
  // Twenty units cover the studio but not the hundreds between it and the store.
  camera->farClipPlane = 20;
  camera->backgroundColor = {0.99f, 0.92f, 0.95f, 1};
  // The camera shares this texture with the Preview sprite, so what it draws appears in the panel.
  camera->targetTexture = std::move(target);
  studio->SetActive(false);
  return studio;
}

}  // namespace

CanvasAchievement* BuildCanvasAchievement(engine::Runtime& rt, DataManager* data) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasAchievement", ui::RenderMode::ScreenSpaceOverlay, kBoardOrder);
  engine::SceneObject* root = canvas->gameObject();
  auto* screen = root->AddComponent<CanvasAchievement>();
  screen->data = data;
  // Taken at build time, so the style manager is expected to exist before this runs.
  screen->cus = CustomStyleManager::ins();
  style::Dim(*ui::CanvasRect(*canvas));
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
  const style::Palette& colors = style::Colors();

  ui::Image* panel = style::Panel(*safe, "Panel", {.position = {0, -20}, .size = {980, 1660}});
  ui::RectTransform& p = *panel->rectTransform();
  Localized(style::Title(p, "Title", "", {.position = {0, 740}, .size = {760, 110}}), "ui_achievements");
  ui::Button* close = style::IconButton(p, "btnClose", style::Icon::Close, style::TopRightCorner());
  close->onClick.AddListener(*screen, [](CanvasAchievement& s) { s.OnClickClose(); });
  screen->backButton = close;

  // The theme tabs, two rows of four; each grants the achievement outfit of its theme.
  engine::SceneObject* groupObject = ui::CreateRect("Tabs", p, {.position = {0, 546}, .size = {920, 250}})->gameObject();
  auto* group = groupObject->AddComponent<GroupButtonTheme>();
  group->btnSelected = style::SkinSprite(style::Skin::Primary);
  group->btnUnselected = style::SkinSprite(style::Skin::Secondary);
  ui::RectTransform& tabs = *groupObject->GetComponent<ui::RectTransform>();
  // Theme i grants style 100 + i, so the eight themes use 100 to 107. The order of ThemePool is
  // therefore part of the data: moving an entry changes which outfit its tab stands for.
  constexpr int kFirstAchievementStyle = 100;
  for (int i = 0; i < static_cast<int>(EnumCount<ThemePool>()); ++i) {
    const std::string theme(ToString(static_cast<ThemePool>(i)));
    // Columns 0 to 3 land at x -342, -114, 114 and 342, leaving 12 between tabs 216 wide. Index 5
    // is column 1 of the lower row. A ninth theme would land on top of the fifth.
    const float x = (static_cast<float>(i % 4) - 1.5f) * 228;
    const float y = i < 4 ? 64 : -64;
    ui::Button* b = style::SecondaryButton(tabs, "Tab" + theme, "", {.position = {x, y}, .size = {216, 116}});
    auto* tab = b->gameObject()->AddComponent<TapButtonTheme>();
    tab->canvasAchievement = screen;
    tab->tapGrup = group;
    tab->idButton = theme;
    tab->idStyle = kFirstAchievementStyle + i;
    tab->img = b->gameObject()->GetComponent<ui::Image>();
    if (engine::Transform* label = b->gameObject()->transform().Find("Label"))
      if (auto* text = label->gameObject()->GetComponent<ui::Text>()) {
        text->fontSize = style::kSmallSize;
        tab->textTheme = text->gameObject()->AddComponent<engine::LocalizedText>();
      }
    group->tapButtons.push_back(tab);
  }
  screen->grupButtonTheme = group;

  // The figure in the theme's outfit.
  auto target = engine::RenderTexture::Create("AchievementPreview", kPreviewWidth, kPreviewHeight);
  ui::Image* view = ui::CreateImage("Preview", p, {.position = {0, 95}, .size = {512, 640}}, engine::Color::White());
  view->sprite = engine::Sprite::FromTexture(target, "AchievementPreview");
  view->raycastTarget = false;
  screen->achiCam = BuildStudio(rt, target);
  FigureParts parts = BuildFigureBody(rt, {.kind = FigureKind::Display, .name = "AchieModel", .position = kStudio});
  // The camera stands on the figure's negative z side, so a half turn points its +z side at the
  // lens.
  parts.root->transform().SetRotation(engine::math::Euler(0, 180, 0));
  screen->achiMo = AttachCharacter<AchieModel>(parts, false);

  ui::Text* theme = style::Title(p, "ThemeText", "", {.position = {0, -275}, .size = {860, 90}});
  theme->color = colors.primary;
  screen->themeTxt = theme->gameObject()->AddComponent<engine::LocalizedText>();
  ui::Text* outfit = Label(p, "StyleName", {.position = {0, -350}, .size = {860, 60}}, style::kBodySize,
                           engine::TextAnchor::MiddleCenter);
  outfit->color = colors.inkSoft;
  screen->styleNameTxt = outfit->gameObject()->AddComponent<engine::LocalizedText>();
  ui::Text* goal = Label(p, "Goal", {.position = {0, -450}, .size = {860, 120}}, style::kBodySize,
                         engine::TextAnchor::MiddleCenter);
  // The goal's number comes from kWinsNeeded, so the sentence follows the rule when that constant
  // changes.
  auto* goalText = goal->gameObject()->AddComponent<engine::LocalizedText>("ui_achievement_goal");
  goalText->arguments = {std::to_string(CanvasAchievement::kWinsNeeded)};

  // The wins so far: a bar with the count beside it. Square ends, as a filled image is cut.
  ui::CreateImage("TrackBack", p, {.position = {-70, -565}, .size = {640, 48}}, colors.row)->raycastTarget = false;
  // Same rectangle as TrackBack and created after it, so it is drawn over the back. An amount of 0
  // leaves only the back visible; 0.5 would cover 320 of the 640 width.
  ui::Image* fill = ui::CreateImage("TrackFill", p, {.position = {-70, -565}, .size = {640, 48}}, colors.primary);
  fill->type = ui::Image::Type::Filled;
  fill->fillMethod = ui::Image::FillMethod::Horizontal;
  fill->raycastTarget = false;
  fill->SetFillAmount(0);
  screen->fillTrackImg = fill;
  style::IconImage(p, "TrackStar", style::Icon::Star, {.position = {300, -565}, .size = {64, 64}}, engine::Color::White())
      ->raycastTarget = false;
  screen->trackTxt = style::Title(p, "TrackText", "0/3", {.position = {390, -565}, .size = {130, 80}});

  ui::Button* reward = style::PrimaryButton(p, "btnReward", "", {.position = {0, -700}, .size = {480, 136}});
  LocalizeLabel(*reward, "ui_claim");
  screen->btnReward = reward;
  // Shares its place with the reward button, so only one of the two should be active at a time;
  // this one starts hidden.
  ui::Button* tryIt = style::SecondaryButton(p, "btnTryIt", "", {.position = {0, -700}, .size = {480, 136}});
  LocalizeLabel(*tryIt, "ui_try_it");
  tryIt->gameObject()->SetActive(false);
  screen->btnTryIt = tryIt;

  // Hides the panel only: the studio is a separate object, already hidden by BuildStudio.
  root->SetActive(false);
  return screen;
}

// Until this has run, opening either id only logs a warning. A second call would build new screens
// and point the manager at them, leaving the first pair in the scene.
void BuildBoardScreens(engine::Runtime& rt, UIManager& manager, DataManager* data) {
  manager.Register(CanvasID::CanvasLeaderBoard, BuildCanvasLeaderBoard(rt, data));
  manager.Register(CanvasID::CanvasAchievement, BuildCanvasAchievement(rt, data));
}

}  // namespace screens
