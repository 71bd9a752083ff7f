/*
 * Turns UTF-8 strings and single glyphs into coverage through SDL_ttf, and measures text with the
 * same faces. Rendering, measuring, kerning and line queries all get their face from Impl::Font,
 * which runs Impl::Ensure first, so the library starts and the font files are found on first use,
 * not in the constructor. Whole-string bitmaps pass through a cache ordered by last use, while
 * glyphs and measurements are computed anew on each call. A file-level pointer ties the static
 * measure hook to one SdlText, and that object's destructor clears it.
 */
#include "engine/backend/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/Fonts.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Largest size given to TTF_OpenFont. Measure scales its result beyond this size; Render,
// RenderGlyph and Kerning stop growing here.
constexpr int kMaxPixelSize = 512;
constexpr size_t kDefaultCacheBytes = 32u << 20;
// Open faces at many sizes add up; past this many they are all closed and reopened on demand.
constexpr size_t kMaxOpenFonts = 48;

// The SdlText whose fonts the measure hook uses.
SdlText* g_measurer = nullptr;

// Splits at '\n' and keeps empty lines, so the result has at least one entry: "" gives one empty
// line, "a\n" gives "a" and "". Callers rely on that when they compute lines.size() - 1. The views
// point into the argument's memory and must not outlive it.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

struct SdlText::Impl {
  SdlTextDesc desc;
  // `ttf` records that TTF_Init succeeded and has to be paired with TTF_Quit; `ok` records that
  // the regular face opened.
  bool tried = false, ok = false, ttf = false, renderWarned = false;
  std::string regular, bold;
  // Owned faces by size, bold and italic. CloseFonts frees them all, so a face must not be held
  // across another call to Font.
  std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts;

  using Entry = std::pair<std::string, std::shared_ptr<const TextBitmap>>;
  std::list<Entry> lru;  // most recent first
  // Holds iterators into `lru`; a std::list keeps them valid while other entries are moved or
  // erased.
  std::unordered_map<std::string, std::list<Entry>::iterator> index;
  // Sum of the rgba sizes in `lru`; keys and node overhead are not counted.
  size_t bytes = 0;
  // Starts at 1, so the default id 0 of a TextBitmap is never one that Render gave out.
  uint64_t nextId = 1;

  // Faces have to be closed before the library shuts down. SDL_ttf counts its TTF_Init calls, so
  // another SdlText keeps it running.
  ~Impl() {
    CloseFonts();
    if (ttf) TTF_Quit();
  }

  bool Ensure();
  void CloseFonts() {
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
  }
  TTF_Font* Font(int size, bool wantBold, bool italic);
  void Keep(std::string key, std::shared_ptr<const TextBitmap> bitmap);
};

// Does its work once. `tried` is set before anything can fail, so a failure is remembered too: it
// is logged once and later calls just return false.
bool SdlText::Impl::Ensure() {
  if (tried) return ok;
  tried = true;
  if (TTF_Init() != 0) {
    Log::Error(std::string("SdlText: SDL_ttf does not start: ") + TTF_GetError() + "; text is not drawn");
    return false;
  }
  ttf = true;
  auto opens = [](const std::string& path) {
    TTF_Font* probe = TTF_OpenFont(path.c_str(), 16);
    if (probe) TTF_CloseFont(probe);
    return probe != nullptr;
  };
  if (desc.regularFont.empty()) desc.regularFont = FindFontFile(false).value_or("");
  if (desc.regularFont.empty()) return false;  // FindFontFile said where it looked
  if (!opens(desc.regularFont)) {
    Log::Error("SdlText: cannot open the font " + desc.regularFont + " (" + TTF_GetError() +
               "); text is not drawn");
    return false;
  }
  regular = desc.regularFont;
  if (desc.boldFont.empty()) desc.boldFont = FindFontFile(true).value_or("");
  if (!desc.boldFont.empty() && opens(desc.boldFont)) {
    bold = desc.boldFont;
  } else {
    if (!desc.boldFont.empty())
      Log::Warning("SdlText: cannot open the bold font " + desc.boldFont + " (" + TTF_GetError() +
                   "); bold text uses " + regular);
    // `bold` ends up with a path that opened either way, so Font can choose between the two
    // without checking.
    bold = regular;
  }
  ok = true;
  return true;
}

TTF_Font* SdlText::Impl::Font(int size, bool wantBold, bool italic) {
  if (!Ensure()) return nullptr;
  auto key = std::make_tuple(size, wantBold, italic);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  // The table is emptied before the new face is opened, which invalidates the pointers returned
  // earlier.
  if (fonts.size() >= kMaxOpenFonts) CloseFonts();
  TTF_Font* font = TTF_OpenFont((wantBold ? bold : regular).c_str(), size);
  if (!font) {
    if (!renderWarned)
      Log::Warning(std::string("SdlText: cannot open the font at size ") + std::to_string(size) + ": " +
                   TTF_GetError());
    // A failed size is not stored, so the next call tries it again. The flag is shared with
    // Render, so the two give one warning between them.
    renderWarned = true;
    return nullptr;
  }
  // Light hinting fits glyphs vertically only, so advances grow in proportion to the size and what
  // layout measured in canvas units matches what is drawn at the window's scale.
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  // The style is part of the key, so it is set once per face and never switched back.
  if (italic) TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
  fonts.emplace(key, font);
  return font;
}

