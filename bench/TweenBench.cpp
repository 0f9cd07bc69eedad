// Tween stepping: one tween phase over a mix of running tweens (target: 200 in 20 µs).
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/runtime/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace {

// Each of the 50 objects gets four tweens, which makes the 200. All of them loop, so that none
// runs out however many iterations the library chooses.
void BM_Step200Tweens(benchmark::State& state) {
  engine::Engine::Config config;
  config.assetDir = std::filesystem::temp_directory_path();
  engine::Engine e(engine::Services::ForTests(), config);
  float sink = 0.0f;
  for (int i = 0; i < 50; ++i) {
    const float f = static_cast<float>(i);
    engine::GameObject* go = e.CreateObject("Tweened" + std::to_string(i));
    engine::Tween::Move(*go, {f, 2.0f, -f}, 2.0f)
        .Ease(engine::Ease::OutBack)
        .Loop(engine::LoopMode::PingPong);
    engine::Tween::RotateAxis(*go, engine::Axis::Y, -150000.0f, 1.0f)
        .Speed(90.0f)
        .Loop(engine::LoopMode::PingPong);
    engine::Tween::ScaleXY(*go, {1.5f, 0.5f}, 0.7f)
        .Ease(engine::Ease::OutElastic)
        .Loop(engine::LoopMode::Loop);
    engine::Tween::Value(*go, 0.0f, f, 1.3f, [&sink](float v) { sink += v; })
        .Ease(engine::Ease::InOutSine)
        .Loop(engine::LoopMode::PingPong);
  }
  engine::Tweens& tweens = engine::Tweens::Of(e);
  for (auto _ : state) {
    // The step is a fixed 1/60 s and not the measured time, so the tweens advance by the same
    // amount in each iteration on a fast or a slow machine.
    tweens.Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(sink);
  }
  // Read after the loop, so the report shows how many tweens were still active at the end; a
  // figure below 200 would mean the timings cover a smaller load.
  state.counters["tweens"] = static_cast<double>(tweens.activeCount());
}
BENCHMARK(BM_Step200Tweens)->Unit(benchmark::kMicrosecond);

}  // namespace
