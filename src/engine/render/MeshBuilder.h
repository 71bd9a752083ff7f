// Meshes made in code: primitives, lathes, extrusions, and merging meshes into one.
//
// Every primitive is centred on the origin (Plane and Disc lie in the xz plane facing +y, Quad in the
// xy plane facing -z, towards a camera that looks along +z), has unit normals pointing out of the
// solid, front faces clockwise (see Mesh.h) and UVs in [0, 1]. Round shapes repeat the vertices of
// their seam so that u runs from 0 to 1 around them. Sizes below zero count as zero and too few
// segments are raised to the least that makes the shape; bad profiles and outlines give an empty
// mesh and an error line.
//
// Lathe revolves a profile of (radius, height) points about the y axis; the surface faces the
// right-hand side of the walk along the profile, so a profile walked upwards faces away from the
// axis (the outside of a skirt) and one walked downwards faces the axis (the inside of a cup).
// Corners sharper than `creaseDegrees` get a hard edge; gentler ones are smoothed.
//
// Extrude pushes a closed outline of (x, y) points (either winding; no holes, not crossing itself)
// along z: its front cap faces -z at z = -depth / 2, its back cap +z at z = depth / 2.
//
// The instance side builds a mesh by hand: add vertices, then triangles (clockwise from the front)
// or quads (corners in clockwise order from the front), start a new sub-mesh when the material
// changes, and Build.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

// One part of a merged mesh: `mesh` carried by `transform`, optionally tinted (vertex colours are
// multiplied by `color`).
struct CombineInstance {
  const Mesh* mesh = nullptr;
  Matrix4 transform{1.0f};
  std::optional<Color> color;
};

class MeshBuilder {
 public:
  uint32_t AddVertex(const Vector3& position, const Vector3& normal, const Vector2& uv,
                     const Color& color = Color::White());
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  // Triangles added from now on go to the next sub-mesh.
  void NextSubMesh();
  int vertexCount() const { return static_cast<int>(positions_.size()); }
  // Vertex colours are kept only when some vertex is not white.
  std::shared_ptr<Mesh> Build(std::string name) const;

  static std::shared_ptr<Mesh> Box(const Vector3& size = {1, 1, 1});
  // A box whose edges and corners are rounded with `radius` (clamped to half the smallest side),
  // each rounding in `segments` steps.
  static std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float radius, int segments = 4);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
  // A cylinder with different bottom and top radii (either may be zero).
  static std::shared_ptr<Mesh> Frustum(float bottomRadius, float topRadius, float height, int segments = 24);
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int longitudeSegments = 24,
                                      int latitudeSegments = 16);
  // Along y; `height` is the whole length, caps included (at least 2 × radius).
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                       int capRings = 6);
  // In the xz plane around y.
  static std::shared_ptr<Mesh> Torus(float majorRadius = 0.5f, float minorRadius = 0.15f, int segments = 32,
                                     int sides = 12);
  static std::shared_ptr<Mesh> Plane(const Vector2& size = {10, 10}, int subdivisionsX = 1,
                                     int subdivisionsZ = 1);
  static std::shared_ptr<Mesh> Quad(const Vector2& size = {1, 1});
  // A flat disc facing +y, or a flat ring when innerRadius > 0; UVs are planar (centre at 0.5, 0.5).
  static std::shared_ptr<Mesh> Disc(float radius = 0.5f, float innerRadius = 0.0f, int segments = 48);
  static std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments = 32,
                                     float creaseDegrees = 30.0f);
  static std::shared_ptr<Mesh> Extrude(const std::vector<Vector2>& outline, float depth,
                                       float creaseDegrees = 30.0f);
  // One mesh out of many. mergeSubMeshes: every triangle in sub-mesh 0 (one material); otherwise
  // part i becomes sub-mesh i. A mirroring transform keeps the front faces in front.
  static std::shared_ptr<Mesh> Combine(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true,
                                       std::string name = "Combined");

 private:
  std::vector<Vector3> positions_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color> colors_;
  std::vector<std::vector<uint32_t>> subMeshes_{1};
};

}  // namespace engine
