/*
 * Decides whether navigation data may go to Detour, through three checks that return false at the
 * first broken rule and put the reason in `why`. CheckMeshParams bounds the grid, and CheckTile
 * compares a tile with those same parameters. CheckTile works in stages: header fields, array
 * offsets computed from them, the contents of the arrays, then the tile's place in the grid. The
 * order matters, because each stage reads memory or uses indexes that earlier stages have bounded.
 */
#include "engine/nav/NavTileCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine::detail {

namespace {

/// Counts above these are not a level of this game (its biggest tiles hold a few hundred).
constexpr int kMaxCount = 1 << 16;
/// World coordinates stay well inside this (the levels span a few hundred metres).
constexpr float kMaxCoordinate = 1.0e5f;
/// Detail vertices may stand a little outside the tile's box (the detail mesh follows the
/// ground), polygon vertices not at all beyond rounding.
constexpr float kSlack = 1.0f;

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

bool Finite(float v) {
  return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

bool InRange(float v, float lo, float hi) {
  return std::isfinite(v) && v >= lo && v <= hi;
}

size_t Align4(size_t n) {
  return (n + 3) & ~size_t{3};
}

bool Inside(const float* v, const float* bmin, const float* bmax, float slack) {
  for (int k = 0; k < 3; ++k) {
    // Finite comes first because a NaN compares false with both limits and would otherwise count
    // as inside.
    if (!Finite(v[k]) || v[k] < bmin[k] - slack || v[k] > bmax[k] + slack) return false;
  }
  return true;
}

}  // namespace

bool CheckSettings(const NavMeshSettings& s, std::string* why) {
  if (!InRange(s.agentRadius, 0.0f, 10.0f) || !InRange(s.agentHeight, 0.01f, 10.0f) ||
      !InRange(s.agentClimb, 0.0f, 10.0f) || !InRange(s.maxSlopeDegrees, 0.0f, 90.0f) ||
      !InRange(s.cellSize, 0.01f, 10.0f) || !InRange(s.cellHeight, 0.01f, 10.0f)) {
    return Fail(why, "its agent settings are out of range");
  }
  return true;
}

bool CheckMeshParams(const dtNavMeshParams& p, std::string* why) {
  for (float o : p.orig) {
    if (!Finite(o)) return Fail(why, "its origin is not a finite point");
  }
  if (!InRange(p.tileWidth, 0.01f, kMaxCoordinate) ||
      !InRange(p.tileHeight, 0.01f, kMaxCoordinate)) {
    return Fail(why, "its tile size is out of range");
  }
  if (p.maxTiles < 1 || p.maxTiles > (1 << 12) || p.maxPolys < 1 || p.maxPolys > (1 << 22)) {
    return Fail(why, "its tile and polygon counts are out of range");
  }
  // Bits needed to number n things, the smallest b with 2^b >= n: 100 gives 7 and 128 also gives
  // 7. So 100 tiles and 4096 polygons need 7 + 12 = 19 bits and pass, while 4096 of each need 24
  // and are refused.
  const auto bits = [](int n) {
    int b = 0;
    while ((1 << b) < n) ++b;
    return b;
  };
  if (bits(p.maxTiles) + bits(p.maxPolys) > 22) {  // Detour needs 10 salt bits of 32
    return Fail(why, "its polygon references would not fit");
  }
  return true;
}

bool CheckTile(const unsigned char* data, size_t size, const dtNavMeshParams& p, std::string* why) {
  // The header is read in place, so all its bytes must be there before a field is looked at.
  if (size < sizeof(dtMeshHeader)) return Fail(why, "a tile is shorter than its header");
  const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
  if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION) {
    return Fail(why, "a tile is of another format");
  }
  // A negative count would turn huge in the size_t casts below; the upper limit keeps the summed
  // sizes far from overflow.
  for (int c : {h->polyCount, h->vertCount, h->maxLinkCount, h->detailMeshCount, h->detailVertCount,
                h->detailTriCount, h->bvNodeCount, h->offMeshConCount}) {
    if (c < 0 || c > kMaxCount) return Fail(why, "a tile's counts are out of range");
  }
  // Ground polygons come first and off-mesh connections last, so 10 polygons with 2 connections
  // need an offMeshBase of 8. Each ground polygon also needs the detail mesh of the same index,
  // which the detail loop below relies on.
  if (h->polyCount > p.maxPolys || h->maxLinkCount < 1 || h->offMeshConCount > h->polyCount ||
      h->offMeshBase != h->polyCount - h->offMeshConCount || h->detailMeshCount < h->offMeshBase) {
    return Fail(why, "a tile's counts do not agree");
  }
  if (std::abs(h->x) > (1 << 20) || std::abs(h->y) > (1 << 20) || h->layer < 0 || h->layer > 255) {
    return Fail(why, "a tile's place is out of range");
  }
  for (int k = 0; k < 3; ++k) {
    if (!Finite(h->bmin[k]) || !Finite(h->bmax[k]) || h->bmin[k] > h->bmax[k]) {
      return Fail(why, "a tile's bounds are not a box");
    }
  }
  if (!InRange(h->walkableHeight, 0.0f, 100.0f) || !InRange(h->walkableRadius, 0.0f, 100.0f) ||
      !InRange(h->walkableClimb, 0.0f, 100.0f) ||
      (h->bvNodeCount > 0 && !InRange(h->bvQuantFactor, 1e-6f, 1e6f))) {
    return Fail(why, "a tile's agent values are out of range");
  }

