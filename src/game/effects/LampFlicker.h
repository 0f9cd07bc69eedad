#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/services/Random.h"

namespace engine {
class Light;
}  // namespace engine

namespace game {

/// A broken lamp: varies the intensity of the `Light` on its own object between `low` and 1
/// times the intensity it had when enabled. The lamp burns steadily for `steadyMin` to
/// `steadyMax` seconds, then stutters for up to `burst` seconds (a new level every 40 to 130 ms,
/// now and then a drop to `low`), and so on.
///
/// The pattern is a function of game time alone (the seconds since enabling), drawn from a
/// source of its own seeded with the engine's seed and the object's name: the same seed and
/// lamp give the same flicker at any frame rate, and the game's own random draws are untouched.
/// It changes nothing but the light's intensity.
class LampFlicker final : public engine::Behaviour {
 public:
  float low = 0.2f;
  float steadyMin = 1.5f;
  float steadyMax = 5.0f;
  float burst = 0.9f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  /// The fraction of the lamp's intensity shown `seconds` after enabling. Times must not go
  /// back between calls (the pattern is drawn as it is reached).
  float LevelAt(double seconds);

 private:
  /// Draws the next span of the pattern after `spanEnd_`.
  void NextSpan();

  engine::Ref<engine::Light> light_;
  engine::Random random_;
  float base_ = 0.0f;
  double clock_ = 0.0;
  double spanEnd_ = 0.0;
  double burstEnd_ = 0.0;
  float level_ = 1.0f;
  bool steady_ = false;  ///< the current span is a steady one
};

}  // namespace game
