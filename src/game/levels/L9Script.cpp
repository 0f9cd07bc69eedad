/*
 * Publishes the level 9 director through Static and exposes its two talisman references for
 * reflection; no method here acts on them.
 */
#include "game/levels/L9Script.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Reflect.h"

namespace game {

engine::Ref<L9Script> L9Script::Static;

void L9Script::Awake() {
  Static = this;
}

void L9Script::Reflect(engine::Reflector& r) {
  r.Field("talisman", talisman);
  r.Field("talismanCollider", talismanCollider);
}

}  // namespace game
