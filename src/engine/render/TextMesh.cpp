#include "engine/render/TextMesh.h"

#include <algorithm>

namespace engine {

void TextMesh::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  ++textVersion_;
}

float TextMesh::lineHeight() const {
  return characterSize * static_cast<float>(fontSize > 0 ? fontSize : 13) * 0.1f;
}

Vector2 TextMesh::EstimatedSize() const {
  if (text_.empty()) return Vector2(0);
  int lines = 1, longest = 0, current = 0;
  for (unsigned char c : text_) {
    if (c == '\n') {
      ++lines;
      current = 0;
    } else if ((c & 0xC0) != 0x80) {  // count characters, not the continuation bytes of UTF-8
      longest = std::max(longest, ++current);
    }
  }
  float h = lineHeight();
  return {static_cast<float>(longest) * 0.5f * h, h + static_cast<float>(lines - 1) * h * lineSpacing};
}

Bounds TextMesh::localBounds() const {
  if (text_.empty()) return {};
  Vector2 s = EstimatedSize();
  int a = static_cast<int>(anchor);
  float fx = (a % 3) * 0.5f;         // 0 left, 0.5 centre, 1 right: the anchor's share of the width
  float fy = 1.0f - (a / 3) * 0.5f;  // 1 upper, 0.5 middle, 0 lower
  Vector2 lo(-fx * s.x, -fy * s.y);
  return Bounds::FromMinMax(Vector3(lo, 0), Vector3(lo + s, 0));
}

}  // namespace engine
