// What a back end's texture of one UI atlas page holds, replayed on the CPU from the atlas's uploads
// the way the window's renderer applies them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/UiAtlas.h"

namespace atlastest {

struct PageModel {
  int size = 0;
  static constexpr uint8_t kUndefined = 0x55;  // what a texture holds before its first clear
  std::vector<uint8_t> rgba;                   // rows from the bottom
  int clears = 0;

  // Takes what `page` of `atlas` has pending and applies it; false when there was nothing.
  bool Take(engine::UiAtlas& atlas, int page) {
    engine::AtlasUploads up;
    if (!atlas.TakeUploads(page, up)) return false;
    Apply(up, atlas.pageSize());
    return true;
  }
  void Apply(const engine::AtlasUploads& up, int pageSize) {
    size = pageSize;
    if (rgba.empty()) rgba.assign(static_cast<size_t>(size) * size * 4, kUndefined);
    if (up.clear) {
      ++clears;
      for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], engine::AtlasUploads::kClear, 4);
    }
    size_t at = 0;
    for (const engine::AtlasRect& r : up.rects)
      for (int y = 0; y < r.height; ++y, at += static_cast<size_t>(r.width) * 4)
        std::memcpy(&rgba[(static_cast<size_t>(r.y + y) * size + r.x) * 4], &up.rgba[at],
                    static_cast<size_t>(r.width) * 4);
  }
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * size + x) * 4]; }
};

}  // namespace atlastest
