#include "engine/nav/NavMeshBuilder.h"

#include <chrono>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {
constexpr size_t kMaxCachedBuilds = 8;

void Collect(const GameObject& go, NavGeometry& out) {
  if (!go.activeInHierarchy() || go.isDestroying()) return;
  if (go.isStatic()) {
    for (MeshRenderer* r : go.GetComponents<MeshRenderer>()) {
      if (const Mesh* m = r->mesh.get()) {
        out.Append(m->positions, m->indices, go.transform().localToWorldMatrix());
      }
    }
  }
  for (const Transform* child : go.transform().children()) Collect(child->gameObject(), out);
}
}  // namespace

NavMeshBuilder& NavMeshBuilder::Of(Engine& engine) {
  NavMeshBuilder& b = engine.Singleton<NavMeshBuilder>();
  b.engine_ = &engine;
  return b;
}

NavGeometry NavMeshBuilder::GatherStaticGeometry(Scene& scene) {
  NavGeometry g;
  for (const GameObject* root : scene.rootObjects()) Collect(*root, g);
  return g;
}

const std::shared_ptr<const NavMesh>& NavMeshBuilder::mesh() {
  Scene* active = engine_ ? &engine_->activeScene() : nullptr;
  if (!mesh_ || dirty_ || active != scene_) {
    const auto t0 = std::chrono::steady_clock::now();
    dirty_ = false;
    scene_ = active;
    NavGeometry geometry;
    if (active) geometry = GatherStaticGeometry(*active);
    const uint64_t key = geometry.Hash() ^ std::hash<float>{}(settings.cellSize) ^
                         (std::hash<float>{}(settings.agentRadius) << 1) ^
                         (std::hash<float>{}(settings.agentHeight) << 2) ^
                         (std::hash<float>{}(settings.agentClimb) << 3) ^
                         (std::hash<float>{}(settings.maxSlopeDegrees) << 4) ^
                         (std::hash<float>{}(settings.cellHeight) << 5);
    auto it = cache_.find(key);
    lastCached_ = it != cache_.end();
    if (lastCached_) {
      mesh_ = it->second;
    } else {
      auto built = std::make_shared<NavMesh>();
      std::string error;
      if (!built->Build(geometry, settings, &error) && !geometry.indices.empty() && engine_) {
        engine_->log().Warning("navigation mesh of scene '" + (active ? active->name() : "") +
                               "': " + error + "; agents stay off the mesh");
      }
      if (cache_.size() >= kMaxCachedBuilds) cache_.clear();
      cache_[key] = built;
      mesh_ = std::move(built);
    }
    lastBuildMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  return mesh_;
}

}  // namespace engine
