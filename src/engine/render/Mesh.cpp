/*
 * Implements the bounding box and the mesh container. Mesh setters check new data against the
 * current vertices before storing it, so positions have to be set first and everything else after
 * them. SetVertices goes the other way: it takes the new positions, then drops whatever no longer
 * fits them. Accepted changes raise the version, and the box is rebuilt from the positions by
 * growing an empty one point by point.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

// ---- Bounds ----------------------------------------------------------------------------------------

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
  Bounds b;
  b.center = (min + max) * 0.5f;
  // Swapped corners give a flat box, not negative extents: min.x 4 and max.x 2 give centre 3 and
  // extent 0.
  b.extents = glm::max((max - min) * 0.5f, Vector3(0));
  b.empty = false;
  return b;
}

void Bounds::Encapsulate(const Vector3& p) {
  // An empty box still has its centre at the origin, so growing it the usual way would wrongly
  // take the origin in.
  if (empty) {
    *this = Bounds(p, Vector3(0));
    return;
  }
  *this = FromMinMax(glm::min(min(), p), glm::max(max(), p));
}

void Bounds::Encapsulate(const Bounds& other) {
  // Skipped for the same reason: an empty box's min and max are both the origin.
  if (other.empty) return;
  if (empty) {
    *this = other;
    return;
  }
  *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

bool Bounds::Contains(const Vector3& p) const {
  if (empty) return false;
  Vector3 d = glm::abs(p - center);
  // Points exactly on a face count as inside; in Intersects, boxes that only touch count as
  // overlapping.
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  if (empty || o.empty) return false;
  Vector3 d = glm::abs(o.center - center);
  Vector3 e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Bounds Bounds::Transformed(const Matrix4& m) const {
  if (empty) return {};
  // The centre moves with the matrix; the extents grow by the absolute value of its linear part.
  Vector3 c = Vector3(m * Vector4(center, 1.0f));
  Vector3 e{0};
  // m[col] is a column, the image of one axis. A box with extents of 1 turned 45 degrees about y
  // gets 0.707 + 0.707 = 1.414 along x and z, and keeps 1 along y.
  for (int col = 0; col < 3; ++col) e += glm::abs(Vector3(m[col])) * extents[col];
  Bounds b;
  b.center = c;
  b.extents = e;
  b.empty = false;
  return b;
}

// ---- Mesh ------------------------------------------------------------------------------------------

namespace {
std::string Label(const Mesh& m) { return "Mesh '" + m.name + "'"; }
}  // namespace

Mesh::Mesh(std::string n) : name(std::move(n)) {}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  size_t n = vertices_.size();
  // Runs after the new positions are in place, and lets an empty array pass because it means the
  // attribute is absent.
  auto dropIfMismatched = [&](auto& attr, const char* what) {
    if (!attr.empty() && attr.size() != n) {
      Log::Error(Label(*this) + ": " + what + " no longer match the " + std::to_string(n) +
                 " vertices; dropped");
      attr.clear();
    }
  };
  dropIfMismatched(normals_, "normals");
  dropIfMismatched(uv_, "uvs");
  dropIfMismatched(colors_, "colors");
  for (size_t s = 0; s < subMeshes_.size(); ++s) {
    auto& idx = subMeshes_[s];
    // One bad index clears the sub-mesh's whole list; the sub-mesh itself stays, so the numbering
    // of the others does not shift.
    if (std::any_of(idx.begin(), idx.end(), [&](uint32_t i) { return i >= n; })) {
      Log::Error(Label(*this) + ": triangles of sub-mesh " + std::to_string(s) + " point past the " +
                 std::to_string(n) + " vertices; cleared");
      idx.clear();
    }
  }
  RecalculateBounds();
  ++version_;
}

namespace {
// Stores an array only if it is empty or has one entry per vertex. On refusal the old array stays,
// and the callers return before raising the version.
template <class T>
bool SetAttribute(const Mesh& mesh, std::vector<T>& dst, std::vector<T>&& src, const char* what) {
  if (!src.empty() && src.size() != static_cast<size_t>(mesh.vertexCount())) {
    Log::Error(Label(mesh) + ": " + std::to_string(src.size()) + " " + what + " for " +
               std::to_string(mesh.vertexCount()) + " vertices; refused");
    return false;
  }
  dst = std::move(src);
  return true;
}
}  // namespace

bool Mesh::SetNormals(std::vector<Vector3> normals) {
  if (!SetAttribute(*this, normals_, std::move(normals), "normals")) return false;
  ++version_;
  return true;
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
  if (!SetAttribute(*this, uv_, std::move(uv), "uvs")) return false;
  ++version_;
  return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
  if (!SetAttribute(*this, colors_, std::move(colors), "colors")) return false;
  ++version_;
  return true;
}

void Mesh::SetSubMeshCount(int count) {
  // Zero or a negative count becomes 1, so there is always a first sub-mesh.
  subMeshes_.resize(static_cast<size_t>(std::max(1, count)));
  ++version_;
}

// All checks come before the first change, so a refused list leaves the mesh as it was. An empty
// list is accepted and empties the sub-mesh.
bool Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh) {
  if (subMesh < 0) {
    Log::Error(Label(*this) + ": sub-mesh " + std::to_string(subMesh) + " does not exist; triangles refused");
    return false;
  }
  if (indices.size() % 3 != 0) {
    Log::Error(Label(*this) + ": " + std::to_string(indices.size()) +
               " indices is not a whole number of triangles; refused");
    return false;
  }
  auto n = static_cast<uint32_t>(vertices_.size());
  auto bad = std::find_if(indices.begin(), indices.end(), [&](uint32_t i) { return i >= n; });
  if (bad != indices.end()) {
    Log::Error(Label(*this) + ": index " + std::to_string(*bad) + " is past the " + std::to_string(n) +
               " vertices; triangles refused");
    return false;
  }
  // Writing to sub-mesh 3 of a mesh that has one makes four, with 1 and 2 left empty.
  if (static_cast<size_t>(subMesh) >= subMeshes_.size()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
  ++version_;
  return true;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
  // Gives an out-of-range request a lasting empty list to refer to.
  static const std::vector<uint32_t> none;
  if (subMesh < 0 || static_cast<size_t>(subMesh) >= subMeshes_.size()) return none;
  return subMeshes_[static_cast<size_t>(subMesh)];
}

std::vector<uint32_t> Mesh::triangles() const {
  std::vector<uint32_t> all;
  for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
  return all;
}

int Mesh::triangleCount() const {
  size_t n = 0;
  for (auto& s : subMeshes_) n += s.size() / 3;
  return static_cast<int>(n);
}

// Does not raise the version itself; SetVertices does that after calling it.
void Mesh::RecalculateBounds() {
  bounds_ = {};
  for (const Vector3& p : vertices_) bounds_.Encapsulate(p);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0));
  for (auto& s : subMeshes_)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      const Vector3 &a = vertices_[s[i]], &b = vertices_[s[i + 1]], &c = vertices_[s[i + 2]];
      Vector3 face = glm::cross(b - a, c - a);  // length is twice the area: the weight
      n[s[i]] += face;
      n[s[i + 1]] += face;
      n[s[i + 2]] += face;
    }
  for (auto& v : n) {
    float len = glm::length(v);
    // Vertices that no triangle uses, or whose face normals cancel out, get an upward normal
    // instead of a division by zero.
    v = len > 1e-12f ? v / len : Vector3(0, 1, 0);
  }
  normals_ = std::move(n);
  ++version_;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  // Leaves one empty sub-mesh, as SetSubMeshCount does, and the name is kept.
  subMeshes_.assign(1, {});
  bounds_ = {};
  ++version_;
}

}  // namespace engine
