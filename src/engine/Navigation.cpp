/*
 * Builds a tiled navigation mesh from the boxes of NavMeshSource components with Recast, and moves
 * NavMeshAgent objects over it with Detour's crowd. Build gathers and hashes the boxes, makes the
 * mesh, query and crowd, and puts the registered agents back on it. In a frame, Step first takes
 * in what game code did to transforms and settings, then updates the crowd, then writes positions
 * and facing back. An agent is tied to the crowd by live_.crowdIndex, where -1 means it is off the
 * mesh; whatever drops or remakes the crowd must reset or reassign these indices.
 */
#include "engine/Navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

constexpr int kMaxPathPolys = 255;  // the crowd's corridor holds 256 and wants fewer
// Size of the search's node pool. A search that uses it up ends at the best polygon found so far,
// so a small pool shortens long paths.
constexpr int kQueryNodes = 4096;
constexpr float kArrivalSlack = 0.02f;  // closer than this the last bit is snapped, not crawled
constexpr float kWarpDistance = 2.0f;   // a transform moved farther than this in a frame jumps
constexpr float kTurnMinSpeed = 0.1f;   // slower than this an agent keeps its facing
constexpr float kJoinSearch = 2.0f;     // how far an agent's position may be from the mesh

std::string Format(const Vector3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

struct MeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
  void operator()(rcHeightfield* h) const { rcFreeHeightField(h); }
  void operator()(rcCompactHeightfield* h) const { rcFreeCompactHeightfield(h); }
  void operator()(rcContourSet* c) const { rcFreeContourSet(c); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* d) const { rcFreePolyMeshDetail(d); }
};
template <class T>
using Owned = std::unique_ptr<T, MeshDeleter>;

// Recast reports its own failures through the context.
class BuildContext : public rcContext {
 protected:
  // Progress messages are dropped; Recast's warnings and errors both come out as warnings here,
  // because a failed tile is left out and the build goes on.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    Log::Warning("NavigationWorld: " + std::string(msg, static_cast<size_t>(std::max(len, 0))));
  }
};

// One source box in world space.
struct Box {
  NavMeshSourceKind kind;
  // Corner 5 is binary 101: +x, -y, +z. CollectSources fills the array in this order, and the face
  // table in AppendTriangles depends on it.
  std::array<Vector3, 8> corners;  // bit 0: +x, bit 1: +y, bit 2: +z of the local box
  Vector3 min, max;                // world bounds
};

void Hash(uint64_t& h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

// The footprint of a box on the ground plane, as Recast's convex area marker wants it.
std::vector<float> Footprint(const Box& b) {
  std::vector<Vector2> pts;
  for (const Vector3& c : b.corners) pts.push_back({c.x, c.z});
  // Monotone-chain hull: the points are sorted by x, then z (held in y here), and the two loops
  // below build one side each. The cross test drops points that turn the wrong way or lie on the
  // line, and with them the duplicates that an upright box yields, since its top and bottom
  // corners coincide on the ground.
  std::sort(pts.begin(), pts.end(), [](auto& a, auto& c) { return a.x < c.x || (a.x == c.x && a.y < c.y); });
  auto cross = [](Vector2 o, Vector2 a, Vector2 c) {
    return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x);
  };
  std::vector<Vector2> hull(pts.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // t keeps the second side from popping points of the first.
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  // The walk ends on the point it began with, so the last entry is dropped: an upright box ends
  // with k = 5 and keeps 4 points.
  hull.resize(k > 1 ? k - 1 : k);
  std::vector<float> verts;
  for (Vector2 p : hull) verts.insert(verts.end(), {p.x, b.min.y, p.y});
  return verts;
}

// The twelve triangles of a box, each wound so that Recast sees its normal pointing out.
void AppendTriangles(const Box& b, std::vector<float>& verts, std::vector<int>& tris) {
  // Each row goes around one face, so a fan from its first corner splits it in two: {0, 2, 6, 4}
  // gives 0-2-6 and 0-6-4.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  const int base = static_cast<int>(verts.size() / 3);
  for (const Vector3& c : b.corners) verts.insert(verts.end(), {c.x, c.y, c.z});
  Vector3 centre(0);
  for (const Vector3& c : b.corners) centre += c / 8.0f;
  for (auto& f : kFaces) {
    Vector3 faceCentre = (b.corners[f[0]] + b.corners[f[1]] + b.corners[f[2]] + b.corners[f[3]]) / 4.0f;
    for (int t = 0; t < 2; ++t) {
      int i0 = f[0], i1 = f[1 + t], i2 = f[2 + t];
      Vector3 e0 = b.corners[i1] - b.corners[i0], e1 = b.corners[i2] - b.corners[i0];
      // Recast's normal is e0 x e1 in its own component order.
      Vector3 n(e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x);
      // Recast judges slope by the normal's direction, so a floor wound the wrong way would count
      // as unwalkable. Comparing with the direction away from the box's centre, instead of relying
      // on the table, also handles transforms that mirror the box.
      if (glm::dot(n, faceCentre - centre) < 0) std::swap(i1, i2);
      tris.insert(tris.end(), {base + i0, base + i1, base + i2});
    }
  }
}

// Replaces unusable values with the defaults, so the code after it can divide by the cell sizes
// and count on positive numbers. The check on finite values catches NaN as well. A slope of 90 or
// more is capped at 89 without a warning, and so is a maxAgents below 1 replaced.
NavMeshBuildSettings Validated(const NavMeshBuildSettings& in) {
  NavMeshBuildSettings s = in;
  const NavMeshBuildSettings d;
  auto fix = [](float& v, float def, const char* name) {
    if (std::isfinite(v) && v > 0) return;
    Log::Warning(std::string("NavigationWorld: ") + name + " must be a positive number; using " +
                 std::to_string(def));
    v = def;
  };
  fix(s.agentRadius, d.agentRadius, "agentRadius");
  fix(s.agentHeight, d.agentHeight, "agentHeight");
  fix(s.agentClimb, d.agentClimb, "agentClimb");
  fix(s.agentSlope, d.agentSlope, "agentSlope");
  fix(s.cellSize, d.cellSize, "cellSize");
  fix(s.cellHeight, d.cellHeight, "cellHeight");
  fix(s.minRegionArea, d.minRegionArea, "minRegionArea");
  if (s.agentSlope >= 90) s.agentSlope = 89.0f;
  if (s.tileSize < 16 || s.tileSize > 1024) {
    Log::Warning("NavigationWorld: tileSize must be within 16-1024 cells; using " +
                 std::to_string(d.tileSize));
    s.tileSize = d.tileSize;
  }
  if (s.maxAgents < 1) s.maxAgents = d.maxAgents;
  return s;
}

}  // namespace

