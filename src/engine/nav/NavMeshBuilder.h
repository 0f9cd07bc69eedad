#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/nav/NavMesh.h"

namespace engine {

class Engine;
class Scene;

/// Where the current mesh of a NavMeshBuilder came from.
enum class NavMeshSource {
  None,      ///< no mesh asked for yet
  Memory,    ///< a build kept in memory this launch
  Prebuilt,  ///< a file in prebuiltDir, made when the game was built
  Cache,     ///< a file in cacheDir, kept by an earlier launch
  Built,     ///< built now (also an empty mesh, or a build that failed)
};

/// The navigation mesh of one engine (NavMeshBuilder::Of(engine)). Built from the walkable
/// static geometry of the active scene — active objects marked static with a MeshRenderer, in
/// world space — the first time it is needed after a scene load or after Rebuild(). Builds are
/// kept in memory by a hash of their input triangles, so returning to a level or rebuilding
/// unchanged content costs a gather and a hash, not a build.
class NavMeshBuilder {
 public:
  static NavMeshBuilder& Of(Engine& engine);

  /// Sizes used for the next build (a change takes effect on the next Rebuild()).
  NavMeshSettings settings;
  /// A folder of meshes made when the game was built (greasepaint_navmesh), looked in first:
  /// a file there for the key of the geometry is loaded, with every check of a cached file,
  /// instead of built. Empty: none.
  std::string prebuiltDir;
  /// A folder where builds are also kept across launches (empty: in memory only). A build found
  /// there is loaded instead of built; a damaged or unreadable file is built again and replaced.
  std::string cacheDir;

  /// The current mesh, built now when the active scene changed or Rebuild() was asked for.
  /// Never null; empty when the scene has no walkable static geometry.
  const std::shared_ptr<const NavMesh>& mesh();
  /// Marks the mesh stale: call after activating or deactivating level content; the next
  /// mesh() gathers the geometry again.
  void Rebuild() { dirty_ = true; }

  /// Static walkable triangles of the active scene's active objects, in world space.
  static NavGeometry GatherStaticGeometry(Scene& scene);
  /// The name of the file that keeps the mesh of `key` in prebuiltDir and cacheDir.
  static std::string FileName(uint64_t key);

  /// Key of the current mesh (hash of its input triangles, the settings and the way meshes are
  /// built); 0 before the first mesh().
  uint64_t key() const { return key_; }
  /// Milliseconds the last mesh() that rebuilt spent (gather + hash + build or cache hit).
  double lastBuildMilliseconds() const { return lastBuildMs_; }
  NavMeshSource lastSource() const { return lastSource_; }
  bool lastBuildWasCached() const { return lastSource_ == NavMeshSource::Memory; }
  /// Whether the last mesh() that rebuilt loaded its mesh from cacheDir.
  bool lastBuildWasLoaded() const { return lastSource_ == NavMeshSource::Cache; }
  bool lastBuildWasPrebuilt() const { return lastSource_ == NavMeshSource::Prebuilt; }
  /// Drops every kept build (the current mesh stays).
  void ClearCache() { cache_.clear(); }

 private:
  /// The mesh of `geometry` from the first of prebuiltDir, cacheDir or a build that has it.
  std::shared_ptr<NavMesh> Obtain(const NavGeometry& geometry, uint64_t key, const Scene* scene);
  /// Loads the file that keeps `key` in `dir` into `into`; false when there is none, and (with
  /// one warning: "<what> '<file>': <why>; <instead>") when the file is refused.
  bool LoadKept(NavMesh& into, const std::string& dir, uint64_t key, const char* what,
                const char* instead);
  void Warn(const std::string& line) const;

  Engine* engine_ = nullptr;
  std::shared_ptr<const NavMesh> mesh_;
  const Scene* scene_ = nullptr;
  bool dirty_ = true;
  uint64_t key_ = 0;
  double lastBuildMs_ = 0.0;
  NavMeshSource lastSource_ = NavMeshSource::None;
  std::unordered_map<uint64_t, std::shared_ptr<const NavMesh>> cache_;
};

}  // namespace engine
