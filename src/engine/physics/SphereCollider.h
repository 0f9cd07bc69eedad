#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere; its world radius is `radius` times the largest axis of the object's scale.
class SphereCollider final : public Collider {
 public:
  glm::vec3 center{0.0f};
  float radius = 0.5f;

  ColliderGeometry geometry() const override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