namespace detail {

struct NavigationImpl {
  Runtime& runtime;
  int hookId = 0;
  NavMeshBuildSettings settings;
  NavMeshStats stats;
  uint64_t hash = 0;
  // Declared before the query and the crowd because members are destroyed in reverse order, and
  // both of those point into the mesh.
  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query;
  Owned<dtCrowd> crowd;
  int capacity = 0;
  // The largest radius the current crowd accepts. Build sets it to twice the agent radius but at
  // least 1, and Params clamps agents to it.
  float maxAgentRadius = 1.0f;
  dtQueryFilter filter;
  // What the last BuildMesh spanned; Nearest uses it to know when its search box has covered the
  // mesh.
  Vector3 boundsMin{0}, boundsMax{0};
  std::vector<Handle<NavMeshAgent>> agents;  // every enabled agent, on the mesh or waiting for it
  std::vector<NavMeshAgent*> scratch;

  explicit NavigationImpl(Runtime& rt) : runtime(rt) {}

  ~NavigationImpl() {
    for (auto& h : agents)
      if (NavMeshAgent* a = h.get()) {
        // An agent can outlive the world. With a null world its destructor and OnDisable do not
        // call back into this object.
        a->live_.world = nullptr;
        a->live_.crowdIndex = -1;
      }
  }

  // ---- building -----------------------------------------------------------------------------------

  std::vector<Box> CollectSources(bool includeInactive) {
    std::vector<Box> boxes;
    for (SceneObject* root : runtime.RootObjects()) {
      for (NavMeshSource* s : root->GetComponentsInChildren<NavMeshSource>(includeInactive)) {
        // GetComponentsInChildren is given the same flag; this line also leaves out disabled
        // components unless inactive ones are wanted.
        if (!includeInactive && !s->enabled()) continue;
        if (s->gameObject()->IsDestroyPending()) continue;
        if (!Finite(s->size) || !Finite(s->center) || s->size.x <= 0 || s->size.y < 0 || s->size.z <= 0) {
          Log::Warning("NavigationWorld: NavMeshSource on '" + s->gameObject()->name + "' has size " +
                       Format(s->size) + "; skipped");
          continue;
        }
        // Bounds start inside out, so the first corner sets both. They are axis-aligned in the
        // world and so wider than a turned box: a 2 by 2 square turned 45 degrees spans about 2.83
        // each way.
        Box b{s->kind, {}, Vector3(INFINITY), Vector3(-INFINITY)};
        Matrix4 m = s->transform().localToWorldMatrix();
        for (int i = 0; i < 8; ++i) {
          Vector3 local = s->center + s->size * Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                                        (i & 4) ? 0.5f : -0.5f);
          Vector3 w = Vector3(m * Vector4(local, 1.0f));
          b.corners[i] = w;
          b.min = glm::min(b.min, w);
          b.max = glm::max(b.max, w);
        }
        if (!Finite(b.min) || !Finite(b.max)) continue;
        boxes.push_back(b);
      }
    }
    return boxes;
  }

  // Covers what shapes the mesh. includeInactive is left out because it acts through the boxes
  // collected, and maxAgents because it only sizes the crowd, which can grow later. A new setting
  // that changes the mesh must be added here, or Build would reuse an outdated one. The order of
  // the boxes counts too.
  static uint64_t HashOf(const std::vector<Box>& boxes, const NavMeshBuildSettings& s) {
    uint64_t h = 14695981039346656037ull;
    const float fields[] = {s.agentRadius, s.agentHeight, s.agentClimb,   s.agentSlope,
                            s.cellSize,    s.cellHeight,  s.minRegionArea};
    Hash(h, fields, sizeof fields);
    Hash(h, &s.tileSize, sizeof s.tileSize);
    for (const Box& b : boxes) {
      int kind = static_cast<int>(b.kind);
      Hash(h, &kind, sizeof kind);
      Hash(h, b.corners.data(), sizeof(Vector3) * b.corners.size());
    }
    return h;
  }

