// The lookbook's pages: what they store is what was drawn (at six bits a channel), and a picture drawn
// smaller is the mean of what it covers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Random.h"
#include "engine/backend/sdl/ImageFile.h"
#include "lookbook/Sheet.h"

namespace {

engine::RgbaImage Picture(int w, int h) {
  engine::RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * h * 4, 255);
  return img;
}

std::string TempPng(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("lookbook-" + name + "-" + std::to_string(::getpid()) + ".png"))
      .string();
}

void Set(engine::RgbaImage& img, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = img.pixels.data() + (static_cast<size_t>(y) * img.width + x) * 4;
  p[0] = r, p[1] = g, p[2] = b;
}

}  // namespace

// Flat rows, gradients and noise, so that every row filter the writer picks from is used.
TEST(LookbookSheet, APageReadsBackAsDrawn) {
  const int w = 67, h = 90;
  engine::RgbaImage drawn = Picture(w, h);
  engine::Random random(5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int band = y / 18;
      auto v = [&](int base) {
        return static_cast<uint8_t>(band == 0   ? base
                                    : band == 1 ? (x * 3 + base) & 255
                                    : band == 2 ? (y * 5 + base) & 255
                                    : band == 3 ? (x * y + base) & 255
                                                : random.Range(0, 256));
      };
      Set(drawn, x, y, v(10), v(100), v(200));
    }
  lookbook::Sheet sheet(w, h, {0, 0, 0});
  sheet.Draw(drawn, 0, 0, w, h);
  const std::string path = TempPng("roundtrip");
  ASSERT_TRUE(sheet.Save(path));
  auto read = engine::ReadImageFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->width, w);
  ASSERT_EQ(read->height, h);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        if (read->At(x, y)[c] != (drawn.At(x, y)[c] & 0xFC) && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": " << int(read->At(x, y)[c])
                        << " instead of " << int(drawn.At(x, y)[c] & 0xFC);
  EXPECT_EQ(wrong, 0);
}

// A supersampled render shrinks into its cell: each cell pixel is the mean of the block it covers, and
// the cells land where asked.
TEST(LookbookSheet, ShrinkingAveragesTheBlockEachPixelCovers) {
  engine::RgbaImage render = Picture(8, 4);  // two 4 x 4 cells side by side
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool light = (x + y) % 2 == 0;
      if (x < 4)
        Set(render, x, y, light ? 200 : 100, 0, 0);  // a checker: each 2 x 2 block means 150
      else
        Set(render, x, y, 0, 0, 240);
    }
  lookbook::Sheet sheet(6, 2, {0, 255, 0});
  sheet.DrawPart(render, 0, 0, 4, 4, 0, 0, 2, 2);
  sheet.DrawPart(render, 4, 0, 4, 4, 4, 0, 2, 2);
  const std::string path = TempPng("shrink");
  ASSERT_TRUE(sheet.Save(path));
  auto read = engine::ReadImageFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(read);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(read->At(x, y)[0], 150 & 0xFC) << x << ", " << y;
    for (int x = 2; x < 4; ++x) EXPECT_EQ(read->At(x, y)[1], 255 & 0xFC) << "the gap keeps the page";
    for (int x = 4; x < 6; ++x) EXPECT_EQ(read->At(x, y)[2], 240) << x << ", " << y;
  }
}