// Adds the newest entry, then evicts from the old end. The key must not be in the cache yet, or
// the older list node would lose its index entry; Render looks it up first.
void SdlText::Impl::Keep(std::string key, std::shared_ptr<const TextBitmap> bitmap) {
  bytes += bitmap->rgba.size();
  lru.emplace_front(key, std::move(bitmap));
  index[std::move(key)] = lru.begin();
  const size_t budget = desc.cacheBytes ? desc.cacheBytes : kDefaultCacheBytes;
  // The entry just added stays even when it alone exceeds the budget. With a budget of 1000 bytes,
  // 600 held and 700 added, the total of 1300 evicts the 600 and leaves 700.
  while (bytes > budget && lru.size() > 1) {
    bytes -= lru.back().second->rgba.size();
    // The index goes first because the key it is erased by lives in the list node that pop_back
    // destroys.
    index.erase(lru.back().first);
    lru.pop_back();
  }
}

SdlText::SdlText(SdlTextDesc desc) : impl_(std::make_unique<Impl>()) { impl_->desc = std::move(desc); }

SdlText::~SdlText() {
  // An SdlText that installed itself later keeps serving the hook.
  if (g_measurer == this) g_measurer = nullptr;
}

bool SdlText::ok() { return impl_->Ensure(); }

std::shared_ptr<const TextBitmap> SdlText::Render(std::string_view text, int pixelSize, bool bold,
                                                  bool italic) {
  const int size = std::clamp(pixelSize, 1, kMaxPixelSize);
  // Size and style come before the first '|', so no text can collide with another size or style:
  // "Hi" at 32, regular and upright, becomes "32ru|Hi".
  std::string key = std::to_string(size) + (bold ? 'b' : 'r') + (italic ? 'i' : 'u') + '|';
  key.append(text);
  if (auto it = impl_->index.find(key); it != impl_->index.end()) {
    // Splicing moves the node to the front without copying it, and the iterator in `index` stays
    // valid.
    impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
    return it->second->second;
  }

  auto bitmap = std::make_shared<TextBitmap>();
  bitmap->id = impl_->nextId++;
  TTF_Font* font = impl_->Font(size, bold, italic);
  if (!font) return bitmap;  // not kept: nothing was worth remembering
  bitmap->ascent = TTF_FontAscent(font);
  bitmap->lineHeight = TTF_FontLineSkip(font);
  const std::vector<std::string_view> lines = Lines(text);
  // Stands in for the surface's height when nothing is rendered: a font height of 44 and a line
  // skip of 44 over three lines give 44 + 2 * 44 = 132.
  const int boxHeight = TTF_FontHeight(font) + bitmap->lineHeight * static_cast<int>(lines.size() - 1);

  // SDL_ttf needs a terminated string, which a string_view does not promise.
  const std::string str(text);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (!text.empty())
    surface = lines.size() > 1 ? TTF_RenderUTF8_Blended_Wrapped(font, str.c_str(), white, 0)
                               : TTF_RenderUTF8_Blended(font, str.c_str(), white);
  // The alpha extraction below expects 32-bit pixels with alpha in the top byte. If the conversion
  // fails, `surface` is null and the branch without pixels runs.
  if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  if (surface) {
    bitmap->width = surface->w;
    bitmap->height = surface->h;
    // Filling with 255 makes RGB white at once; the loop then overwrites only each fourth byte,
    // the alpha.
    bitmap->rgba.assign(static_cast<size_t>(surface->w) * surface->h * 4, 255);
    SDL_LockSurface(surface);
    // Source rows are stepped by `pitch`, since SDL may pad them; the output rows are tightly
    // packed.
    for (int y = 0; y < surface->h; ++y) {
      const auto* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
      uint8_t* out = bitmap->rgba.data() + static_cast<size_t>(y) * surface->w * 4;
      for (int x = 0; x < surface->w; ++x) out[x * 4 + 3] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
  } else {
    // Nothing to draw (empty text, or only line breaks); anything else is worth one warning.
    bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == '\n'; });
    if (!blank && !impl_->renderWarned) {
      impl_->renderWarned = true;
      Log::Warning(std::string("SdlText: cannot render text: ") + TTF_GetError());
    }
    // The width stays 0, so empty() holds, but the height still describes the line box.
    bitmap->height = boxHeight;
  }
  impl_->Keep(std::move(key), bitmap);
  return bitmap;
}

