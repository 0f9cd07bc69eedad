/*
 * Describes a capsule to the physics module with its raw fields; BuildShape later clamps the
 * direction, applies the scale and enforces the minimum height.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/Reflect.h"

namespace engine {

ColliderGeometry CapsuleCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Capsule;
  g.center = center;
  g.radius = radius;
  g.height = height;
  g.direction = direction;
  return g;
}

void CapsuleCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("radius", radius);
  r.Field("height", height);
  r.Field("direction", direction);
}

}  // namespace engine
