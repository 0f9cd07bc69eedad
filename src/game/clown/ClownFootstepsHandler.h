#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
}

namespace game {

/// A foot of the clown: when something on the default layer enters this object's trigger
/// volume, the object's own audio source plays a step `delay` seconds later; contacts while a
/// step is waiting, and for 0.2 s after it, are ignored.
class ClownFootstepsHandler final : public engine::Behaviour {
 public:
  /// Seconds from the contact to the sound.
  float delay = 0.0f;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine Step();
  engine::Routine ResetBool();

  engine::Ref<engine::AudioSource> footAudio;
  bool once = false;
};

}  // namespace game
