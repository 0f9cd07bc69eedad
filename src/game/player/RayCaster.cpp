/*
 * Casts a forward ray each frame and latches the game-wide detection flag when the first hit
 * carries either accepted tag. A miss or any other hit returns early and leaves the flag alone.
 */
#include "game/player/RayCaster.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"
#include "game/player/ForwardRay.h"

namespace game {

void RayCaster::Update() {
  engine::RaycastHit hit;
  if (!CastForwardRay(*this, Range, &hit)) return;
  if (!hit.gameObject->CompareTag("Player") && !hit.gameObject->CompareTag("kid")) return;
  GameManager& gm = GameManager::Instance();
  if (!gm.isPlayerDetect) gm.isPlayerDetect = true;
}

void RayCaster::Reflect(engine::Reflector& r) {
  r.Field("Range", Range);
}

}  // namespace game
