/*
 * Supplies the navigation mesh for the active scene, doing the work only when someone asks for it.
 * The scene's static triangles and the settings are hashed into one key, and that key is looked up
 * in memory, then in the prebuilt directory, then in the disk cache, before a mesh is built. A
 * newly built mesh is written to the disk cache under the same key. Problems with kept files are
 * logged and the next source is tried, so callers still get a mesh object, possibly an empty one.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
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
/// A kept mesh on disk: this mark, the key it was made for, then NavMesh::Save's bytes.
constexpr uint32_t kKeptMagic = 0x4b56414eu;  // "NAVK"
// 12 bytes, copied field by field; a struct of the same two members would usually be padded to 16.
constexpr size_t kKeptHeader = sizeof(uint32_t) + sizeof(uint64_t);

// A missing file and an empty one both give an empty result, which LoadKept takes as nothing kept
// and passes over without a warning.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> KeptBytes(uint64_t key, const std::vector<uint8_t>& saved) {
  std::vector<uint8_t> out(kKeptHeader);
  std::memcpy(out.data(), &kKeptMagic, sizeof kKeptMagic);
  std::memcpy(out.data() + sizeof kKeptMagic, &key, sizeof key);
  out.insert(out.end(), saved.begin(), saved.end());
  return out;
}

/// Writes next to the file and renames over it, so a reader never sees half a file.
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error is not checked here, because a missing directory makes the stream below fail, and
  // rename sets `ec` afresh.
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
  // The stream has to be closed by now, since Windows may refuse to rename a file that is still
  // open.
  if (written) std::filesystem::rename(part, path, ec);
  if (!written || ec) {
    std::filesystem::remove(part, ec);  // never leave half a file behind
    return false;
  }
  return true;
}

// The shifts keep equal values in different fields from cancelling: the default cellSize and
// agentRadius are both 0.3, and their plain XOR would be 0. A new setting that affects the build
// must be added here. std::hash can differ between standard libraries, so a kept file is found
// only by a program that hashes floats the same way.
uint64_t KeyOf(const NavGeometry& geometry, const NavMeshSettings& s) {
  return geometry.Hash() ^ std::hash<float>{}(s.cellSize) ^
         (std::hash<float>{}(s.agentRadius) << 1) ^ (std::hash<float>{}(s.agentHeight) << 2) ^
         (std::hash<float>{}(s.agentClimb) << 3) ^ (std::hash<float>{}(s.maxSlopeDegrees) << 4) ^
         (std::hash<float>{}(s.cellHeight) << 5) ^ (kBuildRecipe << 48);
}

// An inactive or dying object drops its whole subtree, while an active one that is not static adds
// no triangles but still has its children visited.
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

// The key is padded to 16 hex digits, so 0x1f gives nav-000000000000001f.bin; that is 24
// characters and fits the buffer.
std::string NavMeshBuilder::FileName(uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof name, "nav-%016llx.bin", static_cast<unsigned long long>(key));
  return name;
}

// Returns a reference to the member, which a later rebuild repoints; keep a copy of the pointer to
// hold on to one mesh. Edits to geometry or settings are not detected here, only dirty_ or a
// change of scene.
const std::shared_ptr<const NavMesh>& NavMeshBuilder::mesh() {
  Scene* active = engine_ ? &engine_->activeScene() : nullptr;
  if (!mesh_ || dirty_ || active != scene_) {
    const auto t0 = std::chrono::steady_clock::now();
    dirty_ = false;
    scene_ = active;
    NavGeometry geometry;
    if (active) geometry = GatherStaticGeometry(*active);
    key_ = KeyOf(geometry, settings);
    // A rebuild request that finds the same geometry and settings here gets the same pointer back,
    // so agents comparing pointers keep their corridors.
    if (auto it = cache_.find(key_); it != cache_.end()) {
      lastSource_ = NavMeshSource::Memory;
      mesh_ = it->second;
    } else {
      std::shared_ptr<NavMesh> obtained = Obtain(geometry, key_, active);
      // All entries go at once when the cache is full. Meshes still in use survive through the
      // shared pointers of their holders.
      if (cache_.size() >= kMaxCachedBuilds) cache_.clear();
      // Empty meshes from failed builds are stored too, so asking again for the same scene does
      // not repeat the build and its warning.
      cache_[key_] = obtained;
      mesh_ = std::move(obtained);
    }
    lastBuildMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  return mesh_;
}

std::shared_ptr<NavMesh> NavMeshBuilder::Obtain(const NavGeometry& geometry, uint64_t key,
                                                const Scene* scene) {
  auto mesh = std::make_shared<NavMesh>();
  // Without triangles there is nothing to look up on disk, and the failed build below stays
  // silent, as a scene may simply have no static geometry.
  const bool walkable = !geometry.indices.empty();
  if (walkable && LoadKept(*mesh, prebuiltDir, key, "prebuilt navigation mesh", "not used")) {
    lastSource_ = NavMeshSource::Prebuilt;
    return mesh;
  }
  if (walkable && LoadKept(*mesh, cacheDir, key, "navigation mesh cache", "building it again")) {
    lastSource_ = NavMeshSource::Cache;
    return mesh;
  }
  lastSource_ = NavMeshSource::Built;
  std::string error;
  if (!mesh->Build(geometry, settings, &error)) {
    if (walkable) {
      Warn("navigation mesh of scene '" + (scene ? scene->name() : std::string()) + "': " + error +
           "; agents stay off the mesh");
    }
  } else if (!cacheDir.empty() && !mesh->empty()) {
    const std::string file = (std::filesystem::path(cacheDir) / FileName(key)).string();
    // A failed write costs only a warning; the mesh just built is returned all the same.
    if (!WriteAll(file, KeptBytes(key, mesh->Save()))) {
      Warn("navigation mesh cache '" + file + "' could not be written");
    }
  }
  return mesh;
}

bool NavMeshBuilder::LoadKept(NavMesh& into, const std::string& dir, uint64_t key, const char* what,
                              const char* instead) {
  // An empty directory turns this store off. Joined with the file name it would point into the
  // working directory instead.
  if (dir.empty()) return false;
  const std::string file = (std::filesystem::path(dir) / FileName(key)).string();
  const std::vector<uint8_t> bytes = ReadAll(file);
  if (bytes.empty()) return false;  // not kept there
  std::string error;
  uint32_t magic = 0;
  uint64_t madeFor = 0;
  // A file shorter than the header leaves the mark at 0 and is rejected by the first test below.
  if (bytes.size() >= kKeptHeader) {
    std::memcpy(&magic, bytes.data(), sizeof magic);
    std::memcpy(&madeFor, bytes.data() + sizeof magic, sizeof madeFor);
  }
  // Checked from cheap to costly: the mark, the key, then the payload. The key test catches a file
  // stored under the wrong name, and the settings test catches different settings that hash to the
  // same key.
  if (magic != kKeptMagic) {
    error = "not a navigation mesh kept by this game";
  } else if (madeFor != key) {
    error = "made for other geometry or settings";
  } else if (into.Load({bytes.begin() + kKeptHeader, bytes.end()}, &error) &&
             !(into.settings() == settings)) {
    error = "made with other settings";  // the caller loads or builds over what was read
  }
  // The result rests on `error` alone, so a Load that fails counts as a failure through the text
  // it leaves there.
  if (error.empty()) return true;
  Warn(std::string(what) + " '" + file + "': " + error + "; " + instead);
  return false;
}

void NavMeshBuilder::Warn(const std::string& line) const {
  if (engine_) engine_->log().Warning(line);
}

}  // namespace engine
