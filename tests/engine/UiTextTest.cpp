/*
 * Checks rich text on its way from markup to laid-out lines and clicks. The parser tests turn a
 * string into runs and links and compare the runs as short descriptions. The fixture tests build a
 * text or button under a canvas, change its settings and read back lines, positions and widths, or
 * click at screen coordinates. They run no frame themselves, so a reading taken after a change
 * must already reflect it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// "text{b,i,u,#RRGGBBAA,size 20,50%,link 0}" with only the styles the run has.
std::string Describe(const TextRun& r) {
  // The order in which tags are collected here is the order the expected strings must use, so bold
  // and italic give "{b,i}" whichever tag was opened first.
  std::vector<std::string> tags;
  if (r.bold) tags.push_back("b");
  if (r.italic) tags.push_back("i");
  if (r.underline) tags.push_back("u");
  if (r.color) {
    char hex[16];
    // Adding 0.5 rounds to the nearest byte, so 0x80, stored as about 0.50196, comes back as 80
    // even if the float lands just under 128.
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X%02X", byte(r.color->r), byte(r.color->g), byte(r.color->b),
                  byte(r.color->a));
    tags.push_back(hex);
  }
  // A size above 0 is absolute. A scale of 1 and a negative link index mean that the run has
  // neither, so they add no tag.
  if (r.size > 0) tags.push_back("size " + std::to_string(static_cast<int>(r.size)));
  if (r.sizeScale != 1) tags.push_back(std::to_string(static_cast<int>(r.sizeScale * 100 + 0.5f)) + "%");
  if (r.link >= 0) tags.push_back("link " + std::to_string(r.link));
  std::string out = r.text;
  if (tags.empty()) return out;
  out += "{";
  for (size_t i = 0; i < tags.size(); ++i) out += (i ? "," : "") + tags[i];
  return out + "}";
}

// Markup that leaves no text, such as "<b></b>", is expected to give an empty list, not one empty
// string.
std::vector<std::string> Runs(const RichText& rt) {
  std::vector<std::string> out;
  for (const TextRun& r : rt.runs) out.push_back(Describe(r));
  return out;
}

struct ParseCase {
  const char* input;
  std::vector<std::string> runs;
};

// Default measure: every character is half the font size wide. A 20-unit font: 10 per character.
class UiText : public testing::Test {
 protected:
  // The screen size is set before the canvas is created. Its centre is 540, 960, and the click
  // tests work out their coordinates from that point.
  UiText() {
    auto& screen = rt.Extension<ScreenSize>();
    screen.width = 1080;
    screen.height = 1920;
    root = CanvasRect(*CreateCanvas(rt, "Canvas"));
  }
  Text* NewText(const std::string& s, Vector2 size, float fontSize = 20) {
    return CreateText("text", *root, s, {.size = size}, fontSize);
  }
  // Joins pieces that share a y into one line, since a line with mixed styles has several pieces.
  // The comparison is exact, so pieces of one line must carry the same y and come one after
  // another.
  std::vector<std::string> Lines(const Text& t) {
    std::vector<std::string> lines;
    // Far above any line in these tests, so the first piece opens a line and lines.back() is never
    // called on an empty vector.
    float lastY = 1e9f;
    for (const TextPiece& p : t.layout().pieces) {
      if (p.y != lastY) lines.emplace_back();
      lines.back() += p.text;
      lastY = p.y;
    }
    return lines;
  }
  Runtime rt{1};
  RectTransform* root;
};

}  // namespace

TEST(UiRichText, ParsesTheSubsetAndShowsEverythingElseAsWritten) {
  // Closing tags need not nest: in "<i><b>both</i>bold</b>" the </i> ends italics while bold runs
  // on. A colour without alpha gets FF, and closing an inner colour brings the outer one back. A
  // tag that is unknown, has a bad value or closes nothing stays in the text and does not split
  // the run.
  const ParseCase cases[] = {
      {"plain words", {"plain words"}},
      {"a<b>b</b>c", {"a", "b{b}", "c"}},
      {"<i><b>both</i>bold</b>", {"both{b,i}", "bold{b}"}},
      {"<u>under</u>", {"under{u}"}},
      {"<color=#FF0000>red</color>", {"red{#FF0000FF}"}},
      {"<color=#00FF0080>half</color>", {"half{#00FF0080}"}},
      {"<color=red>r</color><color=\"blue\">b</color>", {"r{#FF0000FF}", "b{#0000FFFF}"}},
      {"<color=red>a<color=#00FF00>b</color>c</color>", {"a{#FF0000FF}", "b{#00FF00FF}", "c{#FF0000FF}"}},
      {"<size=20>big</size><size=50%>half</size>", {"big{size 20}", "half{50%}"}},
      {"<B>upper</B>", {"upper{b}"}},
      {"<foo>x</foo>", {"<foo>x</foo>"}},
      {"<color=#GG0000>x</color>", {"<color=#GG0000>x</color>"}},
      {"<color=nocolour>x</color>", {"<color=nocolour>x</color>"}},
      {"<size=big>x</size>", {"<size=big>x</size>"}},
      {"</b>x", {"</b>x"}},
      {"a < b and c > d", {"a < b and c > d"}},
      {"unclosed <b", {"unclosed <b"}},
      {"<<b>x</b>", {"<", "x{b}"}},
      {"<b>never closed", {"never closed{b}"}},
      {"<b></b>", {}},
  };
  for (const ParseCase& c : cases)
    EXPECT_THAT(Runs(ParseRichText(c.input)), ElementsAreArray(c.runs)) << c.input;
}

// A link's text is what remains once the tags inside it are removed, while its run keeps the
// styles and the link index.
TEST(UiRichText, LinksCarryTheirIdAndPlainText) {
  RichText rt = ParseRichText(
      "To use Runway you must affirm that you have reviewed and acknowledged our "
      "<link=\"Policy\"><b><u>Privacy Policy</u></b></link>.");
  ASSERT_EQ(rt.links.size(), 1u);
  EXPECT_EQ(rt.links[0].id, "Policy");
  EXPECT_EQ(rt.links[0].text, "Privacy Policy");
  EXPECT_EQ(rt.links[0].index, 0);
  EXPECT_THAT(Runs(rt),
              ElementsAre("To use Runway you must affirm that you have reviewed and acknowledged our ",
                          "Privacy Policy{b,u,link 0}", "."));
  EXPECT_EQ(rt.plain(),
            "To use Runway you must affirm that you have reviewed and acknowledged our Privacy Policy.");

  // The id may be bare or in single quotes as well as double ones, and indices count up in reading
  // order.
  RichText two = ParseRichText("<link=a>one</link> and <link='b'><color=red>two</color></link>");
  ASSERT_EQ(two.links.size(), 2u);
  EXPECT_EQ(two.links[1].id, "b");
  EXPECT_EQ(two.links[1].text, "two");
  EXPECT_THAT(Runs(two), ElementsAre("one{link 0}", " and ", "two{#FF0000FF,link 1}"));
}

TEST_F(UiText, ClickingALinkReportsItAndClickingElsewhereDoesNot) {
  // 7 characters of 20 units before the link, then 14 of link: x 140..420 from the left edge.
  Text* text = NewText("To use <link=\"Policy\"><b><u>Privacy Policy</u></b></link>.", {1000, 100}, 40);
  std::vector<std::string> got;
  text->onLinkClicked.AddListener(*text, [&](const std::string& id, const std::string& linkText, int index) {
    got.push_back(id + "|" + linkText + "|" + std::to_string(index));
  });
  EventSystem& es = rt.Extension<EventSystem>();
  // The 1000 x 100 rect is centred on the screen, so its left edge is at 40 and its top at 1010.
  // Screen y grows upwards, so the clicks subtract from the top.
  const float left = 540 - 500, top = 960 + 50;
  es.Click({left + 280, top - 20});
  es.Click({left + 70, top - 20});   // "To use"
  es.Click({left + 280, top - 80});  // below the line
  EXPECT_THAT(got, ElementsAre("Policy|Privacy Policy|0"));
  EXPECT_EQ(text->FindLinkAt({left + 419, top - 1}, nullptr), 0);
  EXPECT_EQ(text->FindLinkAt({left + 425, top - 1}, nullptr), -1);
}

// The label has markup but no link, and it lies under the click at the button's centre. It must
// not swallow the click.
TEST_F(UiText, ATextWithoutLinksLetsTheClickThroughToItsButton) {
  Button* b = CreateButton("ok", *root, "OK <b>now</b>", {.size = {300, 100}});
  int clicks = 0;
  b->onClick.AddListener(*b, [&] { ++clicks; });
  rt.Extension<EventSystem>().Click({540, 960});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiText, WrapsAtWordsBreaksLongWordsAndTruncatesLines) {
  // At 10 units a character "hello world" takes 110 of the 120 units, and adding " again" would
  // need 170. The space at the break is dropped.
  Text* text = NewText("hello world again", {120, 100});
  EXPECT_THAT(Lines(*text), ElementsAre("hello world", "again"));
  // The preferred width is that of the unwrapped text, 17 characters. The preferred height counts
  // the two wrapped lines of 20.
  EXPECT_FLOAT_EQ(text->preferredWidth(), 170);
  EXPECT_FLOAT_EQ(text->preferredHeight(), 40);

  // Four characters fit in 40 units, so each five-letter word leaves its last letter on a line of
  // its own. Six lines take 120 of the 200 units of height, so none is cut.
  text->rectTransform()->SetSizeDelta({40, 200});
  EXPECT_THAT(Lines(*text), ElementsAre("hell", "o", "worl", "d", "agai", "n"));

  text->rectTransform()->SetSizeDelta({120, 30});  // one 20-unit line fits
  EXPECT_THAT(Lines(*text), ElementsAre("hello world"));
  text->verticalOverflow = VerticalWrap::Overflow;
  EXPECT_EQ(text->layout().lineCount, 2);

  // Vertical overflow is still on, so the second line stays although the rect is 30 high. The
  // newline breaks the line and the double space is kept.
  text->horizontalOverflow = HorizontalWrap::Overflow;
  text->SetText("one\ntwo  three");
  EXPECT_THAT(Lines(*text), ElementsAre("one", "two  three"));
}

TEST_F(UiText, AlignmentPlacesLinesInTheRect) {
  Text* text = NewText("ab\nabcd", {200, 100});
  text->alignment = TextAnchor::MiddleRight;
  const TextLayout& l = text->layout();
  ASSERT_EQ(l.pieces.size(), 2u);
  // Rect x -100..100, y -50..50; two lines of 20 centred vertically.
  EXPECT_FLOAT_EQ(l.pieces[0].x, 100 - 20);
  // A piece's y is the bottom of its line: the 40-unit block spans -20..20, so the first line sits
  // at 0 and the second at -20.
  EXPECT_FLOAT_EQ(l.pieces[0].y, 0);
  EXPECT_FLOAT_EQ(l.pieces[1].x, 100 - 40);
  EXPECT_FLOAT_EQ(l.pieces[1].y, -20);
  // Lines are now 20 * 1.5 = 30 apart and the block is 60 high. The last line rests on the bottom
  // edge at -50, the first 30 above it. The layout is fetched again after the changes, not read
  // through l.
  text->lineSpacing = 1.5f;
  text->alignment = TextAnchor::LowerLeft;
  EXPECT_FLOAT_EQ(text->layout().pieces[1].y, -50);
  EXPECT_FLOAT_EQ(text->layout().pieces[0].y, -20);
  EXPECT_FLOAT_EQ(text->layout().height, 60);
}

TEST_F(UiText, TheBackEndsMeasureDecidesWidths) {
  Text* text = NewText("<size=40>ab</size>cd", {1000, 100});
  EXPECT_FLOAT_EQ(text->preferredWidth(), 2 * 20 + 2 * 10);
  // Replacing the measure must change the width of a text already measured: the same string goes
  // from 60 to 120 with no SetText between.
  rt.Extension<TextMeasure>().measure = [](std::string_view s, float size, bool bold, bool,
                                           std::string_view) {
    return static_cast<float>(s.size()) * size * (bold ? 2.0f : 1.0f);
  };
  EXPECT_FLOAT_EQ(text->preferredWidth(), 2 * 40 + 2 * 20);
  text->SetText("<b>ab</b>");
  EXPECT_FLOAT_EQ(text->preferredWidth(), 2 * 20 * 2);
  text->richText = false;
  EXPECT_FLOAT_EQ(text->preferredWidth(), 9 * 20);  // the tags are text now
  // Characters are counted as code points, not bytes: "Tiếng" is 7 bytes in UTF-8 but 5
  // characters, hence 5 * 10 = 50.
  EXPECT_EQ(CountCodePoints("Tiếng Việt"), 10);
  EXPECT_FLOAT_EQ(DefaultMeasure("Tiếng", 20, false, false, ""), 50);
}

TEST_F(UiText, LocalisationWritesThroughTheTextTarget) {
  Text* text = NewText("", {300, 100});
  // Writing through the base reference must reach the same string that Text parses, with its
  // non-ASCII letters intact.
  TextTarget& target = *text;
  target.SetText("Xin chào");
  EXPECT_EQ(text->GetText(), "Xin chào");
  EXPECT_EQ(target.GetText(), "Xin chào");
  EXPECT_EQ(text->parsed().plain(), "Xin chào");
}
