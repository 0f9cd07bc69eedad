#pragma once

// Library side of NavMesh, shared by the nav module's .cpp files only; game code never
// includes it.

#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/NavGraph.h"
#include "engine/nav/NavMesh.h"

namespace engine {

struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  /// Half extents of the box searched for the nearest polygon.
  float extents[3] = {2.0f, 2.0f, 2.0f};

  /// The mesh's polygons and portals for path searches (built with the mesh), each polygon's
  /// reference, and the first graph index of each tile's polygons (-1: no tile).
  NavGraph graph;
  std::vector<dtPolyRef> refs;
  std::vector<int> tileFirst;
  /// The last Plan's result, reused so planning does not allocate.
  NavGraph::Path found;

  /// Fills graph, refs and tileFirst from the mesh.
  void BuildGraph();
  /// Graph index of a polygon; -1 when it is not on the mesh.
  int Index(dtPolyRef ref) const;

  /// Plans from (startRef, startPos) toward `target` (whose nearest mesh point is `end`) into
  /// `found`. When the target cannot be reached, the path leads to the reachable point nearest
  /// it (horizontally). Fills `goal` (the path's last point) and `partial`; false: no path.
  bool Plan(dtPolyRef startRef, const float* startPos, const float* target, const NavLocation& end,
            float* goal, bool* partial);
  /// Plan, with the path's polygons copied to `path`. A path longer than `maxPath` is cut
  /// there (and partial). Returns the polygon count (0: no path).
  int PlanPath(dtPolyRef startRef, const float* startPos, const float* target,
               const NavLocation& end, dtPolyRef* path, int maxPath, float* goal, bool* partial);

  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

}  // namespace engine
