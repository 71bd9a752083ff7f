// Low-detail copies of meshes, for what is small on screen: the software GL driver's per-frame memory
// grows with the triangles drawn, and a 15-pixel head does not need 2,500 of them.
//
// SimplifiedMesh clusters vertices on a cubic grid anchored at the origin, its cell (in quarter-
// octave steps, so cloth and the skin under it pick the same grid) sized so that about `keep` of the
// triangles survive. Each connected part of the mesh has cells of its own, so a button never moves
// onto the coat under it. Every vertex of a cell moves to one of the cell's vertices: the strongest
// feature there (a corner before an edge, a seam, a colour border or an open edge such as a hem,
// before a plain vertex), nearest the mean of those, so the copy stays on the surface, inside the
// source's bounds, and keeps its edges where they were. Within a cell, vertices whose normals part
// by more than `creaseDegrees`, whose UVs jump by more than `uvJump` (a texture seam) or whose
// colours differ stay apart, each keeping the normal, UV and colour of its member nearest the shared
// position: hard edges, seams and colour borders survive, and no vertex gets a blended colour.
// Triangles left with two corners in one cell, those turned over by the move or facing away from
// their normals, and repeats of a kept triangle are dropped. Sub-meshes keep their count and order;
// one that would lose every triangle keeps its own. The result depends only on the source.
//
// LowDetailCache hands out one low-detail copy per source mesh, made on first use and again when
// the source's version moves; it holds the sources weakly, so a dead mesh's copy goes with it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Mesh.h"

namespace engine {

struct SimplifyOptions {
  float keep = 0.25f;           // the share of triangles to aim for
  float creaseDegrees = 45.0f;  // normals further apart than this stay apart
  float uvJump = 0.5f;          // UVs further apart than this (either way) stay apart
};

std::shared_ptr<Mesh> SimplifiedMesh(const Mesh& source, const SimplifyOptions& options = {});

class LowDetailCache {
 public:
  // Meshes with fewer triangles than this are drawn as they are.
  static constexpr int kMinTriangles = 150;
  // A copy that would keep more than this share of the triangles is not worth a second mesh.
  static constexpr float kWorthAtMost = 0.8f;

  // At most this many copies are made in one frame: the first store frame would otherwise make about
  // a hundred at once (a quarter of a millisecond each). Meshes over the budget draw whole until a
  // later frame makes their copy.
  static constexpr int kBuildsPerFrame = 8;

  // The low-detail copy of `source`, or `source` itself when it is small already, does not simplify,
  // or its copy waits for the next frame's budget. `frame` counts frames (Time::frameCount). The
  // reference stays valid until the next call.
  const std::shared_ptr<Mesh>& For(const std::shared_ptr<Mesh>& source, uint64_t frame = 0);
  size_t size() const { return entries_.size(); }
  // How many copies were made so far (a source changing makes another).
  uint64_t builds() const { return builds_; }

 private:
  struct Entry {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    std::shared_ptr<Mesh> low;  // null: draw the source
  };
  void DropDead();

  std::unordered_map<const Mesh*, Entry> entries_;
  size_t sweepAt_ = 64;
  uint64_t builds_ = 0;
  uint64_t frame_ = 0;
  int buildsThisFrame_ = 0;
};

}  // namespace engine
