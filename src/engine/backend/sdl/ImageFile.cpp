/*
 * Reads image files into tightly packed 8-bit RGBA pixels, top row first, and writes such pixels
 * out as PNG. SDL_image does the decoding and stb the encoding. Failures are logged and come back
 * as false or an empty optional.
 */
#include "engine/backend/sdl/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

// Coordinates outside the image give the nearest edge pixel: in a 4x2 image, (5, 1) reads x 3, at
// byte offset 28. An empty image has no pixel to point at, so the result must not be read then.
const uint8_t* RgbaImage::At(int x, int y) const {
  x = std::clamp(x, 0, std::max(0, width - 1));
  y = std::clamp(y, 0, std::max(0, height - 1));
  return pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
}

bool WritePng(const std::string& path, const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    Log::Error("WritePng: no image to write to " + path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
    Log::Error("WritePng: cannot write " + path);
    return false;
  }
  return true;
}

std::optional<RgbaImage> ReadImageFile(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    Log::Error("ReadImageFile: cannot read " + path + ": " + IMG_GetError());
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    Log::Error("ReadImageFile: cannot convert " + path + ": " + SDL_GetError());
    return std::nullopt;
  }
  RgbaImage out;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be larger than width * 4.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + static_cast<size_t>(y) * out.width * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(out.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace engine
