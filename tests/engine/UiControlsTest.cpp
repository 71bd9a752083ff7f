/*
 * Works buttons, toggles, dropdowns and input fields the way a player would, through the event
 * system's pointer, click, text and key calls, and checks the state and events that follow. Each
 * test builds its widgets under the fixture's canvas and finds them again by object name when it
 * clicks. Tint and sprite changes are read after a frame has run, and destroyed objects also need
 * a frame to go. Listeners are registered with an owner, whose lifetime bounds theirs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr float kFrame = 1.0f / 60;

// Holds a runtime with a 1080 x 1920 screen and one canvas. At turns an offset from the canvas
// centre into a screen point by adding (540, 960), so At({0, 0}) hits a widget placed without a
// position. The runtime must stay declared before the event system reference, which is taken from
// it while the members are initialised.
class UiControls : public testing::Test {
 protected:
  UiControls() {
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    root = CanvasRect(*CreateCanvas(rt, "Canvas"));
  }
  static Vector2 At(Vector2 anchored) { return Vector2(540, 960) + anchored; }
  Runtime rt{1};
  EventSystem& events = rt.Extension<EventSystem>();
  RectTransform* root;
};

}  // namespace

TEST_F(UiControls, ButtonTintFollowsHoverPressAndInteractability) {
  Button* b = CreateButton("b", *root, "B", {.size = {200, 100}});
  // With no fade the tint reaches its colour within one frame, so the checks can compare exactly.
  b->colors.fadeDuration = 0;
  Graphic* g = b->targetGraphic.get();
  rt.Frame(kFrame);
  EXPECT_EQ(g->tint(), b->colors.normalColor);
  events.PointerMove(At({0, 0}));
  rt.Frame(kFrame);
  EXPECT_EQ(b->currentState(), Selectable::State::Highlighted);
  EXPECT_EQ(g->tint(), b->colors.highlightedColor);
  events.PointerDown(At({0, 0}));
  rt.Frame(kFrame);
  EXPECT_EQ(g->tint(), b->colors.pressedColor);
  events.PointerUp(At({0, 0}));
  // Interactability is switched off on the canvas root, not on the button, to show that a group
  // above a control disables it too.
  root->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  rt.Frame(kFrame);
  EXPECT_EQ(b->currentState(), Selectable::State::Disabled);
  EXPECT_EQ(g->tint(), b->colors.disabledColor);
}

TEST_F(UiControls, SpriteSwapShowsTheStatesSpriteAndKeepsTheImagesOwn) {
  // The sprites get distinct names because the steps below compare by name.
  auto sprite = [](const char* name) {
    auto s = Sprite::FromTexture(Texture::Solid(name, Color::White()));
    s->name = name;
    return s;
  };
  auto normal = sprite("normal"), pressed = sprite("pressed"), disabled = sprite("disabled"),
       fresh = sprite("new");
  Button* b = CreateButton("b", *root, "B", {.size = {200, 100}});
  // The target is held as a plain Graphic, but swapping sprites needs an Image, so the test stops
  // here if it is something else.
  auto* image = dynamic_cast<Image*>(b->targetGraphic.get());
  ASSERT_NE(image, nullptr);
  image->sprite = normal;
  b->transition = Selectable::Transition::SpriteSwap;
  b->spriteState.pressedSprite = pressed;
  b->spriteState.disabledSprite = disabled;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::shared_ptr<Sprite> shows;
  };
  // The steps run in order and each builds on the state the last one left. Hovering falls back to
  // the image's own sprite because no highlighted one is set. A sprite assigned while the button
  // is disabled becomes the image's own, but stays hidden until the button is enabled again.
  const Step steps[] = {
      {"normal", [] {}, normal},
      {"hover has no sprite of its own",
       [&] {
         events.PointerMove(At({0, 0}));
       },
       normal},
      {"pressed",
       [&] {
         events.PointerDown(At({0, 0}));
       },
       pressed},
      {"released",
       [&] {
         events.PointerUp(At({0, 0}));
       },
       normal},
      {"disabled", [&] { b->interactable = false; }, disabled},
      {"the game's new sprite while disabled", [&] { image->sprite = fresh; }, disabled},
      {"enabled again shows the new one", [&] { b->interactable = true; }, fresh},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // The frame lets the button react to the step. For the sprite assigned while disabled, it is
    // also what puts the disabled one back on show.
    rt.Frame(kFrame);
    EXPECT_EQ(image->sprite->name, s.shows->name);
  }
}

// A listener goes with its owner: a screen that listened to a button and was closed is never called.
TEST_F(UiControls, AListenerWhoseOwnerIsDestroyedIsNeverCalled) {
  // Records the name of its object and which kind of listener was called, for example
  // "staying:given", so the test can tell who heard a press.
  struct Screen : Component {
    std::vector<std::string>* heard = nullptr;
    void Heard(const char* what) { heard->push_back(gameObject()->name + ":" + what); }
  };
  // An owner can go in three ways: the component alone, the object it sits on, or an ancestor that
  // takes the object with it.
  enum class Gone { OwnerComponent, OwnerObject, OwnersParent };
  for (Gone gone : {Gone::OwnerComponent, Gone::OwnerObject, Gone::OwnersParent}) {
    SCOPED_TRACE(static_cast<int>(gone));
    Button* b = CreateButton("b", *root, "B", {.size = {200, 100}});
    std::vector<std::string> heard;
    SceneObject* parent = rt.CreateObject("parent");
    // One of the cases destroys the parent before the cleanup, so the cleanup goes through this
    // handle instead of the raw pointer.
    Handle<SceneObject> hparent(parent);
    SceneObject* closed = rt.CreateObject("closed", &parent->transform());
    auto* screen = closed->AddComponent<Screen>();
    auto* staying = rt.CreateObject("staying")->AddComponent<Screen>();
    screen->heard = staying->heard = &heard;
    // One case is owned by the object, with a callback that takes nothing and captures the screen;
    // the others are owned by the component, which is handed to the callback.
    if (gone == Gone::OwnerObject)
      b->onClick.AddListener(*closed, [screen] { screen->Heard("object"); });
    else
      b->onClick.AddListener(*screen, [](Screen& s) { s.Heard("given"); });
    b->onClick.AddListener(*staying, [](Screen& s) { s.Heard("given"); });
    // A press with both owners alive proves that both listeners were connected; otherwise the
    // silence checked later would mean nothing.
    b->Press();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(b->onClick.listenerCount(), 2);
    switch (gone) {
      case Gone::OwnerComponent: rt.Destroy(screen); break;
      case Gone::OwnerObject: rt.Destroy(closed); break;
      case Gone::OwnersParent: rt.Destroy(parent); break;
    }
    // Destruction is finished by running a frame, so the press that must not reach the closed
    // screen comes after it.
    rt.Frame(kFrame);
    heard.clear();
    b->Press();
    EXPECT_THAT(heard, ElementsAre("staying:given"));
    // The lost listener is no longer counted either, not just skipped.
    EXPECT_EQ(b->onClick.listenerCount(), 1);
    // Everything is removed before the next case, which creates objects with the same names.
    rt.Destroy(b->gameObject());
    rt.Destroy(hparent.get());
    rt.Destroy(staying->gameObject());
    rt.Frame(kFrame);
  }
}

TEST_F(UiControls, ButtonTintFadesOverItsDuration) {
  Button* b = CreateButton("b", *root, "B", {.size = {200, 100}});
  b->colors.fadeDuration = 0.1f;
  b->colors.pressedColor = Color::Black();
  // This settles the button in its normal colour, so the fade has a known start.
  rt.Frame(kFrame);
  events.PointerDown(At({0, 0}));
  rt.Frame(0.05f);
  EXPECT_NEAR(b->targetGraphic->tint().r, 0.5f, 1e-4f);  // halfway from white
  rt.Frame(0.05f);
  // Two steps of 0.05 s make up the whole 0.1 s, and the end colour is met exactly, with no
  // rounding left over.
  EXPECT_EQ(b->targetGraphic->tint(), Color::Black());
}

TEST_F(UiControls, TogglesFlipAndAGroupKeepsOneOn) {
  auto* group = root->gameObject()->AddComponent<ToggleGroup>();
  Toggle* a = CreateToggle("a", *root, "A", {.position = {0, 200}, .size = {300, 80}}, true);
  Toggle* b = CreateToggle("b", *root, "B", {.position = {0, 0}, .size = {300, 80}});
  Toggle* free = CreateToggle("free", *root, "Free", {.position = {0, -200}, .size = {300, 80}});
  // Both join the group before the listeners are added, so the log holds what the clicks cause and
  // nothing from the setup.
  a->SetGroup(group);
  b->SetGroup(group);
  std::vector<std::string> log;
  for (Toggle* t : {a, b, free})
    t->onValueChanged.AddListener(
        *t, [&log](Toggle& self, bool on) { log.push_back(self.gameObject()->name + (on ? "+" : "-")); });

  EXPECT_EQ(events.ClickButton("free"), PressResult::Clicked);
  EXPECT_EQ(events.ClickButton("free"), PressResult::Clicked);
  EXPECT_EQ(events.ClickButton("b"), PressResult::Clicked);
  EXPECT_EQ(events.ClickButton("b"), PressResult::Clicked);  // the one on stays on
  // Switching "b" on turns "a" off first, and that order is part of the check. The second click on
  // "b" counts as clicked but adds no entry, because no value changed.
  EXPECT_THAT(log, ElementsAre("free+", "free-", "a-", "b+"));
  EXPECT_FALSE(a->isOn());
  EXPECT_TRUE(b->isOn());
  EXPECT_EQ(group->ActiveToggle(), b);
  EXPECT_FLOAT_EQ(a->graphic->tint().a, 0);  // the check mark shows only while on
  EXPECT_FLOAT_EQ(b->graphic->tint().a, 1);

  // Once this is allowed, clicking the toggle that is on may leave the group with none.
  group->allowSwitchOff = true;
  events.ClickButton("b");
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiControls, DropdownOpensAListAndAChoiceSetsTheValue) {
  Dropdown* dd = CreateDropdown("song", *root, {.position = {0, 300}, .size = {400, 80}});
  dd->AddOptions({"Intro", "Walk", "Finale"});
  std::vector<int> changes;
  dd->onValueChanged.AddListener(*dd, [&](int v) { changes.push_back(v); });
  // Adding options shows the first one at once, as the value starts at 0, and no choice is needed
  // for it.
  EXPECT_EQ(dd->captionText->GetText(), "Intro");

  EXPECT_EQ(events.ClickButton("song"), PressResult::Clicked);
  ASSERT_TRUE(dd->IsExpanded());
  EXPECT_NE(events.FindUiObject("Item 1: Walk"), nullptr);
  // The list opens under the dropdown.
  auto listTop = events.FindUiObject("Item 0: Intro")->GetComponent<RectTransform>()->GetWorldCorners()[1];
  // Corner 1 is the top left. The dropdown's centre is 300 above the canvas centre at 960 and it
  // is 80 high, so its lower edge, where the list begins, is at 1220.
  EXPECT_NEAR(listTop.y, 960 + 300 - 40, 1e-3f);
  // List items are named by index and text, "Item 2: Finale", which lets a test pick one without
  // knowing its position.
  EXPECT_EQ(events.ClickButton("Item 2: Finale"), PressResult::Clicked);
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(dd->captionText->GetText(), "Finale");
  EXPECT_THAT(changes, ElementsAre(2));
  // The test has run no frame since the choice, yet items of the closed list can no longer be
  // found.
  EXPECT_EQ(events.FindUiObject("Item 1: Walk"), nullptr);

  // Choosing the shown value again closes the list without a change.
  events.ClickButton("song");
  // The value is already 2, so the list of changes must still hold its single entry.
  events.ClickButton("Item 2: Finale");
  EXPECT_THAT(changes, ElementsAre(2));
  EXPECT_FALSE(dd->IsExpanded());
}

TEST_F(UiControls, AClickOutsideTheOpenListClosesItUnchanged) {
  Dropdown* dd = CreateDropdown("song", *root, {.size = {400, 80}});
  dd->AddOptions({"Intro", "Walk"});
  // Placed far below the dropdown, clear of its two-item list, so the click lands outside the list
  // and not on an item.
  Button* behind = CreateButton("behind", *root, "", {.position = {0, -700}, .size = {400, 200}});
  int behindClicks = 0;
  behind->onClick.AddListener(*behind, [&] { ++behindClicks; });
  int changes = 0;
  dd->onValueChanged.AddListener(*dd, [&](int) { ++changes; });
  events.ClickButton("song");
  EXPECT_EQ(events.ClickButton("behind"), PressResult::Covered);  // the blocker takes it
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(behindClicks, 0);
  EXPECT_EQ(changes, 0);
  rt.Frame(kFrame);  // the list and the blocker are gone at the end of the frame
  EXPECT_EQ(rt.Find("Blocker"), nullptr);
  // The same click now gets through, which shows that the blocker was what had stopped it.
  EXPECT_EQ(events.ClickButton("behind"), PressResult::Clicked);
}

TEST_F(UiControls, DropdownCopiesItsTemplateForTheList) {
  Dropdown* dd = CreateDropdown("lang", *root, {.size = {400, 80}});
  // Anchored to the dropdown's bottom edge with its pivot at the top, so it hangs below; the width
  // of 0 is added to the stretched anchors and gives the dropdown's own width.
  RectTransform* tpl =
      CreateRect("Template", *dd->gameObject()->GetComponent<RectTransform>(),
                 {.size = {0, 300}, .anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 1}});
  CreateImage("Panel", *tpl, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}});
  RectTransform* content = CreateRect(
      "Content", *tpl, {.size = {0, 60}, .anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}});
  // The one sample row: 60 high with its centre 30 below the content's top, which sets the spacing
  // of the copied rows.
  Toggle* item =
      CreateToggle("Item", *content, "",
                   {.position = {0, -30}, .size = {0, 60}, .anchorMin = {0, 1}, .anchorMax = {1, 1}});
  dd->templateRect = tpl;
  // This is the label each copied row fills with its option's text, so it must lie inside the
  // item.
  dd->itemText = item->gameObject()->GetComponentInChildren<Text>();
  dd->AddOptions({"English", "Filipino", "Tiếng Việt"});
  rt.Frame(kFrame);  // Start hides the template
  EXPECT_FALSE(tpl->gameObject()->activeSelf());

  events.ClickButton("lang");
  ASSERT_TRUE(dd->IsExpanded());
  // What opens is a separate object with its own name; the template itself stays hidden, as the
  // last check confirms.
  EXPECT_EQ(dd->list()->name, "Dropdown List");
  SceneObject* viet = events.FindUiObject("Item 2: Tiếng Việt");
  ASSERT_NE(viet, nullptr);
  EXPECT_EQ(viet->GetComponentInChildren<Text>()->GetText(), "Tiếng Việt");
  // The first row is at -30 and each further one is 60 lower, so the third is at -150.
  EXPECT_NEAR(viet->GetComponent<RectTransform>()->anchoredPosition().y, -30 - 120, 1e-3f);
  // The row of the current value is shown switched on, here index 0 since nothing has been chosen
  // yet.
  EXPECT_TRUE(events.FindUiObject("Item 0: English")->GetComponent<Toggle>()->isOn());
  events.ClickButton("Item 2: Tiếng Việt");
  EXPECT_EQ(dd->value(), 2);
  EXPECT_FALSE(tpl->gameObject()->activeSelf());
}

// Feeds a platform text event rather than calling SendText, to cover the way from window input to
// the field. The click comes first because only a focused field takes the text.
TEST_F(UiControls, TypedTextFromTheWindowReachesTheFocusedField) {
  InputField* field = CreateInputField("nick", *root, {.size = {400, 80}});
  events.ClickButton("nick");
  ASSERT_TRUE(field->isFocused());
  engine::PlatformEvent typed;
  typed.type = engine::PlatformEvent::Type::TextInput;
  typed.text = "Lan";
  events.OnPlatformEvent(typed);
  EXPECT_EQ(field->text(), "Lan");
}

TEST_F(UiControls, InputFieldTakesTypingWithinItsLimit) {
  InputField* field = CreateInputField("name", *root, {.size = {400, 80}}, "Your name");
  field->characterLimit = 5;
  std::vector<std::string> changes, ends;
  field->onValueChanged.AddListener(*field, [&](const std::string& s) { changes.push_back(s); });
  field->onEndEdit.AddListener(*field, [&](const std::string& s) { ends.push_back(s); });

  events.SendText("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  events.ClickButton("name");
  ASSERT_TRUE(field->isFocused());
  events.SendText("ab");
  // Only three more characters fit, so the text is cut to "abcde" rather than refused whole.
  events.SendText("cdefg");
  EXPECT_EQ(field->text(), "abcde");
  events.SendText("h");  // full: nothing changes
  events.SendKey(keys::Backspace);
  EXPECT_EQ(field->text(), "abcd");
  EXPECT_EQ(field->textComponent->GetText(), "abcd");
  EXPECT_FALSE(field->placeholder->enabled());
  // Return ends the edit: the field loses focus and reports its final text once.
  events.SendKey(keys::Return);
  EXPECT_FALSE(field->isFocused());
  // The "h" typed into the full field has no entry here, since a refused character is not a
  // change.
  EXPECT_THAT(changes, ElementsAre("ab", "abcde", "abcd"));
  EXPECT_THAT(ends, ElementsAre("abcd"));

  field->SetText("Nguyễn Văn An");  // code from outside is held to the limit too, in characters
  // Five characters, but seven bytes in UTF-8, as the last letter takes three. A limit counted in
  // bytes would cut that letter apart.
  EXPECT_EQ(field->text(), "Nguyễ");
  field->SetText("");
  EXPECT_TRUE(field->placeholder->enabled());
}

TEST_F(UiControls, IntegerFieldsEscapeAndClicksElsewhere) {
  InputField* field = CreateInputField("count", *root, {.size = {400, 80}});
  field->contentType = InputField::ContentType::IntegerNumber;
  std::vector<std::string> ends;
  field->onEndEdit.AddListener(*field, [&](const std::string& s) { ends.push_back(s); });
  events.ClickButton("count");
  events.SendText("-1a2-3.5");
  // The leading minus and the digits stay; the letter, the second minus and the point are dropped
  // one by one, without rejecting the rest.
  EXPECT_EQ(field->text(), "-1235");
  events.SendKey(keys::Escape);  // gives the edit up
  EXPECT_EQ(field->text(), "");
  events.ClickButton("count");
  events.SendText("42");
  // The field spans 340 to 740 across the middle of the screen, so this point is well outside it.
  events.Click({100, 100});  // anywhere else ends the edit
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(events.currentSelected(), nullptr);
  // Giving up with Escape also reports an end, with the restored empty text, so there are two
  // entries.
  EXPECT_THAT(ends, ElementsAre("", "42"));
  field->interactable = false;
  events.ClickButton("count");
  EXPECT_FALSE(field->isFocused());
}

TEST_F(UiControls, CopiedWidgetsPointIntoTheirCopy) {
  // The widgets are built in a template and then instantiated under the canvas, to check that
  // references between them lead into the copy.
  SceneObject* tpl = rt.CreateTemplate("ShopItem");
  RectTransform* tr = AddRect(*tpl, {.size = {300, 300}});
  Button* buy = CreateButton("buyBtn", *tr, "Buy", {.position = {0, -100}, .size = {200, 80}});
  Toggle* pick = CreateToggle("pick", *tr, "Pick", {.position = {0, 100}, .size = {200, 80}});
  SceneObject* copy = rt.Instantiate(*tpl, &root->transform());
  auto* copiedBuy = copy->transform().Find("buyBtn")->gameObject()->GetComponent<Button>();
  auto* copiedPick = copy->transform().Find("pick")->gameObject()->GetComponent<Toggle>();
  EXPECT_EQ(copiedBuy->targetGraphic->gameObject(), copiedBuy->gameObject());
  EXPECT_NE(copiedBuy->targetGraphic.get(), buy->targetGraphic.get());
  // The check mark found through the copied toggle must be a child of that same toggle, not of the
  // template's.
  EXPECT_EQ(copiedPick->graphic->transform().parent(), &copiedPick->transform());
  EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition(), Vector2(0, 0));
  // Listeners are wired per copy, so pressing the copy never reaches the template.
  int templateClicks = 0, copyClicks = 0;
  buy->onClick.AddListener(*buy, [&] { ++templateClicks; });
  copiedBuy->onClick.AddListener(*copiedBuy, [&] { ++copyClicks; });
  // The copy's name ends in "(Clone)", and the path picks its button out from the template's one
  // of the same name.
  EXPECT_EQ(events.ClickButton("ShopItem(Clone)/buyBtn"), PressResult::Clicked);
  EXPECT_EQ(copyClicks, 1);
  EXPECT_EQ(templateClicks, 0);
  (void)pick;
}

TEST_F(UiControls, TheBackKeyGoesToASelectedFieldFirstAndOtherwiseToTheGame) {
  InputField* field = CreateInputField("name", *root, {.size = {400, 80}});
  int backs = 0;
  // The field is just the owner that bounds the listener's life; the event belongs to the event
  // system, not to the field.
  events.backPressed.AddListener(*field, [&] { ++backs; });
  events.ClickButton("name");
  events.SendText("Mai");
  events.SendKey(keys::Escape);  // the field takes it
  EXPECT_EQ(backs, 0);
  // Drops any selection that is left, so the keys below have no field to go to.
  events.SetSelected(nullptr);
  // Return with nothing selected must not count as going back; that is for Escape alone to do
  // here.
  events.SendKey(keys::Return);
  EXPECT_EQ(backs, 0);
  events.SendKey(keys::Escape);
  EXPECT_EQ(backs, 1);
}
