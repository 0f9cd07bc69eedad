#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

namespace game {

/// The gameplay scene's shared sound sources, reached through Static (each scene publishes its
/// own when it is created).
class SoundController final : public engine::Behaviour {
 public:
  static engine::Ref<SoundController> Static;

  engine::Ref<engine::AudioSource> GameplaySound;  ///< the level's background sound
  engine::Ref<engine::AudioSource> clownBlow;
  engine::Ref<engine::AudioSource> clownLaugh;
  engine::Ref<engine::AudioSource> throwSound;  ///< letting go of a held object
  engine::Ref<engine::AudioSource> clownNotice;
  engine::Ref<engine::AudioSource> levelWin;
  engine::Ref<engine::AudioSource> levelFail;
  engine::Ref<engine::AudioSource> PlayerFaint;
  engine::Ref<engine::AudioSource> shocking1;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

/// Keeps one background-music object for the whole launch: the first one created survives scene
/// loads, and every later copy (brought by a scene loaded again) removes its own object.
class BgSoundController final : public engine::Behaviour {
 public:
  static engine::Ref<BgSoundController> instance;
  static BgSoundController* Instance() { return instance.get(); }

  void Awake() override;
  void Reflect(engine::Reflector& r) override {}
};

}  // namespace game
