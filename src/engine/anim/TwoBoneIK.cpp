#include "engine/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to) {
  const float lf = glm::length(from);
  const float lt = glm::length(to);
  if (lf < 1e-8f || lt < 1e-8f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = from / lf;
  const glm::vec3 t = to / lt;
  const float d = glm::dot(f, t);
  if (d < -0.999999f) {
    // Opposite directions: half a turn about any axis perpendicular to `from`.
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), f);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), f);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 c = glm::cross(f, t);
  return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end,
                    const glm::vec3& target, const glm::vec3& bendHint) {
  const glm::vec3 a = upper.position();
  const glm::vec3 b = lower.position();
  const glm::vec3 c = end.position();
  const float upperLen = glm::length(b - a);
  const float lowerLen = glm::length(c - b);
  const glm::vec3 toTarget = target - a;
  const float dist = glm::length(toTarget);
  if (dist < 1e-6f || upperLen < 1e-6f || lowerLen < 1e-6f) return;
  const glm::vec3 dir = toTarget / dist;

  // The bend plane holds the target line and the hint; fall back to the current middle joint,
  // then to any perpendicular, when the hint lies on the line.
  glm::vec3 pole = bendHint - a;
  pole -= dir * glm::dot(pole, dir);
  if (glm::dot(pole, pole) < 1e-10f) {
    pole = (b - a) - dir * glm::dot(b - a, dir);
  }
  if (glm::dot(pole, pole) < 1e-10f) {
    pole = glm::cross(dir, glm::vec3(1, 0, 0));
    if (glm::dot(pole, pole) < 1e-6f) pole = glm::cross(dir, glm::vec3(0, 0, 1));
  }
  pole = glm::normalize(pole);

  const float reach = upperLen + lowerLen;
  glm::vec3 mid;
  glm::vec3 tip;
  if (dist >= reach) {
    mid = a + dir * upperLen;
    tip = a + dir * reach;
  } else {
    // Law of cosines for the angle at the upper joint; a target closer than the difference of
    // the lengths folds the limb as far as it goes.
    const float d = std::max(dist, std::abs(upperLen - lowerLen) + 1e-5f);
    const float cosA = glm::clamp(
        (upperLen * upperLen + d * d - lowerLen * lowerLen) / (2.0f * upperLen * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    mid = a + dir * (upperLen * cosA) + pole * (upperLen * sinA);
    tip = a + dir * d;
  }

  upper.SetRotation(RotationBetween(b - a, mid - a) * upper.rotation());
  const glm::vec3 bNow = lower.position();
  const glm::vec3 cNow = end.position();
  lower.SetRotation(RotationBetween(cNow - bNow, tip - bNow) * lower.rotation());
}

}  // namespace engine
