// World-space text: a string drawn in the object's xy plane, facing -z like a sprite (price tags,
// names over figures). The back end shapes and rasterises the glyphs; this holds what to draw.
//
// Size: a line is characterSize × fontSize / 10 world units high (fontSize 0 means 13), so fontSize
// 10 with characterSize 1 gives one-unit lines. `anchor` says which point of the text block sits at
// the object's position; `alignment` lines up the lines within the block. The bounds are an estimate
// (half a line height per character) for culling and sorting; the back end measures for real.
// `textVersion()` is bumped when the text changes, so the back end rebuilds its glyph run only then.
// Like every renderer it draws only while enabled on an active object.
#pragma once

#include "engine/TextAnchor.h"
#include <cstdint>
#include <string>

#include "engine/TextTarget.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class TextMesh : public Renderer, public TextTarget {
 public:
  TextMesh() : Renderer(RendererKind::Text) {}
  explicit TextMesh(std::string t) : Renderer(RendererKind::Text), text_(std::move(t)) {}

  void SetText(const std::string& text) override;
  const std::string& GetText() const override { return text_; }
  const std::string& text() const { return text_; }
  uint64_t textVersion() const { return textVersion_; }

  std::string font;  // a font family the back end knows; empty: its default
  int fontSize = 0;
  float characterSize = 1;
  float lineSpacing = 1;
  Color color = Color::White();
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  bool richText = true;

  float lineHeight() const;
  // Width and height of the text block by the estimate above.
  Vector2 EstimatedSize() const;
  Bounds localBounds() const override;

 private:
  std::string text_;
  uint64_t textVersion_ = 1;
};

}  // namespace engine