  // Returns true when a usable mesh is in place afterwards. A failure on the way clears the old
  // mesh as well, so agents do not go on walking on outdated ground. The new mesh and query are
  // complete before the old ones are replaced.
  bool Build(const NavMeshBuildSettings& requested) {
    NavMeshBuildSettings s = Validated(requested);
    std::vector<Box> boxes = CollectSources(s.includeInactive);
    const bool anyWalkable = std::any_of(boxes.begin(), boxes.end(),
                                         [](const Box& b) { return b.kind == NavMeshSourceKind::Walkable; });
    if (!anyWalkable) {
      Log::Warning("NavigationWorld: Build found no walkable NavMeshSource; there is no navigation mesh");
      Clear();
      return false;
    }
    const uint64_t h = HashOf(boxes, s);
    // Same inputs as the mesh in hand: mesh, crowd and the agents' paths stay untouched, and only
    // stats.reused tells the caller.
    if (mesh && h == hash) {
      stats.reused = true;
      return true;
    }

    int tiles = 0, polygons = 0;
    Owned<dtNavMesh> built = BuildMesh(boxes, s, tiles, polygons);
    if (!built) {
      Clear();
      return false;
    }
    if (polygons == 0) {
      Log::Warning(
          "NavigationWorld: Build left no walkable area (floors narrower than the agent, or covered by "
          "obstacles); there is no navigation mesh");
      Clear();
      return false;
    }
    Owned<dtNavMeshQuery> q(dtAllocNavMeshQuery());
    if (!q || dtStatusFailed(q->init(built.get(), kQueryNodes))) {
      Log::Error("NavigationWorld: the navigation mesh query could not be set up");
      Clear();
      return false;
    }

    DropCrowd();
    mesh = std::move(built);
    query = std::move(q);
    settings = s;
    hash = h;
    stats = {static_cast<int>(boxes.size()), tiles, polygons, false};
    maxAgentRadius = std::max(1.0f, s.agentRadius * 2);
    // Room for at least the agents already registered, so that the rejoining below does not have
    // to grow the crowd.
    if (!MakeCrowd(std::max(s.maxAgents, static_cast<int>(agents.size())))) {
      Clear();
      return false;
    }
    Log::Info("NavigationWorld: built " + std::to_string(polygons) + " polygons in " + std::to_string(tiles) +
              " tiles from " + std::to_string(boxes.size()) + " sources");
    // Everyone starts again from where their object stands, on to the same destinations.
    for (auto& handle : agents)
      if (NavMeshAgent* a = handle.get()) {
        bool hadPath = a->live_.hasPath;
        // Cleared before Join, so an agent that finds no mesh near it does not keep claiming a
        // path over the old one. The destination survives in live_.requested.
        a->live_.hasPath = false;
        a->live_.warned = false;
        if (Join(*a) && hadPath) PlanTo(*a, a->live_.requested);
      }
    return true;
  }

