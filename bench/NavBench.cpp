// Navigation: building the mesh of a large level (100 × 60 m outdoors, a house of rooms, 200
// obstacles) from scratch and from the in-memory cache, path queries across it, and the first
// load of a clown-house level on a fresh install with and without the meshes made with the game.
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>
#include <unistd.h>

#include "GameEngine.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"

namespace {

struct Block {
  glm::vec3 center;
  glm::vec3 size;
};

/// Ground, a 20 × 14 m house of six rooms with door gaps, and 200 crates, rocks and posts.
std::vector<Block> LargeLevel() {
  std::vector<Block> b;
  b.push_back({{0, -0.1f, 0}, {100, 0.2f, 60}});
  const float hx = 10, hz = 7, h = 2.6f, t = 0.2f;
  b.push_back({{0, h / 2, -hz}, {2 * hx, h, t}});  // back wall
  b.push_back({{-hx, h / 2, 0}, {t, h, 2 * hz}});  // side walls
  b.push_back({{hx, h / 2, 0}, {t, h, 2 * hz}});
  b.push_back({{-6, h / 2, hz}, {8, h, t}});  // front wall, door in the middle
  b.push_back({{6, h / 2, hz}, {8, h, t}});
  for (float x : {-10.0f / 3, 10.0f / 3}) {  // room walls, door gaps
    b.push_back({{x, h / 2, -4.5f}, {t, h, 5}});
    b.push_back({{x, h / 2, 4.5f}, {t, h, 5}});
  }
  b.push_back({{-7, h / 2, 0}, {6, h, t}});
  b.push_back({{0, h / 2, 0}, {4, h, t}});
  b.push_back({{7, h / 2, 0}, {6, h, t}});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-48, 48), z(-28, 28), s(0.4f, 2.5f), y(0.5f, 2.0f);
  while (b.size() < 13 + 200) {
    const glm::vec3 c{x(rng), 0, z(rng)};
    if (std::abs(c.x) < hx + 2 && std::abs(c.z) < hz + 2) continue;  // keep the house clear
    const glm::vec3 size{s(rng), y(rng), s(rng)};
    b.push_back({{c.x, size.y / 2, c.z}, size});
  }
  return b;
}

engine::NavGeometry LevelGeometry() {
  engine::NavGeometry g;
  const auto box = engine::MeshFactory::Box();
  for (const Block& b : LargeLevel()) {
    const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), b.center), b.size);
    g.Append(box->positions, box->indices, m);
  }
  return g;
}

void BM_NavMeshBuildLargeLevel(benchmark::State& state) {
  const engine::NavGeometry g = LevelGeometry();
  const engine::NavMeshSettings settings;
  size_t polys = 0;
  for (auto _ : state) {
    engine::NavMesh mesh;
    std::string error;
    if (!mesh.Build(g, settings, &error)) state.SkipWithError(error.c_str());
    polys = mesh.polygonCount();
  }
  state.counters["polygons"] = static_cast<double>(polys);
  state.counters["triangles"] = static_cast<double>(g.indices.size() / 3);
}
BENCHMARK(BM_NavMeshBuildLargeLevel)->Unit(benchmark::kMillisecond);

/// The level as scene objects; each Rebuild() gathers and hashes them and finds the build kept.
void BM_NavMeshRebuildCachedLargeLevel(benchmark::State& state) {
  engine::Engine e(engine::Services::ForTests(), {});
  const auto box = engine::MeshFactory::Box();
  for (const Block& b : LargeLevel()) {
    engine::GameObject* go = e.CreateObject("Block");
    go->SetStatic(true);
    go->transform().SetPosition(b.center);
    go->transform().SetLocalScale(b.size);
    go->AddComponent<engine::MeshRenderer>()->mesh.ptr = box;
  }
  engine::NavMeshBuilder& builder = engine::NavMeshBuilder::Of(e);
  builder.mesh();  // the one real build
  for (auto _ : state) {
    builder.Rebuild();
    benchmark::DoNotOptimize(builder.mesh().get());
    if (!builder.lastBuildWasCached()) state.SkipWithError("the cache missed");
  }
}
BENCHMARK(BM_NavMeshRebuildCachedLargeLevel)->Unit(benchmark::kMillisecond);

