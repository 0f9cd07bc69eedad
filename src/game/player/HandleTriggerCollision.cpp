/*
 * Clears the component's private flag at start and exposes its object kind to scene data.
 */
#include "game/player/HandleTriggerCollision.h"

#include "engine/core/GameObject.h"

namespace game {

void HandleTriggerCollision::Start() {
  once_ = false;
}

void HandleTriggerCollision::Reflect(engine::Reflector& r) {
  r.Field("obj", obj);
}

}  // namespace game
