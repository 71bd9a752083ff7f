#include "engine/render/MeshDetail.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

constexpr int kCellBits = 21;
constexpr int64_t kCellMax = (int64_t{1} << kCellBits) - 1;

struct Source {
  const std::vector<Vector3>& p;
  const std::vector<Vector3>& n;
  const std::vector<Vector2>& uv;
  const std::vector<Color>& c;
  std::vector<const std::vector<uint32_t>*> subMeshes;
  // Per vertex: how much of a feature it is (0 plain; more for a seam, a hard edge, a colour
  // border or an open edge such as a hem; most for a corner where several meet), and which
  // connected part it is in, counting split copies of a point as one vertex.
  std::vector<int> rank;
  std::vector<uint32_t> part;
};

// Colours compared as the 8-bit values the screen shows, so a tint's rounding does not split a cell.
uint32_t ColorKey(const Color& c) {
  auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return q(c.r) | q(c.g) << 8 | q(c.b) << 16 | q(c.a) << 24;
}

bool Apart(const Source& s, size_t i, size_t j, float creaseCos, float uvJump) {
  if (!s.n.empty() && glm::dot(s.n[i], s.n[j]) < creaseCos) return true;
  if (!s.uv.empty()) {
    Vector2 d = glm::abs(s.uv[i] - s.uv[j]);
    if (std::max(d.x, d.y) > uvJump) return true;
  }
  return !s.c.empty() && ColorKey(s.c[i]) != ColorKey(s.c[j]);
}

void Analyse(Source& s, const SimplifyOptions& o, float creaseCos) {
  const size_t n = s.p.size();
  // Split copies of one point (seams, hard edges) welded by exact position.
  std::unordered_map<uint64_t, uint32_t> ids;
  ids.reserve(n);
  std::vector<uint32_t> weld(n);
  auto bits = [](float f) { return static_cast<uint64_t>(std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f)); };
  for (size_t i = 0; i < n; ++i) {
    uint64_t key =
        bits(s.p[i].x) * 0x9E3779B97F4A7C15ull ^ bits(s.p[i].y) * 0xC2B2AE3D27D4EB4Full ^ bits(s.p[i].z);
    for (;; ++key) {  // a hash may meet another point: compare the point it stands for
      auto [it, added] = ids.try_emplace(key, static_cast<uint32_t>(i));
      if (added || s.p[it->second] == s.p[i]) {
        weld[i] = it->second;
        break;
      }
    }
  }
  // Copies that differ: one class each, up to three.
  std::vector<std::array<uint32_t, 3>> classes(n);
  std::vector<int> distinct(n, 0);
  for (size_t i = 0; i < n; ++i) {
    uint32_t w = weld[i];
    bool known = false;
    for (int k = 0; k < distinct[w] && !known; ++k) known = !Apart(s, i, classes[w][k], creaseCos, o.uvJump);
    if (!known && distinct[w] < 3) classes[w][distinct[w]++] = static_cast<uint32_t>(i);
  }
  // Open edges: had by one triangle only. Parts: joined by triangles, with union-find.
  std::vector<uint32_t> root(n);
  for (size_t i = 0; i < n; ++i) root[i] = static_cast<uint32_t>(i);
  auto find = [&](uint32_t x) {
    while (root[x] != x) x = root[x] = root[root[x]];
    return x;
  };
  std::unordered_map<uint64_t, int> edges;
  for (const auto* idx : s.subMeshes)
    for (size_t t = 0; t + 2 < idx->size(); t += 3)
      for (int k = 0; k < 3; ++k) {
        uint32_t a = weld[(*idx)[t + k]], b = weld[(*idx)[t + (k + 1) % 3]];
        root[find(a)] = find(b);
        if (a != b) ++edges[static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b)];
      }
  std::vector<char> open(n, 0);
  for (const auto& [key, count] : edges)
    if (count == 1) open[key >> 32] = open[key & 0xFFFFFFFFu] = 1;
  s.rank.resize(n);
  s.part.resize(n);
  for (size_t i = 0; i < n; ++i) {
    s.rank[i] = distinct[weld[i]] - 1 + open[weld[i]];
    s.part[i] = find(weld[i]);
  }
}

