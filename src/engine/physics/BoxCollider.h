#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A box centred at `center` (object space) with edge lengths `size`, scaled by the object.
class BoxCollider final : public Collider {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  ColliderGeometry geometry() const override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
