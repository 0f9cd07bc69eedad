#include "engine/nav/NavMeshBuilder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {
constexpr size_t kMaxCachedBuilds = 8;
/// Part of every build's key: raise it whenever the way a mesh is built from its geometry
/// changes, so that meshes kept on disk by an older build of the game are not taken.
constexpr uint64_t kBuildRecipe = 1;

std::string CacheFile(const std::string& dir, uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof name, "nav-%016llx.bin", static_cast<unsigned long long>(key));
  return (std::filesystem::path(dir) / name).string();
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Writes next to the file and renames over it, so a reader never sees half a file.
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string part = path + ".part";
  bool written = false;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();  // the last bytes reach the file here, and a full disk says so here
    written = !out.fail();
  }
  if (written) std::filesystem::rename(part, path, ec);
  if (!written || ec) {
    std::filesystem::remove(part, ec);  // never leave half a file behind
    return false;
  }
  return true;
}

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
                         (std::hash<float>{}(settings.cellHeight) << 5) ^ (kBuildRecipe << 48);
    auto it = cache_.find(key);
    lastCached_ = it != cache_.end();
    lastLoaded_ = false;
    if (lastCached_) {
      mesh_ = it->second;
    } else {
      auto built = std::make_shared<NavMesh>();
      std::string error;
      const std::string file =
          cacheDir.empty() || geometry.indices.empty() ? std::string() : CacheFile(cacheDir, key);
      if (!file.empty()) {
        const std::vector<uint8_t> saved = ReadAll(file);
        lastLoaded_ = !saved.empty() && built->Load(saved, &error);
        if (!saved.empty() && !lastLoaded_ && engine_) {
          engine_->log().Warning("navigation mesh cache '" + file + "': " + error +
                                 "; building it again");
        }
      }
      if (!lastLoaded_) {
        if (!built->Build(geometry, settings, &error) && !geometry.indices.empty() && engine_) {
          engine_->log().Warning("navigation mesh of scene '" + (active ? active->name() : "") +
                                 "': " + error + "; agents stay off the mesh");
        } else if (!file.empty() && !built->empty() && !WriteAll(file, built->Save()) && engine_) {
          engine_->log().Warning("navigation mesh cache '" + file + "' could not be written");
        }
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
