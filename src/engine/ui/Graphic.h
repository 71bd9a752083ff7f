// Things the UI draws. A Graphic sits on an object with a RectTransform under a canvas; the back end
// draws every active and enabled graphic of an active canvas, in hierarchy order (later siblings and
// children on top), with the colour color x tint x the alpha of its canvas groups.
//
// raycastTarget graphics are what pointer events hit (see EventSystem.h): an invisible graphic (alpha
// 0) still catches pointers; a disabled one does not. `tint` belongs to the control that owns the
// graphic (a button's colour transition, a toggle's check mark); game code sets `color`.
//
// Image shows a sprite stretched over its rect (Simple), nine-sliced by the sprite's borders
// (Sliced), or cut to fillAmount (Filled). PopulateMesh builds the triangles in the rect's local
// space, which is what the back end uploads; an image without a sprite is a plain coloured rect.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiCommon.h"

namespace engine {
class Material;
}

namespace engine::ui {

class RectTransform;
class Canvas;

struct UiVertex {
  Vector3 position;  // rect local space
  Vector2 uv;
  Color color;
};

struct UiMesh {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  void AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br);
  void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
  // Sum of the triangles' areas (in the x-y plane).
  float Area() const;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  std::shared_ptr<Material> material;  // null: the default UI material

  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }
  // color x tint x the canvas groups' alpha: what the back end draws.
  Color EffectiveColor() const;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // A quad over the rect in EffectiveColor; images and texts override.
  virtual void PopulateMesh(UiMesh& mesh) const;

 protected:
  // A graphic that reports layout sizes (texts, images) joins its canvas's layout inputs.
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color tint_ = Color::White();
};

class Image : public Graphic, public LayoutSource {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // fillOrigin values for each method.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
  enum Origin180 { Bottom180 = 0, Left180 = 1, Top180 = 2, Right180 = 3 };
  enum Origin360 { Bottom360 = 0, Right360 = 1, Top360 = 2, Left360 = 3 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool fillCenter = true;  // sliced: draw the middle part
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; not a number counts as 0.
  void SetFillAmount(float amount);

  // The sprite's size in canvas units (100 pixels per unit is one unit per pixel); 0 without one.
  Vector2 SpriteSize() const;
  // Sizes the rect to the sprite.
  void SetNativeSize();

  void PopulateMesh(UiMesh& mesh) const override;
  LayoutSizes GetLayoutSizes(Axis axis) override;
  uint64_t LayoutDigest() const override;  // the sprite's size

 private:
  float fillAmount_ = 1;
};

}  // namespace engine::ui
