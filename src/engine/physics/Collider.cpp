/*
 * Ties a collider's life to its physics entry: enabling registers it, disabling removes it with
 * trigger exits, and destruction drops what is left.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) {
      return rb;
    }
  }
  return nullptr;
}

void Collider::OnEnable() {
  Physics::Of(engine()).AddCollider(*this);
}
void Collider::OnDisable() {
  Physics::Of(engine()).RemoveCollider(*this);
}

Collider::~Collider() {
  // An entry still here is dropped without raising events, since the object is already being
  // destroyed.
  if (entry_) Physics::Of(engine()).ForgetCollider(*this);
}

void Collider::Reflect(Reflector& r) {
  r.Field("isTrigger", isTrigger);
}

}  // namespace engine