TextMetrics SdlText::Measure(std::string_view text, float pixelSize, bool bold, bool italic) {
  TextMetrics m;
  // Written as a negation so that NaN returns the zero metrics as well.
  if (!(pixelSize > 0)) return m;
  const float clamped = std::min(pixelSize, static_cast<float>(kMaxPixelSize));
  // Measures at the nearest whole size and scales back: 20.4 opens size 20 with scale 1.02, so 100
  // pixels become 102; 1024 opens 512 with scale 2. The minimum is taken before rounding to keep
  // huge sizes within int range.
  const int size = std::clamp(static_cast<int>(std::lround(clamped)), 1, kMaxPixelSize);
  TTF_Font* font = impl_->Font(size, bold, italic);
  const std::vector<std::string_view> lines = Lines(text);
  if (!font) {
    for (std::string_view line : lines)
      m.width = std::max(m.width, ui::DefaultMeasure(line, pixelSize, bold, italic, {}));
    m.lineHeight = m.ascent = pixelSize;
    m.height = pixelSize * static_cast<float>(lines.size());
    return m;
  }
  // Past the largest size, and between whole sizes, advances scale with the size.
  const float scale = pixelSize / static_cast<float>(size);
  int widest = 0;
  for (std::string_view line : lines) {
    // An empty line adds to the height through lines.size() but has no width.
    if (line.empty()) continue;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h) == 0) widest = std::max(widest, w);
  }
  m.width = static_cast<float>(widest) * scale;
  m.lineHeight = static_cast<float>(TTF_FontLineSkip(font)) * scale;
  m.ascent = static_cast<float>(TTF_FontAscent(font)) * scale;
  m.height =
      static_cast<float>(TTF_FontHeight(font)) * scale + m.lineHeight * static_cast<float>(lines.size() - 1);
  return m;
}

// Returns false only when no face opens. A glyph without ink still returns true, with its advance
// if the metrics were found.
bool SdlText::RenderGlyph(char32_t cp, int pixelSize, bool bold, bool italic, GlyphBitmap& out) {
  out = {};
  const int size = std::clamp(pixelSize, 1, kMaxPixelSize);
  TTF_Font* font = impl_->Font(size, bold, italic);
  if (!font) return false;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) == 0)
    out.advance = static_cast<float>(advance);
  if (cp == U' ' || cp == U'\t' || cp == U'\n') return true;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(cp), white);
  if (!surface) return true;  // nothing to ink; the advance still moves the pen
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
    if (!surface) return true;
  }
  // The surface is the glyph's line box, starting at the pen or at its ink left of the pen.
  SDL_LockSurface(surface);
  auto alphaAt = [&](int x, int y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    return static_cast<uint8_t>(row[x] >> 24);
  };
  // The bounds start inverted, so the first inked pixel sets all four, and a surface without ink
  // fails the test below.
  int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x)
      if (alphaAt(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 >= x0 && y1 >= y0) {
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    // Adds the surface's own start relative to the pen: minx -2 with ink from column 0 gives -2,
    // minx 3 with ink from column 3 gives 3.
    out.left = std::min(0, minx) + x0;
    // Rows from the baseline up to the ink's top edge: ascent 30 with ink from row 8 gives 22.
    out.top = TTF_FontAscent(font) - y0;
    out.alpha.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.alpha[static_cast<size_t>(y) * out.width + x] = alphaAt(x0 + x, y0 + y);
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return true;
}

float SdlText::Kerning(char32_t left, char32_t right, int pixelSize, bool bold, bool italic) {
  TTF_Font* font = impl_->Font(std::clamp(pixelSize, 1, kMaxPixelSize), bold, italic);
  if (!font) return 0;
  return static_cast<float>(
      TTF_GetFontKerningSizeGlyphs32(font, static_cast<Uint32>(left), static_cast<Uint32>(right)));
}

FontLine SdlText::Line(int pixelSize, bool bold, bool italic) {
  TTF_Font* font = impl_->Font(std::clamp(pixelSize, 1, kMaxPixelSize), bold, italic);
  // Without a face the size is split 0.8 to 0.2: 40 gives 32 above the baseline and 8 below.
  if (!font) return {0.8f * static_cast<float>(pixelSize), 0.2f * static_cast<float>(pixelSize)};
  // SDL_ttf reports the descent as a negative number, hence the sign change.
  return {static_cast<float>(TTF_FontAscent(font)), static_cast<float>(-TTF_FontDescent(font))};
}

GlyphSource SdlText::AsGlyphSource() {
  GlyphSource s;
  s.raster = [this](char32_t cp, int px, bool b, bool i, GlyphBitmap& out) {
    return RenderGlyph(cp, px, b, i, out);
  };
  s.kerning = [this](char32_t l, char32_t r, int px, bool b, bool i) { return Kerning(l, r, px, b, i); };
  s.line = [this](int px, bool b, bool i) { return Line(px, b, i); };
  return s;
}

void SdlText::InstallAsMeasure(Runtime& runtime) {
  // The pointer is shared by all runtimes, so installing on a second one also redirects the hook
  // of the first.
  g_measurer = this;
  runtime.Extension<ui::TextMeasure>().measure = &SdlText::MeasureHook;
}

float SdlText::MeasureHook(std::string_view text, float fontSize, bool bold, bool italic,
                           std::string_view font) {
  if (!g_measurer) return ui::DefaultMeasure(text, fontSize, bold, italic, font);
  return g_measurer->Measure(text, fontSize, bold, italic).width;
}

size_t SdlText::CachedCount() const { return impl_->lru.size(); }

size_t SdlText::CachedBytes() const { return impl_->bytes; }

}  // namespace engine
