/*
 * Builds four overlay canvases in code: the message, the question, the fade cover and the curtain.
 * Each builder creates the canvas and its graphics, adds the component that runs them and fills in
 * that component's handles. The message and the question are both a MessagePopup and share
 * AttachPopup and the appear animation, while the curtain takes its two clips from
 * CurtainAnimations. Curves refer to objects by name, so the names given in the builders and the
 * paths in the clips have to agree. BuildScreenFramework runs the builders and gives the popups
 * and the curtain to the manager.
 */
#include "screens/framework/FrameworkScreens.h"

#include <string>
#include <vector>

#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimationPlayer.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/CanvasCurtain.h"
#include "screens/framework/FrameworkLook.h"
#include "screens/framework/MessagePopup.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/StringLocalKey.h"
#include "screens/framework/Style.h"
#include "screens/framework/UIManager.h"

namespace screens {
namespace {

namespace ui = engine::ui;
namespace look = framework_look;
using engine::Vector2;
using engine::Vector4;

constexpr const char* kAppear = "appear";
// Anchors on opposite corners with zero size make the rect exactly as large as its parent.
constexpr ui::Place kFullScreen{.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}};
// The band under a panel's face (its lip); content centres on the face above it.
constexpr float kPanelLip = 12;

// The message: a notice across the upper part of the screen, read at a glance.
constexpr Vector2 kMessageSize{940, 240};
constexpr float kMessageY = 580;
// The question: its text over two answers side by side, both inside the panel's padding.
constexpr Vector2 kQuestionSize{900, 580};
// The width between the side paddings; the two answers and the gap between them fill it exactly.
constexpr float kQuestionInner = kQuestionSize.x - 2 * style::kPanelPadding;
constexpr float kAnswerWidth = (kQuestionInner - style::kGap) / 2;
// Centres at minus and plus this value lie one answer width plus one gap apart, which leaves just
// the gap between the buttons.
constexpr float kAnswerX = (kAnswerWidth + style::kGap) / 2;
// Measured from the panel's centre: -580 / 2 + 12 = -278. The answers stand one padding above
// this.
constexpr float kFaceBottom = -kQuestionSize.y / 2 + kPanelLip;
constexpr float kAnswerY = kFaceBottom + style::kPanelPadding + style::kButtonHeight / 2;
constexpr float kQuestionTextTop = kQuestionSize.y / 2 - style::kPanelPadding;
// The text gets the height that is left, from one gap above the answers up to one padding below
// the panel's top.
constexpr float kQuestionTextBottom = kAnswerY + style::kButtonHeight / 2 + style::kGap;

ui::UiCurve Curve(std::string path, ui::UiProperty property, std::vector<std::pair<float, Vector4>> keys) {
  ui::UiCurve c;
  c.path = std::move(path);
  c.property = property;
  for (auto& [t, v] : keys) c.keys.push_back({t, v});
  return c;
}

// Alpha and rotation keys use x alone; position and scale keys use x and y.
Vector4 V(float x, float y = 0) { return {x, y, 0, 0}; }

// The popup's panel springs up from a little smaller and fades in.
std::shared_ptr<ui::UiAnimationSet> AppearAnimation() {
  auto set = std::make_shared<ui::UiAnimationSet>();
  ui::UiAnimation appear;
  appear.name = kAppear;
  appear.curves.push_back(Curve("Panel", ui::UiProperty::Scale,
                                {{0, V(0.7f, 0.7f)}, {0.16f, V(1.06f, 1.06f)}, {0.26f, V(1, 1)}}));
  // The panel is opaque at 0.12, before its scale peaks at 0.16, so the overshoot is seen on a
  // solid panel.
  appear.curves.push_back(Curve("Panel", ui::UiProperty::Alpha, {{0, V(0)}, {0.12f, V(1)}}));
  set->Add(std::move(appear));
  return set;
}

// Ties the text to a localisation key. The popups pass an empty key at first; MessagePopup::Show
// looks up this same component and sets the real one.
ui::Text* LocalizedLabel(ui::Text* text, const std::string& key) {
  text->gameObject()->AddComponent<engine::LocalizedText>(key);
  return text;
}

// MessagePopup::Show switches this player off and on, and playOnEnable turns that into a fresh run
// of the clip for each message.
ui::UiAnimationPlayer* AddAppear(engine::SceneObject& root) {
  auto* anim = root.AddComponent<ui::UiAnimationPlayer>();
  anim->animations = AppearAnimation();
  anim->playOnEnable = kAppear;
  // Questions come up while the game may be paused.
  anim->unscaledTime = true;
  return anim;
}

// "Yes" is the primary answer, "No" the secondary one beside it.
ui::Button* AnswerButton(ui::RectTransform& panel, const std::string& name, const std::string& key,
                         bool primary) {
  const ui::Place place{.position = {primary ? -kAnswerX : kAnswerX, kAnswerY},
                        .size = {kAnswerWidth, style::kButtonHeight}};
  ui::Button* b =
      primary ? style::PrimaryButton(panel, name, "", place) : style::SecondaryButton(panel, name, "", place);
  // The button is created with an empty text, so its words come from the key set on its "Label"
  // child.
  if (auto* label = b->gameObject()->transform().Find("Label"))
    LocalizedLabel(label->gameObject()->GetComponent<ui::Text>(), key);
  return b;
}

// The popup part both panels share: their text, their appear animation and their group.
MessagePopup* AttachPopup(engine::SceneObject& root, ui::Text* text, ui::CanvasGroup* group) {
  auto* popup = root.AddComponent<MessagePopup>();
  popup->popupTxt = text;
  popup->anim = AddAppear(root);
  popup->group = group;
  return popup;
}

}  // namespace

