#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// Euler angles are degrees (x, y, z) applied z first, then x, then y (about fixed world axes),
/// so y is the heading: heading h faces (sin h, 0, cos h); a positive x tips +z downward.
glm::quat QuatFromEuler(const glm::vec3& degrees);
/// The inverse of QuatFromEuler, each angle normalised into [0, 360).
glm::vec3 EulerFromQuat(const glm::quat& q);
/// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);
/// Rotation whose +z points along `forward` and whose +y leans toward `up`; identity for a zero
/// forward, and a stable choice when forward is parallel to up.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

/// Clamped linear interpolation: t is clamped to 0..1.
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * glm::clamp(t, 0.0f, 1.0f);
}
/// Smooth step a + (b - a)(3t² - 2t³) with t clamped to 0..1.
inline float SmoothStep(float a, float b, float t) {
  t = glm::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * (t * t * (3.0f - 2.0f * t));
}
/// Wraps t into 0..1 (repeat).
inline float Repeat01(float t) {
  return t - glm::floor(t);
}

}  // namespace engine
