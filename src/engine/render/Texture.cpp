/*
 * Builds one-colour textures in memory and wraps a texture in a sprite that covers all of it.
 */
#include "engine/render/Texture.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Texture> Texture::Solid(std::string name, Color color, int size) {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = t->height = std::max(1, size);
  // Clamping first keeps the cast in range, and the added half rounds to nearest: 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  t->rgba.resize(static_cast<size_t>(t->width) * t->height * 4);
  for (size_t i = 0; i < t->rgba.size(); i += 4) {
    t->rgba[i] = byte(color.r);
    t->rgba[i + 1] = byte(color.g);
    t->rgba[i + 2] = byte(color.b);
    t->rgba[i + 3] = byte(color.a);
  }
  return t;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
  auto s = std::make_shared<Sprite>();
  // The name is read before the pointer is moved away.
  s->name = name.empty() && texture ? texture->name : std::move(name);
  s->texture = std::move(texture);
  return s;
}

}  // namespace engine
