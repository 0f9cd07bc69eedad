/*
 * Hands out the sphere's centre and radius as stored, without applying the object's scale, and
 * reflects them after the base fields.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/scene/Reflect.h"

namespace engine {

ColliderGeometry SphereCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Sphere;
  g.center = center;
  g.radius = radius;
  return g;
}

void SphereCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("radius", radius);
}

}  // namespace engine
