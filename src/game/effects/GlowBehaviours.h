#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class MeshRenderer;
class Renderer;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

/// Blinks the "_EMISSION" keyword of the first material of the object's own mesh renderer (its
/// own instance): `firstDelay` s lit, `secondDelay` s dark, for as long as the object is active;
/// every enabling starts again with a lit phase.
class EmissionM final : public engine::Behaviour {
 public:
  float firstDelay = 1.0f;
  float secondDelay = 1.0f;

  void OnEnable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine Glow();
  engine::Ref<engine::MeshRenderer> skin;
};

/// The same blink on a skinned mesh renderer, started once before the first frame: switched off
/// and on again, the object keeps the emission it had and blinks no more.
class EmissionSM final : public engine::Behaviour {
 public:
  float firstDelay = 1.0f;
  float secondDelay = 1.0f;

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine Glow();
  engine::Ref<engine::SkinnedMeshRenderer> skin;
};

/// Destroys its object `time` seconds of game time after its first frame (never, if the object
/// is switched off first).
class DestroyObject final : public engine::Behaviour {
 public:
  float time = 1.5f;

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine Countdown();
};

/// Switches its object off `time` seconds of game time after its first frame (never, if the
/// object is switched off first); switched on again, it stays on.
class DisableObject final : public engine::Behaviour {
 public:
  float time = 1.0f;

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine Countdown();
};

}  // namespace game
