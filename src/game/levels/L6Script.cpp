/*
 * Prepares level 6 in a single pass of Start, borrowing the random key draw from level 5's source.
 */
#include "game/levels/L6Script.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Reflect.h"
#include "game/levels/L5Script.h"

namespace game {

engine::Ref<L6Script> L6Script::Static;

void L6Script::Awake() {
  Static = this;
}

void L6Script::Start() {
  // Each reference is tested on its own, so an unfilled door skips only itself.
  if (door1) door1->SetEnabled(true);
  if (door2) door2->SetEnabled(true);
  if (door3) door3->SetEnabled(true);
  ActiveRandomkey();
  if (kid) kid->Play("Sit");
}

void L6Script::Reflect(engine::Reflector& r) {
  r.Field("keys", keys);
  r.Field("door1", door1);
  r.Field("door2", door2);
  r.Field("door3", door3);
  r.Field("kid", kid);
  r.Operation("ActiveRandomkey", this, &L6Script::ActiveRandomkey);
}

void L6Script::ActiveRandomkey() {
  // Passing this object puts its path in any error the draw logs.
  ActivateOneKeyAtRandom(*this, keys);
}

}  // namespace game
