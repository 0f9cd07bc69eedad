#pragma once

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace engine {

/// Which sides of the capsule touched something during the last Move (bit flags).
enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool HasFlag(CollisionFlags set, CollisionFlags f) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(f)) != 0;
}

/// An upright capsule moved only by Move/SimpleMove: it slides along walls, climbs steps up to
/// `stepOffset`, walks slopes up to `slopeLimit` degrees and is blocked by solid colliders
/// (triggers only raise events). It is a collider itself: rays meet it and trigger volumes
/// see it. The capsule ignores the object's rotation and scale. Changing `height` at run time
/// (crouching) takes effect at the next Move.
class CharacterController final : public Collider {
 public:
  glm::vec3 center{0.0f, 1.0f, 0.0f};
  float height = 2.0f;
  float radius = 0.5f;
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  ///< degrees
  float skinWidth = 0.02f;

  /// Moves by `motion` (world units) now, sweeping the capsule; the transform is updated in
  /// the call. Gravity is the caller's.
  CollisionFlags Move(const glm::vec3& motion);
  /// Moves at `speed` (units per second, y ignored) for this frame's delta time with gravity
  /// of its own; true when grounded afterwards.
  bool SimpleMove(const glm::vec3& speed);
  /// Touching walkable ground after the last Move.
  bool isGrounded() const { return grounded_; }
  CollisionFlags collisionFlags() const { return flags_; }
  /// The velocity of the last Move (motion done / frame delta).
  glm::vec3 velocity() const { return velocity_; }

  ColliderGeometry geometry() const override;
  void Reflect(Reflector& r) override;

 private:
  friend class Physics;
  bool grounded_ = false;
  CollisionFlags flags_ = CollisionFlags::None;
  glm::vec3 velocity_{0.0f};
  float fallSpeed_ = 0.0f;
};

}  // namespace engine