  Owned<dtNavMesh> BuildMesh(const std::vector<Box>& boxes, const NavMeshBuildSettings& s, int& tileCount,
                             int& polygonCount) {
    // Walkable triangles and the bounds they span.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<std::pair<Vector3, Vector3>> triBoxBounds;  // per walkable box, for the tile overlap test
    std::vector<std::pair<int, int>> triRanges;             // first triangle, count
    Vector3 bmin(INFINITY), bmax(-INFINITY);
    float refTop = 0, refArea = -1;
    for (const Box& b : boxes) {
      if (b.kind != NavMeshSourceKind::Walkable) continue;
      int first = static_cast<int>(tris.size() / 3);
      AppendTriangles(b, verts, tris);
      triRanges.push_back({first, 12});
      triBoxBounds.push_back({b.min, b.max});
      bmin = glm::min(bmin, b.min);
      bmax = glm::max(bmax, b.max);
      float area = (b.max.x - b.min.x) * (b.max.z - b.min.z);
      // The strict comparison lets the first of equally large floors win; starting at -1 makes the
      // first walkable box count whatever its area.
      if (area > refArea) refArea = area, refTop = b.max.y;
    }
    const float cs = s.cellSize, ch = s.cellHeight;
    // Put the largest floor's top exactly on a voxel boundary, so agents stand on it rather than up to
    // a voxel above it.
    const int k = static_cast<int>(std::ceil((refTop - bmin.y) / ch)) + 1;
    bmin.y = refTop - k * ch + 0.001f * ch;
    bmax.y += s.agentHeight;

    const int ts = s.tileSize;
    // At most 2^14 tiles fit the mesh's polygon references.
    const double tilesX = std::ceil((bmax.x - bmin.x) / cs / ts),
                 tilesZ = std::ceil((bmax.z - bmin.z) / cs / ts);
    // Written as a negation so that NaN fails it too. With cellSize 0.25 and tileSize 64 a tile is
    // 16 m wide, so 100 m of floor takes 7 tiles.
    if (!(tilesX >= 1 && tilesZ >= 1 && tilesX * tilesZ <= 16384)) {
      Log::Error("NavigationWorld: the walkable area " + Format(bmax - bmin) + " does not fit cell size " +
                 std::to_string(cs) + "; raise cellSize or tileSize");
      return nullptr;
    }
    float gmin[3] = {bmin.x, bmin.y, bmin.z}, gmax[3] = {bmax.x, bmax.y, bmax.z};
    const int tw = static_cast<int>(tilesX), th = static_cast<int>(tilesZ);
    // Tile and polygon numbers share 22 bits of a polygon reference. 7 by 7 tiles round up to 64,
    // which takes 6 bits and leaves 16, or 65536 polygons a tile; at 16384 tiles only 256 are
    // left. More tiles thus mean fewer polygons in each.
    const unsigned tileBits = dtIlog2(dtNextPow2(static_cast<unsigned>(tw * th)));
    boundsMin = bmin;
    boundsMax = bmax;

    dtNavMeshParams params{};
    dtVcopy(params.orig, gmin);
    params.tileWidth = ts * cs;
    params.tileHeight = ts * cs;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    Owned<dtNavMesh> nav(dtAllocNavMesh());
    if (!nav || dtStatusFailed(nav->init(&params))) {
      Log::Error("NavigationWorld: the navigation mesh could not be set up");
      return nullptr;
    }

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounded against the agent, so the mesh does not promise more than it can do: height and
    // radius go up, climb goes down. With 0.2 high voxels a height of 1.7 becomes 9 and a climb of
    // 0.5 becomes 2; with 0.25 cells a radius of 0.3 becomes 2 cells.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // From square metres to cells: an area of 2 with 0.25 cells gives 32. mergeRegionArea below is
    // already in cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cs * cs));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = ts;
    // A margin of neighbouring ground around the tile. Without it the erosion would treat the
    // tile's edge as a drop and leave gaps between tiles. A radius of 2 cells gives a border of 5,
    // so a 64-cell tile is built on a 74-cell grid.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = ts + cfg.borderSize * 2;
    cfg.height = ts + cfg.borderSize * 2;
    cfg.detailSampleDist = cs * 6;
    cfg.detailSampleMaxError = ch;

    // Runs parallel to obstacles: entry i of both is the same box. The pointers lead into boxes,
    // which must not change during the build.
    std::vector<std::vector<float>> footprints;
    std::vector<const Box*> obstacles;
    for (const Box& b : boxes)
      if (b.kind == NavMeshSourceKind::Obstacle) {
        footprints.push_back(Footprint(b));
        obstacles.push_back(&b);
      }

    BuildContext ctx;
    std::vector<int> tileTris;
    std::vector<unsigned char> areas;
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx) {
        rcConfig c = cfg;
        c.bmin[0] = gmin[0] + tx * ts * cs - c.borderSize * cs;
        c.bmin[1] = gmin[1];
        c.bmin[2] = gmin[2] + ty * ts * cs - c.borderSize * cs;
        c.bmax[0] = gmin[0] + (tx + 1) * ts * cs + c.borderSize * cs;
        c.bmax[1] = gmax[1];
        c.bmax[2] = gmin[2] + (ty + 1) * ts * cs + c.borderSize * cs;
        // Height is not compared because a tile spans the full height of the grid.
        auto overlaps = [&](const Vector3& lo, const Vector3& hi) {
          return lo.x <= c.bmax[0] && hi.x >= c.bmin[0] && lo.z <= c.bmax[2] && hi.z >= c.bmin[2];
        };
        tileTris.clear();
        for (size_t i = 0; i < triRanges.size(); ++i)
          if (overlaps(triBoxBounds[i].first, triBoxBounds[i].second))
            tileTris.insert(tileTris.end(), tris.begin() + triRanges[i].first * 3,
                            tris.begin() + (triRanges[i].first + triRanges[i].second) * 3);
        if (tileTris.empty()) continue;
        int polys = 0;
        // False covers both a tile with nothing to walk on and one that failed. It is left out and
        // the rest go on; Build notices when no polygons came out at all.
        if (!BuildTile(ctx, c, tx, ty, verts, tileTris, areas, obstacles, footprints, s, *nav, polys))
          continue;
        ++tileCount;
        polygonCount += polys;
      }
    return nav;
  }

  // Takes one tile through Recast's stages: voxels, filters, obstacles, erosion, regions,
  // contours, polygons, then the Detour data. The stages feed each other, so their order is fixed.
  // polyCount is set only on success. areas is a buffer reused between tiles to save allocations.
  bool BuildTile(BuildContext& ctx, rcConfig& c, int tx, int ty, const std::vector<float>& verts,
                 const std::vector<int>& tileTris, std::vector<unsigned char>& areas,
                 const std::vector<const Box*>& obstacles, const std::vector<std::vector<float>>& footprints,
                 const NavMeshBuildSettings& s, dtNavMesh& nav, int& polyCount) {
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tileTris.size() / 3);
    Owned<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch))
      return false;
    // Must be zeroed for each tile: the marking below writes only the walkable triangles and would
    // leave values from the previous tile on the others.
    areas.assign(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, verts.data(), nv, tileTris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tileTris.data(), areas.data(), nt, *solid,
                              c.walkableClimb))
      return false;
    // No ledge filter: the erosion below already keeps agentRadius from every drop, and the filter
    // would take one more cell off each floor edge.
    rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf))
      return false;
    // The compact field holds what the later stages need, so the voxels can be freed early.
    solid.reset();
    // Carved before the erosion, so that agents keep their radius from obstacles as from walls.
    for (size_t i = 0; i < obstacles.size(); ++i) {
      const Box& o = *obstacles[i];
      if (o.min.x > c.bmax[0] || o.max.x < c.bmin[0] || o.min.z > c.bmax[2] || o.max.z < c.bmin[2]) continue;
      const auto& fp = footprints[i];
      // The range starts an agent's height below the box, because a floor with too little headroom
      // under it is blocked too. For an agent 1.8 high and a box from 1 to 2, ground between -0.8
      // and 2 is removed; a box starting at 2.5 leaves a floor at 0 open.
      rcMarkConvexPolyArea(&ctx, fp.data(), static_cast<int>(fp.size() / 3), o.min.y - s.agentHeight, o.max.y,
                           RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return false;
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, c.borderSize, c.minRegionArea, c.mergeRegionArea)) return false;

    Owned<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *cset)) return false;
    if (cset->nconts == 0) return false;
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, c.maxVertsPerPoly, *pmesh)) return false;
    Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, c.detailSampleDist, c.detailSampleMaxError, *dmesh))
      return false;
    if (pmesh->npolys == 0) return false;
    // Detour's tile data addresses vertices with 16 bits.
    if (pmesh->nverts >= 0xffff) {
      Log::Warning("NavigationWorld: tile " + std::to_string(tx) + "," + std::to_string(ty) +
                   " has too many vertices; lower tileSize");
      return false;
    }
    // A Detour filter passes only polygons that have at least one of its included flags, so a
    // polygon left at 0 would be invisible to queries and crowd.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in the config.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    dtVcopy(p.bmin, pmesh->bmin);
    dtVcopy(p.bmax, pmesh->bmax);
    p.cs = c.cs;
    p.ch = c.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return false;
    // The flag gives the buffer to the mesh, but only if the tile was added; after a failure it is
    // still ours to free.
    if (dtStatusFailed(nav.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      return false;
    }
    polyCount = pmesh->npolys;
    return true;
  }

  // The indices mean slots of this particular crowd, so they are reset along with it. Agents stay
  // registered and get new ones through Join or GrowCrowd.
  void DropCrowd() {
    for (auto& h : agents)
      if (NavMeshAgent* a = h.get()) a->live_.crowdIndex = -1;
    crowd.reset();
    capacity = 0;
  }

  // Agents stay in the list and wait for the next Build. Resetting warned lets Step say once more
  // that there is no mesh. The crowd and query go before the mesh they point into.
  void Clear() {
    for (auto& h : agents)
      if (NavMeshAgent* a = h.get()) {
        a->live_.hasPath = false;
        a->live_.warned = false;
        a->live_.joinFailed = false;
      }
    DropCrowd();
    query.reset();
    mesh.reset();
    hash = 0;
    stats = {};
  }

  bool MakeCrowd(int cap) {
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(cap, maxAgentRadius, mesh.get())) {
      Log::Error("NavigationWorld: the crowd could not be set up for " + std::to_string(cap) + " agents");
      crowd.reset();
      return false;
    }
    // Set 0 is the one Params selects through obstacleAvoidanceType, so these values apply to the
    // agents here. A new crowd starts with Detour's defaults, which is why this is repeated
    // whenever one is made.
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &oa);
    capacity = cap;
    return true;
  }

  // A full crowd is made again twice as large, every agent keeping its place, speed and destination.
  bool GrowCrowd() {
    struct Kept {
      NavMeshAgent* agent;
      Vector3 pos, vel;
    };
    // Positions and speeds are copied out first, because DropCrowd frees the slots they live in.
    std::vector<Kept> kept;
    for (auto& h : agents)
      if (NavMeshAgent* a = h.get(); a && a->live_.crowdIndex >= 0) {
        const dtCrowdAgent* ag = crowd->getAgent(a->live_.crowdIndex);
        kept.push_back({a, ToVec(ag->npos), ToVec(ag->vel)});
      }
    int cap = capacity * 2;
    DropCrowd();
    if (!MakeCrowd(cap)) return false;
    for (Kept& k : kept) {
      dtCrowdAgentParams params = Params(*k.agent, k.agent->speed);
      int idx = crowd->addAgent(&k.pos.x, &params);
      k.agent->live_.crowdIndex = idx;
      if (idx < 0) continue;
      // addAgent starts the agent at rest, so the old velocity is put back. The new slot has no
      // valid target yet, so PlanTo below plans afresh even though hasPath is set.
      dtVcopy(crowd->getEditableAgent(idx)->vel, &k.vel.x);
      if (k.agent->live_.hasPath) PlanTo(*k.agent, k.agent->live_.requested);
    }
    return true;
  }

  // ---- queries ------------------------------------------------------------------------------------

  // The nearest mesh point within `reach` of `p`, in a box that grows until it covers the mesh when
  // `unbounded`.
  bool Nearest(const Vector3& p, float reach, bool unbounded, dtPolyRef& ref, Vector3& out,
               bool* over = nullptr) const {
    ref = 0;
    if (!query) return false;
    // The mesh's diagonal plus the distance to one of its corners: a box this large around p
    // reaches the whole mesh. With a reach of 2 and a span of 100 the loop tries 2, 8, 32 and 128,
    // then gives up. The negated test below also ends it when a value is NaN.
    const float span = glm::length(boundsMax - boundsMin) + glm::length(p - boundsMin);
    for (float e = std::max(reach, 0.01f);; e *= 4) {
      // At least an agent's height vertically, so a small reach still finds the ground below a
      // raised point. As the search area is a box, a hit may be farther away than reach.
      const float ext[3] = {e, std::max(e, settings.agentHeight), e};
      float nearest[3];
      bool isOver = false;
      query->findNearestPoly(&p.x, ext, &filter, &ref, nearest, &isOver);
      if (over) *over = isOver;
      if (ref) {
        out = ToVec(nearest);
        return true;
      }
      if (!unbounded || !(e <= span)) return false;
    }
  }

  // ---- agents -------------------------------------------------------------------------------------

  dtCrowdAgentParams Params(const NavMeshAgent& a, float maxSpeed) const {
    // Game code may put anything into the public fields, so bad numbers are replaced here before
    // Detour sees them: a NaN radius becomes 0.3, a radius of 0 becomes 0.01, and a negative speed
    // becomes 0.
    dtCrowdAgentParams p{};
    p.radius = std::clamp(std::isfinite(a.radius) ? a.radius : 0.3f, 0.01f, maxAgentRadius);
    p.height = std::max(std::isfinite(a.height) ? a.height : 1.8f, 0.01f);
    p.maxAcceleration = std::max(std::isfinite(a.acceleration) ? a.acceleration : 0.0f, 0.0f);
    p.maxSpeed = std::max(std::isfinite(maxSpeed) ? maxSpeed : 0.0f, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
  }

  void Register(NavMeshAgent& a) {
    a.live_.Clear();
    a.live_.world = &runtime.Extension<NavigationWorld>();
    // Added before Join and kept when it fails, so that Step can try again and Build can place it
    // later.
    agents.push_back(Handle<NavMeshAgent>(&a));
    Join(a);
  }

  void Unregister(NavMeshAgent& a) {
    // The slot is released while the index is still known. The erase also sweeps out handles whose
    // agents are gone.
    if (crowd && a.live_.crowdIndex >= 0) crowd->removeAgent(a.live_.crowdIndex);
    std::erase_if(agents, [&](const Handle<NavMeshAgent>& h) { return !h || h.get() == &a; });
    a.live_.Clear();
  }

  void Write(NavMeshAgent& a, const Vector3& p) {
    Transform& t = a.transform();
    t.SetPosition(p);
    // Read back instead of storing p: passing through the parents' transforms can change the last
    // digits, and Step would take that difference for a move by game code.
    a.live_.written = t.position();
  }

  // Places the agent at the mesh point nearest its object.
  bool Join(NavMeshAgent& a) {
    a.live_.crowdIndex = -1;
    // Recorded even if the agent cannot join, because Step retries only after the transform has
    // left this position.
    a.live_.written = a.transform().position();
    if (!crowd) return false;
    dtPolyRef ref;
    Vector3 at;
    if (!Nearest(a.live_.written, kJoinSearch, false, ref, at)) {
      a.live_.joinFailed = true;
      if (!a.live_.warned)
        Log::Warning("NavMeshAgent on '" + a.gameObject()->name + "': no navigation mesh near " +
                     Format(a.live_.written) + "; it stays off the mesh until moved closer");
      a.live_.warned = true;
      return false;
    }
    dtCrowdAgentParams params = Params(a, a.speed);
    int idx = crowd->addAgent(&at.x, &params);
    // addAgent fails when the crowd is full. Growing re-adds the others first, and then this agent
    // gets one more try.
    if (idx < 0 && GrowCrowd()) idx = crowd->addAgent(&at.x, &params);
    if (idx < 0) return false;
    a.live_.crowdIndex = idx;
    a.live_.joinFailed = false;
    a.live_.warned = false;
    Write(a, at);
    return true;
  }

  // Plans at once and hands the crowd a finished path. The agent must have a slot, which the
  // callers check. The target may be any distance from the mesh; its nearest mesh point is used.
  // On failure the earlier path stays in force.
  bool PlanTo(NavMeshAgent& a, const Vector3& target) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.live_.crowdIndex);
    // Game code often repeats the same destination every frame; the path in hand already goes there.
    if (a.live_.hasPath && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        glm::distance(target, a.live_.requested) < 1e-4f)
      return true;
    const dtPolyRef startRef = ag->corridor.getFirstPoly();
    dtPolyRef endRef;
    Vector3 end;
    if (!startRef || !Nearest(target, kJoinSearch, true, endRef, end)) {
      Log::Warning("NavMeshAgent on '" + a.gameObject()->name + "': no path to " + Format(target));
      return false;
    }
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    dtStatus status = query->findPath(startRef, endRef, ag->npos, &end.x, &filter, path, &n, kMaxPathPolys);
    if (dtStatusFailed(status) || n == 0) {
      Log::Warning("NavMeshAgent on '" + a.gameObject()->name + "': no path to " + Format(target));
      return false;
    }
    // corridorEnd is where the polygons in hand end, and end is where the agent should finally
    // arrive. They differ only while a path is cut short by kMaxPathPolys.
    Vector3 corridorEnd = end;
    if (path[n - 1] != endRef) {
      float closest[3];
      query->closestPointOnPoly(path[n - 1], &end.x, closest, nullptr);
      corridorEnd = ToVec(closest);
      // Unreachable: the nearest reachable point becomes the destination. A path that only ran out of
      // room keeps the real end, and the crowd plans the rest on the way.
      if (!dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        end = corridorEnd;
        endRef = path[n - 1];
      }
    }
    // The crowd's own request, already answered with the complete plan.
    ag->targetRef = endRef;
    dtVcopy(ag->targetPos, &end.x);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->corridor.setCorridor(&corridorEnd.x, path, n);
    ag->boundary.reset();
    // Computed now rather than in the next crowd update, so that remainingDistance and the braking
    // in StepSpeed are right straight after SetDestination.
    ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, query.get(), &filter);
    a.live_.hasPath = true;
    // requested keeps the point as the caller gave it, for spotting repeats and for planning
    // again; destination is the mesh point that was settled on.
    a.live_.requested = target;
    a.live_.destination = end;
    return true;
  }

  void Stop(NavMeshAgent& a) {
    a.live_.hasPath = false;
    if (!crowd || a.live_.crowdIndex < 0) return;
    const float zero[3] = {0, 0, 0};
    // Asking for zero velocity replaces the target, so the agent brakes within its acceleration
    // instead of halting dead.
    crowd->requestMoveVelocity(a.live_.crowdIndex, zero);
  }

  bool Warp(NavMeshAgent& a, const Vector3& position) {
    dtPolyRef ref;
    Vector3 at;
    // Checked before the old slot is given up, so a Warp to a point without mesh leaves the agent
    // and its path as they were.
    if (!crowd || !Nearest(position, kJoinSearch, false, ref, at)) {
      Log::Warning("NavMeshAgent on '" + a.gameObject()->name + "': Warp to " + Format(position) +
                   " failed, no navigation mesh near it");
      return false;
    }
    if (a.live_.crowdIndex >= 0) crowd->removeAgent(a.live_.crowdIndex);
    a.live_.hasPath = false;
    dtCrowdAgentParams params = Params(a, a.speed);
    a.live_.crowdIndex = crowd->addAgent(&at.x, &params);
    if (a.live_.crowdIndex < 0) return false;
    Write(a, at);
    return true;
  }

  // Along the crowd's next corners; exact when the end is among them.
  static float CornerDistance(const dtCrowdAgent& ag, bool& exact) {
    float d = 0;
    const float* from = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
      d += dtVdist(from, &ag.cornerVerts[i * 3]);
      from = &ag.cornerVerts[i * 3];
    }
    // The crowd looks only a few corners ahead. The end flag on the last one tells whether the
    // path finishes there; if not, the sum is just the near part of the way.
    exact = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
    if (ag.ncorners == 0) d = dtVdist(ag.npos, ag.corridor.getTarget());
    return d;
  }

  float Remaining(const NavMeshAgent& a) const {
    if (!crowd || a.live_.crowdIndex < 0 || !a.live_.hasPath) return 0;
    const dtCrowdAgent& ag = *crowd->getAgent(a.live_.crowdIndex);
    bool exact;
    float d = CornerDistance(ag, exact);
    if (!exact) {
      // The corners stop short of the end, so the whole corridor is straightened and measured. A
      // path through n polygons has at most n + 1 points.
      std::vector<float> pts(3 * (kMaxPathPolys + 1));
      int n = 0;
      const dtPathCorridor& c = ag.corridor;
      query->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), pts.data(), nullptr,
                              nullptr, &n, kMaxPathPolys + 1);
      d = 0;
      for (int i = 1; i < n; ++i) d += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
    }
    // Zero for a path planned to its end. For one cut short it adds the straight line over the
    // unplanned rest, so the result is then an estimate.
    return d + glm::distance(ToVec(ag.corridor.getTarget()), a.live_.destination);
  }

  // The speed limit for this step: 0 when stopped, and a braking curve near the end of the path.
  float StepSpeed(const NavMeshAgent& a, const dtCrowdAgent& ag) const {
    if (a.isStopped) return 0;
    float speed = a.speed;
    if (!a.live_.hasPath) return speed;
    bool exact;
    float left = CornerDistance(ag, exact) - std::max(a.stoppingDistance, 0.0f);
    if (!exact) return speed;
    if (left <= 0) return 0;
    // The fastest speed from which the agent can still stop in the distance left: with
    // acceleration 8 it is 4 at 1 m and 2 at 0.25 m. Zero acceleration skips this, since the
    // formula would pin the speed to 0.
    if (a.acceleration > 0) speed = std::min(speed, std::sqrt(2 * a.acceleration * left));
    return speed;
  }

  // A transform moved by game code since the last step: slide over the mesh to where it was put.
  void FollowTransform(NavMeshAgent& a, const Vector3& to) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.live_.crowdIndex);
    if (glm::distance(to, ToVec(ag->npos)) > kWarpDistance) {
      dtPolyRef ref;
      Vector3 at;
      if (!Nearest(to, kJoinSearch, false, ref, at)) return;  // written back to where it was
      bool hadPath = a.live_.hasPath;
      // Copied before the slot is removed. The agent comes back at its new place with the same
      // speed and, if it had a path, a new plan to the same destination.
      Vector3 vel = ToVec(ag->vel);
      crowd->removeAgent(a.live_.crowdIndex);
      dtCrowdAgentParams params = Params(a, a.speed);
      a.live_.crowdIndex = crowd->addAgent(&at.x, &params);
      if (a.live_.crowdIndex < 0) return;
      dtVcopy(crowd->getEditableAgent(a.live_.crowdIndex)->vel, &vel.x);
      a.live_.hasPath = false;
      if (hadPath) PlanTo(a, a.live_.requested);
      return;
    }
    // Slides along the surface and stops at its edges, so a small push by game code cannot put the
    // agent off the mesh. The corridor is kept, and with it the path.
    ag->corridor.movePosition(&to.x, query.get(), &filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
  }

  void Arrive(NavMeshAgent& a, dtCrowdAgent& ag) {
    bool exact;
    float left = CornerDistance(ag, exact);
    const float stop = std::max(a.stoppingDistance, 0.0f);
    // Beyond the last planned corner or still too far away, there is nothing to finish yet.
    if (!exact || left > stop + kArrivalSlack) return;
    if (left > stop && ag.ncorners <= 1) {
      const float* end = ag.ncorners ? ag.cornerVerts : ag.corridor.getTarget();
      float to[3];
      // Goes from the end back towards the agent by the stopping distance. With stop 0.5 and left
      // 0.51 the factor is about 0.98, leaving it 0.5 away; with stop 0 it lands on the end. This
      // needs a straight last stretch, hence the test for at most one corner.
      dtVlerp(to, end, ag.npos, stop / left);
      ag.corridor.movePosition(to, query.get(), &filter);
      dtVcopy(ag.npos, ag.corridor.getPos());
    }
    // Otherwise the remaining speed would carry the agent past its stop in the next update.
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
  }

  void Turn(NavMeshAgent& a, const dtCrowdAgent& ag, float dt) {
    Vector3 flat(ag.vel[0], 0, ag.vel[2]);
    if (!a.updateRotation || glm::length(flat) < kTurnMinSpeed) return;
    Transform& t = a.transform();
    Quaternion target = math::LookRotation(flat);
    Quaternion current = t.rotation();
    float angle = math::Angle(current, target);
    float step = std::max(a.angularSpeed, 0.0f) * dt;
    // At 120 degrees a second and dt 0.05 the step is 6 degrees, so a 90-degree turn advances by
    // 6/90. The comparison comes first, so an angle of 0 is not divided by.
    t.SetRotation(angle <= step ? target : glm::slerp(current, target, step / angle));
  }

  void Step() {
    const float dt = runtime.time.deltaTime;
    // Reuses one vector to avoid an allocation per frame. The pointers in it are meant for this
    // step alone.
    std::vector<NavMeshAgent*>& live = scratch;
    live.clear();
    for (auto& h : agents)
      if (NavMeshAgent* a = h.get()) live.push_back(a);

    for (NavMeshAgent* a : live) {
      if (a->live_.crowdIndex < 0) {
        if (!crowd && !a->live_.warned) {
          Log::Warning("NavMeshAgent on '" + a->gameObject()->name +
                       "': there is no navigation mesh; it stays where it is until one is built");
          a->live_.warned = true;
        }
        // Off the mesh: try again once game code has moved it somewhere else.
        if (crowd && a->live_.joinFailed && a->transform().position() != a->live_.written) Join(*a);
        continue;
      }
      Vector3 p = a->transform().position();
      if (glm::distance(p, a->live_.written) > 1e-4f) FollowTransform(*a, p);
      // Checked again because FollowTransform re-adds an agent that jumped, which can fail. For
      // the same reason the crowd agent is fetched only after it.
      if (a->live_.crowdIndex < 0) continue;
      const dtCrowdAgent& ag = *crowd->getAgent(a->live_.crowdIndex);
      dtCrowdAgentParams params = Params(*a, StepSpeed(*a, ag));
      crowd->updateAgentParameters(a->live_.crowdIndex, &params);
    }
    if (!crowd) return;
    // With time standing still the crowd is not advanced, but positions are still written below,
    // so objects moved by game code are put on the mesh even then.
    if (dt > 0) crowd->update(dt, nullptr);

    for (NavMeshAgent* a : live) {
      if (a->live_.crowdIndex < 0) continue;
      dtCrowdAgent& ag = *crowd->getEditableAgent(a->live_.crowdIndex);
      if (a->live_.hasPath) Arrive(*a, ag);
      Write(*a, ToVec(ag.npos));
      if (dt > 0) Turn(*a, ag, dt);
    }
  }
};

}  // namespace detail