  // The layout Detour reads the tile in (dtNavMesh::addTile): every part rounded up to 4 bytes.
  const size_t n = static_cast<size_t>(1);
  // `at` runs through the parts in their stored order, and a start is kept for each part examined
  // later. Links only take up room: their contents are not looked at.
  size_t at = Align4(sizeof(dtMeshHeader));
  const size_t vertsAt = at;
  at += Align4(sizeof(float) * 3 * static_cast<size_t>(h->vertCount));
  const size_t polysAt = at;
  at += Align4(sizeof(dtPoly) * static_cast<size_t>(h->polyCount));
  at += Align4(sizeof(dtLink) * static_cast<size_t>(h->maxLinkCount));
  const size_t detailMeshesAt = at;
  at += Align4(sizeof(dtPolyDetail) * static_cast<size_t>(h->detailMeshCount));
  const size_t detailVertsAt = at;
  at += Align4(sizeof(float) * 3 * static_cast<size_t>(h->detailVertCount));
  const size_t detailTrisAt = at;
  at += Align4(n * 4 * static_cast<size_t>(h->detailTriCount));
  const size_t bvAt = at;
  at += Align4(sizeof(dtBVNode) * static_cast<size_t>(h->bvNodeCount));
  const size_t offMeshAt = at;
  at += Align4(sizeof(dtOffMeshConnection) * static_cast<size_t>(h->offMeshConCount));
  // The match must be exact. From here on each array is known to end inside `data`, which the
  // casts and loops below depend on.
  if (at != size) return Fail(why, "a tile's size does not match its counts");

