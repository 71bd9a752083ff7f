/*
 * Checks how layout groups and content size fitters place and size rectangles, and when a layout
 * pass runs. The UiLayout fixture owns a runtime with one canvas at unit scale; tests build panels
 * under its root, run a pass and compare each child's box with worked-out values. The placement
 * tests call Pass directly, while the last two go through whole frames, since they check that
 * changes are noticed without a request and that unchanged canvases are left alone. Tests that
 * loop over cases on the shared root retire or destroy their panels, or let the scene settle,
 * between cases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

// The top-left corner of a child measured from its parent's top-left corner, x right and y down, and
// its size: what a layout decides.
struct Box {
  Vector2 topLeft;
  Vector2 size;
};
// The local position is the child's pivot measured from the parent's pivot, so each rect's own
// edge is added and y is flipped. In a 400 x 500 parent with a centred pivot, a 100 x 50 child
// centred at (-145, 218) has its left at -145 - 50 + 200 = 5 and its top at 250 - (218 + 25) = 7.
// The child must have a parent rect and unscaled axes.
Box BoxOf(const RectTransform& child) {
  const RectTransform* parent = child.parentRect();
  Rect pr = parent->rect();
  Rect r = child.rect();
  Vector3 lp = child.transform().localPosition();
  return {{lp.x + r.xMin() - pr.xMin(), pr.yMax() - (lp.y + r.yMax())}, r.size()};
}

class UiLayout : public testing::Test {
 protected:
  UiLayout() {
    auto& screen = rt.Extension<ScreenSize>();
    // At 1080 x 1920 the canvas scale is 1, so sizes in the tests are pixels too.
    screen.width = 1080;
    screen.height = 1920;
    root = CanvasRect(*CreateCanvas(rt, "Canvas"));
  }
  // Appends n children in order, and that order is the one the groups lay them out in. Names
  // restart at 0 on each call, so a second call on the same parent repeats them.
  std::vector<RectTransform*> Children(RectTransform& parent, int n, Vector2 size = {100, 100}) {
    std::vector<RectTransform*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(CreateRect("child " + std::to_string(i), parent, {.size = size}));
    return out;
  }
  // Runs the layout at once, without the rest of a frame.
  void Pass() { Canvas::UpdateCanvases(rt); }

  Runtime rt{1};
  RectTransform* root;
};

}  // namespace

struct GridCase {
  const char* name;
  GridLayoutGroup::Corner corner;
  Axis axis;
  GridLayoutGroup::Constraint constraint;
  int constraintCount;
  TextAnchor alignment;
  // Padding is included. For the centred case this is 5 + (395 - 320) / 2 = 42.5 across and 7 +
  // (493 - 105) / 2 = 201 down.
  Vector2 start;                           // top-left of the block of cells
  // Listed in the order the children were created, with row 0 at the top whatever the start
  // corner. From the lower left the first child is therefore in row 1 of two and the fourth in row
  // 0.
  std::vector<std::pair<int, int>> cells;  // column, row of each of five children
};

// Three columns take 3 x 100 + 2 x 10 = 320 of the 395 units inside the padding; a fourth would
// need 430, so the flexible cases wrap after three.
TEST_F(UiLayout, GridPlacesCellsByCornerAxisAndConstraint) {
  using G = GridLayoutGroup;
  // 400 wide with 5 left and 7 top padding: three 100-wide columns with 10 between fit.
  const GridCase cases[] = {
      {"upper left, rows first",
       G::Corner::UpperLeft,
       Axis::Horizontal,
       G::Constraint::Flexible,
       0,
       TextAnchor::UpperLeft,
       {5, 7},
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      {"upper right",
       G::Corner::UpperRight,
       Axis::Horizontal,
       G::Constraint::Flexible,
       0,
       TextAnchor::UpperLeft,
       {5, 7},
       {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}},
      {"lower left",
       G::Corner::LowerLeft,
       Axis::Horizontal,
       G::Constraint::Flexible,
       0,
       TextAnchor::UpperLeft,
       {5, 7},
       {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}},
      {"two fixed columns",
       G::Corner::UpperLeft,
       Axis::Horizontal,
       G::Constraint::FixedColumnCount,
       2,
       TextAnchor::UpperLeft,
       {5, 7},
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
      {"two fixed rows, columns first",
       G::Corner::UpperLeft,
       Axis::Vertical,
       G::Constraint::FixedRowCount,
       2,
       TextAnchor::UpperLeft,
       {5, 7},
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
      // The block of 3 x 2 cells (320 x 105) centred in 395 x 493 of padded space.
      {"centred block",
       G::Corner::UpperLeft,
       Axis::Horizontal,
       G::Constraint::Flexible,
       0,
       TextAnchor::MiddleCenter,
       {42.5f, 201},
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
  };
  for (const GridCase& c : cases) {
    RectTransform* content = CreateRect(c.name, *root, {.size = {400, 500}});
    auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 5};
    // Right and bottom stay zero, which leaves 395 x 493 inside the padding.
    grid->padding = {.left = 5, .top = 7};
    grid->startCorner = c.corner;
    grid->startAxis = c.axis;
    grid->constraint = c.constraint;
    grid->constraintCount = c.constraintCount;
    grid->childAlignment = c.alignment;
    std::vector<RectTransform*> kids = Children(*content, 5);
    Pass();
    for (size_t i = 0; i < kids.size(); ++i) {
      Box b = BoxOf(*kids[i]);
      auto [col, row] = c.cells[i];
      std::string what = std::string(c.name) + ", child " + std::to_string(i);
      // The step from cell to cell is size plus spacing: 100 + 10 across and 50 + 5 down.
      ExpectNear(b.topLeft, c.start + Vector2(110 * col, 55 * row), what);
      ExpectNear(b.size, {100, 50}, what);
    }
    // The panels of the cases share one root, so a finished one is switched off before the next is
    // built.
    content->gameObject()->SetActive(false);
  }
}

// The fitter sits on the same object as the grid and sets its height from what the grid asks for.
// Seven children in three columns need three rows, 190 units with padding and spacing, and ten
// need four, 245 units.
TEST_F(UiLayout, GridReportsItsPreferredSizeToAFitter) {
  RectTransform* content = CreateRect("content", *root, {.size = {400, 10}});
  auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 5};
  grid->padding = {.top = 10, .bottom = 20};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  // Vertical fit alone is set, so the starting height of 10 is the part that gets replaced.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
      ContentSizeFitter::FitMode::PreferredSize;
  Children(*content, 7);
  Pass();
  EXPECT_FLOAT_EQ(content->size().y, 10 + 3 * 50 + 2 * 5 + 20);  // three rows
  Children(*content, 3);  // ten cells: four rows, picked up by the next pass
  Pass();
  EXPECT_FLOAT_EQ(content->size().y, 10 + 4 * 50 + 3 * 5 + 20);
}

struct StackCase {
  const char* name;
  bool controlHeight, expandHeight;
  TextAnchor alignment;
  std::vector<Box> boxes;
};

// Inside the padding there are 460 units of height. The children ask for 50 + 100 + 0 and two gaps
// take 10, leaving 300 spare; expanding gives each a third, so the heights become 150, 200 and 100
// with tops at 20, 175 and 380. A child of height 0 still takes its gap, hence 180 for the third
// one in the first case.
TEST_F(UiLayout, VerticalLayoutStacksChildrenWithPaddingSpacingAndSizes) {
  // 300 x 500 with padding 10 left and right, 20 top and bottom, spacing 5; the children ask for
  // heights 50, 100 and nothing, and are 60, 80 and 40 high when the group leaves their size alone.
  const StackCase cases[] = {
      {"preferred heights",
       true,
       false,
       TextAnchor::UpperLeft,
       {{{10, 20}, {280, 50}}, {{10, 75}, {280, 100}}, {{10, 180}, {280, 0}}}},
      {"expanded to fill",
       true,
       true,
       TextAnchor::UpperLeft,
       {{{10, 20}, {280, 150}}, {{10, 175}, {280, 200}}, {{10, 380}, {280, 100}}}},
      // 60 + 80 + 40 + two gaps = 190 of 460 left for alignment.
      {"own heights, at the bottom",
       false,
       false,
       TextAnchor::LowerLeft,
       {{{10, 290}, {280, 60}}, {{10, 355}, {280, 80}}, {{10, 440}, {280, 40}}}},
      {"own heights, centred",
       false,
       false,
       TextAnchor::MiddleCenter,
       {{{10, 155}, {280, 60}}, {{10, 220}, {280, 80}}, {{10, 305}, {280, 40}}}},
  };
  for (const StackCase& c : cases) {
    RectTransform* panel = CreateRect(c.name, *root, {.size = {300, 500}});
    auto* group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
    // Left and right come first, then top and bottom.
    group->padding = {10, 10, 20, 20};
    group->spacing = 5;
    // Width is controlled and expanded in every case, so the children's own 50 becomes 300 - 20 =
    // 280.
    group->childControlWidth = true;
    group->childForceExpandWidth = true;
    group->childControlHeight = c.controlHeight;
    group->childForceExpandHeight = c.expandHeight;
    group->childAlignment = c.alignment;
    const float own[] = {60, 80, 40};
    // These matter when the group controls the height. -1 means the element asks for nothing,
    // which then lays the child out 0 high in place of its own 40.
    const float asked[] = {50, 100, -1};
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 3; ++i) {
      kids.push_back(CreateRect("child " + std::to_string(i), *panel, {.size = {50, own[i]}}));
      kids.back()->gameObject()->AddComponent<LayoutElement>()->preferredHeight = asked[i];
    }
    Pass();
    for (int i = 0; i < 3; ++i) {
      Box b = BoxOf(*kids[i]);
      std::string what = std::string(c.name) + ", child " + std::to_string(i);
      ExpectNear(b.topLeft, c.boxes[i].topLeft, what);
      ExpectNear(b.size, c.boxes[i].size, what);
    }
    panel->gameObject()->SetActive(false);
  }
}

// Each child gets its preferred width plus its share of the spare: 100, 50 + 200 x 1/4 = 100 and
// 50 + 200 x 3/4 = 200, so the left edges are 0, 110 and 220. The control flags are not set here;
// the expected sizes differ from the 100 x 100 the children start with, so the test relies on the
// group controlling both axes by default.
TEST_F(UiLayout, HorizontalLayoutSharesSpareWidthByFlexibleWeight) {
  RectTransform* bar = CreateRect("bar", *root, {.size = {420, 80}});
  auto* group = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  group->childAlignment = TextAnchor::MiddleLeft;
  std::vector<RectTransform*> kids = Children(*bar, 3);
  auto* a = kids[0]->gameObject()->AddComponent<LayoutElement>();
  a->preferredWidth = 100;
  a->preferredHeight = 40;
  auto* b = kids[1]->gameObject()->AddComponent<LayoutElement>();
  b->preferredWidth = 50;
  b->flexibleWidth = 1;
  auto* c = kids[2]->gameObject()->AddComponent<LayoutElement>();
  c->preferredWidth = 50;
  c->flexibleWidth = 3;
  Pass();
  // 420 - 200 preferred - 20 spacing = 200 spare, shared 1 : 3.
  ExpectNear(BoxOf(*kids[0]).topLeft, {0, 20}, "fixed");
  ExpectNear(BoxOf(*kids[0]).size, {100, 40}, "fixed");
  // No preferred height was given, so the child is 0 high and its top lies on the bar's middle
  // line at 40. The first child is 40 high and starts at 20.
  ExpectNear(BoxOf(*kids[1]).topLeft, {110, 40}, "flexible 1");
  ExpectNear(BoxOf(*kids[1]).size, {100, 0}, "flexible 1");
  ExpectNear(BoxOf(*kids[2]).topLeft, {220, 40}, "flexible 3");
  ExpectNear(BoxOf(*kids[2]).size, {200, 0}, "flexible 3");
}

TEST_F(UiLayout, RebuildsWhenSettingsOrChildrenChangeAndSkipsIgnoredOnes) {
  RectTransform* panel = CreateRect("panel", *root, {.size = {300, 500}});
  auto* group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The children keep their own 50 units of height, so the second one's top is the top padding
  // plus 50 while the first is active.
  group->childControlHeight = false;
  group->childForceExpandHeight = false;
  std::vector<RectTransform*> kids = Children(*panel, 2, {100, 50});
  Pass();
  ExpectNear(BoxOf(*kids[1]).topLeft, {0, 50}, "second");

  group->padding.top = 30;  // a plain field write is enough
  Pass();
  ExpectNear(BoxOf(*kids[1]).topLeft, {0, 80}, "after padding");

  kids[0]->gameObject()->SetActive(false);
  Pass();
  ExpectNear(BoxOf(*kids[1]).topLeft, {0, 30}, "after the first went away");

  // Added before the third child on purpose: if its 10 units counted, the third would land at 90
  // and not at 30 + 50 = 80.
  RectTransform* free = CreateRect("free", *panel, {.position = {0, 0}, .size = {10, 10}});
  free->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  RectTransform* third = CreateRect("third", *panel, {.size = {100, 20}});
  Pass();
  ExpectNear(BoxOf(*third).topLeft, {0, 80}, "third");
  ExpectNear(free->anchoredPosition(), {0, 0}, "ignored");

  // Moving a laid-out child by hand lasts until something makes the group rebuild.
  kids[1]->SetAnchoredPosition({500, 500});
  // A move by itself does not start a rebuild, so the group is marked dirty explicitly.
  group->SetLayoutDirty();
  Pass();
  ExpectNear(BoxOf(*kids[1]).topLeft, {0, 30}, "put back");
}

TEST_F(UiLayout, ATextGrowsItsFittedParentWhenItChanges) {
  // With the pivot on the top edge the content grows downwards from a fixed top.
  RectTransform* content = CreateRect("content", *root, {.size = {300, 0}, .pivot = {0.5f, 1}});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
      ContentSizeFitter::FitMode::PreferredSize;
  Text* text = CreateText("line", *content, "one", {}, 20);
  Pass();
  // One line at font size 20 is 20 high; the wrapped text below has two lines and gives 40.
  EXPECT_FLOAT_EQ(content->size().y, 20);
  // Seven words of 40 units and their gaps: six fit in 300, the seventh wraps.
  static_cast<TextTarget*>(text)->SetText("aaaa bbbb cccc dddd eeee ffff gggg");
  Pass();
  EXPECT_FLOAT_EQ(text->rectTransform()->size().x, 300);
  EXPECT_FLOAT_EQ(content->size().y, 40);
}

namespace {

// Reports a fixed height and counts how often it is asked: with a fitter on its object, once per
// layout pass over its canvas.
class AskedSource : public Component, public LayoutSource {
 public:
  int asked = 0;
  LayoutSizes GetLayoutSizes(Axis axis) override {
    // Counting one axis keeps the number at one per pass even though a pass may ask about both
    // axes.
    if (axis == Axis::Vertical) ++asked;
    return {0, 50, -1};
  }
};

}  // namespace

TEST_F(UiLayout, APassRunsOncePerFrameOverTheCanvasesThatChanged) {
  constexpr float kFrame = 1.0f / 60;
  EventSystem& events = rt.Extension<EventSystem>();
  // The probe is a sibling of the panel and not part of it, so being asked after a change to the
  // panel shows that the pass covered the whole canvas.
  RectTransform* probe = CreateRect("probe", *root);
  probe->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
      ContentSizeFitter::FitMode::PreferredSize;
  auto* asked = probe->gameObject()->AddComponent<AskedSource>();
  RectTransform* panel = CreateRect("panel", *root, {.position = {0, 400}, .size = {300, 300}});
  auto* group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  Children(*panel, 2);
  RectTransform* elsewhere = CreateRect("elsewhere", *CanvasRect(*CreateCanvas(rt, "Other")));
  struct Case {
    const char* name;
    std::function<void()> change;
    int passes;
  };
  // The cases run in sequence on one scene and each sets a value that differs from what the
  // earlier ones left behind. The number is how many passes over the probe's canvas the next frame
  // may make.
  const Case cases[] = {
      {"nothing changed", [] {}, 0},
      {"pointer events",
       [&] {
         for (float x : {100.0f, 200.0f, 300.0f}) events.PointerMove({x, 900});
       },
       0},
      {"a size in the canvas",
       [&] {
         panel->SetSizeDelta({320, 300});
       },
       1},
      {"a field of a layout group", [&] { group->spacing += 5; }, 1},
      {"a move, which changes no layout",
       [&] {
         panel->SetAnchoredPosition({0, 420});
       },
       0},
      {"a size in another canvas",
       [&] {
         elsewhere->SetSizeDelta({10, 10});
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) rt.Frame(kFrame);  // whatever the last change set off has settled
    // Reset after the settling frames, so that building the scene and the previous case are not
    // counted.
    asked->asked = 0;
    c.change();
    rt.Frame(kFrame);
    EXPECT_EQ(asked->asked, c.passes);
  }
}

// Each kind of change reaches the layout by itself: no call beyond the change, and a destroy counts
// from the end of the frame it was asked in.
TEST_F(UiLayout, EveryKindOfChangeIsLaidOutWithoutBeingAskedFor) {
  constexpr float kFrame = 1.0f / 60;
  // A fitted column of a 50-unit text, a box asking for 50 and an image without a sprite, and a
  // 30-unit box outside it.
  struct Parts {
    // The members a case may change. Raw pointers are enough because the objects live until the
    // end of that case.
    RectTransform* panel;
    VerticalLayoutGroup* group;
    Text* text;
    RectTransform* box;
    LayoutElement* element;
    Image* image;
    RectTransform* outside;
  };
  // The column measures 50 for the text, 50 for the box and 0 for the image, so each case starts
  // from a height of 100.
  auto build = [&] {
    Parts p;
    p.panel = CreateRect("panel", *root, {.size = {300, 0}, .pivot = {0.5f, 1}});
    p.group = p.panel->gameObject()->AddComponent<VerticalLayoutGroup>();
    p.group->childForceExpandHeight = false;
    p.panel->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    p.text = CreateText("text", *p.panel, "one line", {}, 50);
    p.box = CreateRect("box", *p.panel);
    p.element = p.box->gameObject()->AddComponent<LayoutElement>();
    p.element->preferredHeight = 50;
    p.image = CreateImage("image", *p.panel);
    // A sibling of the panel that adds nothing to its height until a case moves it in, when 100
    // becomes 130.
    p.outside = CreateRect("outside", *root);
    p.outside->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 30;
    return p;
  };
  auto sprite = Sprite::FromTexture(Texture::Solid("white", Color::White(), 4));  // 4 x 4 units
  RectTransform* other = CanvasRect(*CreateCanvas(rt, "Other"));
  struct Case {
    const char* name;
    std::function<void(Parts&)> change;
    // The panel's height after the change. Two lines of text give 2 x 50 + 50 = 150, font size 70
    // gives 70 + 50 = 120, the sprite adds its 4 units, and losing the box in whichever way leaves
    // the text's 50.
    float height;
  };
  const Case cases[] = {
      {"nothing", [](Parts&) {}, 100},
      {"a text's words", [](Parts& p) { p.text->SetText("two\nlines"); }, 150},
      {"a text's font size", [](Parts& p) { p.text->fontSize = 70; }, 120},
      {"a layout element's field", [](Parts& p) { p.element->preferredHeight = 80; }, 130},
      {"a layout element switched off", [](Parts& p) { p.element->SetEnabled(false); }, 50},
      {"an image's sprite", [&](Parts& p) { p.image->sprite = sprite; }, 104},
      {"a group's padding", [](Parts& p) { p.group->padding.top = 10; }, 110},
      {"a child deactivated", [](Parts& p) { p.box->gameObject()->SetActive(false); }, 50},
      {"a child destroyed", [&](Parts& p) { rt.Destroy(p.box->gameObject()); }, 50},
      {"a child added",
       [](Parts& p) {
         CreateRect("added", *p.panel)->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 20;
       },
       120},
      {"a child moved in", [](Parts& p) { p.outside->transform().SetParent(&p.panel->transform(), false); },
       130},
      {"a child moved out", [&](Parts& p) { p.box->transform().SetParent(&root->transform(), false); }, 50},
      {"a child moved to another canvas",
       [&](Parts& p) { p.box->transform().SetParent(&other->transform(), false); }, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parts p = build();
    for (int i = 0; i < 3; ++i) rt.Frame(kFrame);
    // If the starting height were wrong the later comparison would mean nothing, so the test stops
    // here.
    ASSERT_FLOAT_EQ(p.panel->size().y, 100) << "before the change";
    c.change(p);
    rt.Frame(kFrame);
    // The second frame is for the destroyed child: it is gone at the end of the first, so its
    // space closes up in the next layout.
    rt.Frame(kFrame);
    EXPECT_FLOAT_EQ(p.panel->size().y, c.height);
    // Both canvases are cleared, since cases may leave the box under the root or on the other
    // canvas. The frame that follows completes the destruction before the next build.
    DestroyChildren(root->transform());
    DestroyChildren(other->transform());
    rt.Frame(kFrame);
  }
}
