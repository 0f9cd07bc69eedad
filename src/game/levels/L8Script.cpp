/*
 * Sets up level 8's doors and friend at once in Start, and leaves the escape sound to a coroutine
 * so that nothing else waits for it.
 */
#include "game/levels/L8Script.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Reflect.h"

namespace game {

engine::Ref<L8Script> L8Script::Static;

void L8Script::Awake() {
  Static = this;
}

void L8Script::Reflect(engine::Reflector& r) {
  r.Field("door1", door1);
  r.Field("door2", door2);
  r.Field("kid", kid);
  r.Field("cutScene", cutScene);
  r.Field("escapeSound", escapeSound);
}

void L8Script::Start() {
  if (door1) door1->SetEnabled(true);
  if (door2) door2->SetEnabled(true);
  if (kid) kid->Play("Idle1");
  StartCoroutine(DelaySound());
}

engine::Routine L8Script::DelaySound() {
  co_await engine::WaitForSeconds{1.5f};
  // Tested after the wait, so the reference is judged at the moment of playing.
  if (escapeSound) escapeSound->Play();
}

}  // namespace game
