#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Transform;

/// The shortest rotation turning direction `from` onto `to` (neither needs to be unit length);
/// identity when either is zero.
glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to);

/// Turns `upper` and `lower` (world rotations) so that `end` lands on `target`, the middle joint
/// bending toward `bendHint` (a world point). Bone lengths are read from the current pose. A
/// target out of reach gets the limb straight, pointing at it; one at the upper joint itself
/// changes nothing. `end` keeps its local rotation.
void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end,
                    const glm::vec3& target, const glm::vec3& bendHint);

}  // namespace engine
