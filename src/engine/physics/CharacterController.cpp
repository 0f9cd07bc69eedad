/*
 * Turns requested motions into swept capsule moves. Move hands the sweep to Physics, which updates
 * the transform and the grounded state, then records the flags and achieved velocity. SimpleMove
 * adds a fall speed it carries from frame to frame.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
  if (!isActiveAndEnabled()) {
    engine().log().Warning(
        "CharacterController.Move on a disabled or inactive controller; "
        "enable it first");
    return CollisionFlags::None;
  }
  const glm::vec3 before = transform().position();
  flags_ = Physics::Of(engine()).MoveCharacter(*this, motion);
  const float dt = engine().time().deltaTime();
  // Measured from where the transform ended, so a blocked move reports less than was asked; a zero
  // delta time gives zero velocity.
  velocity_ = dt > 0.0f ? (transform().position() - before) / dt : glm::vec3(0.0f);
  return flags_;
}

bool CharacterController::SimpleMove(const glm::vec3& speed) {
  const float dt = engine().time().deltaTime();
  const float g = Physics::Of(engine()).gravity.y;
  // Grounded with g -9.81 and dt 0.02 gives -0.196, a small push that keeps the capsule on the
  // ground.
  fallSpeed_ = grounded_ ? std::min(0.0f, g * dt) : fallSpeed_ + g * dt;
  Move(glm::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
  return grounded_;
}

ColliderGeometry CharacterController::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Capsule;
  g.center = center;
  g.radius = radius;
  g.height = std::max(height, 2.0f * radius);
  g.direction = 1;
  return g;
}

void CharacterController::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("height", height);
  r.Field("radius", radius);
  r.Field("stepOffset", stepOffset);
  r.Field("slopeLimit", slopeLimit);
  r.Field("skinWidth", skinWidth);
}

}  // namespace engine
