// Text: a string drawn in its rect, with a rich-text subset and clickable links.
//
// Rich text (when richText is set): <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (also quoted),
// <b>, <i>, <u>, <size=N> (units) or <size=N%>, <link="id"> or <link=id>, each closed by its </tag>.
// Tags nest; a closing tag ends the latest open tag of its kind. Anything else that looks like a tag
// (unknown names, bad values, a closing tag with nothing open, a '<' without '>') is shown as
// written. The parse gives runs of equally styled text and the links with their plain text.
//
// Fonts are the back end's: it draws the runs and tells the layout how wide a piece of text is
// through the runtime's TextMeasure (default: every character advances 0.5 x the font size, so
// layout works headless). Lines are fontSize x lineSpacing high (the largest size on the line).
// Words wrap at the rect's width (HorizontalWrap::Wrap) and lines past its height are dropped
// (VerticalWrap::Truncate); a word wider than the rect is broken between characters.
//
// A click on a link runs onLinkClicked(id, text, index); a text without links lets clicks through
// to the control under it (a button's label). Text implements TextTarget, so localisation writes it;
// SetText marks the layout above for a rebuild.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextTarget.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

struct TextRun {
  std::string text;
  std::optional<Color> color;  // none: the Text's colour
  float size = 0;              // units; 0: the Text's font size
  float sizeScale = 1;         // from <size=N%>, applied when size is 0
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int link = -1;  // index into RichText::links
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct TextLink {
  std::string id;
  std::string text;  // the plain text inside the link
  int index = 0;
};

struct RichText {
  std::vector<TextRun> runs;
  std::vector<TextLink> links;
  std::string plain() const;
};

RichText ParseRichText(std::string_view text);
// A single run holding the text as written.
RichText PlainText(std::string_view text);
// "red", "#FF000080", ... ; none when not a colour.
std::optional<Color> ParseColor(std::string_view value);

// Width of `text` set in one style; the back end replaces the default with its font metrics.
using MeasureFn = float (*)(std::string_view text, float fontSize, bool bold, bool italic,
                            std::string_view font);
float DefaultMeasure(std::string_view text, float fontSize, bool bold, bool italic, std::string_view font);
int CountCodePoints(std::string_view utf8);

struct TextMeasure {
  explicit TextMeasure(Runtime&) {}
  MeasureFn measure = &DefaultMeasure;
};

enum class HorizontalWrap { Wrap, Overflow };
enum class VerticalWrap { Truncate, Overflow };

// A laid-out piece of one run on one line; positions in the rect's local space, y up, baseline free:
// a piece fills its line box from `y` to `y + height`.
struct TextPiece {
  int run = 0;
  std::string text;
  float x = 0, y = 0, width = 0, height = 0;
};

struct TextLayout {
  std::vector<TextPiece> pieces;
  int lineCount = 0;
  float width = 0;   // the widest line
  float height = 0;  // all lines, truncated ones left out
};

class Text : public Graphic, public TextTarget, public PointerHandler, public LayoutSource {
 public:
  std::string font;  // a name the back end resolves; empty: its default
  float fontSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
  VerticalWrap verticalOverflow = VerticalWrap::Truncate;
  bool richText = true;
  Event<const std::string&, const std::string&, int> onLinkClicked;  // id, text, index

  void SetText(const std::string& text) override;
  const std::string& GetText() const override { return text_; }

  const RichText& parsed() const;
  // Laid out in the present rect (cached until the text, the style or the rect changes).
  const TextLayout& layout() const;
  // The link under a screen point, or -1; `camera` as for the canvas the text is on.
  int FindLinkAt(const Vector2& screen, const Component* camera) const;

  float preferredWidth() const;
  float preferredHeight() const;  // wrapped at the present width
  LayoutSizes GetLayoutSizes(Axis axis) override;
  uint64_t LayoutDigest() const override;  // the style its sizes depend on; SetText marks the text

  void PopulateMesh(UiMesh& mesh) const override {}  // glyphs are the back end's

  bool HandlesPointer(PointerEventType type) const override;
  void OnPointerClick(PointerEventData& data) override;

 private:
  TextLayout LayoutIn(float width, float height, bool wrap, bool truncate) const;
  std::string text_;
  struct ParseCache {
    std::string source;
    bool rich = true;
    bool valid = false;
    RichText result;
  };
  struct LayoutCache {
    std::string source;
    bool rich = true;
    float fontSize = 0, lineSpacing = 0, width = 0, height = 0;
    HorizontalWrap h{};
    VerticalWrap v{};
    TextAnchor alignment{};
    MeasureFn measure = nullptr;
    std::string font;
    bool valid = false;
    TextLayout result;
  };
  // Preferred sizes, asked for by every layout pass above the text.
  struct SizeCache {
    std::string source;
    bool rich = true;
    float fontSize = 0, lineSpacing = 0;
    HorizontalWrap h{};
    MeasureFn measure = nullptr;
    std::string font;
    bool hasWidth = false, hasHeight = false;
    float width = 0, heightAt = 0, height = 0;
  };
  bool SizeCacheValid() const;
  mutable ParseCache parse_;
  mutable LayoutCache layout_;
  mutable SizeCache sizes_;
};

}  // namespace engine::ui
