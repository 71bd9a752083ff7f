/*
 * Turns a marked-up string into positioned pieces of text and finds the link under a pointer. The
 * string passes through three stages: parsed() makes runs of one style, Tokenize cuts them into
 * words, spaces and newlines, and LayoutIn packs those into lines and places them in the rect. The
 * preferred sizes come from LayoutIn too, with truncation off. Results sit in mutable caches that
 * are compared with the current settings when read, so changing a public field needs no further
 * call for them. A returned reference points into such a cache, whose contents change when it is
 * next refilled.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    return v.substr(1, v.size() - 2);
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

// Steps i over one character by its lead byte, without decoding it; i must be below s.size(). 0xC3
// moves two bytes, 0xE2 three, a stray continuation byte one. The step is cut to what is left, so
// a sequence broken off at the end cannot carry i past the string, and it is at least one byte,
// which is what ends the loops built on it.
bool DecodeUtf8(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  i += std::min(n, s.size() - i);
  return true;
}

}  // namespace

int CountCodePoints(std::string_view utf8) {
  int n = 0;
  for (size_t i = 0; i < utf8.size(); ++n) DecodeUtf8(utf8, i);
  return n;
}

float DefaultMeasure(std::string_view text, float fontSize, bool, bool, std::string_view) {
  return 0.5f * fontSize * static_cast<float>(CountCodePoints(text));
}

std::optional<Color> ParseColor(std::string_view value) {
  value = Unquote(value);
  if (!value.empty() && value[0] == '#') {
    std::string_view hex = value.substr(1);
    int digits[8];
    for (size_t i = 0; i < hex.size() && i < 8; ++i)
      if ((digits[i] = HexDigit(hex[i])) < 0) return std::nullopt;
    auto byte = [&](int hi, int lo) { return static_cast<float>(digits[hi] * 16 + digits[lo]) / 255.0f; };
    // Times 17 doubles the digit: 8 becomes 0x88 (136) and f becomes 255.
    auto nib = [&](int i) { return static_cast<float>(digits[i] * 17) / 255.0f; };
    switch (hex.size()) {
      case 3: return Color{nib(0), nib(1), nib(2), 1};
      case 4: return Color{nib(0), nib(1), nib(2), nib(3)};
      case 6: return Color{byte(0, 1), byte(2, 3), byte(4, 5), 1};
      case 8: return Color{byte(0, 1), byte(2, 3), byte(4, 5), byte(6, 7)};
      default: return std::nullopt;
    }
  }
  std::string name = Lower(value);
  for (const NamedColor& c : kNamedColors)
    if (name == c.name)
      return Color{((c.rgb >> 16) & 0xff) / 255.0f, ((c.rgb >> 8) & 0xff) / 255.0f, (c.rgb & 0xff) / 255.0f,
                   1};
  return std::nullopt;
}

std::string RichText::plain() const {
  std::string out;
  for (const TextRun& r : runs) out += r.text;
  return out;
}

RichText PlainText(std::string_view text) {
  RichText rt;
  if (!text.empty()) {
    TextRun r;
    r.text = std::string(text);
    rt.runs.push_back(std::move(r));
  }
  return rt;
}

// Reads left to right, gathering characters in pending and keeping open tags in stacks and
// counters. A tag that takes effect flushes pending first, so the text before it keeps the style
// it was written under. Kinds are tracked apart and need not close in order: when bold closes
// before an italic opened inside it, the text that follows is italic only.
RichText ParseRichText(std::string_view s) {
  RichText out;
  std::vector<std::optional<Color>> colors;
  std::vector<std::pair<float, float>> sizes;  // absolute size, percent scale
  std::vector<int> links;
  int bold = 0, italic = 0, underline = 0;
  std::string pending;

  auto style = [&] {
    TextRun r;
    if (!colors.empty()) r.color = colors.back();
    // The innermost size wins and percentages do not multiply: 50% inside 50% is still half the
    // Text's font size.
    if (!sizes.empty()) {
      r.size = sizes.back().first;
      r.sizeScale = sizes.back().second;
    }
    r.bold = bold > 0;
    r.italic = italic > 0;
    r.underline = underline > 0;
    r.link = links.empty() ? -1 : links.back();
    return r;
  };
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r = style();
    if (!out.runs.empty()) {
      TextRun& last = out.runs.back();
      // The probe takes r's text, still empty here, so the comparison is about style alone. An a,
      // an empty bold pair and a b therefore end up as one run, ab.
      TextRun probe = last;
      probe.text = r.text;
      if (probe == r) {
        last.text += pending;
        pending.clear();
        return;
      }
    }
    r.text = std::move(pending);
    pending.clear();
    out.runs.push_back(std::move(r));
  };
  // Applies one tag; false when it is not one of ours (it is then shown as written).
  auto apply = [&](std::string_view tag) -> bool {
    if (tag.empty()) return false;
    if (tag[0] == '/') {
      std::string name = Lower(tag.substr(1));
      auto pop = [&](auto& stack) {
        if (stack.empty()) return false;
        flush();
        stack.pop_back();
        return true;
      };
      auto dec = [&](int& count) {
        if (count == 0) return false;
        flush();
        --count;
        return true;
      };
      if (name == "color") return pop(colors);
      if (name == "size") return pop(sizes);
      if (name == "link") return pop(links);
      if (name == "b") return dec(bold);
      if (name == "i") return dec(italic);
      if (name == "u") return dec(underline);
      return false;
    }
    size_t eq = tag.find('=');
    std::string name = Lower(tag.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view() : tag.substr(eq + 1);
    if (eq == std::string_view::npos) {
      int* count = name == "b" ? &bold : name == "i" ? &italic : name == "u" ? &underline : nullptr;
      if (!count) return false;
      flush();
      ++*count;
      return true;
    }
    if (name == "color") {
      auto c = ParseColor(value);
      // Checked before the flush, so a refused value changes neither the style nor the runs.
      if (!c) return false;
      flush();
      colors.push_back(c);
      return true;
    }
    if (name == "size") {
      std::string_view v = Unquote(value);
      bool percent = !v.empty() && v.back() == '%';
      if (percent) v.remove_suffix(1);
      float n = 0;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // The number has to use up the whole value, so 12px is refused. The negated test turns down
      // NaN along with negatives.
      if (v.empty() || ec != std::errc() || ptr != v.data() + v.size() || !(n >= 0) || !std::isfinite(n))
        return false;
      flush();
      // A percentage is stored as size 0 with a scale, which LayoutIn reads as fontSize x scale:
      // 150% of 40 is 60.
      sizes.emplace_back(percent ? 0.0f : n, percent ? n / 100.0f : 1.0f);
      return true;
    }
    if (name == "link") {
      std::string_view id = Unquote(value);
      flush();
      int index = static_cast<int>(out.links.size());
      out.links.push_back({std::string(id), "", index});
      links.push_back(index);
      return true;
    }
    return false;
  };

  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i + 1);
      size_t nextOpen = s.find('<', i + 1);
      // A tag counts only if its '>' comes before the next '<'. A lone '<' ahead of a real tag is
      // thus plain text, and the scan still reaches the real one.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen) &&
          apply(s.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
    }
    pending += s[i++];
  }
  flush();
  // Gathered last, because one link can span several runs of different style. Inside nested links
  // a run carries the inner index, so its text goes to the inner link alone.
  for (const TextRun& r : out.runs)
    if (r.link >= 0) out.links[r.link].text += r.text;
  return out;
}

// ---- Text ------------------------------------------------------------------------------------------

void Text::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  if (RectTransform* rt = rectTransform()) MarkLayoutForRebuild(*rt);
}

const RichText& Text::parsed() const {
  if (!parse_.valid || parse_.source != text_ || parse_.rich != richText) {
    parse_.source = text_;
    parse_.rich = richText;
    parse_.result = richText ? ParseRichText(text_) : PlainText(text_);
    parse_.valid = true;
  }
  return parse_.result;
}

namespace {

struct Frag {
  int run;
  std::string text;
};
struct Token {
  enum Kind { Word, Space, Newline } kind;
  std::vector<Frag> frags;
};

// Neighbouring fragments of one kind are joined across runs, so a word whose second half is bold
// is still one token and does not wrap at the change of style. Each newline stays a token of its
// own, so two in a row give an empty line.
std::vector<Token> Tokenize(const RichText& rich) {
  std::vector<Token> tokens;
  for (int r = 0; r < static_cast<int>(rich.runs.size()); ++r) {
    const std::string& s = rich.runs[r].text;
    size_t i = 0;
    while (i < s.size()) {
      size_t start = i;
      char c = s[i];
      Token::Kind kind = c == '\n' ? Token::Newline : (c == ' ' || c == '\t') ? Token::Space : Token::Word;
      if (kind == Token::Newline) {
        tokens.push_back({Token::Newline, {{r, "\n"}}});
        ++i;
        continue;
      }
      while (i < s.size()) {
        char d = s[i];
        Token::Kind k = d == '\n' ? Token::Newline : (d == ' ' || d == '\t') ? Token::Space : Token::Word;
        if (k != kind) break;
        DecodeUtf8(s, i);
      }
      std::string part = s.substr(start, i - start);
      if (!tokens.empty() && tokens.back().kind == kind)
        tokens.back().frags.push_back({r, std::move(part)});
      else
        tokens.push_back({kind, {{r, std::move(part)}}});
    }
  }
  return tokens;
}

}  // namespace

// Works in three passes: tokens into lines, line heights with truncation, then positions. Wrapping
// needs a width above 0 and truncation a height of 0 or more. Empty text still makes one line,
// fontSize x lineSpacing high.
TextLayout Text::LayoutIn(float width, float height, bool wrap, bool truncate) const {
  const RichText& rich = parsed();
  MeasureFn measure = runtime().Extension<TextMeasure>().measure;
  if (!measure) measure = &DefaultMeasure;
  auto sizeOf = [&](int run) {
    const TextRun& r = rich.runs[run];
    return r.size > 0 ? r.size : fontSize * r.sizeScale;
  };
  auto widthOf = [&](int run, std::string_view text) {
    const TextRun& r = rich.runs[run];
    float w = measure(text, sizeOf(run), r.bold, r.italic, font);
    return std::isfinite(w) && w > 0 ? w : 0.0f;
  };

  struct Line {
    std::vector<TextPiece> pieces;
    float width = 0;
    float size = 0;
    // Leading spaces do not set this, so the first word stays on its line after an indent, and no
    // wrap leaves an empty line behind.
    bool hasWord = false;
  };
  std::vector<Line> lines(1);
  bool wrapping = wrap && width > 0;
  bool brokeByWrap = false;

  auto place = [&](int run, const std::string& text, float w) {
    Line& line = lines.back();
    if (!line.pieces.empty() && line.pieces.back().run == run) {
      line.pieces.back().text += text;
      line.pieces.back().width += w;
    } else {
      line.pieces.push_back({run, text, line.width, 0, w, 0});
    }
    line.width += w;
    line.size = std::max(line.size, sizeOf(run));
  };
  // Drops spaces from the end of a line, going back over pieces that hold nothing else. What is
  // left is measured again and the line shrinks by the difference: at size 40 with the default
  // measure, "aa " goes from 60 to 40.
  auto trimTrailingSpaces = [&](Line& line) {
    while (!line.pieces.empty()) {
      TextPiece& p = line.pieces.back();
      size_t keep = p.text.find_last_not_of(" \t");
      if (keep == p.text.size() - 1) break;
      std::string trimmed = keep == std::string::npos ? "" : p.text.substr(0, keep + 1);
      float w = trimmed.empty() ? 0 : widthOf(p.run, trimmed);
      line.width -= p.width - w;
      if (trimmed.empty()) {
        line.pieces.pop_back();
        continue;
      }
      p.text = std::move(trimmed);
      p.width = w;
      break;
    }
  };
  auto newLine = [&](bool byWrap) {
    if (byWrap) trimTrailingSpaces(lines.back());
    lines.emplace_back();
    brokeByWrap = byWrap;
  };

  for (const Token& t : Tokenize(rich)) {
    if (t.kind == Token::Newline) {
      // An empty line has no piece to give it a size, so it takes that of the run holding its
      // newline.
      if (lines.back().pieces.empty())
        lines.back().size = std::max(lines.back().size, sizeOf(t.frags[0].run));
      newLine(false);
      continue;
    }
    if (t.kind == Token::Space) {
      if (brokeByWrap && lines.back().pieces.empty()) continue;  // the break ate it
      for (const Frag& f : t.frags) place(f.run, f.text, widthOf(f.run, f.text));
      continue;
    }
    float w = 0;
    for (const Frag& f : t.frags) w += widthOf(f.run, f.text);
    // The whole word is measured before any of it is placed. With the default measure at size 40
    // and a width of 60, "aa bb" has used 60 when bb asks for 40 more, so bb goes to the next
    // line. The small margin keeps rounding from breaking a line that fits exactly.
    if (wrapping && lines.back().hasWord && lines.back().width + w > width + 1e-3f) newLine(true);
    if (wrapping && w > width + 1e-3f) {
      // Too wide for any line: break between characters.
      for (const Frag& f : t.frags) {
        size_t i = 0;
        while (i < f.text.size()) {
          size_t start = i;
          DecodeUtf8(f.text, i);
          std::string ch = f.text.substr(start, i - start);
          float cw = widthOf(f.run, ch);
          // A line takes at least one character however narrow it is, so the word always gets
          // placed. "abcdef" at 20 per character in a width of 50 becomes ab, cd, ef.
          if (lines.back().hasWord && lines.back().width + cw > width + 1e-3f) newLine(true);
          place(f.run, ch, cw);
          lines.back().hasWord = true;
        }
      }
      continue;
    }
    for (const Frag& f : t.frags) place(f.run, f.text, widthOf(f.run, f.text));
    lines.back().hasWord = true;
  }

  TextLayout out;
  std::vector<float> heights;
  float total = 0;
  for (Line& line : lines) {
    float h = (line.size > 0 ? line.size : fontSize) * lineSpacing;
    // The first line that does not fit ends the pass, and all later ones go with it, even smaller
    // ones. total covers the kept lines only, so alignment works on what is shown.
    if (truncate && height >= 0 && total + h > height + 1e-3f) break;
    heights.push_back(h);
    total += h;
  }
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  float fx = HorizontalFraction(alignment), fy = VerticalFraction(alignment);
  // The fraction shares out the free height: a rect 100 high, 40 of lines and a fraction of 0.5
  // put the top 30 below the upper edge. Lines taller than the rect make the term negative and
  // stick out above by the same share.
  float top = r.yMax() - (r.height - total) * fy;
  float y = top;
  for (size_t i = 0; i < heights.size(); ++i) {
    Line& line = lines[i];
    y -= heights[i];
    float x0 = r.xMin() + (r.width - line.width) * fx;
    for (TextPiece& p : line.pieces) {
      p.x += x0;
      p.y = y;
      p.height = heights[i];
      out.pieces.push_back(std::move(p));
    }
    out.width = std::max(out.width, line.width);
  }
  out.lineCount = static_cast<int>(heights.size());
  out.height = total;
  return out;
}

// Runs LayoutIn again only when an input compared here has changed. alignment and verticalOverflow
// are in this key but not in the size cache's, because preferred sizes ignore truncation and do
// not depend on where lines are placed.
const TextLayout& Text::layout() const {
  RectTransform* rt = rectTransform();
  Vector2 size = rt ? rt->size() : Vector2(0, 0);
  MeasureFn measure = runtime().Extension<TextMeasure>().measure;
  LayoutCache& c = layout_;
  if (!c.valid || c.source != text_ || c.rich != richText || c.fontSize != fontSize ||
      c.lineSpacing != lineSpacing || c.width != size.x || c.height != size.y || c.h != horizontalOverflow ||
      c.v != verticalOverflow || c.alignment != alignment || c.measure != measure || c.font != font) {
    c.source = text_;
    c.rich = richText;
    c.fontSize = fontSize;
    c.lineSpacing = lineSpacing;
    c.width = size.x;
    c.height = size.y;
    c.h = horizontalOverflow;
    c.v = verticalOverflow;
    c.alignment = alignment;
    c.measure = measure;
    c.font = font;
    c.result = LayoutIn(size.x, size.y, horizontalOverflow == HorizontalWrap::Wrap,
                        verticalOverflow == VerticalWrap::Truncate);
    c.valid = true;
  }
  return c.result;
}

// Not a plain test: on a mismatch it stores the new key and clears hasWidth and hasHeight, so both
// sizes are measured again when asked for. Callers run it first, so that the size they store
// belongs to the new key.
bool Text::SizeCacheValid() const {
  MeasureFn measure = runtime().Extension<TextMeasure>().measure;
  SizeCache& c = sizes_;
  if (c.source == text_ && c.rich == richText && c.fontSize == fontSize && c.lineSpacing == lineSpacing &&
      c.h == horizontalOverflow && c.measure == measure && c.font == font)
    return true;
  c = SizeCache{text_, richText, fontSize, lineSpacing, horizontalOverflow, measure, font};
  return false;
}

float Text::preferredWidth() const {
  if (!SizeCacheValid() || !sizes_.hasWidth) {
    sizes_.width = LayoutIn(0, -1, false, false).width;
    sizes_.hasWidth = true;
  }
  return sizes_.width;
}

float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  float width = rt ? rt->size().x : 0;
  // The height also depends on the rect's width, while preferredWidth stays valid when the rect is
  // resized. At size 40 and spacing 1, "aa bb" prefers a width of 100, but in a width of 60 it
  // takes two lines and a height of 80.
  if (!SizeCacheValid() || !sizes_.hasHeight || sizes_.heightAt != width) {
    sizes_.height = LayoutIn(width, -1, horizontalOverflow == HorizontalWrap::Wrap, false).height;
    sizes_.heightAt = width;
    sizes_.hasHeight = true;
  }
  return sizes_.height;
}

uint64_t Text::LayoutDigest() const {
  uint64_t h = std::hash<std::string>{}(font);
  detail::MixF(h, fontSize);
  detail::MixF(h, lineSpacing);
  detail::Mix(h, static_cast<uint64_t>(horizontalOverflow) * 2 + (richText ? 1 : 0));
  return h;
}

// The height answers for the width the rect has at the time of the call, so the width has to be
// set before the height is asked for.
LayoutSizes Text::GetLayoutSizes(Axis axis) {
  return {0, axis == Axis::Horizontal ? preferredWidth() : preferredHeight(), -1};
}

// Tests the point against the laid-out pieces, so a link dropped by truncation cannot be hit, and
// one that wraps can be hit on each of its lines. Edges count as inside and the first matching
// piece wins.
int Text::FindLinkAt(const Vector2& screen, const Component* camera) const {
  RectTransform* rt = rectTransform();
  const RichText& rich = parsed();
  if (!rt || rich.links.empty()) return -1;
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(*rt, screen, camera, local)) return -1;
  for (const TextPiece& p : layout().pieces) {
    int link = rich.runs[p.run].link;
    if (link < 0) continue;
    if (local.x >= p.x && local.x <= p.x + p.width && local.y >= p.y && local.y <= p.y + p.height)
      return link;
  }
  return -1;
}

bool Text::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::Click && richText && !parsed().links.empty();
}

void Text::OnPointerClick(PointerEventData& data) {
  int index = FindLinkAt(data.position, data.pressEventCamera.get());
  if (index < 0) return;
  const TextLink link = parsed().links[index];  // a listener may change the text
  onLinkClicked.Invoke(link.id, link.text, index);
}

}  // namespace engine::ui
