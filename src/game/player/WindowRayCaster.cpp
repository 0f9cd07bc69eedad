/*
 * Turns the result of a forward ray into the game-wide aim flag, which each frame is set, cleared
 * or held. The miss branch returns before hit is read, because only a successful cast fills it.
 */
#include "game/player/WindowRayCaster.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"
#include "game/player/ForwardRay.h"

namespace game {

void WindowRayCaster::Update() {
  engine::RaycastHit hit;
  GameManager& gm = GameManager::Instance();
  if (!CastForwardRay(*this, Range, &hit)) {
    gm.isWindowRaycaster = false;
    return;
  }
  if (hit.gameObject->name() == "WindowOpener") gm.isWindowRaycaster = true;
}

void WindowRayCaster::Reflect(engine::Reflector& r) {
  r.Field("Range", Range);
}

}  // namespace game
