/*
 * Clears two private flags at the start and exposes `next` for reflection, nothing more.
 */
#include "game/player/CollisionScript.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace game {

void CollisionScript::Start() {
  onetime_ = false;
  once_ = false;
}

void CollisionScript::Reflect(engine::Reflector& r) {
  r.Field("next", next);
}

}  // namespace game
