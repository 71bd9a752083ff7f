// Pixel images the back end writes (screenshots) and reads (content textures, tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// RGBA, 8 bits a channel, rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  // The pixel at x from the left, y from the top, clamped to the image.
  const uint8_t* At(int x, int y) const;
};

// Writes a PNG; false, with an error line naming the file, when it cannot.
bool WritePng(const std::string& path, const RgbaImage& image);
// Any image SDL_image reads (PNG, JPEG, ...), converted to RGBA; none, with an error line, otherwise.
std::optional<RgbaImage> ReadImageFile(const std::string& path);

}  // namespace engine
