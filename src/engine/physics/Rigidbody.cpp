/*
 * Passes a body's calls on to the Physics module of its engine, which does the work. The link
 * body_ gates them: while it is null, velocity reads as zero, and new velocities, forces and
 * impulses are dropped, not kept for later.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

glm::vec3 Rigidbody::velocity() const {
  return body_ ? Physics::Of(engine()).BodyVelocity(*this) : glm::vec3(0.0f);
}
void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (body_) Physics::Of(engine()).SetBodyVelocity(*this, v);
}
void Rigidbody::AddForce(const glm::vec3& force) {
  if (body_) Physics::Of(engine()).ApplyToBody(*this, force, false);
}
void Rigidbody::AddImpulse(const glm::vec3& impulse) {
  if (body_) Physics::Of(engine()).ApplyToBody(*this, impulse, true);
}

void Rigidbody::OnEnable() {
  Physics::Of(engine()).AddBody(*this);
}
void Rigidbody::OnDisable() {
  Physics::Of(engine()).RemoveBody(*this);
}

// A link still set at destruction is removed here, before the component's memory goes.
Rigidbody::~Rigidbody() {
  if (body_) Physics::Of(engine()).RemoveBody(*this);
}

void Rigidbody::Reflect(Reflector& r) {
  r.Field("isKinematic", isKinematic);
  r.Field("useGravity", useGravity);
  r.Field("mass", mass);
  r.Field("drag", drag);
  r.Field("angularDrag", angularDrag);
}

}  // namespace engine
