// Triangle meshes the back end draws: positions, normals, UVs, vertex colours and one index list per
// sub-mesh (material slot i of a renderer draws sub-mesh i). A mesh is a shared asset, held through
// std::shared_ptr by every renderer that shows it; editing it shows everywhere at once.
//
// Winding: front faces are clockwise as seen from the front (the left-handed rule), so for a
// triangle (a, b, c) the cross product (b - a) × (c - a) points out of the front face, along the
// vertex normals.
//
// Every setter bumps `version()`, so the back end knows to upload the mesh again, and keeps the mesh
// consistent: attribute arrays are either empty or one entry per vertex, indices stay in range. Bad
// data (from content or from a caller) is refused with an error line and the mesh keeps its old
// contents, so a half-written mesh never reaches the back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// An axis-aligned box. The default is empty (no point yet): encapsulating a point makes it that point.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half the size
  bool empty = true;

  Bounds() = default;
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f), empty(false) {}
  static Bounds FromMinMax(const Vector3& min, const Vector3& max);

  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& other);
  void Expand(float amount) { extents += Vector3(amount * 0.5f); }
  bool Contains(const Vector3& point) const;
  bool Intersects(const Bounds& other) const;
  // The box around this box's eight corners carried through `m`.
  Bounds Transformed(const Matrix4& m) const;
};

class Mesh {
 public:
  explicit Mesh(std::string name = {});

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Color>& colors() const { return colors_; }  // empty: white
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // New positions; recomputes the bounds. Attribute arrays of another length are dropped, and index
  // lists that point past the new vertices are cleared, each with an error line.
  void SetVertices(std::vector<Vector3> vertices);
  // Each must be empty or hold one entry per vertex; otherwise refused (returns false, logs).
  bool SetNormals(std::vector<Vector3> normals);
  bool SetUVs(std::vector<Vector2> uv);
  bool SetColors(std::vector<Color> colors);

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  // Grows with empty sub-meshes or drops the last ones; at least one.
  void SetSubMeshCount(int count);
  // Three indices per triangle, each below vertexCount(). Refused (false, logged) otherwise; a
  // sub-mesh index past the count grows the count.
  bool SetTriangles(std::vector<uint32_t> indices, int subMesh = 0);
  const std::vector<uint32_t>& GetTriangles(int subMesh = 0) const;
  // Every sub-mesh's indices, in order.
  std::vector<uint32_t> triangles() const;
  int triangleCount() const;

  // Object-space bounds of the vertices.
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  // Smooth normals: each vertex gets the area-weighted sum of its triangles' face normals (shared
  // vertices are smoothed, split vertices keep their hard edge).
  void RecalculateNormals();
  void Clear();

  // Bumped by every change.
  uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<std::vector<uint32_t>> subMeshes_{1};
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace engine
