/*
 * Latches a private flag on the first entry by a "Reset" collider; later entries skip the tag
 * test.
 */
#include "game/player/PlayerTriggerCollision.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace game {

void PlayerTriggerCollision::Start() {
  once_ = false;
}

void PlayerTriggerCollision::OnTriggerEnter(engine::Collider& other) {
  if (!once_ && other.gameObject().CompareTag("Reset")) once_ = true;
}

}  // namespace game