// ---- NavigationWorld ---------------------------------------------------------------------------------

NavigationWorld::NavigationWorld(Runtime& runtime)
    : impl_(std::make_unique<detail::NavigationImpl>(runtime)) {
  impl_->hookId = runtime.AddHook(HookSlot::Navigation, [this] { impl_->Step(); });
}

// The hook captures this, so it has to go before impl_ does.
NavigationWorld::~NavigationWorld() { impl_->runtime.RemoveHook(impl_->hookId); }

bool NavigationWorld::Build(const NavMeshBuildSettings& settings) { return impl_->Build(settings); }
void NavigationWorld::Clear() { impl_->Clear(); }
bool NavigationWorld::hasNavMesh() const { return impl_->mesh != nullptr; }
const NavMeshStats& NavigationWorld::stats() const { return impl_->stats; }

std::optional<Vector3> NavigationWorld::SamplePosition(const Vector3& point, float maxDistance) const {
  dtPolyRef ref;
  Vector3 at;
  if (!Finite(point) || !(maxDistance > 0) || !impl_->Nearest(point, maxDistance, false, ref, at)) return {};
  // Nearest searches a box, so a hit can lie outside the radius: 0.9 away in both x and z is 1.27,
  // too far for a maxDistance of 1.
  if (glm::distance(point, at) > maxDistance) return {};
  return at;
}

