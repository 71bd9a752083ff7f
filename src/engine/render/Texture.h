// Images the back end can draw: a texture (pixels made in code or a content key the back end loads)
// and a sprite, a rectangle of a texture with a pivot and nine-slice borders. Shared by render data
// and the UI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes when made in code; empty when `contentKey` is set
  std::string contentKey;     // an image file in packaged content
  bool filterPoint = false;
  // Repeats past the edges (UVs outside 0..1 tile it, as a print over a garment); else clamped.
  bool wrapRepeat = false;
  // A camera draws into it (a RenderTexture, see Camera.h); it has no pixels here.
  bool renderTarget = false;
  // Bumped whenever the pixels change, so the back end knows to upload them again.
  uint64_t version = 1;

  static std::shared_ptr<Texture> Solid(std::string name, Color color, int size = 4);
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Vector4 rect{0, 0, 1, 1};    // x, y, width, height in texture UV space
  Vector2 pivot{0.5f, 0.5f};
  Vector4 border{0, 0, 0, 0};  // nine-slice borders in pixels: left, bottom, right, top
  float pixelsPerUnit = 100;

  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = {});
};

}  // namespace engine
