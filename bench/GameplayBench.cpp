// The gameplay scene "2_Gameplay" on the game's own assets: loading it (systems, interface,
// player, clown, markers, world and all eight level roots), target ≤ 50 ms; and one headless
// frame of a level with the player, the clown and the interface, target ≤ 0.5 ms. The same
// frame and the load's first frame are also measured drawn, into a hidden GL context.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "GameEngine.h"
#include "Offscreen.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "kit/touch/VirtualInput.h"

namespace {

using benchgame::MakeGameEngine;

int CountBelow(const engine::Transform& t) {
  int n = 1;
  for (const engine::Transform* child : t.children()) n += CountBelow(*child);
  return n;
}

int CountObjects(const engine::Scene& scene) {
  int n = 0;
  for (const engine::GameObject* root : scene.rootObjects()) n += CountBelow(root->transform());
  return n;
}

/// Loading the scene with all eight level roots. Mode 0: as a replay does (LoadNow: the old
/// instance goes, the objects are built from the parsed files, the creation pass runs). Mode 1:
/// reading and parsing the files and building the objects with a fresh loader, as at the first
/// load of a launch (no creation pass). Mode 2: mode 0 plus the first frame, which merges the
/// static geometry and builds the navigation mesh (from the engine's cache after the first load).
void BM_LoadGameplayScene(benchmark::State& state) {
  auto e = MakeGameEngine(5);
  const int64_t mode = state.range(0);
  e->scenes().LoadNow("2_Gameplay");
  const int objects = CountObjects(e->activeScene());
  for (auto _ : state) {
    if (mode == 1) {
      engine::SceneLoader loader(e->world(), e->assets(), GREASEPAINT_ASSET_DIR);
      auto doc = loader.Parse("scenes/2_Gameplay.json");
      engine::Scene* scene = e->world().CreateScene("2_Gameplay", 2);
      e->world().SetActiveScene(scene);
      loader.Build(doc->root(), "scenes/2_Gameplay.json", *scene);
      state.PauseTiming();
      e->world().UnloadScene(*scene);
      state.ResumeTiming();
    } else {
      e->scenes().LoadNow("2_Gameplay");
      if (mode == 2) e->Step(1.0 / 60.0);
    }
  }
  state.counters["objects"] = objects;
}
BENCHMARK(BM_LoadGameplayScene)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("mode")
    ->Unit(benchmark::kMillisecond);

/// Loads the gameplay scene and lets it settle (static merge, navigation mesh, the opening
/// objective's fade) with the player walking a tight circle near the start.
void LoadAndWalkATightCircle(engine::Engine& e) {
  e.scenes().LoadNow("2_Gameplay");
  auto& input = kit::touch::VirtualInput::Of(e);
  const int source = input.NewSource();
  input.SetAxis(kit::touch::VirtualInput::kVertical, source, 0.3f);
  input.SetAxis(kit::touch::VirtualInput::kCameraX, source, 10.0f);
  for (int i = 0; i < 180; ++i) e.Step(1.0 / 60.0);
}

/// One frame of level `arg` after it has settled (static merge, navigation mesh, the opening
/// objective's fade), the player walking a tight circle near the start: physics and triggers,
/// the player's controller, look and aim, the sight rays, the clown, the interface's layout and
/// draw list; no renderer, as in a headless run.
void BM_GameplayFrame(benchmark::State& state) {
  auto e = MakeGameEngine(static_cast<int>(state.range(0)));
  LoadAndWalkATightCircle(*e);
  for (auto _ : state) e->Step(1.0 / 60.0);
  if (e->time().timeScale() != 1.0f) state.SkipWithError("the level ended while measuring");
  state.counters["objects"] = CountObjects(e->activeScene());
}
BENCHMARK(BM_GameplayFrame)
    ->Arg(1)
    ->Arg(5)
    ->Arg(8)
    ->ArgName("level")
    ->Unit(benchmark::kMicrosecond);

using benchgame::MakeOffscreen;

/// The game's engine for `level` with the renderer installed on the current context.
std::unique_ptr<engine::Engine> MakeDrawnGameEngine(benchmark::State& state, int level,
                                                    engine::RenderSystem** renderer) {
  auto e = MakeGameEngine(level);
  std::string error;
  *renderer = engine::RenderSystem::Install(*e, &error);
  if (!*renderer) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  e->screen().Resize(1280, 720);
  return e;
}

/// The same frame drawn, as a window or a run with screenshots draws it, glFinish each frame.
/// The CPU column is the main thread's: the game's frame plus the renderer's gathering, merging,
/// culling and GL calls over the whole 2,900-object scene.
void BM_GameplayFrameDrawn(benchmark::State& state) {
  const auto platform = MakeOffscreen(state);
  if (!platform) return;
  engine::RenderSystem* renderer = nullptr;
  auto e = MakeDrawnGameEngine(state, static_cast<int>(state.range(0)), &renderer);
  if (!e) return;
  LoadAndWalkATightCircle(*e);
  renderer->Finish();
  for (auto _ : state) {
    e->Step(1.0 / 60.0);
    renderer->Finish();
  }
  if (e->time().timeScale() != 1.0f) state.SkipWithError("the level ended while measuring");
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["objects"] = CountObjects(e->activeScene());
  e.reset();  // GL objects go while the context lives
}
BENCHMARK(BM_GameplayFrameDrawn)
    ->Arg(1)
    ->Arg(5)
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

/// Loading level 5 as a replay does (mode 0 above) and drawing its first frame: the renderer
/// takes in the new scene's render components, merges its static geometry, takes its occluders
/// and uploads what it draws.
void BM_LoadGameplaySceneDrawn(benchmark::State& state) {
  const auto platform = MakeOffscreen(state);
  if (!platform) return;
  engine::RenderSystem* renderer = nullptr;
  auto e = MakeDrawnGameEngine(state, 5, &renderer);
  if (!e) return;
  e->scenes().LoadNow("2_Gameplay");
  e->Step(1.0 / 60.0);
  renderer->Finish();
  for (auto _ : state) {
    e->scenes().LoadNow("2_Gameplay");
    e->Step(1.0 / 60.0);
    renderer->Finish();
  }
  state.counters["static_batches"] = renderer->stats().staticBatches;
  e.reset();
}
BENCHMARK(BM_LoadGameplaySceneDrawn)->Unit(benchmark::kMillisecond)->MinTime(3.0);

/// Building the navigation mesh of a level's world from scratch, as the first load of a launch
/// does (the engine's cache is emptied each time): level 1 on the default cells, level 5 (the
/// clown house and its yard) on the finer cells its 1 m doorways need. Target ≤ 20 ms.
void BM_NavMeshBuildGameplayWorld(benchmark::State& state) {
  auto e = MakeGameEngine(static_cast<int>(state.range(0)));
  e->scenes().LoadNow("2_Gameplay");
  e->Step(1.0 / 60.0);
  auto& builder = engine::NavMeshBuilder::Of(*e);
  size_t polygons = 0;
  for (auto _ : state) {
    builder.ClearCache();
    builder.Rebuild();
    polygons = builder.mesh() ? 1 : 0;
    benchmark::DoNotOptimize(polygons);
  }
  state.counters["cell_cm"] = builder.settings.cellSize * 100.0f;
  state.counters["cached"] = builder.lastBuildWasCached() ? 1 : 0;
}
BENCHMARK(BM_NavMeshBuildGameplayWorld)
    ->Arg(1)
    ->Arg(5)
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond);

/// The same mesh read back from the cache folder, as every launch after the first does: the
/// memory cache emptied, the file read, checked and handed to the library.
void BM_NavMeshLoadGameplayWorldFromDisk(benchmark::State& state) {
  auto e = MakeGameEngine(static_cast<int>(state.range(0)));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "greasepaint-bench-navcache";
  std::filesystem::remove_all(dir);
  auto& builder = engine::NavMeshBuilder::Of(*e);
  builder.cacheDir = dir.string();
  e->scenes().LoadNow("2_Gameplay");
  e->Step(1.0 / 60.0);
  builder.mesh();  // the first launch: built and written
  for (auto _ : state) {
    builder.ClearCache();
    builder.Rebuild();
    benchmark::DoNotOptimize(builder.mesh());
  }
  if (!builder.lastBuildWasLoaded()) state.SkipWithError("the mesh was built, not loaded");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NavMeshLoadGameplayWorldFromDisk)
    ->Arg(1)
    ->Arg(5)
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond);

}  // namespace
