/*
 * Builds two screens, the star vote with its pose table and the reward panel, as trees of UI
 * objects made in code. Each builder creates a canvas, adds the screen component to it, and then
 * hands that component the texts, buttons and objects it will change later. Button presses go
 * through small lambdas to the component's own methods, so no game logic runs here. Objects
 * created later among siblings draw on top, which makes the order of the calls matter. Both
 * canvases are switched off before they are returned, and BuildRatingScreens registers them with
 * the manager.
 */
#include "screens/level/RatingScreens.h"

#include <cctype>
#include <iterator>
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
#include "save/DataManager.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasEnd.h"
#include "screens/level/CanvasRatePerformance.h"
#include "screens/level/LevelScreens.h"

namespace screens {
namespace {

namespace ui = engine::ui;
using style::Localized;
using style::LocalizeLabel;

// Both anchors are the same point, so the size is absolute and the position is an offset from that
// point of the parent. With the anchor {0.5f, 1}, the position {400, -70} means 400 right of the
// top middle and 70 below the top edge.
ui::Place At(engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
  return {.position = position, .size = size, .anchorMin = anchor, .anchorMax = anchor};
}

// Gold at the top left, the settings at the top right: where the gameplay overlay has them.
ui::Text* TopGold(ui::RectTransform& safe) { return Counter(safe, "Gold", style::Icon::Coin, At({0.5f, 1}, {-340, -70}, {300, 100}), engine::Color::White());
}

// Each star is a faint image that carries the button, with a bright copy on top that the screen
// turns on. The row is centred on index 2, so it is symmetrical for five stars: x runs -352, -176,
// 0, 176, 352.
void BuildStars(CanvasRatePerformance& screen, ui::RectTransform& panel) {
  constexpr float kStarSize = 150;
  for (int i = 0; i < CanvasRatePerformance::kStars; ++i) {
    const ui::Place place{.position = {(i - 2) * 176.f, -50}, .size = {kStarSize, kStarSize}};
    // Object names count from 1, while the click handler and starOns count from 0: the object
    // "Star1" reports index 0.
    ui::Image* off = style::IconImage(panel, "Star" + std::to_string(i + 1), style::Icon::Star, place,
                                      engine::Color{0.55f, 0.5f, 0.55f, 0.45f});
    auto* button = off->gameObject()->AddComponent<ui::Button>();
    button->targetGraphic = off;
    button->onClick.AddListener(screen, [i](CanvasRatePerformance& s) { s.OnBtnClickStar(i); });
    // The bright star is a child of the faint one, so it shares its centre and covers it exactly.
    // It must not catch taps, or it would block the button beneath it once lit.
    ui::Image* on = style::IconImage(*off->rectTransform(), "StarOn", style::Icon::Star,
                                     {.size = {kStarSize, kStarSize}}, engine::Color::White());
    on->raycastTarget = false;
    on->gameObject()->SetActive(false);
    screen.starOns[i] = on->gameObject();
  }
}

// Fills a hidden popup with one row per entry of kPoseNames. The panel's height and the row
// positions both follow from the number of names, so a new pose needs only its name there and a
// matching "ui_pose_" text.
void BuildPoseTable(CanvasRatePerformance& screen, ui::RectTransform& root) {
  ui::Image* dim = style::Dim(root, "AnimTable");
  ui::RectTransform& popup = *dim->rectTransform();
  constexpr int kPoses = static_cast<int>(std::size(kPoseNames));
  const float height = 420 + kPoses * (style::kRowHeight + style::kGap);
  ui::Image* panel = style::Panel(popup, "Panel", {.size = {860, height}});
  ui::RectTransform& p = *panel->rectTransform();
  // Measured from the panel's centre: height / 2 is the top edge, and the extra 50 is half the
  // title's height. From here y only goes down, always holding the centre of the next element.
  float y = height / 2 - style::kPanelPadding - 50;
  Localized(style::Title(p, "Title", "", {.position = {0, y}, .size = {700, 100}}), "ui_pose");
  y -= 120;
  Localized(style::Body(p, "Hint", "", {.position = {0, y}, .size = {740, 120}}), "ui_pose_hint");
  // The hint is 120 tall, so its lower edge is 60 below its centre; stepping 80 plus half a row
  // leaves a gap of 20 above the first row.
  y -= 80 + style::kRowHeight / 2;
  for (int i = 0; i < kPoses; ++i) {
    const std::string pose = kPoseNames[i];
    ui::Image* row = style::Row(p, "Pose" + pose, {.position = {0, y}, .size = {720, style::kRowHeight}});
    ui::RectTransform& r = *row->rectTransform();
    // Created before the label, so the highlight lies behind the text. It starts hidden and is
    // handed to the row's AnimItem as bg.
    ui::Image* bg = ui::CreateImage("Chosen", r, {.size = {720, style::kRowHeight}}, style::Colors().primary);
    bg->sprite = style::SkinSprite(style::Skin::Pill);
    bg->type = ui::Image::Type::Sliced;
    bg->raycastTarget = false;
    bg->gameObject()->SetActive(false);
    ui::Text* label = style::Body(r, "Label", "", {.size = {640, style::kRowHeight}});
    label->raycastTarget = false;
    std::string key = "ui_pose_";
    // "Dance" becomes the key "ui_pose_dance". The cast to unsigned char is needed because
    // std::tolower is undefined for negative values other than EOF.
    for (char c : pose) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Localized(label, key);
    auto* item = row->gameObject()->AddComponent<AnimItem>();
    item->bg = bg->gameObject();
    item->screen = &screen;
    auto* button = row->gameObject()->AddComponent<ui::Button>();
    button->targetGraphic = row;
    // The row's own image takes the tap; the highlight and the label above it have theirs turned
    // off so that they let it through.
    row->raycastTarget = true;
    // The name is captured by value, since the callback runs long after the loop's string is gone.
    // It keeps its capitals, as the animation state is named "Dance", not "dance".
    button->onClick.AddListener(*item, [pose](AnimItem& it) { it.OnClickAnim(pose); });
    screen.listAnim.push_back(item);
    y -= style::kRowHeight + style::kGap;
  }
  ui::Button* close = style::IconButton(p, "btnCancel", style::Icon::Close, style::TopRightCorner());
  close->onClick.AddListener(screen, [](CanvasRatePerformance& s) { s.OnClickCancel(); });
  // The dim backdrop is the parent of the panel, so switching this one object shows or hides the
  // whole popup.
  screen.animTable = dim->gameObject();
  dim->gameObject()->SetActive(false);
}

}  // namespace

// Layers from back to front: the flash, the safe area with the controls, the pose popup. The parts
// that belong to a later moment (flash, skip button, star vote, pose popup) start hidden and are
// stored in the screen's fields for it to show.
CanvasRatePerformance* BuildCanvasRatePerformance(engine::Runtime& rt, DataManager* data) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "CanvasRatePerformance", ui::RenderMode::ScreenSpaceOverlay, kGameplayOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform& rootRect = *ui::CanvasRect(*canvas);
  auto* screen = root->AddComponent<CanvasRatePerformance>();
  screen->data = data;

