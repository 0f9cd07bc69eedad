/*
 * Publishes the level 10 component through Static on Awake and exposes its two object references
 * by name.
 */
#include "game/levels/L10Script.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace game {

engine::Ref<L10Script> L10Script::Static;

void L10Script::Awake() {
  Static = this;
}

void L10Script::Reflect(engine::Reflector& r) {
  r.Field("redSmoke", redSmoke);
  r.Field("particles", particles);
}

}  // namespace game