MessagePopup* BuildMessagePopup(engine::Runtime& rt) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "MessagePopup", ui::RenderMode::ScreenSpaceOverlay, look::kMessageOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
  auto* group = root->AddComponent<ui::CanvasGroup>();
  // Touches pass through a message to the screen below: the group does not block them, and neither
  // the panel nor the text is a raycast target.
  group->blocksRaycasts = false;
  ui::Image* panel = style::Panel(*safe, "Panel", {.position = {0, kMessageY}, .size = kMessageSize});
  panel->raycastTarget = false;
  panel->gameObject()->AddComponent<ui::CanvasGroup>();
  ui::RectTransform* panelRect = panel->rectTransform();
  // With stretched anchors a negative size is an inset. The text is 2 gaps + 12 shorter than the
  // panel and raised by 6, so it keeps one gap to the panel's top and one gap to the top of the
  // 12-unit lip.
  ui::Text* text = style::Body(*panelRect, "Text", "",
                               {.position = {0, kPanelLip / 2},
                                .size = {-2 * style::kPanelPadding, -(2 * style::kGap + kPanelLip)},
                                .anchorMin = {0, 0},
                                .anchorMax = {1, 1}});
  text->fontSize = style::kHeadingSize;
  text->raycastTarget = false;
  LocalizedLabel(text, "");

  MessagePopup* popup = AttachPopup(*root, text, group);
  // Starts hidden; MessagePopup::Show activates the object.
  root->SetActive(false);
  return popup;
}

// Differs from the message in its dimmed background, its two answers and its group, which Show
// sets to block touches for a question.
MessagePopup* BuildQuestionPopup(engine::Runtime& rt) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "QuestionPopup", ui::RenderMode::ScreenSpaceOverlay, look::kQuestionOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* rect = ui::CanvasRect(*canvas);
  auto* group = root->AddComponent<ui::CanvasGroup>();
  style::Dim(*rect);
  ui::Image* panel = style::Panel(*style::SafeArea(*rect), "Panel", {.size = kQuestionSize});
  panel->gameObject()->AddComponent<ui::CanvasGroup>();
  ui::RectTransform* panelRect = panel->rectTransform();
  // The box is centred on the mean of its top and bottom limits and is as tall as their
  // difference.
  ui::Text* text = style::Title(*panelRect, "Text", "",
                                {.position = {0, (kQuestionTextTop + kQuestionTextBottom) / 2},
                                 .size = {kQuestionInner, kQuestionTextTop - kQuestionTextBottom}});
  text->raycastTarget = false;
  LocalizedLabel(text, "");

  MessagePopup* popup = AttachPopup(*root, text, group);
  popup->yesButton = AnswerButton(*panelRect, "YesButton", StringLocalKey::keyAnswerYes, true);
  popup->noButton = AnswerButton(*panelRect, "NoButton", StringLocalKey::keyAnswerNo, false);
  root->SetActive(false);
  return popup;
}