  // The flash goes under the controls, so they stay readable while it lights the stage.
  ui::Image* white = ui::CreateImage("WhitePanel", rootRect, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}},
                                     engine::Color{1, 1, 1, 0.85f});
  // The flash stretches over the whole canvas, so it has to let taps pass to whatever lies behind
  // it.
  white->raycastTarget = false;
  white->gameObject()->SetActive(false);
  screen->whitePanel = white->gameObject();

  ui::RectTransform* safe = style::SafeArea(rootRect);
  screen->goldTxt = TopGold(*safe);
  ui::Button* settings = style::IconButton(*safe, "btnSetting", style::Icon::Settings,
                                           At({0.5f, 1}, {400, -70}, {style::kIconButtonSize, style::kIconButtonSize}));
  settings->onClick.AddListener(*screen, [](CanvasRatePerformance& s) { s.OnClickSetting(); });

  const ThemeBandParts theme = ThemeBand(*safe, At({0.5f, 1}, {0, -190}, {620, 96}), true);
  screen->iconTheme = theme.icon;
  screen->themeTxt = theme.name;
  // This screen shows the theme's plain name; no key drives it.
  if (auto* localized = theme.name->gameObject()->GetComponent<engine::LocalizedText>()) localized->SetEnabled(false);

  ui::Button* skip = style::SecondaryButton(*safe, "btnSkip", "", At({1, 1}, {-150, -320}, {280, 120}));
  LocalizeLabel(*skip, "ui_skip");
  skip->onClick.AddListener(*screen, [](CanvasRatePerformance& s) { s.OnClickSkip(); });
  skip->gameObject()->SetActive(false);
  screen->skipBtn = skip;

  // The star vote, low on the screen so the runway stays in view.
  ui::Image* rate = style::Panel(*safe, "RateTable", At({0.5f, 0}, {0, 430}, {960, 340}));
  ui::RectTransform& r = *rate->rectTransform();
  Localized(style::Title(r, "Title", "", {.position = {0, 100}, .size = {860, 90}}), "ui_rate_title");
  BuildStars(*screen, r);
  rate->gameObject()->SetActive(false);
  screen->rateTable = rate->gameObject();
  // The reactions rise beside the runway, not over the outfit being voted on.
  ui::RectTransform* emo = ui::CreateRect("SpawnEmoPos", *safe, At({0.5f, 0}, {360, 640}, {10, 10}));
  // A bare rect that serves only as a position. At 640 above the bottom it lies just over the vote
  // panel, whose top edge is at 430 + 340 / 2 = 600.
  screen->spawnEmoPos = emo->gameObject();

  ui::Button* pose = style::PrimaryButton(*safe, "btnAnimTab", "", At({0.5f, 0}, {0, 150}, {520, style::kButtonHeight}));
  LocalizeLabel(*pose, "ui_pose");
  pose->onClick.AddListener(*screen, [](CanvasRatePerformance& s) { s.OnClickAnimTab(); });
  screen->animTabBtn = pose;
  // Parented to the canvas rather than the safe area, so the dim reaches the screen's edges, and
  // built last so it covers the controls.
  BuildPoseTable(*screen, rootRect);

  root->SetActive(false);
  return screen;
}

