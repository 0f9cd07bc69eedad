#pragma once

// Library side of NavMesh, shared by the nav module's .cpp files only; game code never
// includes it.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"

namespace engine {

struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  /// Half extents of the box searched for the nearest polygon.
  float extents[3] = {2.0f, 2.0f, 2.0f};

  /// Path polygons from (startRef, startPos) toward `target` (whose nearest mesh point is
  /// `end`). When the target cannot be reached, the path leads to the reachable point nearest
  /// it (horizontally). Returns the polygon count (0: no path) and fills `goal` and `partial`.
  int PlanPath(dtPolyRef startRef, const float* startPos, const float* target,
               const NavLocation& end, dtPolyRef* path, int maxPath, float* goal,
               bool* partial) const;

  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

}  // namespace engine