ScreenSwitch* BuildScreenSwitch(engine::Runtime& rt) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "ScreenSwitch", ui::RenderMode::ScreenSpaceOverlay, look::kCoverOrder);
  engine::SceneObject* root = canvas->gameObject();
  // The loading screen's backdrop, so a reload under the cover looks like loading.
  ui::Image* cover =
      ui::CreateImage("Cover", *ui::CanvasRect(*canvas), kFullScreen, style::Colors().backdrop);
  cover->raycastTarget = true;
  auto* group = root->AddComponent<ui::CanvasGroup>();
  // Unlike the popups, this object stays active. It starts transparent and lets touches through;
  // the cover is a raycast target, so it catches them once the group blocks.
  group->alpha = 0;
  group->blocksRaycasts = false;
  auto* fade = root->AddComponent<ScreenSwitch>();
  fade->group = group;
  return fade;
}

// CanvasCurtain plays these clips by name. animation3 begins with the positions, scales and
// rotations animation2 ends on, so the drapes do not jump between the two.
std::shared_ptr<const ui::UiAnimationSet> CurtainAnimations() {
  auto set = std::make_shared<ui::UiAnimationSet>();
  using P = ui::UiProperty;
  // Each path repeats the nesting made in BuildCanvasCurtain, where every fold is a child of the
  // one before.
  const std::string folds[] = {"/Fold1", "/Fold1/Fold2", "/Fold1/Fold2/Fold3", "/Fold1/Fold2/Fold3/Fold4"};
  // Closing: the drapes sweep in from the sides, unfurling, and their folds swing and settle.
  ui::UiAnimation close;
  close.name = "animation2";
  // Opening: they are drawn back to the sides, gathering, with the folds trailing.
  ui::UiAnimation open;
  open.name = "animation3";
  for (int side = 0; side < 2; ++side) {
    const std::string drape = side == 0 ? "Left" : "Right";
    // The right side mirrors the left through the signs of these two values. The distance has to
    // match the drapes' starting position in BuildCanvasCurtain.
    const float out = side == 0 ? -620.0f : 620.0f;
    const float turn = side == 0 ? 1.0f : -1.0f;
    close.curves.push_back(Curve(drape, P::AnchoredPosition, {{0, V(out)}, {0.75f, V(0)}}));
    // Fold1 contains the other folds, so its scale gathers the whole drape: at 0.5 the 560 units
    // become 280. It stretches to 1.03 as the drape arrives, then settles at 1.
    close.curves.push_back(
        Curve(drape + folds[0], P::Scale, {{0, V(0.5f, 1)}, {0.75f, V(1.03f, 1)}, {0.95f, V(1, 1)}}));
    // The drape holds still until 0.2 while the folds tighten to 0.96, and only then moves out.
    open.curves.push_back(Curve(drape, P::AnchoredPosition, {{0, V(0)}, {0.2f, V(0)}, {1.1f, V(out)}}));
    open.curves.push_back(
        Curve(drape + folds[0], P::Scale, {{0, V(1, 1)}, {0.2f, V(0.96f, 1)}, {1.1f, V(0.5f, 1)}}));
    for (int i = 1; i < 4; ++i) {
      // Folds nearer the middle swing further: 3, 4 and 5 on the left, the same negated on the
      // right. For a swing of 3 the closing keys are 3, -1.8, 0.75 and 0.
      const float swing = turn * (2.0f + i);
      close.curves.push_back(
          Curve(drape + folds[i], P::Rotation,
                {{0, V(swing)}, {0.55f, V(-0.6f * swing)}, {0.8f, V(0.25f * swing)}, {1.0f, V(0)}}));
      // The last key is at 1.3, after the drape has stopped at 1.1, which makes the folds trail.
      open.curves.push_back(Curve(drape + folds[i], P::Rotation,
                                  {{0, V(0)}, {0.4f, V(-swing)}, {1.1f, V(0.5f * swing)}, {1.3f, V(0)}}));
    }
  }
  set->Add(std::move(close));
  set->Add(std::move(open));
  return set;
}