// The outcome of one clustering: a group per (cell, normal, UV, colour), and each source vertex's
// group; groups of one cell share the cell's position.
struct Clustering {
  std::vector<int> cellOf;   // per source vertex (-1: unused)
  std::vector<int> groupOf;  // per source vertex (-1: unused)
  std::vector<int> groupCell;
  std::vector<int> groupFirst;     // its first member, whose normal, UV and colour it is compared by
  std::vector<uint32_t> cellRep;   // the source vertex whose position the cell takes
  std::vector<uint32_t> groupRep;  // the source vertex whose attributes the group takes
  std::vector<std::vector<uint32_t>> triangles;  // per sub-mesh, in group numbers
  int triangleCount = 0;
};

Clustering Cluster(const Source& s, float cell, float creaseCos, float uvJump) {
  const size_t n = s.p.size();
  Clustering out;
  out.cellOf.assign(n, -1);
  out.groupOf.assign(n, -1);
  std::vector<char> used(n, 0);
  for (const auto* idx : s.subMeshes)
    for (uint32_t i : *idx) used[i] = 1;

  // Cells, numbered in the order their first vertex comes, one per part of the mesh in it (so a
  // button never takes a place on the coat under it). The grid is anchored at the origin, so
  // layers of one shape (cloth over skin) fall into the same cells alike.
  struct Key {
    uint64_t cell;
    uint32_t part;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()(k.cell ^ uint64_t{k.part} * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<Key, int, KeyHash> cells;
  cells.reserve(n);
  std::vector<Vector3> sum;
  std::vector<int> count, cellRank;
  for (size_t i = 0; i < n; ++i) {
    if (!used[i]) continue;
    uint64_t key = 0;
    for (int a = 0; a < 3; ++a) {
      auto q = static_cast<int64_t>(std::floor(s.p[i][a] / cell)) + (kCellMax + 1) / 2;
      key = key << kCellBits | static_cast<uint64_t>(std::clamp<int64_t>(q, 0, kCellMax));
    }
    auto [it, added] = cells.try_emplace(Key{key, s.part[i]}, static_cast<int>(sum.size()));
    int c = it->second;
    if (added) {
      sum.emplace_back(0);
      count.push_back(0);
      cellRank.push_back(-1);
    }
    out.cellOf[i] = c;
    // The mean is taken over the cell's strongest features only: its corner, its seam or hem.
    if (s.rank[i] > cellRank[c]) {
      cellRank[c] = s.rank[i];
      sum[c] = Vector3(0);
      count[c] = 0;
    }
    if (s.rank[i] == cellRank[c]) {
      sum[c] += s.p[i];
      ++count[c];
    }
  }
  // Each cell takes the position of its strongest feature vertex nearest their mean: on the
  // surface, inside the bounds, and on the edges and seams that were there.
  out.cellRep.assign(sum.size(), 0);
  std::vector<float> best(sum.size(), INFINITY);
  for (size_t i = 0; i < n; ++i) {
    int c = out.cellOf[i];
    if (c < 0 || s.rank[i] != cellRank[c]) continue;
    Vector3 d = s.p[i] - sum[c] / static_cast<float>(count[c]);
    float d2 = glm::dot(d, d);
    if (d2 < best[c]) {
      best[c] = d2;
      out.cellRep[c] = static_cast<uint32_t>(i);
    }
  }

  // Groups within a cell: by the first member's normal, UV and colour.
  std::vector<int> cellGroups(sum.size(), -1), nextGroup;  // a list of groups per cell
  for (size_t i = 0; i < n; ++i) {
    int c = out.cellOf[i];
    if (c < 0) continue;
    int g = cellGroups[c];
    while (g >= 0 && Apart(s, i, static_cast<size_t>(out.groupFirst[g]), creaseCos, uvJump)) g = nextGroup[g];
    if (g < 0) {
      g = static_cast<int>(out.groupFirst.size());
      out.groupFirst.push_back(static_cast<int>(i));
      out.groupCell.push_back(c);
      nextGroup.push_back(cellGroups[c]);
      cellGroups[c] = g;
    }
    out.groupOf[i] = g;
  }
  // A group's attributes are those of its member nearest the cell's position.
  out.groupRep.assign(out.groupFirst.size(), 0);
  std::vector<float> nearest(out.groupFirst.size(), INFINITY);
  for (size_t i = 0; i < n; ++i) {
    int g = out.groupOf[i];
    if (g < 0) continue;
    Vector3 d = s.p[i] - s.p[out.cellRep[out.groupCell[g]]];
    float d2 = glm::dot(d, d);
    if (d2 < nearest[g]) {
      nearest[g] = d2;
      out.groupRep[g] = static_cast<uint32_t>(i);
    }
  }

  // Triangles: those collapsed, turned over or already kept are dropped.
  auto at = [&](int g) { return s.p[out.cellRep[out.groupCell[g]]]; };
  std::unordered_set<uint64_t> kept;
  out.triangles.resize(s.subMeshes.size());
  for (size_t sm = 0; sm < s.subMeshes.size(); ++sm) {
    const auto& idx = *s.subMeshes[sm];
    kept.clear();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      std::array<uint32_t, 3> v{idx[t], idx[t + 1], idx[t + 2]};
      int c0 = out.cellOf[v[0]], c1 = out.cellOf[v[1]], c2 = out.cellOf[v[2]];
      if (c0 == c1 || c1 == c2 || c0 == c2) continue;
      std::array<int, 3> g{out.groupOf[v[0]], out.groupOf[v[1]], out.groupOf[v[2]]};
      Vector3 before = glm::cross(s.p[v[1]] - s.p[v[0]], s.p[v[2]] - s.p[v[0]]);
      Vector3 after = glm::cross(at(g[1]) - at(g[0]), at(g[2]) - at(g[0]));
      if (glm::dot(before, after) <= 0) continue;
      // One facing away from the normals it is lit by would show as a dark sliver.
      if (!s.n.empty()) {
        Vector3 lit = s.n[out.groupRep[g[0]]] + s.n[out.groupRep[g[1]]] + s.n[out.groupRep[g[2]]];
        if (glm::dot(after, lit) <= 0) continue;
      }
      // The same triangle in any rotation is a repeat; the mirror image is the back of it, kept.
      auto first = std::min_element(g.begin(), g.end()) - g.begin();
      std::rotate(g.begin(), g.begin() + first, g.end());
      uint64_t key =
          static_cast<uint64_t>(g[0]) << 42 | static_cast<uint64_t>(g[1]) << 21 | static_cast<uint64_t>(g[2]);
      if (!kept.insert(key).second) continue;
      out.triangles[sm].insert(out.triangles[sm].end(), g.begin(), g.end());
      ++out.triangleCount;
    }
  }
  return out;
}

float MeanEdge(const Source& s) {
  double total = 0;
  size_t edges = 0;
  for (const auto* idx : s.subMeshes)
    for (size_t t = 0; t + 2 < idx->size(); t += 3)
      for (int k = 0; k < 3; ++k) {
        total += glm::length(s.p[(*idx)[t + k]] - s.p[(*idx)[t + (k + 1) % 3]]);
        ++edges;
      }
  return edges ? static_cast<float>(total / static_cast<double>(edges)) : 0.0f;
}

}  // namespace

