/*
 * Casts one ray along an object's forward axis and draws it for debugging.
 */
#include "game/player/ForwardRay.h"

#include "engine/core/Component.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"

namespace game {

bool CastForwardRay(engine::Component& from, float range, engine::RaycastHit* hit) {
  const engine::Transform& t = from.transform();
  const engine::Ray ray{t.position(), t.forward()};
  const bool met = engine::Physics::Of(from.engine()).Raycast(ray, range, hit);
  // The line is drawn at full range even on a hit: with range 10 and a hit at 4, it still extends
  // to 10.
  engine::Physics::DrawRay(ray.origin, ray.direction * range,
                           met ? glm::vec4{1, 0, 0, 1} : glm::vec4{1, 1, 1, 1});
  return met;
}

}  // namespace game