// Uses the query alone and leaves agents untouched. from must be within kJoinSearch of the mesh,
// while to may be anywhere. The path counts as Complete only if to lies over a mesh polygon and
// the search reached it; running into kMaxPathPolys also gives Partial. On failure the default
// result comes back without corners.
NavMeshPath NavigationWorld::CalculatePath(const Vector3& from, const Vector3& to) const {
  NavMeshPath result;
  auto& m = *impl_;
  dtPolyRef startRef, endRef;
  Vector3 start, end;
  bool toOnMesh = false;
  if (!Finite(from) || !Finite(to) || !m.Nearest(from, kJoinSearch, false, startRef, start) ||
      !m.Nearest(to, kJoinSearch, true, endRef, end, &toOnMesh))
    return result;
  dtPolyRef path[kMaxPathPolys];
  int n = 0;
  dtStatus status = m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter, path, &n, kMaxPathPolys);
  if (dtStatusFailed(status) || n == 0) return result;
  result.status = toOnMesh ? NavMeshPath::Status::Complete : NavMeshPath::Status::Partial;
  if (path[n - 1] != endRef) {
    float closest[3];
    m.query->closestPointOnPoly(path[n - 1], &end.x, closest, nullptr);
    end = ToVec(closest);
    result.status = NavMeshPath::Status::Partial;
  }
  std::vector<float> pts(3 * (kMaxPathPolys + 1));
  int count = 0;
  m.query->findStraightPath(&start.x, &end.x, path, n, pts.data(), nullptr, nullptr, &count,
                            kMaxPathPolys + 1);
  for (int i = 0; i < count; ++i) result.corners.push_back(ToVec(&pts[i * 3]));
  return result;
}

