// The broken lamp's flicker: in range, the same for a seed at any frame rate, and harmless.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/modules/EngineComponents.h"
#include "engine/render/Light.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Services.h"
#include "game/effects/LampFlicker.h"
#include "support/TestSupport.h"

namespace game {
namespace {

// The same services as other tests use, but with a chosen seed. It has to be set before the
// services are moved into the engine.
std::unique_ptr<engine::Engine> EngineWithSeed(uint64_t seed) {
  engine::RegisterEngineComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_TEST_ASSETS;
  engine::Services services = engine::Services::ForTests();
  services.seed = seed;
  return std::make_unique<engine::Engine>(std::move(services), config);
}

struct Lamp {
  engine::Light* light = nullptr;
  LampFlicker* flicker = nullptr;
};

Lamp MakeLamp(engine::Engine& e, const char* name, float intensity, float low) {
  engine::GameObject* go = e.CreateObject(name);
  // Kept off while it is fitted, so that the flicker first wakes with the light's intensity and
  // its own low value already set.
  go->SetActive(false);
  Lamp lamp;
  lamp.light = go->AddComponent<engine::Light>();
  lamp.light->intensity = intensity;
  lamp.flicker = go->AddComponent<LampFlicker>();
  lamp.flicker->low = low;
  go->SetActive(true);
  return lamp;
}

/// The light's intensity every frame for `seconds` at `dt` a frame.
std::vector<float> Record(engine::Engine& e, const Lamp& lamp, double seconds, double dt) {
  std::vector<float> out;
  for (double t = 0.0; t < seconds; t += dt) {
    // The frame runs first and the light is read after it, so each entry is what that frame left
    // behind.
    test::StepFrames(e, 1, dt);
    out.push_back(lamp.light->intensity);
  }
  return out;
}

TEST(LampFlicker, StaysBetweenItsLowAndFullIntensityAndReallyFlickers) {
  struct Case {
    float intensity, low;
  };
  // The low value is a share of the intensity and not a level of its own: 2.0 with 0.2 may sink to
  // 0.4, and 1.0 with 0.0 may go fully dark.
  for (const Case c : {Case{2.0f, 0.2f}, Case{0.7f, 0.5f}, Case{1.0f, 0.0f}}) {
    SCOPED_TRACE(c.low);
    auto e = EngineWithSeed(7);
    const Lamp lamp = MakeLamp(*e, "BrokenLamp", c.intensity, c.low);
    // Forty seconds give about 2400 samples, enough for the counts below to be reached for this
    // seed.
    const std::vector<float> seen = Record(*e, lamp, 40.0, 1.0 / 60.0);
    int full = 0, lowest = 0, between = 0;
    for (const float v : seen) {
      ASSERT_GE(v, c.intensity * c.low - 1e-5f);
      ASSERT_LE(v, c.intensity + 1e-5f);
      full += v > c.intensity - 1e-5f;
      lowest += v < c.intensity * c.low + 1e-5f;
      // The margins here are wider than above, so rounding near either end isn't counted as a
      // stutter.
      between += v > c.intensity * c.low + 1e-3f && v < c.intensity - 1e-3f;
    }
    // Mostly steady, with drops to the lowest level and stutters in between.
    EXPECT_GT(full, static_cast<int>(seen.size()) / 2);
    EXPECT_GT(lowest, 3);
    EXPECT_GT(between, 3);
    // Switched off, the lamp keeps its own intensity again.
    lamp.light->gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(lamp.light->intensity, c.intensity);
  }
}

/// The lamp's levels at every `every`-th millisecond of its first minute, sampled each
/// millisecond (`every` 1) or only at those moments.
std::vector<float> Levels(uint64_t seed, const char* name, int every, bool sampleAll) {
  auto e = EngineWithSeed(seed);
  LampFlicker* flicker = MakeLamp(*e, name, 1.0f, 0.2f).flicker;
  std::vector<float> out;
  for (int k = 0; k < 60000; ++k) {
    if (k % every != 0 && !sampleAll) continue;
    const float level = flicker->LevelAt(k * 0.001);
    if (k % every == 0) out.push_back(level);
  }
  return out;
}

TEST(LampFlicker, IsTheSameForASeedAndLampAtAnyFrameRateAndOtherwiseDiffers) {
  const std::vector<float> fine = Levels(3, "PorchLamp", 37, true);
  const std::vector<float> coarse = Levels(3, "PorchLamp", 37, false);
  // Exact equality: asking 37 times as often in between must not shift the flicker by even a
  // rounding step.
  EXPECT_EQ(coarse, fine);
  int seedDiffers = 0, lampDiffers = 0;
  const std::vector<float> otherSeed = Levels(4, "PorchLamp", 37, false);
  const std::vector<float> otherLamp = Levels(3, "HallLamp", 37, false);
  for (size_t i = 0; i < fine.size(); ++i) {
    seedDiffers += otherSeed[i] != fine[i];
    lampDiffers += otherLamp[i] != fine[i];
  }
  // Different lamps are both at full level much of the time and then agree, so only some of the
  // 1622 entries are required to differ.
  EXPECT_GT(seedDiffers, 10);
  EXPECT_GT(lampDiffers, 10);
}

// Both runs last about twenty seconds and differ only in the lamp. If the flicker drew from the
// engine's own random source, the next number drawn afterwards would differ, and a lamp in a scene
// would change the course of the game.
TEST(LampFlicker, LeavesTheGamesOwnRandomDrawsAlone) {
  uint64_t drawn[2] = {};
  for (const bool withLamp : {true, false}) {
    auto e = EngineWithSeed(11);
    if (withLamp) {
      const Lamp lamp = MakeLamp(*e, "BrokenLamp", 1.0f, 0.2f);
      Record(*e, lamp, 20.0, 1.0 / 60.0);
    } else {
      test::StepFrames(*e, 1200, 1.0 / 60.0);
    }
    drawn[withLamp ? 0 : 1] = e->random().NextU64();
  }
  EXPECT_EQ(drawn[0], drawn[1]);
}

}  // namespace
}  // namespace game
