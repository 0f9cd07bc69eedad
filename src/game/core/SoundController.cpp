/*
 * Publishes two sound behaviours through static references when they awake, with opposite rules
 * for duplicates: the scene's sound set gives way to the newest, the background one keeps the
 * first.
 */
#include "game/core/SoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace game {

engine::Ref<SoundController> SoundController::Static;
engine::Ref<BgSoundController> BgSoundController::instance;

void SoundController::Awake() {
  Static = this;
}

void SoundController::Reflect(engine::Reflector& r) {
  r.Field("GameplaySound", GameplaySound);
  r.Field("clownBlow", clownBlow);
  r.Field("clownLaugh", clownLaugh);
  r.Field("throwSound", throwSound);
  r.Field("clownNotice", clownNotice);
  r.Field("levelWin", levelWin);
  r.Field("levelFail", levelFail);
  r.Field("PlayerFaint", PlayerFaint);
  r.Field("shocking1", shocking1);
}

void BgSoundController::Awake() {
  // The second test lets the published object itself pass; a copy returns before it can replace
  // `instance`.
  if (instance && instance.get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance = this;
  engine().DontDestroyOnLoad(&gameObject());
}

}  // namespace game
