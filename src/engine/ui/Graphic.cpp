/*
 * Builds the triangles of UI graphics in the local space of their rect and reports sprite sizes to
 * layout. A build clears the mesh, reads the rect and writes the effective colour into the
 * vertices, so later changes to colour, rect or fill show only in a mesh built afterwards. Image
 * first settles the drawn rect, then emits sliced cells, one quad, or a cut shape. Filled shapes
 * are worked out in a unit square and mapped through Frame, which crops position and texture
 * together. SpriteSize is the common measure behind aspect, native size and layout.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

namespace engine::ui {

// The base index is read before the vertices are appended, so several quads can share one mesh: a
// second quad starts at 4 and adds 4 5 6, 6 7 4.
void UiMesh::AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br) {
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {bl, tl, tr, br});
  indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

void UiMesh::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

float UiMesh::Area() const {
  float area = 0;
  // Testing i + 2 rather than subtracting from the unsigned size keeps an empty mesh from wrapping
  // around. The absolute value below makes winding irrelevant, and overlapping triangles count
  // twice.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vector3 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
            c = vertices[indices[i + 2]].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

// ---- Graphic ---------------------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

// Alphas multiply: colour 0.8, tint 0.5 and group 0.5 give 0.2.
Color Graphic::EffectiveColor() const {
  float groupAlpha = ResolveGroups(*gameObject()).alpha;
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * groupAlpha};
}

// The cast looks at the run-time type, so a plain Graphic does not join. Join and Leave are a
// pair, so a subclass overriding either method has to call the base one.
void Graphic::OnEnable() {
  if (auto* input = dynamic_cast<LayoutInput*>(this)) detail::LayoutWatch::Join(*this, *input);
}

void Graphic::OnDisable() {
  if (dynamic_cast<LayoutInput*>(this)) detail::LayoutWatch::Leave(*this);
}

void Graphic::PopulateMesh(UiMesh& mesh) const {
  mesh.Clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  Color c = EffectiveColor();
  mesh.AddQuad({{r.xMin(), r.yMin(), 0}, {0, 0}, c}, {{r.xMin(), r.yMax(), 0}, {0, 1}, c},
               {{r.xMax(), r.yMax(), 0}, {1, 1}, c}, {{r.xMax(), r.yMin(), 0}, {1, 0}, c});
}

// ---- Image -----------------------------------------------------------------------------------------

namespace {

// The sprite's rect holds fractions of the texture, so a width of 0.25 on a 512 pixel texture
// gives 128. Without a usable texture the size is zero, which callers test before dividing by it.
Vector2 SpritePixels(const Sprite& s) {
  if (!s.texture || s.texture->width <= 0 || s.texture->height <= 0) return {0, 0};
  return {s.rect.z * s.texture->width, s.rect.w * s.texture->height};
}

// Maps points of the unit square onto the drawn rect and the sprite's part of its texture.
struct Frame {
  Rect rect;
  Vector4 uv{0, 0, 1, 1};
  Color color;
  UiVertex At(Vector2 n) const {
    return {{rect.x + n.x * rect.width, rect.y + n.y * rect.height, 0},
            {uv.x + n.x * uv.z, uv.y + n.y * uv.w},
            color};
  }
};

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

Vector2 Rotate(Vector2 v, float degrees) {
  float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Keeps the part of a convex polygon where g(p) >= 0.
std::vector<Vector2> ClipHalfPlane(const std::vector<Vector2>& poly, Vector2 origin, Vector2 dir, float sign,
                                   bool dirFirst) {
  auto g = [&](Vector2 p) { return sign * (dirFirst ? Cross(dir, p - origin) : Cross(p - origin, dir)); };
  std::vector<Vector2> out;
  // Walks the edges, wrapping from the last point to the first. Points on the line are kept. Where
  // an edge changes sides the crossing is added: values 1 and -3 put it a quarter of the way
  // along. The signs differ there, so the divisor is never zero.
  for (size_t i = 0; i < poly.size(); ++i) {
    Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
    float ga = g(a), gb = g(b);
    if (ga >= 0) out.push_back(a);
    if ((ga >= 0) != (gb >= 0)) out.push_back(a + (b - a) * (ga / (ga - gb)));
  }
  return out;
}

void AddFan(UiMesh& mesh, const Frame& f, const std::vector<Vector2>& poly) {
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    mesh.AddTriangle(f.At(poly[0]), f.At(poly[i]), f.At(poly[i + 1]));
}

// The unit square swept from `start` around `center` by `sweep` degrees, in pieces of at most 90
// degrees so each piece is a convex wedge.
void AddRadial(UiMesh& mesh, const Frame& f, Vector2 center, Vector2 start, float sweep, bool clockwise) {
  const std::vector<Vector2> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  float sign = clockwise ? -1.0f : 1.0f;
  // Two half planes bound a wedge correctly only below a half turn, hence the pieces: a sweep of
  // 200 gives 90, 90 and 20. The small tolerance avoids a sliver from rounding.
  for (float done = 0; done < sweep - 1e-4f; done += 90) {
    float end = std::min(done + 90, sweep);
    Vector2 a = Rotate(start, sign * done), b = Rotate(start, sign * end);
    std::vector<Vector2> poly = ClipHalfPlane(square, center, a, sign, true);
    poly = ClipHalfPlane(poly, center, b, sign, false);
    if (poly.size() >= 3) AddFan(mesh, f, poly);
  }
}

}  // namespace

void Image::SetFillAmount(float amount) {
  // NaN is tested first because std::clamp would pass it through.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

Vector2 Image::SpriteSize() const {
  if (!sprite) return {0, 0};
  float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100;
  return SpritePixels(*sprite) * (100.0f / ppu);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  Vector2 s = SpriteSize();
  // Without a sized sprite the rect keeps its size instead of collapsing to zero.
  if (!rt || s.x <= 0 || s.y <= 0) return;
  rt->SetSizeWithCurrentAnchors(Axis::Horizontal, s.x);
  rt->SetSizeWithCurrentAnchors(Axis::Vertical, s.y);
}

// Covers the only input GetLayoutSizes uses, so colour or fill changes leave the digest alone.
uint64_t Image::LayoutDigest() const {
  Vector2 s = SpriteSize();
  uint64_t h = 1469598103934665603ull;
  detail::MixF(h, s.x);
  detail::MixF(h, s.y);
  return h;
}

LayoutSizes Image::GetLayoutSizes(Axis axis) {
  Vector2 s = SpriteSize();
  return {0, axis == Axis::Horizontal ? s.x : s.y, -1};
}

void Image::PopulateMesh(UiMesh& mesh) const {
  mesh.Clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Frame f{rt->rect(), sprite ? sprite->rect : Vector4(0, 0, 1, 1), EffectiveColor()};
  Vector2 natural = SpriteSize();
  if (preserveAspect && type != Type::Sliced && natural.x > 0 && natural.y > 0 && f.rect.width > 0 &&
      f.rect.height > 0) {
    float spriteAspect = natural.x / natural.y;
    Vector2 pivot = rt->pivot();
    // The longer side shrinks and the offset is shared out by the pivot, which therefore stays in
    // place. A square sprite in a 200 by 100 rect with pivot 0.5 becomes 100 wide, moved right by
    // 50.
    if (f.rect.width / f.rect.height > spriteAspect) {
      float w = f.rect.height * spriteAspect;
      f.rect.x += (f.rect.width - w) * pivot.x;
      f.rect.width = w;
    } else {
      float h = f.rect.width / spriteAspect;
      f.rect.y += (f.rect.height - h) * pivot.y;
      f.rect.height = h;
    }
  }

  if (type == Type::Sliced && sprite && SpritePixels(*sprite).x > 0 &&
      sprite->border != Vector4(0, 0, 0, 0)) {
    Vector2 px = SpritePixels(*sprite);
    float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100;
    Vector4 b = sprite->border * (100.0f / ppu);  // left, bottom, right, top in canvas units
    // Borders wider than the rect shrink together.
    float sx = b.x + b.z > f.rect.width && b.x + b.z > 0 ? f.rect.width / (b.x + b.z) : 1;
    float sy = b.y + b.w > f.rect.height && b.y + b.w > 0 ? f.rect.height / (b.y + b.w) : 1;
    // Left and right borders of 30 each in a rect 40 wide are scaled to 20 each, leaving no middle
    // column. The texture cuts below use the unscaled borders, so corners are squeezed, not
    // cropped.
    float xs[4] = {f.rect.xMin(), f.rect.xMin() + b.x * sx, f.rect.xMax() - b.z * sx, f.rect.xMax()};
    float ys[4] = {f.rect.yMin(), f.rect.yMin() + b.y * sy, f.rect.yMax() - b.w * sy, f.rect.yMax()};
    Vector4 uv = f.uv;
    float us[4] = {uv.x, uv.x + sprite->border.x / px.x * uv.z, uv.x + uv.z - sprite->border.z / px.x * uv.z,
                   uv.x + uv.z};
    float vs[4] = {uv.y, uv.y + sprite->border.y / px.y * uv.w, uv.y + uv.w - sprite->border.w / px.y * uv.w,
                   uv.y + uv.w};
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) {
        if (x == 1 && y == 1 && !fillCenter) continue;
        // Drops cells with no extent, such as those of a zero border.
        if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
        auto v = [&](int i, int j) { return UiVertex{{xs[i], ys[j], 0}, {us[i], vs[j]}, f.color}; };
        mesh.AddQuad(v(x, y), v(x, y + 1), v(x + 1, y + 1), v(x + 1, y));
      }
    return;
  }

  if (type != Type::Filled) {
    mesh.AddQuad(f.At({0, 0}), f.At({0, 1}), f.At({1, 1}), f.At({1, 0}));
    return;
  }
  float amount = fillAmount_;
  if (amount <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      // Filling 0.3 from the right spans 0.7 to 1, and the texture is cropped to the same part.
      float a = fillOrigin == Right ? 1 - amount : 0, b = fillOrigin == Right ? 1 : amount;
      mesh.AddQuad(f.At({a, 0}), f.At({a, 1}), f.At({b, 1}), f.At({b, 0}));
      return;
    }
    case FillMethod::Vertical: {
      float a = fillOrigin == Top ? 1 - amount : 0, b = fillOrigin == Top ? 1 : amount;
      mesh.AddQuad(f.At({0, a}), f.At({0, b}), f.At({1, b}), f.At({1, a}));
      return;
    }
    case FillMethod::Radial90: {
      static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      // The table follows the order of Origin90, and out-of-range origins are clamped to stay
      // inside it.
      Vector2 c = corners[std::clamp(fillOrigin, 0, 3)];
      Vector2 inward = glm::normalize(Vector2(0.5f, 0.5f) - c);
      // From the bottom left corner, clockwise, the sweep starts straight up and ends pointing
      // right.
      Vector2 start = Rotate(inward, fillClockwise ? 45.0f : -45.0f);
      AddRadial(mesh, f, c, start, 90 * amount, fillClockwise);
      return;
    }
    case FillMethod::Radial180: {
      static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      Vector2 c = edges[std::clamp(fillOrigin, 0, 3)];
      Vector2 inward = glm::normalize(Vector2(0.5f, 0.5f) - c);
      // Starts along the edge itself: from the bottom middle, clockwise, it points left, then
      // passes up and over to the right.
      Vector2 start = Rotate(inward, fillClockwise ? 90.0f : -90.0f);
      AddRadial(mesh, f, c, start, 180 * amount, fillClockwise);
      return;
    }
    case FillMethod::Radial360: {
      // Directions from the centre, in Origin360 order. Origin 0, clockwise, at 0.25 sweeps from
      // down to left and fills the bottom left quarter.
      static const Vector2 starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
      AddRadial(mesh, f, {0.5f, 0.5f}, starts[std::clamp(fillOrigin, 0, 3)], 360 * amount, fillClockwise);
      return;
    }
  }
}

}  // namespace engine::ui