// ---- NavMeshAgent ------------------------------------------------------------------------------------

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Component(other),
      speed(other.speed),
      acceleration(other.acceleration),
      angularSpeed(other.angularSpeed),
      stoppingDistance(other.stoppingDistance),
      isStopped(other.isStopped),
      radius(other.radius),
      height(other.height),
      updateRotation(other.updateRotation) {}

NavMeshAgent::~NavMeshAgent() {
  // The world is null when the agent was not registered or the world went first.
  if (live_.world) live_.world->impl_->Unregister(*this);
}

void NavMeshAgent::OnEnable() { runtime().Extension<NavigationWorld>().impl_->Register(*this); }

void NavMeshAgent::OnDisable() {
  if (live_.world) live_.world->impl_->Unregister(*this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (!Finite(target)) {
    Log::Warning("NavMeshAgent on '" + gameObject()->name +
                 "': SetDestination to a point that is not finite");
    return false;
  }
  if (!live_.world || live_.crowdIndex < 0) {
    Log::Warning("NavMeshAgent on '" + gameObject()->name + "': SetDestination " + Format(target) +
                 " needs an enabled agent on a navigation mesh");
    return false;
  }
  return live_.world->impl_->PlanTo(*this, target);
}

void NavMeshAgent::ResetPath() {
  if (live_.world) live_.world->impl_->Stop(*this);
  // Also covers an agent without a world, which Stop cannot reach.
  live_.hasPath = false;
}

bool NavMeshAgent::Warp(const Vector3& position) {
  if (!Finite(position) || !live_.world) {
    Log::Warning("NavMeshAgent on '" + gameObject()->name +
                 "': Warp needs an enabled agent and a finite point");
    return false;
  }
  return live_.world->impl_->Warp(*this, position);
}

Vector3 NavMeshAgent::velocity() const {
  // Off the mesh there is no crowd agent to ask, and the answer is zero.
  if (!live_.world || live_.crowdIndex < 0 || !live_.world->impl_->crowd) return Vector3(0);
  return ToVec(live_.world->impl_->crowd->getAgent(live_.crowdIndex)->vel);
}

float NavMeshAgent::remainingDistance() const {
  return live_.world ? live_.world->impl_->Remaining(*this) : 0.0f;
}

// ---- NavMeshSurface ----------------------------------------------------------------------------------

bool NavMeshSurface::BuildNavMesh() { return runtime().Extension<NavigationWorld>().Build(settings); }

}  // namespace engine