std::shared_ptr<Mesh> SimplifiedMesh(const Mesh& source, const SimplifyOptions& options) {
  Source s{source.vertices(), source.normals(), source.uv(), source.colors(), {}, {}, {}};
  for (int sm = 0; sm < source.subMeshCount(); ++sm) s.subMeshes.push_back(&source.GetTriangles(sm));
  const float creaseCos = std::cos(glm::radians(std::clamp(options.creaseDegrees, 0.0f, 180.0f)));
  Analyse(s, options, creaseCos);
  const int before = source.triangleCount();
  const bool fits = source.vertexCount() < (1 << kCellBits);  // group numbers pack into 21 bits
  const float keep = std::clamp(options.keep, 0.01f, 1.0f);

  // Triangles go roughly with the inverse square of the cell: start from a cell twice the mean edge
  // for a quarter, then correct a few times and take the closest.
  Clustering chosen;
  float cell = MeanEdge(s) / std::sqrt(keep);
  bool have = false;
  float bestMiss = INFINITY, share = 1.0f, lastStep = 0;
  for (int attempt = 0; attempt < 5 && fits && cell > 0 && std::isfinite(cell) && before > 0; ++attempt) {
    // Sizes in steps of a quarter octave, so meshes of one shape and size (cloth and the skin under
    // it) pick the same grid.
    float step = std::round(std::log2(cell) * 4);
    if (attempt > 0 && step == lastStep) step += share < keep ? -1.0f : 1.0f;
    lastStep = step;
    cell = std::exp2(step / 4);
    Clustering c = Cluster(s, cell, creaseCos, options.uvJump);
    share = static_cast<float>(c.triangleCount) / static_cast<float>(before);
    float miss = std::abs(std::log(std::max(share, 1e-4f) / keep));
    if (!have || miss < bestMiss) {
      chosen = std::move(c);
      bestMiss = miss;
      have = true;
    }
    if (miss < 0.15f) break;
    cell *= std::sqrt(std::max(share, 1e-3f) / keep);
  }

  auto mesh = std::make_shared<Mesh>(source.name + " (low detail)");
  if (!have) {
    // Nothing to cluster (no triangles, or every vertex in one point): a plain copy.
    mesh->SetVertices(source.vertices());
    mesh->SetNormals(source.normals());
    mesh->SetUVs(source.uv());
    mesh->SetColors(source.colors());
    mesh->SetSubMeshCount(source.subMeshCount());
    for (int sm = 0; sm < source.subMeshCount(); ++sm) mesh->SetTriangles(source.GetTriangles(sm), sm);
    return mesh;
  }

  // Output vertices: one per group a kept triangle uses, in the order first used; then, for a
  // sub-mesh that kept nothing, its own vertices as they were.
  std::vector<uint32_t> slotOfGroup(chosen.groupFirst.size(), UINT32_MAX);
  std::vector<uint32_t> from;  // source vertex giving each output vertex its attributes
  std::vector<Vector3> positions;
  std::vector<std::vector<uint32_t>> triangles(s.subMeshes.size());
  for (size_t sm = 0; sm < s.subMeshes.size(); ++sm) {
    if (chosen.triangles[sm].empty()) {
      std::unordered_map<uint32_t, uint32_t> own;
      for (uint32_t v : *s.subMeshes[sm]) {
        auto [it, added] = own.try_emplace(v, static_cast<uint32_t>(from.size()));
        if (added) {
          from.push_back(v);
          positions.push_back(s.p[v]);
        }
        triangles[sm].push_back(it->second);
      }
      continue;
    }
    for (int g : chosen.triangles[sm]) {
      uint32_t& slot = slotOfGroup[g];
      if (slot == UINT32_MAX) {
        slot = static_cast<uint32_t>(from.size());
        from.push_back(chosen.groupRep[g]);
        positions.push_back(s.p[chosen.cellRep[chosen.groupCell[g]]]);
      }
      triangles[sm].push_back(slot);
    }
  }
  auto pick = [&](const auto& attr) {
    std::remove_cvref_t<decltype(attr)> out;
    if (attr.empty()) return out;
    out.reserve(from.size());
    for (uint32_t v : from) out.push_back(attr[v]);
    return out;
  };
  mesh->SetVertices(std::move(positions));
  mesh->SetNormals(pick(s.n));
  mesh->SetUVs(pick(s.uv));
  mesh->SetColors(pick(s.c));
  mesh->SetSubMeshCount(source.subMeshCount());
  for (size_t sm = 0; sm < triangles.size(); ++sm)
    mesh->SetTriangles(std::move(triangles[sm]), static_cast<int>(sm));
  return mesh;
}

