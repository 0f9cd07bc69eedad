#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

class Mesh;
class Rigidbody;
namespace detail {
struct PhysicsEntry;
}

/// What a collider's shape is, in its object's space before the object's scale; read by the
/// physics module each fixed step.
struct ColliderGeometry {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};  ///< box
  float radius = 0.5f;   ///< sphere, capsule
  float height = 2.0f;   ///< capsule, end to end
  int direction = 1;     ///< capsule axis: 0 x, 1 y, 2 z
  const Mesh* mesh = nullptr;
  uint64_t meshVersion = 0;
};

/// A shape on an object that rays, trigger volumes and moving bodies meet. Takes part in
/// physics while active and enabled; a disabled collider takes part in nothing. The object's
/// layer is the collider's layer. The shape follows the object's world pose and scale, read at
/// each fixed step and before the first query of a frame; its own fields (size, radius, centre,
/// mesh) are read at each fixed step.
class Collider : public Behaviour {
 public:
  /// A trigger volume: blocks nothing, raises OnTriggerEnter/Exit, is still met by rays.
  bool isTrigger = false;

  /// The nearest active Rigidbody on this object or an ancestor; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// The shape now (subclasses describe their own fields).
  virtual ColliderGeometry geometry() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 protected:
  Collider() = default;
  ~Collider() override;

 private:
  friend class Physics;
  detail::PhysicsEntry* entry_ = nullptr;
};

}  // namespace engine
