#include "engine/nav/NavMesh.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/nav/NavMeshImpl.h"

namespace engine {

namespace {

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr unsigned short kWalkFlag = 1;

/// Frees every Recast intermediate when the build returns, however it ends.
struct BuildScratch {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  ~BuildScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

bool Fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

}  // namespace

void NavGeometry::Append(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx,
                         const glm::mat4& localToWorld) {
  const auto base = static_cast<uint32_t>(positions.size());
  positions.reserve(positions.size() + pos.size());
  for (const glm::vec3& p : pos) positions.emplace_back(localToWorld * glm::vec4(p, 1.0f));
  indices.reserve(indices.size() + idx.size());
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (idx[i] >= pos.size() || idx[i + 1] >= pos.size() || idx[i + 2] >= pos.size()) continue;
    indices.push_back(base + idx[i]);
    indices.push_back(base + idx[i + 1]);
    indices.push_back(base + idx[i + 2]);
  }
}

uint64_t NavGeometry::Hash() const {
  // FNV-1a over the raw floats and indices.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(positions.data(), positions.size() * sizeof(glm::vec3));
  mix(indices.data(), indices.size() * sizeof(uint32_t));
  const uint64_t counts[2] = {positions.size(), indices.size()};
  mix(counts, sizeof(counts));
  return h;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::empty() const {
  return impl_->mesh == nullptr;
}

size_t NavMesh::polygonCount() const {
  if (!impl_->mesh) return 0;
  size_t n = 0;
  const dtNavMesh& m = *impl_->mesh;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (tile && tile->header) n += static_cast<size_t>(tile->header->polyCount);
  }
  return n;
}

bool NavMesh::Build(const NavGeometry& geometry, const NavMeshSettings& s, std::string* error) {
  impl_ = std::make_unique<Impl>();
  settings_ = s;
  impl_->extents[0] = impl_->extents[2] = 2.0f;
  impl_->extents[1] = s.agentHeight;
  if (geometry.indices.empty()) return Fail(error, "no walkable geometry");

  const auto nv = static_cast<int>(geometry.positions.size());
  const auto nt = static_cast<int>(geometry.indices.size() / 3);
  const auto* verts = reinterpret_cast<const float*>(geometry.positions.data());
  std::vector<int> tris(geometry.indices.begin(), geometry.indices.end());

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  BuildScratch b;
  b.solid = rcAllocHeightfield();
  if (!b.solid || !rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
    return Fail(error, "could not allocate the voxel grid");
  }
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *b.solid,
                            cfg.walkableClimb)) {
    return Fail(error, "could not rasterize the geometry");
  }
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);

  b.compact = rcAllocCompactHeightfield();
  if (!b.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                               *b.solid, *b.compact)) {
    return Fail(error, "could not compact the voxel grid");
  }
  rcFreeHeightField(b.solid);
  b.solid = nullptr;
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.compact)) {
    return Fail(error, "could not erode the walkable area");
  }
  if (!rcBuildDistanceField(&ctx, *b.compact) ||
      !rcBuildRegions(&ctx, *b.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return Fail(error, "could not partition the walkable area");
  }
  b.contours = rcAllocContourSet();
  if (!b.contours ||
      !rcBuildContours(&ctx, *b.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours)) {
    return Fail(error, "could not trace the region outlines");
  }
  b.polys = rcAllocPolyMesh();
  if (!b.polys || !rcBuildPolyMesh(&ctx, *b.contours, cfg.maxVertsPerPoly, *b.polys)) {
    return Fail(error, "could not build polygons");
  }
  b.detail = rcAllocPolyMeshDetail();
  if (!b.detail || !rcBuildPolyMeshDetail(&ctx, *b.polys, *b.compact, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *b.detail)) {
    return Fail(error, "could not build the surface detail");
  }
  if (b.polys->npolys == 0) return Fail(error, "no walkable surface");
  for (int i = 0; i < b.polys->npolys; ++i) {
    b.polys->flags[i] = b.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = b.polys->verts;
  params.vertCount = b.polys->nverts;
  params.polys = b.polys->polys;
  params.polyAreas = b.polys->areas;
  params.polyFlags = b.polys->flags;
  params.polyCount = b.polys->npolys;
  params.nvp = b.polys->nvp;
  params.detailMeshes = b.detail->meshes;
  params.detailVerts = b.detail->verts;
  params.detailVertsCount = b.detail->nverts;
  params.detailTris = b.detail->tris;
  params.detailTriCount = b.detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, b.polys->bmin);
  rcVcopy(params.bmax, b.polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    return Fail(error, "the polygon data is too large for one tile");
  }
  impl_->mesh = dtAllocNavMesh();
  if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(impl_->mesh);
    impl_->mesh = nullptr;
    return Fail(error, "the navigation mesh refused its data");
  }
  impl_->query = dtAllocNavMeshQuery();
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 4096))) {
    impl_ = std::make_unique<Impl>();
    return Fail(error, "could not set up path queries");
  }
  return true;
}

