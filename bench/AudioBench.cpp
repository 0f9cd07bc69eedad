// Sound bank start-up and synthesis cost, and the mixer's cost per device block.

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/AmbientBank.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBank.h"
#include "engine/modules/EngineComponents.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Asset.h"

namespace {

/// What start-up pays: registering every clip (their samples are made on first use).
void BM_SoundBankRegister(benchmark::State& state) {
  for (auto _ : state) {
    engine::AssetRegistry assets;
    engine::RegisterSoundBank(assets, 1);
    benchmark::DoNotOptimize(assets);
  }
}
BENCHMARK(BM_SoundBankRegister)->Unit(benchmark::kMicrosecond);

/// Synthesising the whole bank, as if every clip were played once (target: < 150 ms for the
/// 27 clips of the game's cues and scenes; the nine layers of dread add about 140 ms, each
/// measured by BM_DreadLayerSynthesise).
void BM_SoundBankSynthesiseAll(benchmark::State& state) {
  for (auto _ : state) {
    engine::AssetRegistry assets;
    engine::RegisterSoundBank(assets, 1);
    for (const engine::SoundBankEntry& entry : engine::SoundBankContents()) {
      benchmark::DoNotOptimize(assets.Find<engine::AudioClip>(entry.name)->pcm()->data());
    }
  }
}
BENCHMARK(BM_SoundBankSynthesiseAll)->Unit(benchmark::kMillisecond)->Iterations(5);

/// One layer of dread (argument: its index in AmbientSounds()), made on the mixer's thread when
/// a level that plays it loads: each well under the time the level's load leaves it (target:
/// < 50 ms a clip).
void BM_DreadLayerSynthesise(benchmark::State& state) {
  const engine::BankRecipe& layer = engine::AmbientSounds()[static_cast<size_t>(state.range(0))];
  state.SetLabel(layer.entry.name);
  for (auto _ : state) {
    engine::AssetRegistry assets;
    engine::RegisterSoundBank(assets, 1);
    benchmark::DoNotOptimize(assets.Find<engine::AudioClip>(layer.entry.name)->pcm()->data());
  }
}
BENCHMARK(BM_DreadLayerSynthesise)
    ->DenseRange(0, static_cast<int>(engine::AmbientSounds().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

/// One 512-frame device block with 32 playing voices (the block lasts 10.7 ms).
void BM_MixerBlock32Voices(benchmark::State& state) {
  engine::RegisterEngineComponents();
  engine::Engine e(engine::Services::ForTests(), {});
  engine::AudioMixer& mixer = engine::AudioMixer::Of(e);
  mixer.StartCapture();
  auto clip = engine::AudioClip::FromSamples("noise", 1, 48000, std::vector<float>(48000, 0.01f));
  for (int i = 0; i < 32; ++i) {
    auto* s = e.CreateObject("Source")->AddComponent<engine::AudioSource>();
    s->clip = {"noise", clip};
    s->loop = true;
    s->Play();
  }
  std::vector<float> out(512 * 2);
  for (auto _ : state) {
    mixer.Render(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixerBlock32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