  const auto* verts = reinterpret_cast<const float*>(data + vertsAt);
  for (int i = 0; i < h->vertCount; ++i) {
    if (!Inside(&verts[static_cast<size_t>(i) * 3], h->bmin, h->bmax, 0.01f)) {
      return Fail(why, "a tile's vertex lies outside it");
    }
  }
  const auto* polys = reinterpret_cast<const dtPoly*>(data + polysAt);
  for (int i = 0; i < h->polyCount; ++i) {
    const dtPoly& poly = polys[i];
    const bool offMesh = i >= h->offMeshBase;
    const unsigned char type = poly.getType();
    if (type != (offMesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND)) {
      return Fail(why, "a tile's polygon is of the wrong kind");
    }
    if (offMesh ? poly.vertCount != 2
                : (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)) {
      return Fail(why, "a tile's polygon has a wrong number of corners");
    }
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h->vertCount)
        return Fail(why, "a tile's polygon names a missing vertex");
      // 0 means no neighbour in this tile; otherwise the value is the neighbour's index plus one,
      // so 5 names polygon 4 and needs a polyCount of at least 5. With DT_EXT_LINK set, the low
      // byte is instead the tile side the edge connects through, 0 to 7, or 0xff for none.
      const unsigned short nei = poly.neis[j];
      if (nei & DT_EXT_LINK) {
        const int side = nei & 0xff;
        if (side > 7 && side != 0xff) return Fail(why, "a tile's polygon links to no side");
      } else if (nei != 0 && nei - 1 >= h->polyCount) {
        return Fail(why, "a tile's polygon names a missing neighbour");
      }
    }
  }
  const auto* details = reinterpret_cast<const dtPolyDetail*>(data + detailMeshesAt);
  const auto* detailVerts = reinterpret_cast<const float*>(data + detailVertsAt);
  const auto* detailTris = data + detailTrisAt;
  for (int i = 0; i < h->detailVertCount; ++i) {
    if (!Inside(&detailVerts[static_cast<size_t>(i) * 3], h->bmin, h->bmax, kSlack)) {
      return Fail(why, "a tile's detail vertex lies outside it");
    }
  }
  for (int i = 0; i < h->detailMeshCount; ++i) {
    const dtPolyDetail& d = details[i];
    // The bases are 32-bit, so the sums are made in 64 bits: a vertBase of 4294967295 plus 1 would
    // otherwise wrap to 0 and pass.
    if (uint64_t{d.vertBase} + d.vertCount > static_cast<uint64_t>(h->detailVertCount) ||
        uint64_t{d.triBase} + d.triCount > static_cast<uint64_t>(h->detailTriCount)) {
      return Fail(why, "a tile's detail mesh runs past its arrays");
    }
    // detailMeshCount may exceed the number of ground polygons, so this also keeps polys[i] below
    // in range.
    if (i >= h->offMeshBase) continue;
    // Detour's nearest-point search walks a polygon's detail triangles and their edges on the
    // polygon's outline, and reads a null point when there are none.
    const int corners = polys[i].vertCount + d.vertCount;
    bool outline = false;
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = &detailTris[(static_cast<size_t>(d.triBase) + t) * 4];
      // Numbers below the polygon's vertCount name its own corners and the rest its detail
      // vertices: 4 corners and 2 detail vertices allow 0 to 5.
      if (tri[0] >= corners || tri[1] >= corners || tri[2] >= corners) {
        return Fail(why, "a tile's detail triangle names a missing corner");
      }
      // The fourth byte holds two flag bits per edge, edge 0 lowest, so a value of 4 marks edge 1
      // alone. One marked edge is enough, and a polygon with no triangles leaves `outline` false
      // and is refused.
      for (int edge = 0; edge < 3; ++edge) {
        outline = outline || ((tri[3] >> (edge * 2)) & DT_DETAIL_EDGE_BOUNDARY) != 0;
      }
    }
    if (!outline) return Fail(why, "a tile's polygon has no detail triangle on its outline");
  }
  const auto* nodes = reinterpret_cast<const dtBVNode*>(data + bvAt);
  for (int i = 0; i < h->bvNodeCount; ++i) {
    // A leaf holds a ground polygon's index; a negative value is the number of nodes to skip when
    // the box is missed. The skip may land at most one past the last node: of 10 nodes, node 7 may
    // hold -3 but not -4. The smallest int is caught first because negating it overflows.
    const int index = nodes[i].i;
    if (index >= 0 ? index >= h->offMeshBase
                   : (index == std::numeric_limits<int>::min() || -index > h->bvNodeCount - i)) {
      return Fail(why, "a tile's search tree points outside it");
    }
  }
  const auto* cons = reinterpret_cast<const dtOffMeshConnection*>(data + offMeshAt);
  for (int i = 0; i < h->offMeshConCount; ++i) {
    const dtOffMeshConnection& c = cons[i];
    if (c.poly < h->offMeshBase || c.poly >= h->polyCount || (c.side > 7 && c.side != 0xff) ||
        !InRange(c.rad, 0.0f, 100.0f)) {
      return Fail(why, "a tile's off-mesh link is wrong");
    }
    for (float v : c.pos) {
      if (!Finite(v)) return Fail(why, "a tile's off-mesh link is not finite");
    }
  }
  // The tile must stand where the mesh's grid puts it.
  const float x0 = p.orig[0] + static_cast<float>(h->x) * p.tileWidth;
  const float z0 = p.orig[2] + static_cast<float>(h->y) * p.tileHeight;
  // The box may overhang its grid cell by one tile on each side: with origin 0, tile width 10 and
  // x of 2, x0 is 20 and the box must lie within 10 to 40. The header's y counts along world z.
  if (h->bmin[0] < x0 - p.tileWidth || h->bmax[0] > x0 + 2.0f * p.tileWidth ||
      h->bmin[2] < z0 - p.tileHeight || h->bmax[2] > z0 + 2.0f * p.tileHeight) {
    return Fail(why, "a tile lies outside its place in the mesh");
  }
  return true;
}

}  // namespace engine::detail
