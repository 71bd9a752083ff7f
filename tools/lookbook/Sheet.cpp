/*
 * Builds a page as an RGBA image in memory and writes it out as a PNG, encoded here on top of
 * zlib. Scaled pictures and text labels both reach the page through one blending step that clips
 * to its edges, while plain fills overwrite what is there. Drawing happens in call order, so a
 * later picture covers an earlier one. Saving drops alpha, filters and compresses the rows, and
 * leaves the page itself unchanged. The hidden window that pictures are captured from is opened
 * here too.
 */
#include "lookbook/Sheet.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlText.h"
#include "lookbook/Lookbook.h"

namespace lookbook {

std::unique_ptr<engine::SdlBackend> OpenWindow(engine::Runtime& rt, const Settings& settings, int width, int height) {
  std::string why;
  auto window = engine::SdlBackend::Create(rt,
                                           {.width = width,
                                            .height = height,
                                            .title = "runway-lookbook",
                                            .vsync = false,
                                            .hidden = true,
                                            .forceGles = settings.gles},
                                           &why);
  if (!window) std::fprintf(stderr, "runway-lookbook: no window: %s\n", why.c_str());
  return window;
}

// The fill makes the page opaque from the start. Blending changes colour and leaves the alpha byte
// alone, so it stays 255.
Sheet::Sheet(int width, int height, Rgb8 background) {
  image_.width = width;
  image_.height = height;
  image_.pixels.resize(static_cast<size_t>(width) * height * 4);
  Fill(0, 0, width, height, background);
}

// Clipped to the page: x = -5 with w = 20 paints columns 0 to 14. A box wholly outside, or with no
// size, paints nothing.
void Sheet::Fill(int x, int y, int w, int h, Rgb8 c) {
  for (int j = std::max(0, y); j < std::min(image_.height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(image_.width, x + w); ++i) {
      uint8_t* p = image_.pixels.data() + (static_cast<size_t>(j) * image_.width + i) * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
}

// Colours run 0 to 255 and are not premultiplied; a runs 0 to 1. With 200 on the page, 100 drawn
// over it and a = 0.25, the result is 200 - 25 = 175.
void Sheet::Blend(int x, int y, float r, float g, float b, float a) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || a <= 0) return;
  uint8_t* p = image_.pixels.data() + (static_cast<size_t>(y) * image_.width + x) * 4;
  auto mix = [a](uint8_t under, float over) {
    return static_cast<uint8_t>(std::lround(std::clamp(under + (over - under) * a, 0.0f, 255.0f)));
  };
  p[0] = mix(p[0], r), p[1] = mix(p[1], g), p[2] = mix(p[2], b);
}

void Sheet::Draw(const engine::RgbaImage& src, int x, int y, int w, int h) {
  DrawPart(src, 0, 0, src.width, src.height, x, y, w, h);
}

// The target box may hang over the page's edge, since Blend drops what falls outside. The source
// rectangle has to lie within src: the shrinking branch reads it unclamped.
void Sheet::DrawPart(const engine::RgbaImage& src, int sx, int sy, int sw, int sh, int x, int y, int w,
                     int h) {
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  // Source pixels per target pixel. A 540 wide capture drawn 360 wide gives 1.5, so target pixel 0
  // reads source column 0 and target pixel 1 reads columns 1 and 2. At exactly 1 the picture is
  // copied pixel for pixel.
  const float fx = static_cast<float>(sw) / static_cast<float>(w);
  const float fy = static_cast<float>(sh) / static_cast<float>(h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      float r = 0, g = 0, b = 0, a = 0;
      // Both axes must shrink or keep their size for averaging; a picture that grows along either
      // one is interpolated along both.
      if (fx >= 1 && fy >= 1) {
        // Shrinking: the mean of the source pixels the target pixel covers.
        const int x0 = sx + static_cast<int>(i * fx),
                  x1 = std::max(x0 + 1, sx + static_cast<int>((i + 1) * fx));
        const int y0 = sy + static_cast<int>(j * fy),
                  y1 = std::max(y0 + 1, sy + static_cast<int>((j + 1) * fy));
        int n = 0;
        for (int v = y0; v < y1; ++v)
          for (int u = x0; u < x1; ++u, ++n) {
            const uint8_t* p = src.At(u, v);
            const float pa = p[3] / 255.0f;
            r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
          }
        // Colours were summed weighted by alpha, so clear pixels don't darken the edges: an opaque
        // 255 beside a clear 0 gives colour 255 at alpha 0.5, not colour 127.
        if (a > 0) r /= a, g /= a, b /= a;
        a /= static_cast<float>(std::max(n, 1));
      } else {
        // Growing: bilinear between the four nearest source pixels.
        const float u = sx + (i + 0.5f) * fx - 0.5f, v = sy + (j + 0.5f) * fy - 0.5f;
        // Pixel centres sit at half positions. At double size, target pixel 0 maps to u = -0.25,
        // which floor takes to -1 with tu = 0.75; a plain cast would give 0 and a negative weight.
        // The clamp below then reads the edge pixel instead.
        const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
        const float tu = u - u0, tv = v - v0;
        // The low bit of k picks the column and the high bit the row. The four weights add up to
        // 1, so a needs no division afterwards.
        for (int k = 0; k < 4; ++k) {
          const int du = k & 1, dv = k >> 1;
          const float wgt = (du ? tu : 1 - tu) * (dv ? tv : 1 - tv);
          const uint8_t* p =
              src.At(std::clamp(u0 + du, sx, sx + sw - 1), std::clamp(v0 + dv, sy, sy + sh - 1));
          const float pa = p[3] / 255.0f * wgt;
          r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
        }
        if (a > 0) r /= a, g /= a, b /= a;
      }
      Blend(x + i, y + j, r, g, b, a);
    }
}

void Sheet::Label(engine::SdlText& text, const std::string& line, int x, int y, int w, int pixelSize,
                  Rgb8 ink, bool bold) {
  std::string shown = line;
  while (shown.size() > 1 && text.Measure(shown, static_cast<float>(pixelSize), bold).width > w) {
    shown.pop_back();
    while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
    if (!shown.empty()) shown.pop_back();
    shown += "…";
  }
  auto bitmap = text.Render(shown, pixelSize, bold);
  if (!bitmap || bitmap->empty()) return;
  // Text wider than the box starts at its left edge rather than spilling out on both sides.
  const int left = x + std::max(0, (w - bitmap->width) / 2);
  for (int j = 0; j < bitmap->height; ++j)
    for (int i = 0; i < bitmap->width; ++i) {
      // The rendered text serves as a coverage mask: its alpha is used and its colour ignored in
      // favour of ink.
      const float a = bitmap->rgba[(static_cast<size_t>(j) * bitmap->width + i) * 4 + 3] / 255.0f;
      Blend(left + i, y + j, ink.r, ink.g, ink.b, a);
    }
}

namespace {

// Highest byte first, as PNG wants its numbers: 540 becomes 0, 0, 2, 28.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data, which is why start is
// taken after the length is written.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

}  // namespace

bool Sheet::Save(const std::string& path) const {
  // The pages are committed and refreshed often, so they are kept small: six bits a channel (no
  // visible banding on these renders), each row with the PNG filter that leaves the least to store,
  // deflated at zlib's default level (the strongest saves 4% for three times the time).
  const size_t w = static_cast<size_t>(image_.width), h = static_cast<size_t>(image_.height), stride = w * 3;
  std::vector<uint8_t> rgb(stride * h);
  // Clearing the two low bits lowers a channel by up to 3: 255 is stored as 252, 246 as 244.
  for (size_t p = 0; p < w * h; ++p)
    for (int c = 0; c < 3; ++c) rgb[p * 3 + c] = image_.pixels[p * 4 + c] & 0xFC;
  std::vector<uint8_t> raw, zero(stride, 0), filtered[5];
  raw.reserve((stride + 1) * h);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = rgb.data() + y * stride;
    // Predictions use the unfiltered row above, which is what a decoder has rebuilt by then. The
    // first row is predicted from zeros.
    const uint8_t* up = y > 0 ? row - stride : zero.data();
    long best = -1;
    int chosen = 0;
    for (int f = 0; f < 5; ++f) {
      filtered[f].resize(stride);
      long cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        // The same channel of the pixel to the left, above, and above left; those beyond the left
        // edge count as 0.
        const int a = i >= 3 ? row[i - 3] : 0, b = up[i], c = i >= 3 ? up[i - 3] : 0;
        int predicted = 0;
        if (f == 1) predicted = a;
        if (f == 2) predicted = b;
        if (f == 3) predicted = (a + b) / 2;
        if (f == 4) {
          // The Paeth predictor: with a = 100, b = 120, c = 100, p is 120 and b is nearest. Ties
          // must go to a, then b, then c, or decoders rebuild other colours.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        // Wraps modulo 256, and the decoder's addition wraps back: 10 predicted as 12 is stored as
        // 254, which costs 2.
        const uint8_t v = static_cast<uint8_t>(row[i] - predicted);
        filtered[f][i] = v;
        cost += v < 128 ? v : 256 - v;
      }
      if (best < 0 || cost < best) best = cost, chosen = f;
    }
    // A row is preceded by its filter number, hence stride + 1 bytes a row.
    raw.push_back(static_cast<uint8_t>(chosen));
    raw.insert(raw.end(), filtered[chosen].begin(), filtered[chosen].end());
  }
  // The worst-case size goes in as the buffer's capacity; compress2 replaces it with the size
  // used, to which the buffer is then cut.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    engine::Log::Error("runway-lookbook: cannot compress " + path);
    return false;
  }
  packed.resize(packedSize);

  std::vector<uint8_t> png{137, 80, 78, 71, 13, 10, 26, 10}, header;
  Put32(header, static_cast<uint32_t>(w));
  Put32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  std::string error;
  if (!engine::WriteFileAtomically(path, std::string(png.begin(), png.end()), &error)) {
    engine::Log::Error("runway-lookbook: cannot write " + path + ": " + error);
    return false;
  }
  return true;
}

}  // namespace lookbook
