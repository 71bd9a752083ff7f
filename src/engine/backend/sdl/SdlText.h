// Text rasterising with SDL_ttf and Debian's Noto Sans (found through FindFontFile): a string at a
// pixel size and style becomes a coverage bitmap, and the same fonts measure text for UI layout.
//
//   engine::SdlText text;                       // fonts open on first use
//   text.InstallAsMeasure(runtime);             // ui::Text layout now uses real advances
//   auto bitmap = text.Render("Tiếng Việt", 32, /*bold=*/false);
//   // upload bitmap->rgba (bitmap->width x bitmap->height) once per bitmap->id, draw it tinted
//
// Bitmaps. RGBA8, rows top first, tightly packed (width * 4 bytes a row), STRAIGHT alpha with RGB
// always 255: the glyph coverage is in A alone. The colour is the shader's: draw with
// out = vec4(tint.rgb, tint.a * texel.a) and blend GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA. The box is
// the font's line box: `height` is ascent plus descent (plus a line skip per extra line), whatever
// the glyphs, so pieces of one size share a baseline when their tops are aligned; `ascent` is the
// baseline's row (for mixed sizes on a line, put each piece's top at the baseline minus its ascent).
// Empty text gives a bitmap of width 0 (nothing to draw) with the line metrics set.
// Text is UTF-8; bad bytes do not stop the rest from drawing. '\n' starts a new line, lines are
// left-aligned in the box, `lineHeight` apart. Pixel sizes are clamped to [1, 512].
//
// Rich text is drawn run by run: the renderer lays out a ui::Text (Text::layout() gives TextPieces,
// each one run on one line, with its box in the rect's space) and, for each piece, renders
// piece.text at its run's size (units x the canvas' pixels per unit), bold and italic, and draws it
// at the piece's box tinted with the run's colour (the Text's colour when the run has none).
// Underline is a quad the renderer draws under the piece; italic is SDL_ttf's slant of the upright
// face. There is no single-bitmap form with colours baked in.
//
// Cache. Render results are kept by (text, pixel size, bold, italic) up to a byte budget, least
// recently used first out; a bitmap handed out stays valid for as long as the caller holds it, and
// `id` (never reused) is the key for a texture cache, so the same text is uploaded once.
//
// Glyphs. The UI draws text from the atlas glyph by glyph (AsGlyphSource): RenderGlyph sets one code
// point, cropped to its inked pixels and placed from the pen on the baseline; Kerning and Line give
// what the layout of a run needs between glyphs, so a run drawn glyph by glyph is as wide as Measure
// says. World text (TextMesh) still uses whole-string bitmaps.
//
// Measuring. Measure gives the advance width of the text at a size: the width Render's bitmap has
// for it (at a whole pixel size; other sizes scale from the nearest one). InstallAsMeasure makes
// the runtime's ui::TextMeasure use it, with sizes in canvas units taken as pixels, so a 40-unit
// label measures as it would draw on the 1080-wide reference canvas. The hook serves whichever
// SdlText installed itself last; once that one is destroyed it falls back to ui::DefaultMeasure.
// Text's `font` name is not looked at: the game has one family.
//
// Fonts missing or unreadable: one error, then Render gives empty bitmaps and Measure the default
// estimate; the game goes on without text. SDL_ttf needs no SDL_Init, only this object.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/UiAtlas.h"

namespace engine {

class Runtime;

struct TextBitmap {
  uint64_t id = 0;
  int width = 0, height = 0;  // pixels
  int ascent = 0;             // rows from the top to the first line's baseline
  int lineHeight = 0;         // from one line's baseline to the next
  std::vector<uint8_t> rgba;  // width * height * 4
  bool empty() const { return width <= 0 || height <= 0; }
};

struct TextMetrics {
  float width = 0;       // advance of the widest line
  float height = 0;      // the bitmap's height: ascent + descent, plus lineHeight per extra line
  float lineHeight = 0;  // baseline to baseline
  float ascent = 0;      // top of the line box to the baseline
};

struct SdlTextDesc {
  std::string regularFont = {};  // a font file; empty: FindFontFile(false)
  std::string boldFont = {};     // empty: FindFontFile(true); when it cannot be opened, the regular face
  size_t cacheBytes = 0;         // bitmaps kept; 0: 32 MiB
};

class SdlText {
 public:
  explicit SdlText(SdlTextDesc desc = {});
  ~SdlText();
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  // A font could be opened (opens them if not tried yet).
  bool ok();

  std::shared_ptr<const TextBitmap> Render(std::string_view text, int pixelSize, bool bold,
                                           bool italic = false);
  TextMetrics Measure(std::string_view text, float pixelSize, bool bold, bool italic = false);

  bool RenderGlyph(char32_t codePoint, int pixelSize, bool bold, bool italic, GlyphBitmap& out);
  float Kerning(char32_t left, char32_t right, int pixelSize, bool bold, bool italic);
  FontLine Line(int pixelSize, bool bold, bool italic);
  // The three above, for GlyphCache; the object must outlive it.
  GlyphSource AsGlyphSource();

  // Points the runtime's ui::TextMeasure at this object's fonts.
  void InstallAsMeasure(Runtime& runtime);
  // The ui::MeasureFn that InstallAsMeasure installs.
  static float MeasureHook(std::string_view text, float fontSize, bool bold, bool italic,
                           std::string_view font);

  size_t CachedCount() const;
  size_t CachedBytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
