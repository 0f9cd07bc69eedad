/*
 * Turns triangle geometry into a tiled Detour navigation mesh and answers nearest-point and path
 * queries on it. Build voxelizes the level tile by tile with Recast; Load restores a mesh from the
 * bytes Save wrote; both end in BuildGraph, which flattens the tiles into the NavGraph that
 * searches and point lookups run on. The shared state is the Impl object: mesh, query, graph and
 * the table from polygon index to Detour reference. Build and Load replace it first, and a failure
 * leaves one without a mesh or query. A search leaves its result in `found`, which must be read
 * before the next search overwrites it.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/nav/NavMeshImpl.h"
#include "engine/nav/NavTileCheck.h"

namespace engine {

namespace {

// Flag bit of walkable polygons. Other polygons get flags 0, which no include mask can match, so
// BuildGraph leaves them out of portals and lookups.
constexpr unsigned short kWalkFlag = 1;
/// Tile width in cells; tiles build in parallel.
constexpr int kTileCells = 128;
// Counts the calling thread too, so at most three more are started.
constexpr int kMaxBuildThreads = 4;

/// Frees every Recast intermediate when the build returns, however it ends.
struct BuildScratch {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  // The Recast free functions accept null, so an early return may leave later stages unset.
  ~BuildScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

// Returns false so that a caller can report and leave in one statement. A null `error` drops the
// text.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

/// Build-wide inputs every tile reads (never written while tiles build).
struct TileInput {
  // Borrowed, as are `tris` and `settings`: they point at locals and arguments of Build, which
  // joins its threads before returning.
  const float* verts = nullptr;
  int vertCount = 0;
  const std::vector<int>* tris = nullptr;
  std::vector<unsigned char> areas;  ///< walkable or not, per triangle
  std::vector<float> bounds;         ///< min x, min z, max x, max z per triangle
  rcConfig base{};                   ///< bmin/bmax: the whole level
  const NavMeshSettings* settings = nullptr;
};

/// One tile's Detour data (freed unless handed to the mesh), or why it failed.
struct TileData {
  unsigned char* data = nullptr;
  int size = 0;
  const char* error = nullptr;
  TileData() = default;
  // One block must have one owner, or it would be freed twice. Without copy or move, a vector of
  // these has to be created at its final size.
  TileData(const TileData&) = delete;
  TileData& operator=(const TileData&) = delete;
  ~TileData() { dtFree(data); }
};

/// Voxelizes the triangles touching tile (tx, ty) plus a border, and builds its polygons.
/// A tile without walkable ground leaves `out` empty without an error.
void BuildTile(const TileInput& in, int tx, int ty, TileData& out) {
  rcConfig cfg = in.base;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // The tile's square widened by the border on every side. With 0.3 cells and a border of 5, tile
  // 1 spans 38.4 - 1.5 = 36.9 to 76.8 + 1.5 = 78.3 from the level's corner: 41.4, or 138 cells,
  // which is the `width` Build set.
  cfg.bmin[0] = in.base.bmin[0] + static_cast<float>(tx) * tileWorld - border;
  cfg.bmin[2] = in.base.bmin[2] + static_cast<float>(ty) * tileWorld - border;
  cfg.bmax[0] = in.base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
  cfg.bmax[2] = in.base.bmin[2] + static_cast<float>(ty + 1) * tileWorld + border;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const size_t nt = in.areas.size();
  for (size_t t = 0; t < nt; ++t) {
    const float* bb = &in.bounds[t * 4];
    // Compares x and z only, so triangles at any height pass, and one that merely touches the
    // border is kept. Unwalkable triangles are kept as well, because they still form solid voxels
    // that block the way.
    if (bb[0] > cfg.bmax[0] || bb[2] < cfg.bmin[0] || bb[1] > cfg.bmax[2] || bb[3] < cfg.bmin[2]) {
      continue;
    }
    tris.insert(tris.end(), &(*in.tris)[t * 3], &(*in.tris)[t * 3] + 3);
    areas.push_back(in.areas[t]);
  }
  if (tris.empty()) return;
  const auto count = static_cast<int>(areas.size());

  rcContext ctx(false);
  BuildScratch b;
  b.solid = rcAllocHeightfield();
  if (!b.solid || !rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
    out.error = "could not allocate the voxel grid";
    return;
  }
  // The climb serves as merge threshold here: where two spans merge with tops this close, the
  // walkable mark wins.
  if (!rcRasterizeTriangles(&ctx, in.verts, in.vertCount, tris.data(), areas.data(), count,
                            *b.solid, cfg.walkableClimb)) {
    out.error = "could not rasterize the geometry";
    return;
  }
  // This filter goes first because it makes low obstacles above walkable ground walkable. Run
  // after the ledge filter, it could undo that filter's work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);

  b.compact = rcAllocCompactHeightfield();
  if (!b.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                               *b.solid, *b.compact)) {
    out.error = "could not compact the voxel grid";
    return;
  }
  // Nothing below reads the solid voxels, so their memory goes back before the heavier stages. The
  // pointer must become null or ~BuildScratch would free it again.
  rcFreeHeightField(b.solid);
  b.solid = nullptr;
  // Pulls the walkable area back from walls by the agent's radius, so paths can treat the agent as
  // a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.compact)) {
    out.error = "could not erode the walkable area";
    return;
  }
  // The regions grow from the distance field, so it has to exist first. Border cells are kept out
  // of the regions, which is what ends the polygons at the tile's own edge.
  if (!rcBuildDistanceField(&ctx, *b.compact) ||
      !rcBuildRegions(&ctx, *b.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    out.error = "could not partition the walkable area";
    return;
  }
  b.contours = rcAllocContourSet();
  if (!b.contours ||
      !rcBuildContours(&ctx, *b.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours)) {
    out.error = "could not trace the region outlines";
    return;
  }
  // Nothing to stand on in this tile: `out.data` stays null, and Build skips the tile rather than
  // failing.
  if (b.contours->nconts == 0) return;
  b.polys = rcAllocPolyMesh();
  if (!b.polys || !rcBuildPolyMesh(&ctx, *b.contours, cfg.maxVertsPerPoly, *b.polys)) {
    out.error = "could not build polygons";
    return;
  }
  if (b.polys->npolys == 0) return;
  b.detail = rcAllocPolyMeshDetail();
  if (!b.detail || !rcBuildPolyMeshDetail(&ctx, *b.polys, *b.compact, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *b.detail)) {
    out.error = "could not build the surface detail";
    return;
  }
  for (int i = 0; i < b.polys->npolys; ++i) {
    b.polys->flags[i] = b.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  }

  const NavMeshSettings& s = *in.settings;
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
  // These three are in world units, unlike the cell counts of the same names in `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  params.tileX = tx;
  params.tileY = ty;
  params.tileLayer = 0;
  // The contour stage has already taken the border off x and z, so these bounds are the tile's own
  // square and not the widened one in `cfg`.
  rcVcopy(params.bmin, b.polys->bmin);
  rcVcopy(params.bmax, b.polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // BuildGraph also reads this tree, to rank polygons in the order Detour's lookup meets them.
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.error = "the polygon data is too large for one tile";
  }
}

}  // namespace

// Adds a mesh in world space, with its indices shifted past the vertices already present: after
// 100 vertices, triangle 0, 1, 2 is stored as 100, 101, 102. A triangle naming a vertex outside
// `pos` is dropped whole; its vertices are still appended, so the shift holds for the others.
void NavGeometry::Append(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx,
                         const glm::mat4& localToWorld) {
  // Must be read before the new positions go in.
  const auto base = static_cast<uint32_t>(positions.size());
  // Room for this mesh, growing geometrically: a gather appends hundreds of meshes, and room
  // made for each one exactly would copy everything gathered so far every time.
  const auto makeRoom = [](auto& v, size_t more) {
    // With capacity 1000, size 900 and 200 more to come, this reserves max(2000, 1100) = 2000.
    if (v.capacity() - v.size() < more) v.reserve(std::max(v.capacity() * 2, v.size() + more));
  };
  makeRoom(positions, pos.size());
  for (const glm::vec3& p : pos) positions.emplace_back(localToWorld * glm::vec4(p, 1.0f));
  makeRoom(indices, idx.size());
  // The bound skips an incomplete last triple: with 7 indices, i takes 0 and 3, and the seventh is
  // ignored.
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (idx[i] >= pos.size() || idx[i + 1] >= pos.size() || idx[i + 2] >= pos.size()) continue;
    indices.push_back(base + idx[i]);
    indices.push_back(base + idx[i + 1]);
    indices.push_back(base + idx[i + 2]);
  }
}

// Depends on the exact bits and on the order of appending: the same triangles gathered in another
// order give another hash.
uint64_t NavGeometry::Hash() const {
  // FNV-1a over the raw floats and indices.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(positions.data(), positions.size() * sizeof(glm::vec3));
  mix(indices.data(), indices.size() * sizeof(uint32_t));
  // The two arrays run into one byte stream, so the counts are mixed in to tell apart equal bytes
  // split differently between positions and indices.
  const uint64_t counts[2] = {positions.size(), indices.size()};
  mix(counts, sizeof(counts));
  return h;
}

// Starts with an empty Impl rather than a null pointer, so queries can test its members without
// testing `impl_`.
NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::empty() const {
  return impl_->mesh == nullptr;
}

size_t NavMesh::polygonCount() const {
  if (!impl_->mesh) return 0;
  size_t n = 0;
  const dtNavMesh& m = *impl_->mesh;
  // Walks every slot the mesh has room for; a slot without a header holds no tile.
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (tile && tile->header) n += static_cast<size_t>(tile->header->polyCount);
  }
  return n;
}

// Replaces the mesh: derives the cell-based configuration, builds the tiles in parallel, adds them
// in index order, then sets up the query and the graph. The previous mesh is gone even when this
// returns false.
bool NavMesh::Build(const NavGeometry& geometry, const NavMeshSettings& s, std::string* error) {
  impl_ = std::make_unique<Impl>();
  settings_ = s;
  impl_->extents[0] = impl_->extents[2] = 2.0f;
  impl_->extents[1] = s.agentHeight;
  if (geometry.indices.empty()) return Fail(error, "no walkable geometry");

  const auto nv = static_cast<int>(geometry.positions.size());
  const auto nt = static_cast<int>(geometry.indices.size() / 3);
  // Relies on glm::vec3 being three packed floats. Recast takes signed indices, hence the copy
  // into `tris`.
  const auto* verts = reinterpret_cast<const float*>(geometry.positions.data());
  std::vector<int> tris(geometry.indices.begin(), geometry.indices.end());

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  // Each rounding errs against the agent. With 0.2 high and 0.3 wide cells, a height of 1.7
  // becomes 9 cells (8.5 up), a climb of 0.5 becomes 2 (2.5 down) and a radius of 0.4 becomes 2
  // (1.33 up).
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // 12 world units expressed in cells: 48 at a cell size of 0.25.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas in cells: isolated regions under 64 are dropped, and those under 400 are merged into a
  // neighbour where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // The most vertices Detour stores per polygon; it refuses tile data made with more.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  cfg.tileSize = kTileCells;
  // The border must exceed the erosion radius: without real ground beyond the tile's edge, the
  // edge would be eroded like a wall and neighbouring tiles would not meet. A radius of 2 cells
  // gives 5, and a grid 128 + 10 = 138 wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  int gridW = 0;
  int gridH = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gridW, &gridH);
  // Rounds up, so 300 cells need (300 + 127) / 128 = 3 tiles; the max keeps one tile for geometry
  // with no extent along an axis.
  const int tilesX = std::max(1, (gridW + cfg.tileSize - 1) / cfg.tileSize);
  const int tilesY = std::max(1, (gridH + cfg.tileSize - 1) / cfg.tileSize);
  const int tileCount = tilesX * tilesY;
  // Finds the smallest power of two that holds the tiles: 5 tiles take 3 bits, which is room for
  // 8.
  int tileBits = 0;
  while ((1 << tileBits) < tileCount) ++tileBits;
  // Tile and polygon numbers share 22 bits of a reference (see `maxPolys` below), so 14 for tiles
  // leaves 8, or 256 polygons per tile.
  if (tileBits > 14) return Fail(error, "the level is too large for one navigation mesh");

  TileInput in;
  in.verts = verts;
  in.vertCount = nv;
  in.tris = &tris;
  in.base = cfg;
  in.settings = &s;
  // Recast writes only the triangles it finds walkable, so the others need this zero to count as
  // unwalkable.
  in.areas.assign(static_cast<size_t>(nt), 0);
  {
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt,
                            in.areas.data());
  }
  in.bounds.resize(static_cast<size_t>(nt) * 4);
  for (int t = 0; t < nt; ++t) {
    float* bb = &in.bounds[static_cast<size_t>(t) * 4];
    const float* v = &verts[static_cast<ptrdiff_t>(tris[static_cast<size_t>(t) * 3]) * 3];
    bb[0] = bb[2] = v[0];
    bb[1] = bb[3] = v[2];
    for (int k = 1; k < 3; ++k) {
      v = &verts[static_cast<ptrdiff_t>(tris[static_cast<size_t>(t) * 3 + k]) * 3];
      bb[0] = std::min(bb[0], v[0]);
      bb[1] = std::min(bb[1], v[2]);
      bb[2] = std::max(bb[2], v[0]);
      bb[3] = std::max(bb[3], v[2]);
    }
  }

  // Tiles are independent: build them on several threads, then add them in a fixed order so
  // the mesh (and every polygon reference) is the same whichever thread finished first.
  std::vector<TileData> tiles(static_cast<size_t>(tileCount));
  // Each index is handed out once, so each element of `tiles` is written by one thread and needs
  // no lock. Fast threads simply take more tiles.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next++; i < tileCount; i = next++) {
      // Index to tile coordinates, row by row: with 3 tiles across, index 7 is tile (1, 2).
      BuildTile(in, i % tilesX, i / tilesX, tiles[static_cast<size_t>(i)]);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
  const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                 std::min(tileCount, kMaxBuildThreads));
  std::vector<std::thread> threads;
  // Starts at 1 because the calling thread is a worker too.
  for (int w = 1; w < workers; ++w) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads: this one builds the rest
    }
  }
  work();
  // The results may be read only after this; the joins also make the other threads' writes visible
  // here.
  for (std::thread& t : threads) t.join();
  // Goes by tile index, so the error reported is that of the lowest failing tile, whichever thread
  // hit it first.
  for (const TileData& t : tiles) {
    if (t.error) return Fail(error, t.error);
  }

  dtNavMeshParams np{};
  // Origin and tile size must match the squares BuildTile computed, or the tiles would be linked
  // and looked up in the wrong place.
  rcVcopy(np.orig, cfg.bmin);
  np.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
  np.tileHeight = np.tileWidth;
  np.maxTiles = 1 << tileBits;
  // With 32-bit references Detour needs at least 10 bits for the salt, which leaves these 22. For
  // 5 tiles: 3 bits for 8 tiles, 19 for 524288 polygons in each.
  np.maxPolys = 1 << (22 - tileBits);
  impl_->mesh = dtAllocNavMesh();
  if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&np))) {
    impl_ = std::make_unique<Impl>();
    return Fail(error, "could not set up the navigation mesh");
  }
  int added = 0;
  for (TileData& t : tiles) {
    if (!t.data) continue;
    if (dtStatusFailed(impl_->mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      impl_ = std::make_unique<Impl>();
      return Fail(error, "the navigation mesh refused its data");
    }
    // DT_TILE_FREE_DATA makes the mesh free the block, so ~TileData must no longer see it. When
    // addTile fails the block still belongs to `t`.
    t.data = nullptr;  // the mesh owns it now
    ++added;
  }
  if (added == 0) {
    impl_ = std::make_unique<Impl>();
    return Fail(error, "no walkable surface");
  }
  impl_->query = dtAllocNavMeshQuery();
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 4096))) {
    impl_ = std::make_unique<Impl>();
    return Fail(error, "could not set up path queries");
  }
  // Comes last because it reads the links that addTile made between neighbouring tiles.
  impl_->BuildGraph();
  return true;
}

namespace {

constexpr uint32_t kSaveMagic = 0x4e41564du;  // "NAVM"
// Settings and mesh parameters are stored as raw structs, so a change to their layout changes the
// format too and needs a new number here.
constexpr uint32_t kSaveVersion = 1;

// FNV-1a, computed over the payload alone; magic, version and size are compared separately in
// Load.
uint64_t Fnv(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// Appends the object's bytes as they lie in memory, so T must be trivially copyable, and the
// result carries this platform's byte order and padding.
template <typename T>
void Put(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

template <typename T>
bool Take(const std::vector<uint8_t>& in, size_t& at, T* value) {
  // `at` never passes the end, so the subtraction cannot wrap. On failure neither `at` nor
  // `*value` changes.
  if (in.size() - at < sizeof(T)) return false;
  // A copy rather than a cast, because a value may start at an unaligned offset.
  std::memcpy(value, in.data() + at, sizeof(T));
  at += sizeof(T);
  return true;
}

}  // namespace

// Layout: magic, version, payload size, payload checksum, then the payload: the settings, the
// library's mesh parameters, the tile count and each tile as (size, bytes) in slot order.
std::vector<uint8_t> NavMesh::Save() const {
  std::vector<uint8_t> payload;
  if (!impl_->mesh) return payload;
  const dtNavMesh& m = *impl_->mesh;
  Put(payload, settings_);
  Put(payload, *m.getParams());
  // Gathered first because the count is written ahead of the tiles.
  std::vector<const dtMeshTile*> tiles;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (tile && tile->header && tile->dataSize > 0) tiles.push_back(tile);
  }
  Put(payload, static_cast<uint32_t>(tiles.size()));
  for (const dtMeshTile* tile : tiles) {
    Put(payload, static_cast<uint32_t>(tile->dataSize));
    // The tile's whole block, links included; addTile builds the links afresh on loading.
    payload.insert(payload.end(), tile->data, tile->data + tile->dataSize);
  }
  std::vector<uint8_t> out;
  Put(out, kSaveMagic);
  Put(out, kSaveVersion);
  Put(out, static_cast<uint64_t>(payload.size()));
  Put(out, Fnv(payload.data(), payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Rewrites the size and checksum to fit the payload as it now stands. Magic and version stay as
// they are, and input shorter than the header comes back unchanged.
std::vector<uint8_t> NavMesh::Reseal(std::vector<uint8_t> bytes) {
  // 4 + 4 + 8 + 8 = 24 bytes: the size sits at offset 8, the checksum at 16 and the payload at 24.
  constexpr size_t kHeader = 2 * sizeof(uint32_t) + 2 * sizeof(uint64_t);
  if (bytes.size() < kHeader) return bytes;
  const uint64_t size = bytes.size() - kHeader;
  const uint64_t sum = Fnv(bytes.data() + kHeader, bytes.size() - kHeader);
  std::memcpy(bytes.data() + 2 * sizeof(uint32_t), &size, sizeof size);
  std::memcpy(bytes.data() + 2 * sizeof(uint32_t) + sizeof size, &sum, sizeof sum);
  return bytes;
}

// Checks from the outside in: header, size and checksum, then settings and mesh parameters, then
// each tile before the mesh takes it. On failure the object is left without a mesh, and the
// previous one is gone.
bool NavMesh::Load(const std::vector<uint8_t>& bytes, std::string* error) {
  impl_ = std::make_unique<Impl>();
  size_t at = 0;
  uint32_t magic = 0, version = 0;
  uint64_t size = 0, sum = 0;
  if (!Take(bytes, at, &magic) || !Take(bytes, at, &version) || !Take(bytes, at, &size) ||
      !Take(bytes, at, &sum) || magic != kSaveMagic) {
    return Fail(error, "not a saved navigation mesh");
  }
  if (version != kSaveVersion) return Fail(error, "a saved navigation mesh of another version");
  // `at` is 24 here. The size must match the remainder exactly, so extra bytes at the end are
  // refused like missing ones.
  if (size != bytes.size() - at || Fnv(bytes.data() + at, bytes.size() - at) != sum) {
    return Fail(error, "the saved navigation mesh is damaged");
  }
  NavMeshSettings s;
  dtNavMeshParams np{};
  uint32_t tileCount = 0;
  if (!Take(bytes, at, &s) || !Take(bytes, at, &np) || !Take(bytes, at, &tileCount)) {
    return Fail(error, "the saved navigation mesh is damaged");
  }
  std::string wrong;
  // The order matters: `np` has passed its check before maxTiles is cast to unsigned. An empty
  // `wrong` selects the message about the tile count.
  if (!detail::CheckSettings(s, &wrong) || !detail::CheckMeshParams(np, &wrong) ||
      tileCount > static_cast<uint32_t>(np.maxTiles)) {
    return Fail(error,
                "the saved navigation mesh is not one this game makes (" +
                    (wrong.empty() ? std::string("more tiles than it has room for") : wrong) + ")");
  }
  settings_ = s;
  impl_->extents[0] = impl_->extents[2] = 2.0f;
  impl_->extents[1] = s.agentHeight;
  impl_->mesh = dtAllocNavMesh();
  if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&np))) {
    impl_ = std::make_unique<Impl>();
    return Fail(error, "could not set up the navigation mesh");
  }
  for (uint32_t i = 0; i < tileCount; ++i) {
    uint32_t tileSize = 0;
    // The size is held against the bytes that remain before anything is allocated or copied by it.
    if (!Take(bytes, at, &tileSize) || tileSize == 0 || bytes.size() - at < tileSize) {
      impl_ = std::make_unique<Impl>();
      return Fail(error, "the saved navigation mesh is damaged");
    }
    // Must come from dtAlloc, since the mesh releases it with dtFree. Until addTile succeeds the
    // block is still ours, so both failure paths below free it.
    auto* data = static_cast<unsigned char*>(dtAlloc(tileSize, DT_ALLOC_PERM));
    if (!data) {
      impl_ = std::make_unique<Impl>();
      return Fail(error, "out of memory for the navigation mesh");
    }
    std::memcpy(data, bytes.data() + at, tileSize);
    at += tileSize;
    // Comes before addTile, which follows the counts and indices inside the block.
    if (!detail::CheckTile(data, tileSize, np, &wrong)) {
      dtFree(data);
      impl_ = std::make_unique<Impl>();
      return Fail(error, "the saved navigation mesh is not one this game makes (" + wrong + ")");
    }
    if (dtStatusFailed(impl_->mesh->addTile(data, static_cast<int>(tileSize), DT_TILE_FREE_DATA, 0,
                                            nullptr))) {
      dtFree(data);
      impl_ = std::make_unique<Impl>();
      return Fail(error, "the navigation mesh refused its saved data");
    }
  }
  impl_->query = dtAllocNavMeshQuery();
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 4096))) {
    impl_ = std::make_unique<Impl>();
    return Fail(error, "could not set up path queries");
  }
  impl_->BuildGraph();
  return true;
}

// Numbers the polygons of all tiles in one sequence: polygon i of slot t becomes tileFirst[t] + i.
// With 10 polygons in slot 0, none in slot 1 and 5 in slot 2, tileFirst is 0, -1, 10, and polygon
// 3 of slot 2 is 13. `refs`, `outlines` and `order` all use this index.
void NavMesh::Impl::BuildGraph() {
  refs.clear();
  tileFirst.assign(static_cast<size_t>(mesh->getMaxTiles()), -1);
  std::vector<std::vector<glm::vec3>> outlines;
  std::vector<NavGraph::Portal> portals;
  const dtNavMesh& m = *mesh;
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    tileFirst[static_cast<size_t>(t)] = static_cast<int>(refs.size());
    const dtPolyRef base = m.getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      // The polygon number occupies the lowest bits of a reference, so it can be or-ed into the
      // tile's base.
      refs.push_back(base | static_cast<dtPolyRef>(i));
      // Off-mesh connections get an entry as well; skipping them would shift every index after
      // them.
      std::vector<glm::vec3>& outline = outlines.emplace_back();
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* v = &tile->verts[static_cast<size_t>(poly.verts[k]) * 3];
        outline.emplace_back(v[0], v[1], v[2]);
      }
    }
  }
  // Portals in the library's own terms: the link's edge of the polygon left, clamped to the
  // part shared with the neighbour at tile seams; the first link to a neighbour counts.
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const int from = tileFirst[static_cast<size_t>(t)] + i;
      const size_t firstPortal = portals.size();
      // A polygon's links form a list threaded through the tile's link array.
      for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtLink& link = tile->links[k];
        const dtMeshTile* nt = nullptr;
        const dtPoly* np = nullptr;
        if (link.ref == 0 || dtStatusFailed(m.getTileAndPolyByRef(link.ref, &nt, &np)) ||
            np->getType() == DT_POLYTYPE_OFFMESH_CONNECTION ||
            (np->flags & filter.getIncludeFlags()) == 0 ||
            (np->flags & filter.getExcludeFlags()) != 0) {
          continue;
        }
        // Works for neighbours in later slots only because the loop above has already filled
        // `refs` for every tile.
        const int to = Index(link.ref);
        if (to < 0 ||
            std::any_of(portals.begin() + static_cast<ptrdiff_t>(firstPortal), portals.end(),
                        [to](const NavGraph::Portal& p) { return p.to == to; })) {
          continue;
        }
        // Edge k runs from vertex k to the next, wrapping at the end: edge 5 of a hexagon joins
        // vertices 5 and 0.
        const float* v0 = &tile->verts[static_cast<size_t>(poly.verts[link.edge]) * 3];
        const float* v1 =
            &tile->verts[static_cast<size_t>(poly.verts[(link.edge + 1) % poly.vertCount]) * 3];
        NavGraph::Portal& p = portals.emplace_back();
        p.from = from;
        p.to = to;
        p.left = {v0[0], v0[1], v0[2]};
        p.right = {v1[0], v1[1], v1[2]};
        // Side 0xff marks a link inside the tile, which uses the whole edge. At a seam bmin and
        // bmax give the shared part in 255ths: 64 and 191 on an edge from x = 0 to 10 leave 2.51
        // to 7.49.
        if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
          // Both ends are copied first, because p.left is overwritten before p.right is computed
          // from it.
          const glm::vec3 a = p.left;
          const glm::vec3 b = p.right;
          p.left = glm::mix(a, b, static_cast<float>(link.bmin) / 255.0f);
          p.right = glm::mix(a, b, static_cast<float>(link.bmax) / 255.0f);
        }
      }
    }
  }
  graph.Build(outlines, std::move(portals));

  // Point lookups try polygons in the order the library's own lookup meets them: tile by tile,
  // and in a tile in its bounding-volume tree's order. Polygons the filter refuses are left out.
  std::vector<int> order(refs.size(), -1);
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    const int base = tileFirst[static_cast<size_t>(t)];
    // Ranks begin at the tile's first index, so polygons of a lower slot come before those of a
    // higher one. A refused polygon keeps -1, which leaves it out of the locator.
    auto rank = [&](int i, int r) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION ||
          (poly.flags & filter.getIncludeFlags()) == 0 ||
          (poly.flags & filter.getExcludeFlags()) != 0) {
        return;
      }
      order[static_cast<size_t>(base) + static_cast<size_t>(i)] = base + r;
    };
    if (tile->bvTree) {
      int r = 0;
      for (int n = 0; n < tile->header->bvNodeCount; ++n) {
        const int leaf = tile->bvTree[n].i;
        // Inner nodes hold a negative value and are skipped. `r` advances for refused leaves too;
        // the gaps do not matter, since only the order of ranks counts.
        if (leaf >= 0 && leaf < tile->header->polyCount) rank(leaf, r++);
      }
    } else {
      for (int i = 0; i < tile->header->polyCount; ++i) rank(i, i);
    }
  }
  graph.BuildLocator(order);
}

// The inverse of `refs`: tile slot 2, polygon 3 gives 13 in the example at BuildGraph. Comparing
// the whole reference turns away one whose salt is out of date and a polygon number past its
// tile's end, which would land on another tile's entry.
int NavMesh::Impl::Index(dtPolyRef ref) const {
  if (!mesh || ref == 0) return -1;
  unsigned int salt = 0;
  unsigned int it = 0;
  unsigned int ip = 0;
  mesh->decodePolyId(ref, salt, it, ip);
  if (it >= tileFirst.size() || tileFirst[it] < 0) return -1;
  const size_t i = static_cast<size_t>(tileFirst[it]) + ip;
  return i < refs.size() && refs[i] == ref ? static_cast<int>(i) : -1;
}

// Searches from `startRef` to the polygon of `end` and leaves polygons and portals in `found`.
// `goal` is where the path really ends. `partial` is set when the goal polygon was not reached or
// `goal` lies over 5 cm from `target` horizontally: 0.03 off is whole, 0.1 off is partial, and
// height is ignored. False when either polygon is unknown.
bool NavMesh::Impl::Plan(dtPolyRef startRef, const float* startPos, const float* target,
                         const NavLocation& end, float* goal, bool* partial) {
  const glm::vec3 from(startPos[0], startPos[1], startPos[2]);
  const glm::vec3 aim(target[0], target[1], target[2]);
  if (!graph.Search(Index(startRef), from, Index(static_cast<dtPolyRef>(end.polygon)), end.position,
                    aim, found)) {
    return false;
  }
  if (found.reached) {
    dtVcopy(goal, &end.position.x);
  } else {
    // The search ran out of polygons: it ends on the reachable one nearest the target.
    query->closestPointOnPoly(refs[static_cast<size_t>(found.polygons.back())], target, goal,
                              nullptr);
  }
  *partial = !found.reached || dtVdist2DSqr(goal, target) > 0.05f * 0.05f;
  return true;
}

// Plan for callers that want polygon references, start polygon first. Returns how many were
// written, 0 on failure.
int NavMesh::Impl::PlanPath(dtPolyRef startRef, const float* startPos, const float* target,
                            const NavLocation& end, dtPolyRef* path, int maxPath, float* goal,
                            bool* partial) {
  if (maxPath <= 0 || !Plan(startRef, startPos, target, end, goal, partial)) return 0;
  const int n = std::min(maxPath, static_cast<int>(found.polygons.size()));
  for (int i = 0; i < n; ++i)
    path[i] = refs[static_cast<size_t>(found.polygons[static_cast<size_t>(i)])];
  // The buffer cut the path: with 40 polygons and room for 32, the goal moves to the point of
  // path[31] closest to the target, so that `goal` still lies on the last polygon returned.
  if (n < static_cast<int>(found.polygons.size())) {
    query->closestPointOnPoly(path[n - 1], target, goal, nullptr);
    *partial = true;
  }
  return n;
}

namespace {

/// The library's nearest polygon within `ext` (half extents) of `p`; invalid when none.
NavLocation QueryNearest(const NavMesh::Impl& impl, const glm::vec3& p, const float* ext,
                         bool* over = nullptr) {
  NavLocation out;
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a null reference when the box holds no polygon, so both are
  // tested.
  if (dtStatusFailed(impl.query->findNearestPoly(&p.x, ext, &impl.filter, &ref, nearest, over)) ||
      ref == 0) {
    return out;
  }
  out.polygon = ref;
  out.position = {nearest[0], nearest[1], nearest[2]};
  return out;
}

}  // namespace

// Tries three lookups from cheap to costly: the locator's grid, a 1 cm box, then the box the
// caller asked for. A point standing on a polygon keeps its x and z and takes the surface height.
NavLocation NavMesh::Nearest(const glm::vec3& p, float searchRadius) const {
  if (!impl_->query) return {};
  // A point standing on a polygon (within climb height) is its own nearest point; the library
  // would take the first such polygon in its own order, which the locator keeps.
  const float climb = settings_.agentClimb;
  // The shortcuts hold only if the full box contains the small one; otherwise they could return a
  // polygon outside the caller's range.
  if (searchRadius > 0.01f && std::max(settings_.agentHeight, searchRadius) > climb + 0.01f) {
    float height = 0.0f;
    // Locate returns as soon as this accepts, so `height` still belongs to the polygon returned.
    // With a climb of 0.5 and a floor at 1.0, a point at 1.4 is accepted and one at 1.6 refused,
    // which tells stacked floors apart.
    const int poly = impl_->graph.Locate(p, [&](int i) {
      return dtStatusSucceed(
                 impl_->query->getPolyHeight(impl_->refs[static_cast<size_t>(i)], &p.x, &height)) &&
             std::abs(p.y - height) - climb <= 0.0f;
    });
    if (poly >= 0) return {impl_->refs[static_cast<size_t>(poly)], {p.x, height, p.z}};
    // Off every polygon (a point on the mesh's outer edge, say): the library's answer in a 1 cm
    // box. Whatever lies outside the box is at least 1 cm away, so an answer nearer than that
    // is the one the full box would give.
    const float small[3] = {0.01f, climb + 0.01f, 0.01f};
    bool over = false;
    const NavLocation near = QueryNearest(*impl_, p, small, &over);
    if (near.valid()) {
      const glm::vec3 d = p - near.position;
      // Measures as Detour does: over a polygon, the height difference beyond the climb, otherwise
      // the straight distance. At 0.505 above with a climb of 0.5 this gives 0.005, which is
      // taken. The limit sits just under 1 cm to leave room for rounding.
      const float off = over ? std::max(0.0f, std::abs(d.y) - climb) : glm::length(d);
      if (off < 0.0099f) return near;
    }
  }
  const float ext[3] = {searchRadius, std::max(settings_.agentHeight, searchRadius), searchRadius};
  return QueryNearest(*impl_, p, ext);
}

// Nearest by Detour's query alone, without the graph's locator.
NavLocation NavMesh::LibraryNearest(const glm::vec3& p, float searchRadius) const {
  if (!impl_->query) return {};
  // The library prefers the first polygon a point stands on whatever the box size: look in a
  // small box first.
  const float climb = settings_.agentClimb;
  const float small[3] = {0.01f, climb + 0.01f, 0.01f};
  bool over = false;
  if (searchRadius > small[0] && std::max(settings_.agentHeight, searchRadius) > small[1]) {
    const NavLocation on = QueryNearest(*impl_, p, small, &over);
    // Taken only if the point is over the polygon and within climb height; anything else is left
    // to the full box.
    if (on.valid() && over && std::abs(p.y - on.position.y) - climb <= 0.0f) return on;
  }
  const float ext[3] = {searchRadius, std::max(settings_.agentHeight, searchRadius), searchRadius};
  return QueryNearest(*impl_, p, ext);
}

// Snaps both ends to the mesh, plans between them and pulls the corridor taut into corner points.
// Empty when either end finds no polygon.
std::vector<glm::vec3> NavMesh::FindPath(const glm::vec3& from, const glm::vec3& to,
                                         bool* partial) const {
  std::vector<glm::vec3> corners;
  if (partial) *partial = false;
  const NavLocation start = Nearest(from);
  if (!start.valid()) return corners;
  NavLocation end = Nearest(to);
  // A goal far off the mesh gets a second, wide try, so the path can at least approach it; the
  // start gets none.
  if (!end.valid()) end = Nearest(to, 50.0f);
  if (!end.valid()) return corners;

  glm::vec3 goal;
  bool cut = false;
  // Passes the point asked for besides the snapped `end`, so that `cut` also reports a goal that
  // had to be moved.
  if (!impl_->Plan(static_cast<dtPolyRef>(start.polygon), &start.position.x, &to.x, end, &goal.x,
                   &cut)) {
    return corners;
  }
  if (partial) *partial = cut;
  // Has to follow Plan directly, as `found` holds only the latest search.
  impl_->graph.StringPull(start.position, goal, impl_->found.portals, corners);
  return corners;
}

// Infinity stands for no path, so such a target loses any comparison for the shortest. A partial
// path counts up to where it ends.
float NavMesh::PathLength(const glm::vec3& from, const glm::vec3& to) const {
  const std::vector<glm::vec3> c = FindPath(from, to);
  if (c.empty()) return std::numeric_limits<float>::infinity();
  float len = 0.0f;
  for (size_t i = 1; i < c.size(); ++i) len += glm::length(c[i] - c[i - 1]);
  return len;
}

// Three points per triangle, taken from the detail mesh, which follows the ground more closely
// than the flat polygons.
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
        // Four bytes per triangle: three vertex numbers and a byte of edge flags, unused here.
        const unsigned char* tri = &tile->detailTris[(static_cast<size_t>(pd.triBase) + j) * 4];
        for (int k = 0; k < 3; ++k) {
          // Numbers below vertCount mean the polygon's own vertices, the rest its extra detail
          // vertices: with 5 vertices, number 7 is detail vertex vertBase + 2.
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