int NavMesh::Impl::PlanPath(dtPolyRef startRef, const float* startPos, const float* target,
                            const NavLocation& end, dtPolyRef* path, int maxPath, float* goal,
                            bool* partial) const {
  int n = 0;
  const auto endRef = static_cast<dtPolyRef>(end.polygon);
  if (dtStatusFailed(query->findPath(startRef, endRef, startPos, &end.position.x, &filter, path, &n,
                                     maxPath)) ||
      n == 0) {
    return 0;
  }
  dtVcopy(goal, &end.position.x);
  if (path[n - 1] != endRef) {
    // The search stops at the polygon it judged closest; look around the target for a
    // reachable polygon that comes closer, then plan to that point.
    dtPolyRef best = path[n - 1];
    query->closestPointOnPoly(best, target, goal, nullptr);
    float bestDist = std::sqrt(dtVdist2DSqr(goal, target));
    dtPolyRef near[64];
    int found = 0;
    query->findPolysAroundCircle(best, target, bestDist + 0.01f, &filter, near, nullptr, nullptr,
                                 &found, 64);
    for (int i = 0; i < found; ++i) {
      float pt[3];
      if (dtStatusFailed(query->closestPointOnPoly(near[i], target, pt, nullptr))) continue;
      const float d = std::sqrt(dtVdist2DSqr(pt, target));
      if (d < bestDist - 1e-4f) {
        bestDist = d;
        best = near[i];
        dtVcopy(goal, pt);
      }
    }
    if (best != path[n - 1]) {
      int m = 0;
      if (dtStatusSucceed(
              query->findPath(startRef, best, startPos, goal, &filter, path, &m, maxPath)) &&
          m > 0 && path[m - 1] == best) {
        n = m;
      } else {
        query->closestPointOnPoly(path[n - 1], target, goal, nullptr);
      }
    }
  }
  *partial = path[n - 1] != endRef || dtVdist2DSqr(goal, target) > 0.05f * 0.05f;
  return n;
}

NavLocation NavMesh::Nearest(const glm::vec3& p, float searchRadius) const {
  NavLocation out;
  if (!impl_->query) return out;
  const float ext[3] = {searchRadius, std::max(settings_.agentHeight, searchRadius), searchRadius};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, ext, &impl_->filter, &ref, nearest))) {
    return out;
  }
  if (ref == 0) return out;
  out.polygon = ref;
  out.position = {nearest[0], nearest[1], nearest[2]};
  return out;
}

std::vector<glm::vec3> NavMesh::FindPath(const glm::vec3& from, const glm::vec3& to,
                                         bool* partial) const {
  std::vector<glm::vec3> corners;
  if (partial) *partial = false;
  const NavLocation start = Nearest(from);
  if (!start.valid()) return corners;
  NavLocation end = Nearest(to);
  if (!end.valid()) end = Nearest(to, 50.0f);
  if (!end.valid()) return corners;

  dtPolyRef path[kMaxPathPolys];
  glm::vec3 goal;
  bool cut = false;
  const int count = impl_->PlanPath(static_cast<dtPolyRef>(start.polygon), &start.position.x, &to.x,
                                    end, path, kMaxPathPolys, &goal.x, &cut);
  if (count == 0) return corners;
  if (partial) *partial = cut;

  float straight[kMaxCorners * 3];
  int n = 0;
  impl_->query->findStraightPath(&start.position.x, &goal.x, path, count, straight, nullptr,
                                 nullptr, &n, kMaxCorners);
  corners.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float* c = &straight[static_cast<ptrdiff_t>(i) * 3];
    corners.emplace_back(c[0], c[1], c[2]);
  }
  return corners;
}

float NavMesh::PathLength(const glm::vec3& from, const glm::vec3& to) const {
  const std::vector<glm::vec3> c = FindPath(from, to);
  if (c.empty()) return std::numeric_limits<float>::infinity();
  float len = 0.0f;
  for (size_t i = 1; i < c.size(); ++i) len += glm::length(c[i] - c[i - 1]);
  return len;
}

std::vector<glm::vec3> NavMesh::DebugTriangles() const {
  std::vector<glm::vec3> out;
  if (!impl_->mesh) return out;
  const dtNavMesh& m = *impl_->mesh;
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* tri = &tile->detailTris[(static_cast<size_t>(pd.triBase) + j) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = tri[k] < poly.vertCount
                               ? &tile->verts[static_cast<size_t>(poly.verts[tri[k]]) * 3]
                               : &tile->detailVerts[(static_cast<size_t>(pd.vertBase) + tri[k] -
                                                     poly.vertCount) *
                                                    3];
          out.emplace_back(v[0], v[1], v[2]);
        }
      }
    }
  }
  return out;
}

}  // namespace engine
