#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

namespace detail {
struct PhysicsBody;
}

/// Makes its object and the colliders on it and below it (up to a nearer Rigidbody) one body.
/// Kinematic: follows its transform (moved by code, tweens, animation or a parent). Simulated:
/// falls under gravity and is pushed by solid colliders; its pose is written to its transform
/// after each fixed step. Made simulated, it starts from where its transform is now.
class Rigidbody final : public Behaviour {
 public:
  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;

  /// Linear velocity in world units per second (zero while kinematic).
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  /// Adds a force (newtons) for the next fixed step; ignored while kinematic.
  void AddForce(const glm::vec3& force);
  /// Adds an instant change of momentum; ignored while kinematic.
  void AddImpulse(const glm::vec3& impulse);

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  ~Rigidbody() override;

 private:
  friend class Physics;
  detail::PhysicsBody* body_ = nullptr;
};

}  // namespace engine
