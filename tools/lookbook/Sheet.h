// Contact sheets: pictures laid out in labelled cells on one page, written as PNG.
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/backend/sdl/ImageFile.h"

namespace engine {
class SdlText;
}

namespace lookbook {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

class Sheet {
 public:
  Sheet(int width, int height, Rgb8 background);

  int width() const { return image_.width; }
  int height() const { return image_.height; }

  void Fill(int x, int y, int w, int h, Rgb8 colour);
  // `src` (rows from the top) box-filtered or bilinearly scaled into the w x h box at (x, y); its
  // alpha blends over what is there.
  void Draw(const engine::RgbaImage& src, int x, int y, int w, int h);
  // The part of `src` at (sx, sy, sw, sh) drawn into (x, y, w, h).
  void DrawPart(const engine::RgbaImage& src, int sx, int sy, int sw, int sh, int x, int y, int w, int h);
  // One line of text centred in the box [x, x + w), its top at y; cut with "…" when it is too wide.
  void Label(engine::SdlText& text, const std::string& line, int x, int y, int w, int pixelSize, Rgb8 ink,
             bool bold = false);

  bool Save(const std::string& path) const;

 private:
  void Blend(int x, int y, float r, float g, float b, float a);
  engine::RgbaImage image_;
};

}  // namespace lookbook