// The gold counter hangs from the top of the safe area, outside the reward panel, so hiding `main`
// leaves it in view. Both amounts are created as "0" and stay so until the screen writes them.
CanvasEnd* BuildCanvasEnd(engine::Runtime& rt, DataManager* data) {
  ui::Canvas* canvas = ui::CreateCanvas(rt, "CanvasEnd", ui::RenderMode::ScreenSpaceOverlay, kGameplayOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
  auto* screen = root->AddComponent<CanvasEnd>();
  screen->data = data;
  // Under the ceremony's title sign, which the camera frames across the top of the screen.
  screen->goldTxt = Counter(*safe, "Gold", style::Icon::Coin, At({0.5f, 1}, {-340, -300}, {300, 100}),
                            engine::Color::White());

  // The reward panel low on the screen; the winners on the podium stay in view above it.
  ui::Image* panel = style::Panel(*safe, "Main", At({0.5f, 0}, {0, 340}, {940, 640}));
  ui::RectTransform& p = *panel->rectTransform();
  Localized(style::Title(p, "Title", "", {.position = {0, 250}, .size = {800, 100}}), "ui_reward");
  ui::Image* coin = style::IconImage(p, "RewardCoin", style::Icon::Coin, {.position = {-110, 155}, .size = {100, 100}},
                                     engine::Color::White());
  coin->raycastTarget = false;
  ui::Text* rw = style::Title(p, "RewardText", "0", {.position = {60, 155}, .size = {260, 110}});
  rw->fontSize = 90;
  screen->rwTxt = rw;

  // The multiplier band the arrow swings over: x3 in the middle fifth, x2 to three fifths, x1.5 beyond.
  const float range = screen->range;
  // One stretch of the band, with its ends as x offsets from the panel's centre.
  struct Zone {
    float from, to;
    const char* label;
    engine::Color color;
  };
  // The bounds come from the screen's own range, so the picture scales with it. With a range of
  // 300 the zones would run -300 to -180, -180 to -60, -60 to 60, 60 to 180 and 180 to 300, each
  // 120 wide. The labels are only text; no reward is worked out here.
  const Zone zones[] = {{-range, -range * 3 / 5, "x1.5", style::Colors().secondary},
                        {-range * 3 / 5, -range / 5, "x2", style::Colors().primary},
                        {-range / 5, range / 5, "x3", style::Colors().gold},
                        {range / 5, range * 3 / 5, "x2", style::Colors().primary},
                        {range * 3 / 5, range, "x1.5", style::Colors().secondary}};
  for (const Zone& z : zones) {
    // Each segment is 6 narrower than its zone, which leaves a thin gap between neighbours. The
    // names "Zonex2" and "Zonex1.5" both occur twice, so a lookup by name can't tell left from
    // right.
    ui::Image* seg = ui::CreateImage(std::string("Zone") + z.label, p,
                                     {.position = {(z.from + z.to) / 2, 10}, .size = {z.to - z.from - 6, 84}}, z.color);
    seg->sprite = style::SkinSprite(style::Skin::Pill);
    seg->type = ui::Image::Type::Sliced;
    seg->raycastTarget = false;
    ui::Text* t = style::Title(*seg->rectTransform(), "Label", z.label, {.size = {z.to - z.from, 84}});
    t->color = style::Colors().inkOnColor;
    t->fontSize = style::kBodySize;
    t->alignment = ui::TextAnchor::MiddleCenter;
  }
  // Rests on the band: its lower edge at 88 - 36 = 52 meets the band's upper edge at 10 + 42 = 52.
  // It starts at x 0, the middle of the x3 zone.
  ui::Image* arrow = style::IconImage(p, "Arrow", style::Icon::Arrow, {.position = {0, 88}, .size = {72, 72}},
                                      style::Colors().ink);
  arrow->raycastTarget = false;
  arrow->gameObject()->transform().SetLocalEulerAngles({0, 0, -90});
  screen->arrow = arrow->rectTransform();

  ui::Button* bonus = style::PrimaryButton(p, "btnBonus", "", {.position = {0, -115}, .size = {760, 140}});
  // The button's standard label gives way to the icons and texts added below. It is found by its
  // object name, so renaming it in the button style would leave it showing.
  if (engine::Transform* label = bonus->gameObject()->transform().Find("Label"))
    label->gameObject()->SetActive(false);
  ui::RectTransform& b = *bonus->gameObject()->GetComponent<ui::RectTransform>();
  style::IconImage(b, "Video", style::Icon::Video, {.position = {-325, 4}, .size = {64, 64}}, engine::Color::White())
      ->raycastTarget = false;
  // The four parts share the 760 wide button without touching: video -357 to -293, this text -285
  // to 105, coin 120 to 180, amount 187 to 337. Widening one means moving the others.
  ui::Text* claim = style::Title(b, "Claim", "", {.position = {-90, 4}, .size = {390, 120}});
  claim->fontSize = style::kButtonLabelSize;  // the longest translations fit on one line
  claim->color = style::Colors().inkOnColor;
  claim->raycastTarget = false;
  Localized(claim, "ui_claim_bonus");
  style::IconImage(b, "Coin", style::Icon::Coin, {.position = {150, 4}, .size = {60, 60}}, engine::Color::White())
      ->raycastTarget = false;
  ui::Text* bonusValue = style::Title(b, "BonusText", "0", {.position = {262, 4}, .size = {150, 120}});
  bonusValue->color = style::Colors().inkOnColor;
  bonusValue->raycastTarget = false;
  screen->bonusRwTxt = bonusValue;
  bonus->onClick.AddListener(*screen, [](CanvasEnd& s) { s.OnClickBonus(); });
  screen->bonusBtn = bonus;

  ui::Button* noTks = style::SecondaryButton(p, "btnNoThanks", "", {.position = {0, -245}, .size = {420, 100}});
  LocalizeLabel(*noTks, "ui_no_thanks");
  noTks->onClick.AddListener(*screen, [](CanvasEnd& s) { s.OnClickNoTks(); });
  screen->noTksBtn = noTks;
  screen->main = panel->gameObject();

  root->SetActive(false);
  return screen;
}

// Builds before registering, since the manager is given the finished component. The same
// DataManager pointer goes to both screens.
void BuildRatingScreens(engine::Runtime& rt, UIManager& manager, DataManager* data) {
  manager.Register(CanvasID::CanvasRatePerformance, BuildCanvasRatePerformance(rt, data));
  manager.Register(CanvasID::CanvasEnd, BuildCanvasEnd(rt, data));
}

}  // namespace screens
