#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A capsule along one object axis (`direction` 0 x, 1 y, 2 z); `height` is end to end and is
/// never less than twice the radius.
class CapsuleCollider final : public Collider {
 public:
  glm::vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  ColliderGeometry geometry() const override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