CanvasCurtain* BuildCanvasCurtain(engine::Runtime& rt) {
  ui::Canvas* canvas =
      ui::CreateCanvas(rt, "CanvasCurtain", ui::RenderMode::ScreenSpaceOverlay, look::kCurtainOrder);
  engine::SceneObject* root = canvas->gameObject();
  ui::RectTransform* rect = ui::CanvasRect(*canvas);
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const float edge = left ? 0.0f : 1.0f;
    // Anchor and pivot lie on the drape's own screen edge, so x = 0 is flush with that edge. At
    // 620 outwards the 560-wide drape is wholly off screen, with 60 units to spare.
    ui::RectTransform* parent = ui::CreateRect(left ? "Left" : "Right", *rect,
                                               {.position = {left ? -620.0f : 620.0f, 0},
                                                .size = {560, 0},
                                                .anchorMin = {edge, 0},
                                                .anchorMax = {edge, 1},
                                                .pivot = {edge, 0.5f}});
    // A chain of folds, each hung from the one before, so turning a fold carries the rest.
    for (int i = 1; i <= 4; ++i) {
      // The first fold starts at the drape's edge, each later one a fold's width further in, so
      // four folds of 140 make up the 560.
      const float x = i == 1 ? 0.0f : (left ? 140.0f : -140.0f);
      // The pivot is the top corner on the outer side, so a fold turns as if hung from there.
      // Folds 1 and 3 are light, 2 and 4 dark.
      ui::Image* fold = ui::CreateImage("Fold" + std::to_string(i), *parent,
                                        {.position = {x, 0},
                                         .size = {140, 0},
                                         .anchorMin = {edge, 0},
                                         .anchorMax = {edge, 1},
                                         .pivot = {edge, 1}},
                                        i % 2 ? look::kVelvet : look::kVelvetDark);
      // Covers the fold from 100 to 140, its last 40 units towards the middle of the screen.
      ui::CreateImage("Shade", *fold->rectTransform(),
                      {.position = {left ? 100.0f : -100.0f, 0},
                       .size = {40, 0},
                       .anchorMin = {edge, 0},
                       .anchorMax = {edge, 1},
                       .pivot = {edge, 0.5f}},
                      look::kVelvetShade)
          ->raycastTarget = false;
      // The next fold goes inside this one, which yields the paths the clips use, such as
      // Left/Fold1/Fold2.
      parent = fold->rectTransform();
    }
  }
  ui::Image* top = ui::CreateImage(
      "Valance", *rect, {.size = {0, 210}, .anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}},
      look::kVelvetDark);
  // Anchored to the valance's bottom edge with its pivot at the top, so it hangs below: 210 + 18 =
  // 228 units from the top of the canvas.
  ui::CreateImage("Trim", *top->rectTransform(),
                  {.size = {0, 18}, .anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 1}},
                  style::Colors().gold);
  ui::Text* wait = style::Title(*style::SafeArea(*rect), "WaitText", "",
                                {.position = {0, -616}, .size = {900, 2 * style::kTitleSize}});
  wait->color = style::Colors().gold;
  wait->raycastTarget = false;
  LocalizedLabel(wait, "ui_judging");

  auto* anim = root->AddComponent<ui::UiAnimationPlayer>();
  anim->animations = CurtainAnimations();
  auto* curtain = root->AddComponent<CanvasCurtain>();
  curtain->sklAnim = anim;
  // The whole object is handed over because CanvasCurtain shows and hides the label with
  // SetActive.
  curtain->waitTxt = wait->gameObject();
  root->SetActive(false);
  return curtain;
}

void BuildScreenFramework(engine::Runtime& rt, UIManager& manager) {
  manager.msg = BuildMessagePopup(rt);
  manager.askPopup = BuildQuestionPopup(rt);
  manager.Register(CanvasID::CanvasCurtain, BuildCanvasCurtain(rt));
  // The cover is not passed to the manager; it stays in the scene as a component of its own
  // canvas.
  BuildScreenSwitch(rt);
}

}  // namespace screens