// ---- the cache -------------------------------------------------------------------------------------

const std::shared_ptr<Mesh>& LowDetailCache::For(const std::shared_ptr<Mesh>& source, uint64_t frame) {
  if (!source || source->triangleCount() < kMinTriangles) return source;
  Entry& e = entries_[source.get()];
  // The same owner, not a new mesh at a dead one's address (the weak pointer keeps the old owner's
  // record, so its address cannot come back while the entry lives).
  bool same = !e.source.owner_before(source) && !source.owner_before(e.source) && !e.source.expired();
  if (!same || e.version != source->version()) {
    if (frame != frame_) {
      frame_ = frame;
      buildsThisFrame_ = 0;
    }
    if (buildsThisFrame_ >= kBuildsPerFrame) return source;
    ++buildsThisFrame_;
    e.source = source;
    e.version = source->version();
    e.low = SimplifiedMesh(*source);
    ++builds_;
    if (e.low->triangleCount() > kWorthAtMost * static_cast<float>(source->triangleCount())) e.low = nullptr;
    if (entries_.size() >= sweepAt_) DropDead();
  }
  return e.low ? e.low : source;
}

void LowDetailCache::DropDead() {
  std::erase_if(entries_, [](const auto& kv) { return kv.second.source.expired(); });
  sweepAt_ = std::max<size_t>(64, entries_.size() * 2);
}

}  // namespace engine
