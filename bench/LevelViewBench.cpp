// Rendering cost of the heaviest views the game shows: the gameplay scene "2_Gameplay" on the
// game's own assets, the bot playing the level for `seconds` (as bench/level-fps.sh does, with
// its seed) on a 1280 × 720 hidden context on the software rasteriser with two threads; then
// that very frame is drawn again and again with `glFinish` each time. Target: 60 frames per
// second or more. Arguments: the level, the seconds of play before the view is frozen, and the
// render scale in percent (the 3D scene's resolution; the interface stays at full size).
// GREASEPAINT_LEVEL_VIEW_PNG=FILE saves the frozen frame for a look.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "GameEngine.h"
#include "Offscreen.h"
#include "engine/audio/SoundBank.h"
#include "engine/platform/Platform.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameSetup.h"
#include "game/bot/AutoplayBot.h"
#include "game/core/PlayerPrefs.h"

namespace {

using benchgame::ProcessCpuMs;

void BM_RenderLevelView(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const auto seconds = static_cast<double>(state.range(1));
  const auto scale = static_cast<float>(state.range(2)) / 100.0f;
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
  e.scenes().LoadNow("2_Gameplay");
  game::bot::AutoplayBot::Install(e);
  const int frames = static_cast<int>(seconds * 60.0);
  for (int i = 0; i < frames; ++i) e.Step(1.0 / 60.0);
  renderer->renderScale = scale;
  renderer->Render();  // shaders built for the scaled target's format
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
  state.counters["triangles"] = renderer->stats().triangles;
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["occluded"] = renderer->stats().occluded;
  state.SetLabel(renderer->contextDescription());
  if (const char* png = std::getenv("GREASEPAINT_LEVEL_VIEW_PNG")) {
    renderer->ReadPixels()->SavePng(png, &error);
  }
}
BENCHMARK(BM_RenderLevelView)
    ->ArgNames({"level", "seconds", "scale"})
    ->Args({1, 10, 100})
    ->Args({1, 10, 75})
    ->Args({1, 10, 50})
    ->Args({2, 8, 100})
    // Level 3 before its exit and level 7 with the cage just open: later seconds of the bot's
    // play are the loading screen, which now draws no scene.
    ->Args({3, 15, 100})
    ->Args({7, 5, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
