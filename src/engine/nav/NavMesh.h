#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// Sizes of the agent the mesh is built for, and the voxel grid that samples the geometry.
struct NavMeshSettings {
  float agentRadius = 0.3f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;  ///< highest step walked up or down
  float maxSlopeDegrees = 45.0f;
  float cellSize = 0.3f;    ///< horizontal voxel size
  float cellHeight = 0.1f;  ///< vertical voxel size
  bool operator==(const NavMeshSettings&) const = default;
};

/// Triangles in world space, three indices per triangle.
struct NavGeometry {
  std::vector<glm::vec3> positions;
  std::vector<uint32_t> indices;
  /// Adds `mesh`-like data moved by `localToWorld`.
  void Append(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx,
              const glm::mat4& localToWorld);
  /// Stable over identical contents; keys the build cache.
  uint64_t Hash() const;
};

/// A polygon on the mesh with a point on it; ref 0 means "not on the mesh".
struct NavLocation {
  uint64_t polygon = 0;
  glm::vec3 position{0.0f};
  bool valid() const { return polygon != 0; }
};

/// A built navigation mesh and its queries. Immutable once built; queries from one thread.
class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  /// Builds from walkable geometry; false (with `error` filled) when nothing walkable was found
  /// or the library refused the data. An empty mesh answers every query with "not on the mesh".
  bool Build(const NavGeometry& geometry, const NavMeshSettings& settings, std::string* error);
  /// The built mesh as bytes (settings and the library's tiles, with a checksum); empty for an
  /// empty mesh. Load of these bytes gives a mesh that answers every query the same.
  std::vector<uint8_t> Save() const;
  /// Takes a mesh saved by Save; false (and an empty mesh) for bytes that are cut short, damaged,
  /// from another format version or that the library refuses.
  bool Load(const std::vector<uint8_t>& bytes, std::string* error);
  /// Saved bytes with their size and checksum made to match their payload again: for tools,
  /// tests and the loader's fuzz target, which change a payload and must still reach the checks
  /// behind the checksum. Bytes too short for the header come back unchanged.
  static std::vector<uint8_t> Reseal(std::vector<uint8_t> bytes);
  bool empty() const;
  const NavMeshSettings& settings() const { return settings_; }
  size_t polygonCount() const;

  /// The closest point on the mesh within `searchRadius` horizontally (and the agent height
  /// vertically) of `p`; invalid when none.
  NavLocation Nearest(const glm::vec3& p, float searchRadius = 2.0f) const;
  /// Nearest, answered by the library's lookup alone. A point standing on the mesh is found
  /// through a grid of our own in Nearest; this slower answer is the one it must match.
  NavLocation LibraryNearest(const glm::vec3& p, float searchRadius = 2.0f) const;
  /// Corner points of the shortest path from `from` to `to`, both ends included. When `to`
  /// cannot be reached the path ends at the reachable point closest to it and `partial` is set.
  /// Empty when `from` is off the mesh.
  std::vector<glm::vec3> FindPath(const glm::vec3& from, const glm::vec3& to,
                                  bool* partial = nullptr) const;
  /// Length of FindPath's corners; infinity when there is no path.
  float PathLength(const glm::vec3& from, const glm::vec3& to) const;

  /// Every triangle of the walkable surface (three points each), for debug overlays.
  std::vector<glm::vec3> DebugTriangles() const;

  /// Library objects for the agents (NavMeshAgent.cpp only).
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  NavMeshSettings settings_;
};

}  // namespace engine
