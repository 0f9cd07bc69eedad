#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/nav/NavMesh.h"

namespace engine {

class Engine;
class Scene;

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

  /// Milliseconds the last mesh() that rebuilt spent (gather + hash + build or cache hit).
  double lastBuildMilliseconds() const { return lastBuildMs_; }
  bool lastBuildWasCached() const { return lastCached_; }
  /// Whether the last mesh() that rebuilt loaded its mesh from cacheDir.
  bool lastBuildWasLoaded() const { return lastLoaded_; }
  /// Drops every kept build (the current mesh stays).
  void ClearCache() { cache_.clear(); }

 private:
  Engine* engine_ = nullptr;
  std::shared_ptr<const NavMesh> mesh_;
  const Scene* scene_ = nullptr;
  bool dirty_ = true;
  double lastBuildMs_ = 0.0;
  bool lastCached_ = false;
  bool lastLoaded_ = false;
  std::unordered_map<uint64_t, std::shared_ptr<const NavMesh>> cache_;
};

}  // namespace engine
