// What the picture settings cost in a level's start view: the gameplay scene "2_Gameplay" on the
// game's own assets, settled for a second without input, on a 1280 × 720 hidden context on the
// software rasteriser with two threads; then that frame is drawn again and again with
// `glFinish` each time. Arguments: the level, the brightness in percent (100: the curve is the
// identity) and the spot cones taken per pixel on walls and floors (0: all per vertex). Target:
// 60 frames per second or more with the game's defaults (brightness 160, 1 cone per pixel).
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "GameEngine.h"
#include "Offscreen.h"
#include "engine/audio/SoundBank.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameSetup.h"
#include "game/core/PlayerPrefs.h"

namespace {

using benchgame::ProcessCpuMs;

void BM_ComfortView(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const float brightness = static_cast<float>(state.range(1)) / 100.0f;
  const int pixelLights = static_cast<int>(state.range(2));
  auto platform = benchgame::MakeOffscreen(state);
  if (!platform) return;
  std::string error;
  const auto owned = benchgame::MakeGameEngine(
      level, {.unlocked = 0,
              .seed = 3,
              .screen = glm::ivec2(benchgame::kOffscreenWidth, benchgame::kOffscreenHeight)});
  engine::Engine& e = *owned;
  engine::RenderSystem* renderer = engine::RenderSystem::Install(e, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer->WarmUp();
  e.scenes().LoadNow("2_Gameplay");
  for (int i = 0; i < 60; ++i) e.Step(1.0 / 60.0);
  // The frame's own settings, in place of what the game's preferences gave.
  renderer->brightness = brightness;
  renderer->pixelLights = pixelLights;
  renderer->renderScale = 1.0f;
  renderer->Render();
  renderer->Finish();
  const double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    renderer->Render();
    renderer->Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_ms_all_threads"] =
      (ProcessCpuMs() - cpuStart) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["draw_calls"] = renderer->stats().drawCalls;
}
BENCHMARK(BM_ComfortView)
    ->ArgNames({"level", "brightness", "pixelLights"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int level = 1; level <= 8; ++level) {
        b->Args({level, 100, 0});  // as before these settings
        b->Args({level, 160, 0});  // the brightness curve alone
        b->Args({level, 160, 1});  // the game's defaults (High)
      }
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