void BM_NavPathQueries1000(benchmark::State& state) {
  engine::NavMesh mesh;
  mesh.Build(LevelGeometry(), {}, nullptr);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-48, 48), z(-28, 28);
  std::vector<std::pair<glm::vec3, glm::vec3>> pairs;
  while (pairs.size() < 1000) {
    const engine::NavLocation a = mesh.Nearest({x(rng), 0, z(rng)}, 0.5f);
    const engine::NavLocation b = mesh.Nearest({x(rng), 0, z(rng)}, 0.5f);
    // Points on the ground (not on crate tops, which nothing can reach).
    if (a.valid() && b.valid() && a.position.y < 0.3f && b.position.y < 0.3f) {
      pairs.emplace_back(a.position, b.position);
    }
  }
  // Average corner-path length, outside the timing: a faster search must not walk farther.
  double metres = 0.0;
  for (const auto& [from, to] : pairs) metres += static_cast<double>(mesh.PathLength(from, to));
  state.counters["metresPerPath"] = metres / static_cast<double>(pairs.size());
  size_t corners = 0;
  size_t partial = 0;
  for (auto _ : state) {
    for (const auto& [from, to] : pairs) {
      bool cut = false;
      corners += mesh.FindPath(from, to, &cut).size();
      partial += cut ? 1 : 0;
    }
  }
  state.counters["partialPerCent"] =
      static_cast<double>(partial) / (10.0 * static_cast<double>(state.iterations()));
  benchmark::DoNotOptimize(corners);
  state.counters["cornersPerPath"] =
      static_cast<double>(corners) / (1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NavPathQueries1000)->Unit(benchmark::kMillisecond);

/// Where a first launch finds the mesh of the level it loads.
enum FirstLoad : int64_t { kBuilt = 0, kPrebuilt = 1, kCached = 2 };

/// The first load of level `range(0)` in a launch: loading the gameplay scene and its first
/// frame, in which the clown's agent asks for the mesh. Mode kBuilt: a fresh install without
/// the meshes made with the game (the mesh is built); kPrebuilt: with them (greasepaint_navmesh's
/// folder); kCached: a later launch, reading the file the first one kept in the cache folder.
/// Each iteration is a new engine (made outside the timing), so nothing is kept in memory.
void BM_NavFirstLoadOfAHouseLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const auto mode = static_cast<FirstLoad>(state.range(1));
  const std::filesystem::path cache = std::filesystem::temp_directory_path() /
                                      ("greasepaint-bench-firstload-" + std::to_string(::getpid()));
  std::filesystem::remove_all(cache);
  const auto launch = [&] {
    auto e = benchgame::MakeGameEngine(level);
    engine::NavMeshBuilder& builder = engine::NavMeshBuilder::Of(*e);
    if (mode == kPrebuilt) builder.prebuiltDir = GREASEPAINT_NAVMESH_DIR;
    if (mode == kCached) builder.cacheDir = cache.string();
    return e;
  };
  if (mode == kCached) {  // the launch before, which built the mesh and kept it
    auto e = launch();
    e->scenes().LoadNow("2_Gameplay");
    e->Step(1.0 / 60.0);
  }
  engine::NavMeshSource source = engine::NavMeshSource::None;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = launch();
    state.ResumeTiming();
    e->scenes().LoadNow("2_Gameplay");
    e->Step(1.0 / 60.0);
    state.PauseTiming();
    source = engine::NavMeshBuilder::Of(*e).lastSource();
    e.reset();
    state.ResumeTiming();
  }
  const engine::NavMeshSource expected[] = {
      engine::NavMeshSource::Built, engine::NavMeshSource::Prebuilt, engine::NavMeshSource::Cache};
  if (source != expected[mode]) {
    state.SkipWithError(mode == kPrebuilt ? "no mesh made with the game for this level (build "
                                            "the greasepaint_navmeshes target)"
                                          : "the mesh did not come from where it should");
  }
  std::filesystem::remove_all(cache);
}
BENCHMARK(BM_NavFirstLoadOfAHouseLevel)
    ->ArgsProduct({{5, 8}, {kBuilt, kPrebuilt, kCached}})
    ->ArgNames({"level", "mode"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
