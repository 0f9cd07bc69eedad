/*
 * Puts out one key from a list of candidate placements when the level starts. The draw is a free
 * function taking the director as a parameter, so another director can share it.
 */
#include "game/levels/L5Script.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace game {

engine::Ref<L5Script> L5Script::Static;

engine::GameObject* ActivateOneKeyAtRandom(
    engine::Behaviour& who, const std::vector<engine::Ref<engine::GameObject>>& keys) {
  engine::Engine& e = who.engine();
  // Tested before the draw, since an empty list has no valid index.
  if (keys.empty()) {
    e.log().Error(who.gameObject().path() +
                  ": the key director has no key placements in keys; no key is put out");
    return nullptr;
  }
  // The upper bound must be exclusive because the result indexes keys directly: three entries give
  // 0, 1 or 2. An unfilled slot can be drawn too and is not redrawn.
  const int index = e.random().Range(0, static_cast<int>(keys.size()));
  engine::GameObject* key = keys[static_cast<size_t>(index)].get();
  if (!key) {
    e.log().Error(who.gameObject().path() + ": keys slot " + std::to_string(index) +
                  " names no object; no key is put out");
    return nullptr;
  }
  key->SetActive(true);
  return key;
}

void L5Script::Awake() {
  Static = this;
}

void L5Script::Start() {
  ActiveRandomkey();
}

void L5Script::Reflect(engine::Reflector& r) {
  r.Field("keys", keys);
  r.Operation("ActiveRandomkey", this, &L5Script::ActiveRandomkey);
}

void L5Script::ActiveRandomkey() {
  ActivateOneKeyAtRandom(*this, keys);
}

}  // namespace game
