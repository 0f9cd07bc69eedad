/*
 * Turns trigger contacts into footstep sounds through two chained coroutines: Step waits and
 * plays, then ResetBool reopens the gate. `once` is that gate, shut from an accepted contact until
 * 0.2 s after its sound.
 */
#include "game/clown/ClownFootstepsHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"

namespace game {

namespace {

/// The engine's default layer.
constexpr int kDefaultLayer = 0;

}  // namespace

void ClownFootstepsHandler::Reflect(engine::Reflector& r) {
  r.Field("delay", delay);
}

void ClownFootstepsHandler::Start() {
  once = false;
  footAudio = gameObject().GetComponent<engine::AudioSource>();
}

void ClownFootstepsHandler::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().layer() != kDefaultLayer || once) return;
  // Shut before the wait begins: with a delay of 0.3, a contact at 0 s blocks others until about
  // 0.5 s.
  once = true;
  StartCoroutine(Step());
}

engine::Routine ClownFootstepsHandler::Step() {
  co_await engine::WaitForSeconds{delay};
  if (footAudio) footAudio->Play();
  StartCoroutine(ResetBool());
}

engine::Routine ClownFootstepsHandler::ResetBool() {
  co_await engine::WaitForSeconds{0.2f};
  once = false;
}

}  // namespace game
