/*
 * Describes a box to the physics module from its two fields, unscaled, since BuildShape applies
 * the object's scale.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/Reflect.h"

namespace engine {

ColliderGeometry BoxCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Box;
  g.center = center;
  g.size = size;
  return g;
}

void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("size", size);
}

}  // namespace engine
